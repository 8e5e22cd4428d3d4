#pragma once

#include "core/agentsession.h"
#include "core/date.h"

#include <QColor>
#include <QHash>
#include <QWidget>

class AppStore;
class BoardCard;
class DesktopActions;
class QLabel;
class QVBoxLayout;

// One status column of the board: its title and count over its cards, which
// scroll on their own; "Nothing here" when it has none. Cards are kept by id.
class BoardColumn : public QWidget
{
    Q_OBJECT
public:
    BoardColumn(AppStore &store, DesktopActions &desktop, const QString &title, const QColor &accent,
                QWidget *parent = nullptr);

    void setSessions(const QList<AgentSession> &sessions, const QList<int> &rows, Date now);
    QList<BoardCard *> cards() const { return m_order; }
    QString countText() const;
    bool showsNothingHere() const;

signals:
    // A card's folder or terminal: why it did not open, or empty when it did.
    void told(const QString &why);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppStore &m_store;
    DesktopActions &m_desktop;
    QColor m_accent;
    QLabel *m_count;
    QLabel *m_nothing;
    QVBoxLayout *m_cards;
    QVBoxLayout *m_cardRows;
    QHash<QString, BoardCard *> m_byId;
    QList<BoardCard *> m_order;
};
