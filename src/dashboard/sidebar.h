#pragma once

#include "dashboard/sidebaritem.h"
#include "store/dashpage.h"

#include <QHash>
#include <QWidget>

#include <optional>

class AppStore;
class QLabel;
class QScrollArea;
class QToolButton;
class SidebarUserCard;
class VisibleRefresh;

// The dashboard's left column: the brand, the eleven pages in three groups
// with live badges, and the user card with its menu. Clicking a page sets the
// store's page; the selection always follows the store.
class Sidebar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int width = 270;

    explicit Sidebar(AppStore &store, QWidget *parent = nullptr);

    struct Group {
        QString label;
        QList<DashPage> pages;
    };
    static const QList<Group> &groups();

    SidebarItem *item(DashPage page) const { return m_items.value(page); }
    QString shownFirstName() const;
    QString shownComputerName() const;
    QToolButton *menuButton() const;
    QWidget *userCard() const;

signals:
    // A page row was clicked: the store's page changes next (unless it is
    // the current one).
    void pageChosen(DashPage page);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    // Scrolls the list just so far that the chosen row shows whole.
    void revealSelected();
    bool m_revealPending = false; // chosen while the list was not laid out on screen
    bool m_selectionChosen = false; // the next selection change came from a click here
    std::optional<DashPage> m_selectedPage;

    AppStore &m_store;
    QHash<DashPage, SidebarItem *> m_items;
    SidebarList *m_list;
    QScrollArea *m_scroll;
    SidebarUserCard *m_card;
    QString m_userName;
    VisibleRefresh *m_refresh;
};
