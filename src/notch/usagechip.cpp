/*
 * Shows one usage reading as a small capsule: an agent's icon or else a symbol, then the text.
 * setReading() is the way in for data: it builds the text, judges the warning and stores both, and
 * sizeHint() and paintEvent() work from what it stored. These two must agree on paddings, icon
 * sizes and font, or the text would no longer fit the width asked for.
 */
#include "notch/usagechip.h"

#include "core/textutil.h"
#include "store/usagechipfigures.h"
#include "theme/accessiblerole.h"
#include "theme/agenticon.h"
#include "theme/ds.h"
#include "theme/rollingtext.h"
#include "theme/shapes.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// --- style
constexpr qreal kIcon = 12;
constexpr qreal kSymbol = 9;
constexpr qreal kGap = 4;
constexpr qreal kHorizontalPadding = 7;
constexpr int kHeight = 20;
constexpr qreal kFontSize = 11;
constexpr qreal kFill = 0.06;
constexpr qreal kQuietBorder = 0.06;
constexpr qreal kWarnBorder = 0.35;
constexpr qreal kBorderWidth = 1;

// Shared by measuring and painting, so that the width in sizeHint() fits the text as drawn.
QFont chipFont() { return ThemeFont::mono(kFontSize, QFont::Medium); }
}

UsageChip::UsageChip(std::optional<AgentKind> agent, const QString &symbol, const QColor &symbolColor,
                     QWidget *parent)
    : QWidget(parent)
    , m_agent(agent)
    , m_symbol(symbol)
    , m_symbolColor(symbolColor)
    , m_figures(new RollingText(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A reading, not an empty frame: screen readers say it as text.
    AccessibleRole::set(this, QAccessible::StaticText);
}

// The agent given here replaces the one from the constructor; without one the chip falls back to
// its symbol.
void UsageChip::setReading(const QString &label, double percent, double warnAt, std::optional<AgentKind> agent)
{
    const QString text = TextUtil::joinedWords({label, UsageChipFigures::percentText(percent)});
    const bool warn = UsageChipFigures::warnsAt(percent, warnAt);
    const bool known = std::isfinite(percent);
    // Compares the rounded-off text rather than the percentage, so a change too small to show
    // costs neither a repaint nor an accessibility update.
    if (text == m_text && warn == m_warn && known == m_known && agent == m_agent)
        return;
    // True for any change of width, narrower included. In a mono font the length stands for the
    // width: "58%" to "59%" keeps it, "99%" to "100%" doesn't. Icon and symbol differ in size, so
    // swapping them counts too.
    const bool wider = text.size() != m_text.size() || agent.has_value() != m_agent.has_value();
    m_text = text;
    m_figures->setText(text);
    setAccessibleName(agent ? TextUtil::joinedWords({Agents::name(*agent), text}) : text);
    // The warning colour, in words.
    setAccessibleDescription(warn ? QStringLiteral("At or above the warning level") : QString());
    m_warn = warn;
    m_known = known;
    m_agent = agent;
    // The size policy is fixed, so the layout has to be told that sizeHint() changed, or the chip
    // would keep its old width.
    if (wider)
        updateGeometry();
    update();
}

QSize UsageChip::sizeHint() const
{
    const qreal icon = m_agent ? kIcon : kSymbol;
    const qreal text = QFontMetricsF(chipFont()).horizontalAdvance(m_text);
    // With an icon and a text 40.3 wide: 14 + 12 + 4 + 40.3 = 70.3, rounded up to 71 so that the
    // last character isn't cut.
    return QSize(int(std::ceil(kHorizontalPadding * 2 + icon + kGap + text)), kHeight);
}

void UsageChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.fillPath(Shapes::capsule(box), DS::withOpacity(Qt::white, kFill));
    // A stroke lies centred on its path; moving the path in by half the pen's width keeps the
    // whole border inside the widget.
    const qreal inset = kBorderWidth / 2;
    const QColor border = m_warn ? DS::withOpacity(DS::orange(), kWarnBorder) : DS::withOpacity(Qt::white, kQuietBorder);
    painter.strokePath(Shapes::capsule(box.adjusted(inset, inset, -inset, -inset)), QPen(border, kBorderWidth));

    qreal x = kHorizontalPadding;
    if (m_agent) {
        AgentIcon::paint(painter, QRectF(x, (box.height() - kIcon) / 2, kIcon, kIcon), *m_agent);
        x += kIcon;
    } else {
        Symbols::paint(painter, m_symbol, QRectF(x, (box.height() - kSymbol) / 2, kSymbol, kSymbol), m_symbolColor,
                       QFont::Bold);
        x += kSymbol;
    }
    x += kGap;
    painter.setFont(chipFont());
    painter.setPen(m_warn ? DS::orange() : DS::notchMuted());
    // The box runs to the chip's right edge, padding included; the left alignment leaves that
    // padding free behind the text.
    m_figures->paint(painter, QRectF(x, 0, box.width() - x, box.height()), Qt::AlignLeft);
}
