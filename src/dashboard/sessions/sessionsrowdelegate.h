#pragma once

#include "core/sessionstatus.h"
#include "theme/elidedtextcache.h"

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

class AppStore;

// Paints the cells of a sessions table row (the view holds no widgets per
// row, so thousands of rows cost nothing until they scroll into sight).
class SessionsRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 61;   // 12 + content + 12, and the 1 px divider
    static constexpr int kSideMargin = 10;  // inside the first and the last column

    SessionsRowDelegate(AppStore &store, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The status pill of a table row, drawn once per status and scale.
    QPixmap pill(SessionStatus status, qreal scale) const;

private:
    AppStore &m_store;
    mutable QHash<QPair<int, int>, QPixmap> m_pills;
    mutable ElidedTextCache m_texts;
};
