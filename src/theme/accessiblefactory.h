#pragma once

#include <QAccessible>

#include <optional>

class QObject;

// The application's one accessibility factory. Qt asks installed factories
// last installed first, so with one factory per kind of mark the interface of
// a widget marked twice would depend on which mark was first used in the run.
// Here the claimants are asked in a fixed order, and the first that claims a
// widget makes its interface:
//
//   1. pressable     a control that acts (Pressable); painted parts become its children
//   2. table         a table view that speaks of its cells (TableAccessible)
//   3. text          a widget whose text is read (AccessibleText)
//   4. announcement  a status or alert line (Announcement::mark)
//   5. role          a widget given a role (AccessibleRole::set)
//   6. ownClass      a widget of a class with an interface of its own (the chat's text,
//                    the notch's answers), each class in the order it was added
//   7. paintedParts  painted figures and parts, plain labels (PaintedParts)
//   8. window        a top-level window of our own class (WindowAccessible)
//
// So the hooks card's status capsule, a painted figure marked as a status
// line, is a status line whatever was made or marked first.
namespace AccessibleFactory {

enum class Claimant { pressable, table, text, announcement, role, ownClass, paintedParts, window };

// Whether the claimant claims object (a cheap test of its mark).
using Claims = bool (*)(const QObject *object);
// Its interface for an object it claims.
using Make = QAccessibleInterface *(*)(QObject *object);
// Whether an interface is one the claimant makes.
using Made = bool (*)(QAccessibleInterface *made);

// Registers the claimant; the same claimant with the same test again changes
// nothing. The factory is installed with the first.
void add(Claimant claimant, Claims claims, Make make, Made made);

template<class Interface>
void add(Claimant claimant, Claims claims, Make make)
{
    add(claimant, claims, make,
        [](QAccessibleInterface *made) { return dynamic_cast<Interface *>(made) != nullptr; });
}

// After object was marked: an interface made for it before (by Qt, when a
// name set earlier announced the widget, or by a claimant that no longer
// comes first) gives way to the one now due.
void remake(QObject *object);

// The claimant that comes first for object, if any.
std::optional<Claimant> claimantOf(const QObject *object);

} // namespace AccessibleFactory
