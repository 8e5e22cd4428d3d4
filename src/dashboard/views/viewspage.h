#pragma once

#include "dashboard/pageframe.h"

class AppStore;
class DesktopActions;
class ViewsTab;

// The dashboard's Views page: the notch's composer of terminal workspaces at
// page width on a black card, and a tip on which terminals tile them. Every
// action is the composer's own; the search text does not apply here.
class ViewsPage : public PageFrame
{
    Q_OBJECT
public:
    ViewsPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    ViewsTab *composer() const { return m_composer; }

private:
    ViewsTab *m_composer;
};
