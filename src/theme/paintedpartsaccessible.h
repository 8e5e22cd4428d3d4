#pragma once

#include "theme/paintedparts.h"

#include <QAccessibleWidget>
#include <QList>

// The accessible interface of a widget with PaintedParts: a group whose
// children are the parts (their interfaces are made on demand and go with
// the group's).
class PaintedPartsAccessible : public QAccessibleWidget
{
public:
    PaintedPartsAccessible(QWidget *widget, PaintedParts *parts);
    ~PaintedPartsAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    PaintedParts *m_parts;
    mutable QList<QAccessible::Id> m_children; // 0 until the part's interface is made
};
