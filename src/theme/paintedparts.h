#pragma once

#include <QAccessible>
#include <QRectF>
#include <QString>

#include <optional>

class QWidget;

// A widget that paints several controls of its own (the segments of a picker,
// a header's check box and sort captions) says what they are, so a screen
// reader sees each as an element of its own: PaintedParts::install() makes
// every widget that implements this a group (groupRole) named by its
// accessible name, with one child per part that offers the press action
// (and toggle when it is checkable).
class PaintedParts
{
public:
    struct Part
    {
        QAccessible::Role role = QAccessible::Button;
        QString name;
        QRectF frame; // in the widget's coordinates
        bool checkable = false;
        bool checked = false;
    };

    virtual ~PaintedParts() = default;

    virtual QAccessible::Role groupRole() const { return QAccessible::Grouping; }
    virtual int partCount() const = 0;
    virtual Part part(int index) const = 0;
    // Does what a click on the part does.
    virtual void pressPart(int index) = 0;
    // The part the keyboard is on while the widget has the focus.
    virtual std::optional<int> focusedPart() const { return std::nullopt; }

    // Registers the accessible interface of such widgets (once).
    static void install();
    // Tells screen readers that the checked state of part of widget changed.
    static void announceChecked(QWidget *widget, int part);
    // Tells screen readers that the keyboard is on part of widget (which has
    // the focus). Queued, it comes after the focus event Qt sends for the
    // widget itself when the widget has just taken the focus.
    static void announceFocus(QWidget *widget, int part, bool queued = false);
};
