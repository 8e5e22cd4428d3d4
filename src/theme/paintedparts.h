#pragma once

#include <QAccessible>
#include <QRectF>
#include <QString>

#include <optional>

class QWidget;

// A widget that paints what a screen reader should see as elements of their
// own says what they are: the segments of a picker, a header's check box and
// sort captions, the bars of a chart, the cells of a heat map.
// PaintedParts::install() makes every widget that implements this an element
// of groupRole named by its accessible name, with one child per part. Parts
// that act (buttons, radio buttons, check boxes) offer the press action (and
// toggle when checkable); parts that are read (StaticText: a bar, a cell)
// offer none. A widget with a figure and no parts (groupRole StaticText) is a
// label whose text is its accessible name.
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
    virtual int partCount() const { return 0; }
    virtual Part part(int index) const;
    // Does what a click on the part does.
    virtual void pressPart(int index);
    // The part the keyboard is on while the widget has the focus.
    virtual std::optional<int> focusedPart() const { return std::nullopt; }

    // Registers the accessible interface of such widgets (once); plain-text
    // QLabels get the same label interface, with their text.
    static void install();
    // Tells screen readers that the checked state of part of widget changed.
    static void announceChecked(QWidget *widget, int part);
    // Tells screen readers that the keyboard is on part of widget (which has
    // the focus). Queued, it comes after the focus event Qt sends for the
    // widget itself when the widget has just taken the focus.
    static void announceFocus(QWidget *widget, int part, bool queued = false);
    // Whether a part of this role acts (and so offers actions and the focus).
    static bool acts(QAccessible::Role role);
};

// A painted figure (a value, a change, a bar) read as a label: its accessible
// name is its text.
class PaintedFigure : public PaintedParts
{
public:
    QAccessible::Role groupRole() const override { return QAccessible::StaticText; }
};
