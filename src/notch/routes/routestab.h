#pragma once

#include "commands/routecommands.h"
#include "core/agentkind.h"

#include <QMap>
#include <QWidget>

#include <optional>

class AppStore;
class DesktopActions;
class EmptyHint;
class ErrorLine;
class NotchScroll;
class RouteCard;
class VisibleRefresh;

// The notch's Routes tab: one card per agent whose configuration folders
// exist, of which one at a time is open onto its places. A click on a place
// shows it in the file manager; a line above the cards says why one did not. Whether each place exists is looked up on a
// worker thread when the routes change and when the tab is shown, and shown
// when the answer comes, so a slow or hung mount never holds the panel.
// Claude's card opens first.
class RoutesTab : public QWidget
{
    Q_OBJECT
public:
    RoutesTab(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    std::optional<AgentKind> openAgent() const { return m_open; }
    // Opens agent's card, or closes it when it is the open one.
    void toggle(AgentKind agent);
    void openPlace(const QString &path);

    // The cards in the store's order.
    QList<RouteCard *> cards() const;
    EmptyHint *emptyHint() const { return m_empty; }
    ErrorLine *failureLine() const { return m_failure; }
    VisibleRefresh *refresher() const { return m_refresh; }
    PlaceCheck *placeCheck() const { return m_places.placeCheck(); }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void recompute();
    void applyOpen(bool animated = false);

    AppStore &m_store;
    NotchScroll *m_scroll;
    EmptyHint *m_empty;
    ErrorLine *m_failure = nullptr;
    QWidget *m_cardBox;
    QMap<AgentKind, RouteCard *> m_cards;
    RouteCommands::Places<RouteCard> m_places;
    std::optional<AgentKind> m_open = AgentKind::claude;
    VisibleRefresh *m_refresh;
};
