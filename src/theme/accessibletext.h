#pragma once

#include <QAccessible>
#include <QObject>

#include <functional>

class QWidget;

// Tells screen readers what a widget that paints itself is: an element of a
// role with a name and, when given, a text read through the text interface
// (so that a long text need not be its name). Both are plain text without
// directional isolates, asked for only when a reader asks.
//
//     AccessibleText::attach(card, {QAccessible::Grouping, [this] { return name(); }});
class AccessibleText : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        QAccessible::Role role = QAccessible::Grouping;
        std::function<QString()> name;
        std::function<QString()> text; // empty: no text interface
    };

    static AccessibleText *attach(QWidget *widget, Parts parts);
    // The AccessibleText attached to object, if any.
    static AccessibleText *of(const QObject *object);

    QAccessible::Role role() const { return m_parts.role; }
    QString name() const;
    bool hasText() const { return bool(m_parts.text); }
    QString text() const;
    // Tells a reader that the name or the text changed.
    void changed();

private:
    AccessibleText(QWidget *widget, Parts parts);

    QWidget *m_widget;
    Parts m_parts;
};
