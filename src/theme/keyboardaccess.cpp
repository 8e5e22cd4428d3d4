/*
 * An event filter on the application turns key and mouse presses into the keyboard mode and keeps
 * one overlay ring on the focused widget. setKeyboardMode() covers a change of mode while the
 * focus stays put, the focus events a change of focus while the mode stays. Events go on to their
 * receivers, except a plain Return or Enter on an enabled button.
 */
#include "theme/keyboardaccess.h"

#include "theme/armingguard.h"
#include "theme/focusring.h"
#include "theme/plaindescriptions.h"
#include "theme/shapes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace {
// --- style
constexpr qreal kDefaultRadius = 6;
const char *const kRadiusProperty = "focusRingRadius";

// The keys that move the focus about (browsers' focus-visible follows them).
bool navigates(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// The overlay lies over the whole focused widget, so it lets the mouse through and takes no focus
// itself.
class Ring : public QWidget
{
public:
    explicit Ring(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Read at each paint, so a new value shows with the next repaint. A radius of 0 counts as
        // set and doesn't fall back to the default.
        const QVariant radius = parentWidget()->property(kRadiusProperty);
        QPainter painter(this);
        const qreal inset = FocusRing::kInset;
        FocusRing::paint(painter, Shapes::roundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                                      radius.isValid() ? radius.toReal() : kDefaultRadius));
    }
};
} // namespace

KeyboardAccess::KeyboardAccess(QObject *parent) : QObject(parent) {}

void KeyboardAccess::install()
{
    // The static's initialiser runs once, so further calls add no second filter. The application
    // object must exist by the first call.
    static KeyboardAccess *access = [] {
        auto *made = new KeyboardAccess(qApp);
        qApp->installEventFilter(made);
        PlainDescriptions::install(); // what screen readers read of tooltips, app-wide as well
        return made;
    }();
    Q_UNUSED(access);
}

void KeyboardAccess::setKeyboardMode(bool on)
{
    if (FocusRing::keyboardMode() == on)
        return;
    FocusRing::setKeyboardMode(on);
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return;
    focused->update(); // a ring it draws itself comes or goes
    if (on && !FocusRing::drawsOwn(focused))
        showRingOn(focused);
    else if (m_ring)
        m_ring->hide();
}

void KeyboardAccess::showRingOn(QWidget *widget)
{
    // The ring dies with the widget it is a child of, and the QPointer is then null. For another
    // widget it is made anew.
    if (!m_ring || m_ring->parentWidget() != widget) {
        delete m_ring;
        m_ring = new Ring(widget);
    }
    m_ring->setGeometry(widget->rect());
    // Children made after the ring would otherwise cover it.
    m_ring->raise();
    m_ring->show();
}

bool KeyboardAccess::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        setKeyboardMode(false);
        break;
    case QEvent::KeyPress:
        // The filter runs before the key is delivered, so the mode is already on when the key
        // moves the focus and FocusIn arrives.
        if (navigates(static_cast<QKeyEvent *>(event)->key()))
            setKeyboardMode(true);
        if (auto *button = qobject_cast<QAbstractButton *>(watched)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && button->isEnabled()) {
                // Once per press, and not on an answer the user has not seen yet.
                if (!key->isAutoRepeat() && ArmingGuard::takesKey(button, *key))
                    button->click();
                // Also taken when the click was held back, so that a repeat isn't handled further.
                // The button isn't touched after click(), whose handlers may have deleted it.
                return true;
            }
        }
        break;
    case QEvent::FocusIn:
        if (watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (FocusRing::keyboardMode() && !FocusRing::drawsOwn(widget))
                showRingOn(widget);
            else if (m_ring)
                m_ring->hide();
        }
        break;
    case QEvent::FocusOut:
        if (m_ring && m_ring->parentWidget() == watched)
            m_ring->hide();
        break;
    case QEvent::Resize:
        // No layout manages the ring, so it has to be resized along with its parent.
        if (m_ring && m_ring->parentWidget() == watched)
            m_ring->setGeometry(static_cast<QWidget *>(watched)->rect());
        break;
    default:
        break;
    }
    return false;
}
