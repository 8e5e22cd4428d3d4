#pragma once

#include "core/agentkind.h"
#include "core/agentsession.h"
#include "core/date.h"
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
    // The texts of a row that take work to make: made once per session and
    // made again only when what they come from changes.
    struct RowTexts
    {
        QString title;
        QString cwd;
        AgentKind agent = AgentKind::claude;
        Date updatedAt;
        QString project;
        QString titleLine;  // the title on one line
        QString detailLine; // project · agent, the project isolated
        QString day;
        QString time;
    };
    const RowTexts &rowTexts(const AgentSession &session) const;

    AppStore &m_store;
    mutable QHash<QString, RowTexts> m_rowTexts;
    mutable QHash<QPair<int, int>, QPixmap> m_pills;
    mutable ElidedTextCache m_texts;
};
