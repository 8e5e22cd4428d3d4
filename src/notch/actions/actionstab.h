#pragma once

#include "core/savedaction.h"

#include <QUuid>
#include <QWidget>

class AppStore;
class DesktopActions;
class ErrorLine;
class NotchField;
class NotchScroll;
class VisibleRefresh;
class WindowedRows;

// Saves named shell commands and lists the saved ones, each run in a new
// terminal window with one click. The form starts empty with every new tab.
// Under it, a line says why no window opened for the last run, and another
// why the last change could not be saved.
// Only the rows in sight exist, so thousands of saved actions cost what a
// screenful does.
class ActionsTab : public QWidget
{
    Q_OBJECT
public:
    ActionsTab(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    QString name() const;
    QString command() const;
    void setName(const QString &name);
    void setCommand(const QString &command);

    // Appends the typed action unless its name or command is empty, then
    // clears the form.
    void add();
    // Runs the action in a new terminal window; when none opens, beeps and
    // says why in the error line (a later run that works clears it).
    void run(const QUuid &action);
    // The error line's text; empty while it is hidden.
    QString error() const;
    void remove(const QUuid &action);
    // The list of rows (for tests).
    WindowedRows *list() const { return m_list; }

private:
    void syncRows();

    AppStore &m_store;
    DesktopActions &m_desktop;
    NotchScroll *m_scroll;
    NotchField *m_name;
    NotchField *m_command;
    ErrorLine *m_error;
    WindowedRows *m_list;
    VisibleRefresh *m_refresh;
};
