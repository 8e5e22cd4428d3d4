#include "theme/errorline.h"

#include "theme/accessiblerole.h"
#include "theme/announcement.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

namespace {
// --- style
constexpr int kMaximumLines = 3;
constexpr int kDismissSide = 18;
constexpr qreal kDismissSymbol = 10;
constexpr int kSpacing = 6;
constexpr int kRevealMargin = 8; // room kept below a line scrolled into view

// A small red cross that closes the line.
class DismissButton : public QAbstractButton
{
public:
    explicit DismissButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(kDismissSide, kDismissSide);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Dismiss"));
        // A button of our own interface: its tooltip, the name again, is no description.
        AccessibleRole::set(this, QAccessible::Button);
        setToolTip(QStringLiteral("Dismiss"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(DS::withOpacity(DS::red(), isDown() ? 0.2 : 0.12));
            painter.drawEllipse(QRectF(rect()));
        }
        const QRectF box(QPointF(), QSizeF(kDismissSymbol, kDismissSymbol));
        Symbols::paint(painter, QStringLiteral("xmark"), box.translated(QRectF(rect()).center() - box.center()),
                       DS::red(), QFont::DemiBold);
    }
    void enterEvent(QEnterEvent *event) override
    {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }
};
} // namespace

ErrorLine::ErrorLine(qreal textSize, QWidget *parent)
    : QWidget(parent)
    , m_text(new ElidedLabel(QString(), this))
    , m_dismiss(new DismissButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    m_text->setMaximumLines(kMaximumLines);
    m_text->setFont(ThemeFont::system(textSize));
    m_text->setColor(DS::red());
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] { setError(QString()); });
    hide();
    Announcement::mark(this, Announcement::Kind::alert);
}

void ErrorLine::setError(const QString &error)
{
    // Every call with a sentence is a new failure, told even when the line
    // already says the same: one that shows already is told again, one that
    // appears tells itself.
    const bool shownBefore = isVisible();
    m_text->setText(error);
    setAccessibleName(error);
    setVisible(!error.isEmpty());
    if (error.isEmpty())
        return;
    if (shownBefore)
        Announcement::announce(this);
    if (m_revealsItself)
        revealSoon();
    emit told(error);
}

void ErrorLine::setRevealsItself(bool on)
{
    m_revealsItself = on;
}

void ErrorLine::revealSoon()
{
    // Scrolled into view once its layout has placed it.
    QTimer::singleShot(0, this, [line = QPointer<ErrorLine>(this)] {
        if (!line || !line->isVisible())
            return;
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QWidget *above = line->parentWidget(); above; above = above->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(above)) {
                area->ensureWidgetVisible(line, 0, kRevealMargin);
                return;
            }
        }
    });
}

QString ErrorLine::error() const
{
    return isHidden() ? QString() : m_text->text();
}
