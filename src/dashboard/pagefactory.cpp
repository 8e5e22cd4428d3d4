/*
 * Turns a DashPage value into a newly built page widget, handing each page class the same store,
 * desktop actions and parent, so a caller needs the enum but none of the page headers.
 */
#include "dashboard/pagefactory.h"

#include "dashboard/actions/actionspage.h"
#include "dashboard/board/boardpage.h"
#include "dashboard/chat/chatpage.h"
#include "dashboard/overview/overviewpage.h"
#include "dashboard/routes/routespage.h"
#include "dashboard/servers/serverspage.h"
#include "dashboard/sessions/sessionspage.h"
#include "dashboard/settings/settingspage.h"
#include "dashboard/usage/usagepage.h"
#include "dashboard/views/viewspage.h"
#include "dashboard/widgets/widgetspage.h"

QWidget *makePage(DashPage page, AppStore &store, DesktopActions &desktop, QWidget *parent)
{
    // One line per page.
    switch (page) {
    case DashPage::overview: return new OverviewPage(store, desktop, parent);
    case DashPage::usage: return new UsagePage(store, desktop, parent);
    case DashPage::sessions: return new SessionsPage(store, desktop, parent);
    case DashPage::board: return new BoardPage(store, desktop, parent);
    case DashPage::chat: return new ChatPage(store, desktop, parent);
    case DashPage::servers: return new ServersPage(store, desktop, parent);
    case DashPage::routes: return new RoutesPage(store, desktop, parent);
    case DashPage::actions: return new ActionsPage(store, desktop, parent);
    case DashPage::views: return new ViewsPage(store, desktop, parent);
    case DashPage::widgets: return new WidgetsPage(store, desktop, parent);
    case DashPage::settings: return new SettingsPage(store, desktop, parent);
    }
    // With no default case, a compiler that checks enum switches can point out a page added to
    // DashPage but not here. A value outside the cases breaks the precondition: Q_UNREACHABLE lets
    // the optimiser assume it never occurs.
    Q_UNREACHABLE();
    return nullptr;
}
