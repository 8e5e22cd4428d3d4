#pragma once

#include "core/agentroutes.h"
#include "store/placecheck.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class AppStore;
class DesktopActions;

// What the notch's Routes tab and the dashboard's Routes page do with the
// agents' configuration places, so both sides treat them alike.
namespace RouteCommands {

// The place is shown in the file manager (a file selected in its folder,
// never launched). When it could not be (it is gone, or no file manager
// showed it) it beeps and returns why, in a sentence for the user; else the
// empty text.
QString openPlace(DesktopActions &desktop, const QString &path, const QString &home);

// The route cards of one view (RouteCard, RouteAgentCard) and the store's
// place check: a click on a card's place opens it, its outcome going to the
// view's tell(why) (why empty when it worked), and the cards show which
// places exist, what the check knows at once and its answers when they come.
template <typename Card>
class Places
{
public:
    // cards: the view's own cards, which it keeps in line with the routes.
    Places(QObject *view, PlaceCheck &check, DesktopActions &desktop, const QString &home,
           const QMap<AgentKind, Card *> &cards, std::function<void(const QString &why)> tell)
        : m_check(check), m_desktop(desktop), m_home(home), m_cards(cards), m_tell(std::move(tell))
    {
        QObject::connect(&check, &PlaceCheck::checked, view, [this] { showAnswers(); });
    }
    // The connection holds this object's address and it the view's map: a copy would outlive both.
    Places(const Places &) = delete;
    Places &operator=(const Places &) = delete;

    // Wires a new card's place clicks; returns the card.
    Card *serve(Card *card) const
    {
        QObject::connect(card, &Card::placeClicked, card, [this](const QString &path) { open(path); });
        return card;
    }
    // After the cards changed: what was found last stands until the answer
    // about routes comes.
    void check(const QList<AgentRoutes> &routes) const
    {
        showAnswers();
        m_check.check(routes);
    }
    PlaceCheck *placeCheck() const { return &m_check; }
    // Shows the place and tells the view how that went.
    void open(const QString &path) const { m_tell(openPlace(m_desktop, path, m_home)); }

private:
    void showAnswers() const
    {
        for (Card *card : m_cards)
            card->showPlaceAnswers(m_check);
    }

    PlaceCheck &m_check;
    DesktopActions &m_desktop;
    const QString m_home;
    const QMap<AgentKind, Card *> &m_cards;
    const std::function<void(const QString &why)> m_tell;
};

} // namespace RouteCommands
