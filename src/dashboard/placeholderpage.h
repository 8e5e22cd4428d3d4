#pragma once

#include "store/dashpage.h"

#include <QWidget>

class AppStore;
class DesktopActions;
class PageHeader;

// A page that is not built yet: its title in a page header.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(DashPage page, AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    DashPage page() const { return m_page; }
    PageHeader *header() const { return m_header; }

private:
    DashPage m_page;
    PageHeader *m_header;
};
