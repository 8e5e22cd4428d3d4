#pragma once

#include <QDBusConnection>
#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BlackBox;
class AccessibleEventRecorder;

// One event a program sent on the accessibility bus, as a screen reader
// receives it: "StateChanged" with detail "showing" and detail1 1, "Focus",
// "PropertyChange" with detail "accessible-name", … and the element it came
// from, as it was when the event arrived.
struct AccessibleEvent
{
    QString member;
    QString detail;
    int detail1 = 0;
    // The event's value (the new name of a "PropertyChange" of
    // "accessible-name", …) when it is text; empty otherwise.
    QString text;
    QString role;
    QString name;
    QString path;
};

// One element of a program's accessibility tree as a screen reader sees it.
struct AccessibleNode
{
    QString name;
    QString role;  // "label", "push button", "text", …
    QString text;  // what a text field holds
    QString description;
    QRect extents; // in screen coordinates
    bool showing = false;
    bool checked = false;  // a check box, radio button or toggle that is on
    bool selected = false; // the chosen one of a list's elements
    bool focused = false;  // holds the keyboard focus
    int depth = 0;
    // Where the element lives on the bus, for actions().
    QString service;
    QString path;
};

// The accessibility bus of a black-box display: a private session bus and the
// accessibility bus launcher on it, so a program launched with environment()
// shows its widgets' accessible names and places to the test, read back over
// D-Bus as a screen reader would.
//
//     AccessibleTree tree;
//     QVERIFY2(tree.start(*m_box, &why), qPrintable(why));
//     m_box->launch({"-page", "Overview"}, tree.environment());
//     const auto spend = tree.waitFor([](const AccessibleNode &n) { return n.name == "$0.00"; });
class AccessibleTree
{
public:
    AccessibleTree();
    ~AccessibleTree();
    AccessibleTree(const AccessibleTree &) = delete;
    AccessibleTree &operator=(const AccessibleTree &) = delete;

    // The programs this class runs that are not installed (empty when all are there).
    static QString missingTools();
    // Starts the buses as programs of box (they stop with it).
    bool start(BlackBox &box, QString *error);
    // What a program needs to publish its tree here.
    QProcessEnvironment environment() const;

    // Every element on screen below the top-level window titled `window` of
    // every program on the bus, parents before children (siblings in order;
    // of a node with hundreds of children, such as a long table, only the first:
    // children() reads the rest).
    QList<AccessibleNode> nodes(const QString &window) const;
    // Hands the elements nodes() lists to visit, in order, until it returns
    // true (then true).
    bool visit(const QString &window, const std::function<bool(const AccessibleNode &)> &visit) const;
    // Polls the tree until an element matches, or the time is up.
    std::optional<AccessibleNode> waitFor(const QString &window, const std::function<bool(const AccessibleNode &)> &match,
                                          int timeoutMs = 60000) const;
    // The leftmost element on screen named `name`, or `name` followed by ", "
    // and more (the dashboard's sidebar row of a page, whose name goes on with
    // its badge, rather than the page's title of the same name).
    std::optional<AccessibleNode> leftmost(const QString &window, const QString &name) const;
    // The element that holds the keyboard focus below window, if any.
    std::optional<AccessibleNode> focused(const QString &window) const;
    // The top-level window titled `window` itself (its role: "frame").
    std::optional<AccessibleNode> window(const QString &window) const;

    // Below one element, for lists too long for nodes(): how many children
    // node has, count of them from `from` on (all to the end when count is
    // negative) whether on screen or not, the element that holds node, and
    // node's subtree walked as visit() walks a window's.
    int childCount(const AccessibleNode &node) const;
    QList<AccessibleNode> children(const AccessibleNode &node, int from = 0, int count = -1) const;
    std::optional<AccessibleNode> parent(const AccessibleNode &node) const;
    bool visitBelow(const AccessibleNode &node, const std::function<bool(const AccessibleNode &)> &visit) const;

    // The names of the actions node offers ("Press", "Toggle", "ShowMenu", "SetFocus", …).
    QStringList actions(const AccessibleNode &node) const;
    // Does node's action of that name, as a screen reader does (false when it has none).
    bool doAction(const AccessibleNode &node, const QString &action) const;

    // Asks programs on the bus for the object and focus events a screen
    // reader listens to, and records them from now on.
    bool listen();
    // The events recorded (the event loop must run for them to arrive).
    QList<AccessibleEvent> events() const;
    void clearEvents();
    // Runs the event loop until an event matches, or the time is up.
    std::optional<AccessibleEvent> waitForEvent(const std::function<bool(const AccessibleEvent &)> &match,
                                                int timeoutMs = 60000) const;

private:
    QString m_sessionAddress;
    std::optional<QDBusConnection> m_bus;
    std::unique_ptr<AccessibleEventRecorder> m_recorder;
};

// In a test's init(), after BLACKBOX_START(box): starts the accessibility
// bus of the AccessibleTree `tree` on box, or skips the test when a program
// it needs is not installed.
#define ACCESSIBLETREE_START(tree, box)                                                                                \
    do {                                                                                                               \
        if (const QString missing_ = AccessibleTree::missingTools(); !missing_.isEmpty())                              \
            QSKIP(qPrintable("Not installed: " + missing_));                                                           \
        QString why_;                                                                                                  \
        QVERIFY2((tree).start((box), &why_), qPrintable(why_));                                                        \
    } while (false)
