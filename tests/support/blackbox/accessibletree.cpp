/*
 * Starts a private session bus with the accessibility bus launcher on it, then reads programs'
 * element trees through blocking D-Bus calls and records the events they send. start() must
 * succeed first; without a bus, reads come back empty and actions return false. Walks go from the
 * registry's root through programs to their top-level windows, copying elements into
 * AccessibleNode snapshots. A node keeps its service and path, by which children(), parent() and
 * doAction() find the live element again. Events arrive separately: listen() connects signals to a
 * recorder, whose list grows while the Qt event loop runs.
 */
#include "support/blackbox/accessibletree.h"

#include "support/blackbox/blackbox.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

const QString launcherPath = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
// Bounds one blocking call. describe() makes five calls, six for a text element, so an element
// that never answers costs about 5 × 3 = 15 seconds.
constexpr int callTimeoutMs = 3000;
// Bits of the first state word: checked, holds the focus, on screen.
constexpr quint32 checkedBit = 1u << 4;
constexpr quint32 focusedBit = 1u << 12;
constexpr quint32 showingBit = 1u << 25;
// All four bit numbers are below 32, so describe() needs just the first of the 32-bit state words.
constexpr quint32 selectedBit = 1u << 23;
const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
// A tree this large is not a page the tests read.
constexpr int maxNodes = 20000;
// Of a table with thousands of cells only the first are read (its first rows).
constexpr int maxChildren = 400;

// An object path is unique only within its service, so both are needed to reach an element.
struct Ref
{
    QString service;
    QString path;
};

QDBusMessage call(const QDBusConnection &bus, const Ref &at, const QString &interface, const QString &method,
                  const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(at.service, at.path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, callTimeoutMs);
}

// Error replies, timeouts and empty replies all become an invalid QVariant, whose toString(),
// toInt() and toBool() give an empty string, 0 and false, so callers need no separate error path.
QVariant firstArgument(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first();
}

// A failed call yields an empty list, just like an element without children.
QList<Ref> childRefs(const QDBusConnection &bus, const Ref &at)
{
    QList<Ref> found;
    const QVariant value = firstArgument(call(bus, at, accessibleInterface, QStringLiteral("GetChildren")));
    if (!value.canConvert<QDBusArgument>())
        return found;
    const QDBusArgument list = value.value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        found.append({service, path.path()});
    }
    list.endArray();
    return found;
}

