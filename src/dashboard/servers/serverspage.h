#pragma once

#include "core/devserver.h"
#include "dashboard/pageframe.h"

#include <QHash>
#include <QList>

class AppStore;
class DesktopActions;
class EmptyHint;
class ErrorLine;
class PanelCard;
class AdaptiveGrid;
class ServerCard;

// The dashboard's servers page: a card per dev server the store found that
// matches the search, in as many columns of at least 320 px as the width
// allows, each opened in the browser, shown in the file manager or stopped;
// a Refresh button scans again at once. An empty hint shows when no server
// is listed. Cards follow the store in place, keyed by process and port.
class ServersPage : public PageFrame
{
    Q_OBJECT
public:
    static constexpr int kCardMinimumWidth = 320;
    static constexpr int kGridSpacing = 18;

    ServersPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    QWidget *refreshButton() const { return m_refreshButton; }
    // The cards in the store's order.
    QList<ServerCard *> cards() const { return m_ordered; }
    PanelCard *emptyCard() const { return m_emptyCard; }
    EmptyHint *emptyHint() const { return m_empty; }
    // Why a server's page or folder did not open, as the line above the cards
    // says it; empty while it shows nothing.
    QString failure() const;
    AdaptiveGrid *grid() const { return m_grid; }

    // Stops the server through the store; its card goes at once.
    void stop(const DevServer &server);

protected:
    void refresh() override;
    std::optional<SearchResults::Count> searchResults() const override;

private:
    AppStore &m_store;
    DesktopActions &m_desktop;
    QWidget *m_refreshButton;
    PanelCard *m_emptyCard;
    EmptyHint *m_empty;
    ErrorLine *m_failure;
    AdaptiveGrid *m_grid;
    QHash<QString, ServerCard *> m_cards;
    QList<ServerCard *> m_ordered;
};
