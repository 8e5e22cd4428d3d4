#pragma once

#include "core/agentsession.h"
#include "core/date.h"
#include "theme/paintedparts.h"

#include <QWidget>

class AppStore;
class DesktopActions;

// One session on the board: agent, title and terminal symbol; what it does;
// model; branch; tokens and cost. A click opens its chat (Claude Code and
// Codex), the terminal symbol a terminal in its folder, a right click its menu.
// To a screen reader it is a button whose children are its details and its
// terminal button; its description lists the details.
class BoardCard : public QWidget, public PaintedParts
{
    Q_OBJECT
public:
    BoardCard(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    void setSession(const AgentSession &session, Date now);
    const AgentSession &session() const { return m_session; }
    // The age at the end of the status line: "now", "5m".
    QString ageText() const;
    QRectF terminalRect() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

    // What a click at a point of the card does.
    void clickAt(const QPointF &point);

    int partCount() const override;
    PaintedParts::Part part(int index) const override;
    void pressPart(int index) override;

signals:
    // The folder or a terminal asked of the card: why it did not open, or
    // empty when it did.
    void told(const QString &why);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    AppStore &m_store;
    DesktopActions &m_desktop;
    AgentSession m_session;
    Date m_now;
};
