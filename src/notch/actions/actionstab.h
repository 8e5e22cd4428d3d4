#pragma once

#include "core/savedaction.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

class AppStore;
class DesktopActions;
class NotchField;
class NotchScroll;
class QVBoxLayout;
class SavedActionRow;
class VisibleRefresh;

// Saves named shell commands and lists the saved ones, each run in a new
// terminal window with one click. The form starts empty with every new tab.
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
    void run(const QUuid &action);
    void remove(const QUuid &action);

private:
    void syncRows();

    AppStore &m_store;
    DesktopActions &m_desktop;
    NotchScroll *m_scroll;
    NotchField *m_name;
    NotchField *m_command;
    QWidget *m_listBox;
    QVBoxLayout *m_list;
    QHash<QUuid, SavedActionRow *> m_rows;
    VisibleRefresh *m_refresh;
};
