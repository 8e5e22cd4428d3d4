#pragma once

#include "theme/paintedparts.h"

#include "theme/ownaccessiblewidget.h"
#include <QList>

// The children of a widget with PaintedParts, one per part: their
// interfaces are made on demand and go with this.
class PaintedPartChildren
{
public:
    PaintedPartChildren(QWidget *widget, PaintedParts *parts) : m_widget(widget), m_parts(parts) {}
    ~PaintedPartChildren();
    PaintedPartChildren(const PaintedPartChildren &) = delete;
    PaintedPartChildren &operator=(const PaintedPartChildren &) = delete;

    int count() const { return m_parts->partCount(); }
    QAccessibleInterface *child(int index) const;
    int indexOf(const QAccessibleInterface *child) const;
    // The part painted at a point of the screen.
    QAccessibleInterface *childAt(int x, int y) const;
    QAccessibleInterface *focusChild() const;

private:
    QWidget *m_widget;
    PaintedParts *m_parts;
    mutable QList<QAccessible::Id> m_ids; // 0 until the part's interface is made
};

// A widget read as a label (StaticText) or another element whose name, in
// plain text without bidi isolates, is also its text when it is a label.
class NamedAccessible : public OwnAccessibleWidget, public QAccessibleTextInterface
{
public:
    NamedAccessible(QWidget *widget, QAccessible::Role role) : OwnAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTextInterface: the name, read only, without a selection.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;
};

// The accessible interface of a widget with PaintedParts: an element of its
// group role whose children are the parts.
class PaintedPartsAccessible : public NamedAccessible
{
public:
    PaintedPartsAccessible(QWidget *widget, PaintedParts *parts);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    PaintedPartChildren m_children;
};