QVariant propertyValue(const QDBusConnection &bus, const Ref &at, const QString &name)
{
    const QVariant value = firstArgument(call(bus, at, QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Get"), {accessibleInterface, name}));
    // Properties.Get wraps its result in a variant, which is unwrapped here; a failed call ends as
    // an invalid QVariant.
    return value.value<QDBusVariant>().variant();
}

QString property(const QDBusConnection &bus, const Ref &at, const QString &name)
{
    return propertyValue(bus, at, name).toString();
}

// A reference (service, object path) as the bus returns it in a reply or a property.
std::optional<Ref> reference(const QVariant &value)
{
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    QString service;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> service >> path;
    argument.endStructure();
    // AT-SPI uses the null path to say that there is no such element, for instance no parent.
    if (service.isEmpty() || path.path() == QLatin1String("/org/a11y/atspi/null"))
        return std::nullopt;
    return Ref{service, path.path()};
}

QString name(const QDBusConnection &bus, const Ref &at)
{
    return property(bus, at, QStringLiteral("Name"));
}

// The snapshot is put together from separate calls, so the element can change between them. A
// failed call leaves its field at the default: an empty string, false or a null rectangle.
AccessibleNode describe(const QDBusConnection &bus, const Ref &at, int depth)
{
    AccessibleNode node;
    node.depth = depth;
    node.service = at.service;
    node.path = at.path;
    node.name = name(bus, at);
    node.description = property(bus, at, QStringLiteral("Description"));
    node.role = firstArgument(call(bus, at, accessibleInterface, QStringLiteral("GetRoleName"))).toString();
    if (node.role == QLatin1String("text")) {
        // The range 0 to -1 means the whole text. The casts matter because the argument types make
        // up the D-Bus signature.
        node.text = firstArgument(call(bus, at, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"),
                                       {qint32(0), qint32(-1)}))
                        .toString();
    }
    const QVariant state = firstArgument(call(bus, at, accessibleInterface, QStringLiteral("GetState")));
    if (state.canConvert<QDBusArgument>()) {
        const QList<quint32> words = qdbus_cast<QList<quint32>>(state.value<QDBusArgument>());
        node.showing = !words.isEmpty() && (words.first() & showingBit);
        node.checked = !words.isEmpty() && (words.first() & checkedBit);
        node.focused = !words.isEmpty() && (words.first() & focusedBit);
        node.selected = !words.isEmpty() && (words.first() & selectedBit);
    }
    // Coordinate type 0 asks for positions relative to the screen.
    const QVariant extents = firstArgument(
        call(bus, at, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {quint32(0)}));
    if (extents.canConvert<QDBusArgument>()) {
        const QDBusArgument box = extents.value<QDBusArgument>();
        int x = 0, y = 0, width = 0, height = 0;
        box.beginStructure();
        box >> x >> y >> width >> height;
        box.endStructure();
        node.extents = QRect(x, y, width, height);
    }
    return node;
}

// Depth first below `at`, each element on screen handed to visit until it
// returns true (then true); a subtree that does not show is left out.
bool walkBelow(const QDBusConnection &bus, const Ref &at, int depth, int &count,
                const std::function<bool(const AccessibleNode &)> &visit)
{
    const QList<Ref> all = childRefs(bus, at);
    for (const Ref &child : all.mid(0, maxChildren)) {
        // count is shared by the whole recursion and includes elements that turn out to be hidden.
        // Past the limit each level returns false at its next child, so the walk unwinds quickly,
        // but the caller cannot tell this from a walk that reached its end.
        if (++count > maxNodes)
            return false;
        const AccessibleNode node = describe(bus, child, depth);
        if (!node.showing)
            continue;
        if (visit(node) || walkBelow(bus, child, depth + 1, count, visit))
            return true;
    }
    return false;
}

} // namespace

int AccessibleTree::childCount(const AccessibleNode &node) const
{
    return m_bus ? propertyValue(*m_bus, {node.service, node.path}, QStringLiteral("ChildCount")).toInt() : 0;
}

QList<AccessibleNode> AccessibleTree::children(const AccessibleNode &node, int from, int count) const
{
    QList<AccessibleNode> found;
    if (!m_bus)
        return found;
    const int total = childCount(node);
    // Clamped to the children there are: of 1000, from 990 with count 20 gives end 1000, so ten
    // are read. A from of -2 with count 5 gives end 3, so indexes 0 to 2 are read.
    const int end = count < 0 ? total : std::min(total, from + count);
    // One child at a time: a range of a list of thousands costs only the range.
    for (int index = std::max(0, from); index < end; ++index) {
        const auto child = reference(firstArgument(call(*m_bus, {node.service, node.path}, accessibleInterface,
                                                        QStringLiteral("GetChildAtIndex"), {qint32(index)})));
        // Null references and failed calls are skipped, so the result can be shorter than the
        // range.
        if (child)
            found.append(describe(*m_bus, *child, node.depth + 1));
    }
    return found;
}

std::optional<AccessibleNode> AccessibleTree::parent(const AccessibleNode &node) const
{
    if (!m_bus)
        return std::nullopt;
    const auto holder = reference(propertyValue(*m_bus, {node.service, node.path}, QStringLiteral("Parent")));
    if (!holder)
        return std::nullopt;
    // The parent of a depth 0 element, such as the window above the first level of visit(), stays
    // at 0.
    return describe(*m_bus, *holder, std::max(0, node.depth - 1));
}

bool AccessibleTree::visitBelow(const AccessibleNode &node,
                                const std::function<bool(const AccessibleNode &)> &visit) const
{
    int count = 0;
    // Depth goes on from node: below a result of window(), which has depth 0, the children get 1,
    // while visit() gives the same elements 0.
    return m_bus && walkBelow(*m_bus, {node.service, node.path}, node.depth + 1, count, visit);
}

namespace {

QString connectionName()
{
    // connectToBus() hands back the existing connection when a name is reused, so each connection
    // takes a fresh one, beginning with tarnwick-a11y-1.
    static std::atomic<int> serial = 0;
    return QStringLiteral("tarnwick-a11y-%1").arg(++serial);
}

} // namespace

// Receives the event signals of the bus (a QObject for QtDBus's slots).
class AccessibleEventRecorder : public QObject
{
    Q_OBJECT
public:
    explicit AccessibleEventRecorder(const QDBusConnection &bus) : m_bus(bus) {}
    QList<AccessibleEvent> events;

public slots:
    // Runs from the event loop and calls back to the sender at once, blocking, because the signal
    // carries neither name nor role and the element may be gone later.
    void record(const QDBusMessage &message)
    {
        AccessibleEvent event;
        event.member = message.member();
        const QVariantList arguments = message.arguments();
        // value() gives an invalid QVariant past the end of the list, so a signal with fewer
        // arguments leaves empty fields. The argument at index 2 is not kept.
        event.detail = arguments.value(0).toString();
        event.detail1 = arguments.value(1).toInt();
        const QVariant value = arguments.value(3).value<QDBusVariant>().variant();
        // The type is tested because toString() would turn a number into text as well.
        if (value.metaType() == QMetaType::fromType<QString>())
            event.text = value.toString();
        event.path = message.path();
        const Ref source{message.service(), message.path()};
        event.name = name(m_bus, source);
        event.role = firstArgument(call(m_bus, source, accessibleInterface, QStringLiteral("GetRoleName"))).toString();
        events.append(event);
    }

private:
    QDBusConnection m_bus;
};

AccessibleTree::AccessibleTree() = default;

AccessibleTree::~AccessibleTree()
{
    // The recorder goes first, as it receives signals from this connection and holds a handle to
    // it. disconnectFromBus() gives up the name; the connection itself lasts until m_bus is
    // destroyed.
    m_recorder.reset();
    if (m_bus)
        QDBusConnection::disconnectFromBus(m_bus->name());
}

QString AccessibleTree::missingTools()
{
    QStringList missing;
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        missing << QStringLiteral("dbus-daemon");
    // Checked by its full path, the one start() launches, because libexec directories are not
    // normally on PATH.
    if (!QFileInfo(launcherPath).isExecutable())
        missing << launcherPath;
    return missing.join(' ');
}

bool AccessibleTree::start(BlackBox &box, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // With --nofork the daemon stays the very process that box launched, and --print-address=1
    // puts its address on standard output, where it is read below.
    AppProcess &daemon =
        box.launchProgram(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    // Waiting for the newline makes sure that the address has arrived whole.
    if (!daemon.waitForOutput("\n", 10000))
        return fail(QStringLiteral("the session bus did not start"));
    m_sessionAddress = QString::fromUtf8(daemon.output().split('\n').first().trimmed());
    // environment() reads m_sessionAddress, so the address must be stored before this. It leads
    // the launcher to the private bus instead of the desktop's.
    box.launchProgram(launcherPath, {}, environment());

    QDBusConnection session = QDBusConnection::connectToBus(m_sessionAddress, connectionName());
    QString address;
    const QDeadlineTimer deadline(10000);
    // The launcher needs a moment to claim its name, and until then the calls fail and leave the
    // address empty. The deadline is tested between calls, so a last slow one can overrun the 10
    // seconds by up to 3.
    while (address.isEmpty() && !deadline.hasExpired()) {
        address = firstArgument(call(session, {QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus")},
                                     QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")))
                      .toString();
        if (address.isEmpty())
            QThread::msleep(50);
    }
    QDBusConnection::disconnectFromBus(session.name());
    if (address.isEmpty())
        return fail(QStringLiteral("the accessibility bus did not start"));
    m_bus = QDBusConnection::connectToBus(address, connectionName());
    if (!m_bus->isConnected())
        return fail(QStringLiteral("could not connect to the accessibility bus: ") + m_bus->lastError().message());
    return true;
}

QProcessEnvironment AccessibleTree::environment() const
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
    // Makes Qt publish its accessibility tree even though no assistive technology is reported as
    // enabled.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return environment;
}

bool AccessibleTree::visit(const QString &window, const std::function<bool(const AccessibleNode &)> &visit) const
{
    if (!m_bus)
        return false;
    const Ref registry{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")};
    int count = 0;
    for (const Ref &program : childRefs(*m_bus, registry)) {
        for (const Ref &top : childRefs(*m_bus, program)) {
            // The title must match exactly. Windows that share it are walked in turn against one
            // common count; the window itself is not handed to visit, and its children have depth
            // 0.
            if (name(*m_bus, top) == window && walkBelow(*m_bus, top, 0, count, visit))
                return true;
        }
    }
    return false;
}

QList<AccessibleNode> AccessibleTree::nodes(const QString &window) const
{
    QList<AccessibleNode> found;
    visit(window, [&](const AccessibleNode &node) {
        found.append(node);
        return false;
    });
    return found;
}

std::optional<AccessibleNode> AccessibleTree::waitFor(const QString &window,
                                                      const std::function<bool(const AccessibleNode &)> &match,
                                                      int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    std::optional<AccessibleNode> found;
    // At least one pass is made, even with a timeout of 0. The deadline is tested between passes,
    // so a slow walk can run past it.
    do {
        visit(window, [&](const AccessibleNode &node) {
            if (match(node))
                found = node;
            return found.has_value();
        });
        if (found)
            return found;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

std::optional<AccessibleNode> AccessibleTree::leftmost(const QString &window, const QString &name) const
{
    std::optional<AccessibleNode> found;
    visit(window, [&](const AccessibleNode &node) {
        // For "Overview" this takes "Overview" and "Overview, 3" but not "Overviews".
        const bool named = node.name == name || node.name.startsWith(name + QStringLiteral(", "));
        // The comparison is strict, so of two elements with the same left edge the first in tree
        // order stays.
        if (named && node.showing && (!found || node.extents.left() < found->extents.left()))
            found = node;
        return false;
    });
    return found;
}

std::optional<AccessibleNode> AccessibleTree::focused(const QString &window) const
{
    std::optional<AccessibleNode> found;
    visit(window, [&](const AccessibleNode &node) {
        if (node.focused)
            found = node;
        return found.has_value();
    });
    return found;
}

std::optional<AccessibleNode> AccessibleTree::window(const QString &window) const
{
    if (!m_bus)
        return std::nullopt;
    const Ref registry{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")};
    for (const Ref &program : childRefs(*m_bus, registry)) {
        for (const Ref &top : childRefs(*m_bus, program)) {
            // Returns the first match, whether or not it is showing, unlike the elements that
            // visit() hands out.
            if (name(*m_bus, top) == window)
                return describe(*m_bus, top, 0);
        }
    }
    return std::nullopt;
}

QStringList AccessibleTree::actions(const AccessibleNode &node) const
{
    QStringList names;
    if (!m_bus)
        return names;
    const QVariant value = firstArgument(call(*m_bus, {node.service, node.path}, actionInterface, QStringLiteral("GetActions")));
    if (!value.canConvert<QDBusArgument>())
        return names;
    const QDBusArgument list = value.value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString name, description, keyBinding;
        list.beginStructure();
        list >> name >> description >> keyBinding;
        list.endStructure();
        // The order is kept because doAction() uses a name's position as the action's index.
        names << name;
    }
    list.endArray();
    return names;
}

bool AccessibleTree::doAction(const AccessibleNode &node, const QString &action) const
{
    // The list is read afresh so that the position fits the element as it is now: with Press and
    // SetFocus offered, SetFocus gives 1. Without a bus the list is empty, so the return below
    // comes before m_bus is dereferenced.
    const qsizetype index = actions(node).indexOf(action);
    if (index < 0)
        return false;
    return firstArgument(call(*m_bus, {node.service, node.path}, actionInterface, QStringLiteral("DoAction"),
                              {qint32(index)}))
        .toBool();
}

bool AccessibleTree::listen()
{
    if (!m_bus)
        return false;
    // Calling listen() again replaces the recorder and drops the events gathered so far.
    m_recorder = std::make_unique<AccessibleEventRecorder>(*m_bus);
    const Ref registry{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry")};
    for (const QString event : {QStringLiteral("object:"), QStringLiteral("focus:")}) {
        if (call(*m_bus, registry, QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"),
                 {event, QStringList(), QString()})
                .type()
            != QDBusMessage::ReplyMessage)
            return false;
    }
    bool connected = true;
    for (const auto &[interface, members] :
         {std::pair{QStringLiteral("org.a11y.atspi.Event.Object"),
                    QStringList{"StateChanged", "PropertyChange", "Announcement", "ChildrenChanged"}},
          std::pair{QStringLiteral("org.a11y.atspi.Event.Focus"), QStringList{"Focus"}}}) {
        // connect() stands to the left of && so that it runs for every member even after one has
        // failed. The empty service and path match any sender, and a slot taking QDBusMessage gets
        // the whole signal, including the path and service that record() needs.
        for (const QString &member : members)
            connected = m_bus->connect(QString(), QString(), interface, member, m_recorder.get(),
                                       SLOT(record(QDBusMessage)))
                && connected;
    }
    return connected;
}

QList<AccessibleEvent> AccessibleTree::events() const
{
    return m_recorder ? m_recorder->events : QList<AccessibleEvent>();
}

// Useful before an action whose events are awaited, because waitForEvent() also accepts events
// recorded earlier.
void AccessibleTree::clearEvents()
{
    // Events already sent are received first, then forgotten.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    if (m_recorder)
        m_recorder->events.clear();
}

std::optional<AccessibleEvent> AccessibleTree::waitForEvent(const std::function<bool(const AccessibleEvent &)> &match,
                                                            int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        // Everything recorded so far is tried, oldest first, before any waiting.
        for (const AccessibleEvent &event : events())
            if (match(event))
                return event;
        // Lets queued signals reach record(); without it the list could not grow during the wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

#include "accessibletree.moc"
