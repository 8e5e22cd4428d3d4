#pragma once

#include <QMenu>

#include <functional>

class QStyleOptionMenuItem;

// The menu of a row or card (a right click, an actions button) and the
// pop-up menus of the notch. A context menu lives on the heap, opens with
// popup() (no nested event loop), and is deleted once it closed; its items
// call functions that hold values (a session, an id), never the row, so a
// store change while it is open cannot pull anything from under it.
// Menus opened from the notch or a widget take the dark look, the
// dashboard's the light one of its window. Destructive items show in red.
class ContextMenu : public QMenu
{
    Q_OBJECT
public:
    enum class Look { light, dark };

    explicit ContextMenu(Look look, QWidget *parent = nullptr);
    ~ContextMenu() override;

    // A menu on anchor, deleted when it closes. It is the anchor's child, so
    // it goes with the anchor's window; rows that may go while it is open are
    // removed with retire().
    static ContextMenu *on(QWidget *anchor, Look look);

    // Opens the menu at a global position and returns at once.
    void open(const QPoint &globalPos);

    // An item with our own text that calls chosen when picked.
    QAction *addItem(const QString &text, std::function<void()> chosen);
    // The same, shown in the destructive style (Delete, Remove…).
    QAction *addDestructiveItem(const QString &text, std::function<void()> chosen);

    static void setDestructive(QAction *action);
    static bool isDestructive(const QAction *action);

    // Gives any menu the dark look of the notch.
    static void applyDarkLook(QMenu *menu);

    Look look() const { return m_look; }

    // Whether a context menu opened on widget or inside it is showing.
    static bool isOpenOn(const QWidget *widget);
    // Takes away a row the store no longer lists: hidden now, deleted later,
    // never inside a click of its own and never while a menu opened on it is
    // still showing (then once that menu closed).
    static void retire(QWidget *row);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Look m_look;
};
