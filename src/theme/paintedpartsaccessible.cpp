/*
 * Gives assistive technology an element for a painted widget and a child for each of its parts,
 * and lets plain labels be read as text. The factory asks painted() whether an object belongs here
 * and paintedInterface() for its interface. Children are made when first asked for, and they query
 * the widget's PaintedParts side at each call, so names, frames and states need no updating here.
 * The announce functions send events that name a part by the same index as child().
 */
#include "theme/paintedpartsaccessible.h"

#include "core/textutil.h"
#include "theme/accessiblefactory.h"

#include "theme/sectionlabel.h"

#include <QLabel>
#include <QTextDocumentFragment>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Stands for one part by its index alone. The parts pointer is not owned and is the widget itself
// seen through its other base, so it may be used only while m_widget is not null; isValid() tests
// them in that order. A part also becomes invalid when the widget's part count drops to its index
// or below.
class PartAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PartAccessible(QWidget *widget, PaintedParts *parts, int index) : m_widget(widget), m_parts(parts), m_index(index) {}

    bool isValid() const override { return m_widget && m_index < m_parts->partCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_widget ? m_widget->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_widget); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return TextUtil::withoutIsolates(m_parts->part(m_index).name);
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Rounds outward to whole pixels, so the edges of the part stay inside: from 10.4 with a
        // width of 5.2 it becomes 10 with a width of 6.
        const QRect frame = m_parts->part(m_index).frame.toAlignedRect();
        return QRect(m_widget->mapToGlobal(frame.topLeft()), frame.size());
    }
    QAccessible::Role role() const override { return isValid() ? m_parts->part(m_index).role : QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const PaintedParts::Part part = m_parts->part(m_index);
        s.checkable = part.checkable;
        s.checked = part.checked;
        s.focusable = PaintedParts::acts(part.role) && m_widget->focusPolicy() != Qt::NoFocus;
        // An empty focusedPart() equals no index, so then no part says it has the focus.
        s.focused = s.focusable && m_widget->hasFocus() && m_parts->focusedPart() == m_index;
        // A part with an empty frame has no place on screen and is reported as invisible.
        s.invisible = !m_widget->isVisible() || part.frame.isEmpty();
        s.disabled = !m_widget->isEnabled();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // Parts that are merely read get this interface too; their list of action names is empty.
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        const PaintedParts::Part part = m_parts->part(m_index);
        if (!PaintedParts::acts(part.role))
            return {};
        if (part.checkable)
            return {pressAction(), toggleAction()};
        return {pressAction()};
    }
    void doAction(const QString &action) override
    {
        // The name must be among those offered now, which shuts out read-only parts and unknown
        // actions. Press and toggle both end in pressPart(), as a click does the same for either.
        if (isValid() && m_widget->isEnabled() && actionNames().contains(action))
            m_parts->pressPart(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QWidget> m_widget;
    PaintedParts *m_parts;
    int m_index;
};

// A label (a figure, a caption, a heading) offers its text as well; labels
// of other classes of their own keep theirs.
bool plainLabel(const QObject *object)
{
    // Comparing meta-objects matches QLabel itself and not its subclasses, while the cast lets in
    // SectionLabel and anything derived from it.
    return object->metaObject() == &QLabel::staticMetaObject || qobject_cast<const SectionLabel *>(object);
}

// A pressable widget is a control first: its own interface, asked before
// this one, takes the parts.
bool painted(const QObject *object)
{
    // The static cast needs an object that is a widget. The dynamic cast then crosses from QWidget
    // to PaintedParts, two bases unrelated to each other.
    return dynamic_cast<const PaintedParts *>(static_cast<const QWidget *>(object)) || plainLabel(object);
}

QAccessibleInterface *paintedInterface(QObject *object)
{
    auto *widget = static_cast<QWidget *>(object);
    // Parts are looked for first, so a label that also paints parts gets its children and not the
    // bare text interface.
    if (auto *parts = dynamic_cast<PaintedParts *>(widget))
        return new PaintedPartsAccessible(widget, parts);
    return new NamedAccessible(widget, QAccessible::StaticText);
}

} // namespace

PaintedParts::Part PaintedParts::part(int) const { return {}; }

void PaintedParts::pressPart(int) {}

bool PaintedParts::acts(QAccessible::Role role)
{
    // Any role but these two counts as acting, so a part with a new role offers a press unless it
    // is added here.
    return role != QAccessible::StaticText && role != QAccessible::Graphic;
}

void PaintedParts::install()
{
    AccessibleFactory::add<NamedAccessible>(AccessibleFactory::Claimant::paintedParts, painted, paintedInterface);
}

void PaintedParts::announceChecked(QWidget *widget, int part)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State checked;
    // The event's state tells which flags changed, not their new values, so checked is set even
    // when the part was just unchecked; readers get the value from the child's state().
    checked.checked = true;
    QAccessibleStateChangeEvent event(widget, checked);
    event.setChild(part);
    QAccessible::updateAccessibility(&event);
}

