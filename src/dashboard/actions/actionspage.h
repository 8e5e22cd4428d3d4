#pragma once

#include "dashboard/pageframe.h"

#include <QHash>
#include <QUuid>

class ActionRow;
class AppStore;
class DesktopActions;
class ErrorLine;
class StyledButton;
class QVBoxLayout;
class TextField;
class WindowedRows;

// The dashboard's page of saved shell commands: a form that adds one (name,
// command and an optional folder) and the list of every saved action, each
// run in a new terminal window or deleted with one click. The form starts
// empty each time the page is built; the search text does not apply here.
class ActionsPage : public PageFrame
{
    Q_OBJECT
public:
    ActionsPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    QString name() const;
    QString command() const;
    QString directory() const;
    void setName(const QString &name);
    void setCommand(const QString &command);
    void setDirectory(const QString &directory);

    // Appends the typed action unless its name or command is empty, then
    // empties the three fields.
    void add();
    // Asks for a folder; the chosen one fills the folder field ("~" for the
    // home folder and what lies inside it). Cancelling changes nothing.
    void chooseFolder();
    // Runs the action in a new terminal window; when none opens, beeps and
    // says why in the page's error line (a later run that works clears it).
    void run(const QUuid &action);
    // The error line's text; empty while it is hidden.
    QString error() const;
    // Deletes the action; a keyboard user goes on at the next row's delete
    // button (else the previous row's, else Add).
    void remove(const QUuid &action);

protected:
    void refresh() override;

private:
    QWidget *neighbourOf(const QUuid &action) const;

    AppStore &m_store;
    DesktopActions &m_desktop;
    TextField *m_name;
    TextField *m_command;
    TextField *m_directory;
    StyledButton *m_add;
    ErrorLine *m_error;
    WindowedRows *m_list;
};
