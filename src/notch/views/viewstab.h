#pragma once

#include "core/workspace.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class AppStore;
class DarkMenuLabel;
class DesktopActions;
class ErrorLine;
class NotchField;
class NotchScroll;
class QVBoxLayout;
class SavedWorkspaceCard;
class VisibleRefresh;

// Composes terminal workspaces (a name, a layout and its windows), saves
// them to the store and lists the saved ones, each opened with one click.
// The composition starts afresh with every new tab and is kept nowhere
// until it is saved. Above it, a line says why the last change could not be
// saved; above the saved ones, a line says why one did not open. The
// dashboard's Views page shows the same widget, with the save line its own
// (saveLine false).
class ViewsTab : public QWidget
{
    Q_OBJECT
public:
    ViewsTab(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr, bool saveLine = true);

    QString name() const;
    void setName(const QString &name);
    ViewLayout layout() const { return m_layout; }
    void setLayout(ViewLayout layout);
    const QList<ViewWindow> &windows() const { return m_windows; }
    void setAgent(const QUuid &window, AgentKind agent);
    void setDirectory(const QUuid &window, const QString &directory);

    // Appends the composition to the saved workspaces unless the name is
    // empty, then starts a new one with the same layout.
    void save();
    // A Codex window in the last window's folder.
    void addWindow();
    void removeWindow(const QUuid &window);
    // Asks the desktop for a folder; the chosen one becomes the window's
    // folder, written from the home folder as "~".
    void chooseFolder(const QUuid &window);
    void openWorkspace(const QUuid &workspace);
    void deleteWorkspace(const QUuid &workspace);
    ErrorLine *failureLine() const { return m_failure; }

private:
    static ViewWindow newWindow(AgentKind agent, const QString &directory);
    void rebuildWindowRows();
    QWidget *makeWindowRow(const ViewWindow &window);
    void syncSavedCards();

    AppStore &m_store;
    DesktopActions &m_desktop;
    ViewLayout m_layout = ViewLayout::sideBySide;
    QList<ViewWindow> m_windows;

    NotchScroll *m_scroll;
    NotchField *m_name;
    DarkMenuLabel *m_layoutMenu;
    QWidget *m_windowBox;
    QVBoxLayout *m_windowRows;
    ErrorLine *m_failure;
    QWidget *m_savedBox;
    QVBoxLayout *m_savedRows;
    QHash<QUuid, SavedWorkspaceCard *> m_cards;
    VisibleRefresh *m_savedRefresh;
};
