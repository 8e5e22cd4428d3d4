#include "theme/keyboardaccess.h"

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
constexpr qreal kInset = 0.75;
constexpr qreal kDefaultRadius = 6;
const char *const kRadiusProperty = "focusRingRadius";

// Widgets that stroke the ring themselves.
bool drawsOwnRing(const QWidget *widget)
{
    for (const char *name : {"StyledButton", "Segmented", "ToggleSwitch", "CheckBox", "TextField"}) {
        if (widget->inherits(name))
            return true;
    }
    return false;
}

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
        const QVariant radius = parentWidget()->property(kRadiusProperty);
        QPainter painter(this);
        FocusRing::paint(painter, Shapes::roundedRect(QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset),
                                                      radius.isValid() ? radius.toReal() : kDefaultRadius));
    }
};
} // namespace

KeyboardAccess::KeyboardAccess(QObject *parent) : QObject(parent) {}

void KeyboardAccess::install()
{
    static KeyboardAccess *access = [] {
        auto *made = new KeyboardAccess(qApp);
        qApp->installEventFilter(made);
        PlainDescriptions::install(); // what screen readers read of tooltips, app-wide as well
        return made;
    }();
    Q_UNUSED(access);
}

void KeyboardAccess::showRingOn(QWidget *widget)
{
    if (!m_ring || m_ring->parentWidget() != widget) {
        delete m_ring;
        m_ring = new Ring(widget);
    }
    m_ring->setGeometry(widget->rect());
    m_ring->raise();
    m_ring->show();
}

bool KeyboardAccess::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (auto *button = qobject_cast<QAbstractButton *>(watched)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && button->isEnabled()) {
                if (!key->isAutoRepeat())
                    button->click();
                return true;
            }
        }
        break;
    case QEvent::FocusIn:
        if (watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (FocusRing::isKeyboardReason(static_cast<QFocusEvent *>(event)->reason()) && !drawsOwnRing(widget))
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
        if (m_ring && m_ring->parentWidget() == watched)
            m_ring->setGeometry(static_cast<QWidget *>(watched)->rect());
        break;
    default:
        break;
    }
    return false;
}
