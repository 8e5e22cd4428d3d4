/*
 * Supplies the builders for the real panel parts. Each call makes a new widget owned by the parent
 * passed in, and takes the controller at that moment, so one factory can serve several panels;
 * only the desktop is bound beforehand, by reference, into the tab builder.
 */
#include "notch/notchviewfactory.h"

#include "desktop/desktopactions.h"
#include "notch/actions/actionstab.h"
#include "notch/notchcontroller.h"
#include "notch/notchheader.h"
#include "notch/notchtabbar.h"
#include "notch/routes/routestab.h"
#include "notch/servers/serverstab.h"
#include "notch/sessions/sessionstab.h"
#include "notch/usage/usagetab.h"
#include "notch/views/viewstab.h"

NotchViewFactory NotchViewFactory::standard(DesktopActions &desktop)
{
    NotchViewFactory factory;
    factory.header = [](NotchController &controller, QWidget *parent) { return new NotchHeader(controller, parent); };
    factory.tab = [&desktop](NotchTab tab, NotchController &controller, QWidget *parent) -> QWidget * {
        switch (tab) {
        case NotchTab::sessions: return new SessionsTab(controller.store(), desktop, parent);
        case NotchTab::usage: return new UsageTab(controller.store(), parent);
        case NotchTab::servers: return new ServersTab(controller.store(), desktop, parent);
        case NotchTab::routes: return new RoutesTab(controller.store(), desktop, parent);
        case NotchTab::actions: return new ActionsTab(controller.store(), desktop, parent);
        case NotchTab::views: return new ViewsTab(controller.store(), desktop, parent);
        }
        // Each tab returns from its case above, and the compiler may assume that nothing gets
        // here: a tab added to the enum needs a case first, or building it is undefined behaviour.
        Q_UNREACHABLE();
        return nullptr;
    };
    factory.tabBar = [](NotchController &controller, QWidget *parent) { return new NotchTabBar(controller, parent); };
    return factory;
}
