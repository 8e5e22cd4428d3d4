#pragma once

#include "store/dashpage.h"
#include "theme/spring.h"

#include <QAbstractButton>
#include <QHash>
#include <QWidget>

#include <optional>

class AppStore;
class ElidedLabel;
class QLabel;
class QToolButton;
class SidebarItem;
class SidebarList;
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

    // The badge of a page's row: pending prompts on Sessions, dev servers on
    // Servers, "working/active" on Board; none for every other page or a zero count.
    static std::optional<QString> badge(DashPage page, const AppStore &store);
    // The first word of a user name (split at spaces), "You" when there is none.
    static QString firstName(const QString &userName);
    // A host name cut to its first 60 characters (never inside one), "Computer" when empty.
    static QString computerName(const QString &hostName);

    struct Group {
        QString label;
        QList<DashPage> pages;
    };
    static const QList<Group> &groups();

    SidebarItem *item(DashPage page) const { return m_items.value(page); }
    QString shownFirstName() const;
    QString shownComputerName() const;
    QToolButton *menuButton() const { return m_menuButton; }

signals:
    // A page row was clicked: the store's page changes next (unless it is
    // the current one).
    void pageChosen(DashPage page);

private:
    void refresh();
    bool m_selectionChosen = false; // the next selection change came from a click here

    AppStore &m_store;
    QHash<DashPage, SidebarItem *> m_items;
    SidebarList *m_list;
    QWidget *m_monogram;
    QLabel *m_firstName;
    ElidedLabel *m_computerName;
    QToolButton *m_menuButton;
    QString m_userName;
    VisibleRefresh *m_refresh;
};

// One page row of the sidebar: icon tile, title and optional badge. Its
// background (selected or hovered) is drawn by the list behind it. The hover
// look eases in and out; a selection made in the sidebar springs over.
class SidebarItem : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int height = 42;

    SidebarItem(DashPage page, QWidget *parent = nullptr);

    DashPage page() const { return m_page; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animated = false);
    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);
    // How far the selected and hover looks are shown now, 0 to 1.
    qreal selectedAmount() const { return m_selectedAmount; }
    qreal hoverAmount() const { return m_hoverAmount; }
    std::optional<QString> badge() const { return m_badge; }
    void setBadge(const std::optional<QString> &badge);

    QSize sizeHint() const override;

signals:
    void hoverChanged(DashPage page, bool entered);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    DashPage m_page;
    bool m_selected = false;
    bool m_hovering = false;
    qreal m_selectedAmount = 0;
    qreal m_hoverAmount = 0;
    SpringAnimation *m_selectMotion;
    QVariantAnimation *m_hoverMotion;
    std::optional<QString> m_badge;
};
