#pragma once

#include <QAccessible>

class QWidget;

// Gives a widget the role a screen reader should say, where Qt's own is
// wrong: a page's sidebar row is a radio button, a notch tab button a page
// tab in a page tab list, a pin or a card header a toggle. A button keeps
// its press action; a checkable element says its state, and setChecked()
// tells screen readers when it changes ("Board, selected"). Names are read
// without bidi isolates.
//
//     AccessibleRole::set(tabButton, QAccessible::PageTab);
//     AccessibleRole::setChecked(tabButton, tab == current);
namespace AccessibleRole {

void set(QWidget *widget, QAccessible::Role role);
// Makes widget checkable (a page tab or a radio button: selected too) and
// checked or not; announces a change.
void setChecked(QWidget *widget, bool checked);

} // namespace AccessibleRole
