#pragma once

#include "core/devserver.h"
#include "notch/notchscroll.h"

#include <QHash>
#include <QList>
#include <QString>

class AppStore;
class DesktopActions;
class EmptyHint;
class ErrorLine;
class ServerRow;
class VisibleRefresh;

// The notch's servers tab: a row per dev server the store found, in port
// order, each opened in the browser, shown in the file manager or stopped;
// an empty hint when there is none. Rows follow the store in place, keyed by
// process and port, once per burst of changes and only while the tab shows.
class ServersTab : public NotchScroll
{
    Q_OBJECT
public:
    ServersTab(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    // The rows, top to bottom.
    QList<ServerRow *> rows() const { return m_ordered; }
    EmptyHint *emptyHint() const { return m_empty; }
    // Brings the rows up to date now (tests).
    void flush();

    // Why a server's page or folder did not open, as the line above the rows
    // says it; empty while it shows nothing.
    QString failure() const;

    // Stops the server through the store; its row goes at once.
    void stop(const DevServer &server);

private:
    void recompute();

    AppStore &m_store;
    DesktopActions &m_desktop;
    EmptyHint *m_empty;
    ErrorLine *m_failure;
    QWidget *m_listBox;
    QHash<QString, ServerRow *> m_rows;
    QList<ServerRow *> m_ordered;
    VisibleRefresh *m_refresh;
};
