#pragma once

#include "store/dashpage.h"

class AppStore;
class DesktopActions;
class QWidget;

// A new page widget for a dashboard page, built from its initial state.
// Every page is constructed as XPage(AppStore &, DesktopActions &, QWidget *parent).
QWidget *makePage(DashPage page, AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);
