#pragma once

#include <QWidget>

class AppStore;
class BoardColumn;
class DesktopActions;
class PageHeader;
class VisibleRefresh;

// The sessions still of interest in three columns: working, needing the user
// (or idle) and done within the last day. It follows the store's sessions and
// the dashboard's search.
class BoardPage : public QWidget
{
    Q_OBJECT
public:
    BoardPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    BoardColumn *working() const { return m_working; }
    BoardColumn *needsYou() const { return m_needsYou; }
    BoardColumn *done() const { return m_done; }
    void flush();

private:
    void recompute();

    AppStore &m_store;
    BoardColumn *m_working;
    BoardColumn *m_needsYou;
    BoardColumn *m_done;
    VisibleRefresh *m_refresh;
};