PaintedPartChildren::~PaintedPartChildren()
{
    // Registered interfaces belong to Qt's accessibility cache, so they are deleted through their
    // ids. An id of 0 marks a part that was never asked for.
    for (QAccessible::Id id : std::as_const(m_ids)) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
}

QAccessibleInterface *PaintedPartChildren::child(int index) const
{
    if (index < 0 || index >= m_parts->partCount())
        return nullptr;
    // The list grows up to the index asked for: a first call for part 3 leaves 0 to 2 at id 0.
    // Keeping the id makes later calls return the same interface, which indexOf() depends on.
    if (m_ids.size() <= index)
        m_ids.resize(index + 1, 0);
    QAccessible::Id &id = m_ids[index];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new PartAccessible(m_widget, m_parts, index));
    return QAccessible::accessibleInterface(id);
}

int PaintedPartChildren::indexOf(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    const int index = int(m_ids.indexOf(id));
    // An id can outlive its part when the count drops, so an index past the current count is
    // reported as not found, like an unknown id's -1.
    return index < m_parts->partCount() ? index : -1;
}

QAccessibleInterface *PaintedPartChildren::childAt(int x, int y) const
{
    // Screen readers ask in screen coordinates while frames are in the widget's. Where frames
    // overlap, the part with the lower index wins.
    const QPointF at = m_widget->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < m_parts->partCount(); ++i) {
        if (m_parts->part(i).frame.contains(at))
            return child(i);
    }
    return nullptr;
}

QAccessibleInterface *PaintedPartChildren::focusChild() const
{
    if (!m_widget->hasFocus())
        return nullptr;
    const std::optional<int> part = m_parts->focusedPart();
    // An index beyond the part count gives null through child().
    return part ? child(*part) : nullptr;
}

QString NamedAccessible::text(QAccessible::Text t) const
{
    QString text = OwnAccessibleWidget::text(t);
    // A name given to the widget wins; a label's own text fills in when there is none. Rich text
    // is reduced to what is read, so "<b>Total</b>" becomes "Total", and for AutoText the choice
    // follows Qt's own guess.
    if (t == QAccessible::Name && text.isEmpty()) {
        if (auto *label = qobject_cast<QLabel *>(widget())) {
            text = label->textFormat() == Qt::PlainText
                    || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()))
                ? label->text()
                : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        }
    }
    return TextUtil::withoutIsolates(text);
}

void *NamedAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // Only static text offers the text interface; other roles go on to the base class.
    if (t == QAccessible::TextInterface && role() == QAccessible::StaticText)
        return static_cast<QAccessibleTextInterface *>(this);
    return OwnAccessibleWidget::interface_cast(t);
}

void NamedAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

QString NamedAccessible::text(int startOffset, int endOffset) const
{
    const QString name = text(QAccessible::Name);
    // Offsets are clamped to the name and a negative end means its end: for "Total 42", 0 and -1
    // give it all, 6 and 100 give "42", and 5 and 2 give nothing.
    const int start = std::clamp(startOffset, 0, int(name.size()));
    const int end = endOffset < 0 ? int(name.size()) : std::clamp(endOffset, start, int(name.size()));
    return name.mid(start, end - start);
}

int NamedAccessible::characterCount() const { return int(text(QAccessible::Name).size()); }

// The whole name is one run without attributes, whatever the offset.
QString NamedAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    Q_UNUSED(offset);
    return {};
}

PaintedPartsAccessible::PaintedPartsAccessible(QWidget *widget, PaintedParts *parts)
    : NamedAccessible(widget, parts->groupRole()), m_children(widget, parts)
{
}

int PaintedPartsAccessible::childCount() const { return m_children.count(); }

QAccessibleInterface *PaintedPartsAccessible::child(int index) const { return m_children.child(index); }

int PaintedPartsAccessible::indexOfChild(const QAccessibleInterface *child) const { return m_children.indexOf(child); }

QAccessibleInterface *PaintedPartsAccessible::childAt(int x, int y) const { return m_children.childAt(x, y); }

QAccessibleInterface *PaintedPartsAccessible::focusChild() const { return m_children.focusChild(); }

void PaintedParts::announceFocus(QWidget *widget, int part, bool queued)
{
    if (!QAccessible::isActive())
        return;
    // A queued call can run after the widget is gone or has lost the focus, so it holds a guarded
    // pointer and checks both before sending.
    const auto send = [widget = QPointer<QWidget>(widget), part] {
        if (!widget || !widget->hasFocus())
            return;
        QAccessibleEvent focus(widget, QAccessible::Focus);
        focus.setChild(part);
        QAccessible::updateAccessibility(&focus);
    };
    if (queued)
        QMetaObject::invokeMethod(widget, send, Qt::QueuedConnection);
    else
        send();
}
