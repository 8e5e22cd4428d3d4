#pragma once

#include "notch/notchtab.h"

#include <functional>

class DesktopActions;
class NotchController;
class QWidget;

// Builds the parts of the expanded notch: its header, the view of a tab and
// the tab bar. Each build starts from the part's initial state; the panel
// builds them afresh whenever it expands or a tab is chosen again.
struct NotchViewFactory {
    using Builder = std::function<QWidget *(NotchController &controller, QWidget *parent)>;
    using TabBuilder = std::function<QWidget *(NotchTab tab, NotchController &controller, QWidget *parent)>;

    Builder header;
    TabBuilder tab;
    Builder tabBar;

    // The real header and tab bar, and each tab's own view; the tabs reach
    // the desktop through desktop, which must outlive the factory.
    static NotchViewFactory standard(DesktopActions &desktop);
};
