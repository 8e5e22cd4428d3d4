#pragma once

#include <QAccessible>
#include <QObject>

#include <functional>
#include <optional>

class QWidget;

// Makes a painted widget that acts when clicked a control for the keyboard
// and for screen readers: Tab reaches it and a ring shows while the keyboard
// focus is on it; Space and Return press it; with a menu, the Menu key and
// Shift+F10 open its context menu. On the accessibility bus it is an element
// of the given role named by its accessible name (without bidi isolates),
// with the press action and, with a menu, "ShowMenu".
//
//     Pressable::attach(card, QAccessible::Button, [this] { openChat(); }, {.menu = true, .ringRadius = 11});
class Pressable : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool menu = false;       // the widget handles QContextMenuEvent
        qreal ringRadius = 6;    // corner radius of the focus ring (KeyboardAccess draws it)
    };

    static Pressable *attach(QWidget *widget, QAccessible::Role role, std::function<void()> press, Options options);
    // The Pressable attached to object, if any.
    static Pressable *of(const QObject *object);

    QAccessible::Role role() const { return m_role; }
    bool hasMenu() const { return m_options.menu; }
    // One of a list's choices: selected or not (the open conversation in a
    // list of them), said with the element and told when it changes.
    void setSelected(bool selected);
    std::optional<bool> selected() const { return m_selected; }
    void press();
    // Sends the widget a keyboard context-menu event at its centre.
    void showMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Pressable(QWidget *widget, QAccessible::Role role, std::function<void()> press, Options options);

    QWidget *m_widget;
    QAccessible::Role m_role;
    std::function<void()> m_press;
    Options m_options;
    std::optional<bool> m_selected; // none: not a choice
};
