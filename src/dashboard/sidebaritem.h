#pragma once

#include "store/dashpage.h"
#include "theme/spring.h"

#include <QAbstractButton>
#include <QList>

#include <optional>

// One page row of the sidebar: icon tile, title and optional badge. Its
// background (selected or hovered) is drawn by the list behind it. The hover
// look eases in and out; a selection made in the sidebar springs over. To a
// screen reader it is a radio button, checked while its page is the current one.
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
    QVariantAnimation &hoverMotion() { return *m_hoverMotion; }
    std::optional<QString> badge() const { return m_badge; }
    // The badge drawn, and the row's accessible name that says it in words.
    void setBadge(const std::optional<QString> &badge, const QString &accessibleName);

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

// The column of the sidebar's rows; paints the selected and hovered rows'
// backgrounds (the selected one's shadow reaches past its row).
class SidebarList : public QWidget
{
public:
    explicit SidebarList(QWidget *parent) : QWidget(parent) {}
    QList<SidebarItem *> items;

protected:
    void paintEvent(QPaintEvent *event) override;
};
