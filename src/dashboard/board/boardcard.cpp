/*
 * Paints one session as a card and turns clicks, key presses and screen reader presses into
 * opening its chat or a terminal. Nothing on the card is a child widget: paintEvent draws the rows
 * from the stored session, while terminalRect and part work out the same places again for clicks
 * and for accessibility. A change to the row layout therefore has to be made in sizeHint,
 * terminalRect, paintEvent and part together. The age shown depends on the time given to
 * setSession, not on a clock read while painting.
 */
#include "dashboard/board/boardcard.h"

#include "commands/sessioncommands.h"
#include "core/format.h"
#include "core/textutil.h"
#include "desktop/desktopactions.h"
#include "menus/sessionmenu.h"
#include "store/appstore.h"
#include "store/sessionsfigures.h"
#include "store/spokenfigures.h"
#include "theme/agenticon.h"
#include "theme/contextmenu.h"
#include "theme/ds.h"
#include "theme/pressable.h"
#include "theme/statuslook.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPainterPath>

namespace {
// --- style
constexpr qreal kPadding = 12;
constexpr qreal kSpacing = 7;
constexpr qreal kRadius = 11;
constexpr qreal kIcon = 18;
constexpr qreal kTitleGap = 8;
constexpr qreal kSymbolGap = 5;
constexpr qreal kTerminal = 12;
constexpr qreal kSmallSymbol = 11;
constexpr int kShadowAlpha = 8; // black at 3 %
constexpr qreal kTitleSize = 14;
constexpr qreal kStatusSize = 12.5;
constexpr qreal kLineSize = 12;
constexpr qreal kTokenSize = 12;
// With a 12 px symbol this makes a target of 12 + 2 * 4 = 20 px a side.
constexpr qreal kTerminalSlop = 4; // the terminal button takes clicks this far around its symbol
constexpr int kPreferredWidth = 240;
// Also the index of the terminal button, which follows the details 0 to 3 in part and pressPart.
constexpr int kDetails = 4; // model, branch, tokens, cost

QFont titleFont() { return ThemeFont::system(kTitleSize, QFont::DemiBold); }
QFont statusFont() { return ThemeFont::system(kStatusSize); }
QFont lineFont() { return ThemeFont::system(kLineSize); }
QFont tokenFont() { return ThemeFont::mono(kTokenSize); }

qreal lineHeight(const QFont &font) { return QFontMetricsF(font).height(); }
}

BoardCard::BoardCard(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : QWidget(parent), m_store(store), m_desktop(desktop)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height depends on fonts and constants, not on the session, so it can be fixed before a
    // session is set.
    setFixedHeight(sizeHint().height());
    // A press without a position opens the chat, under the same condition as clickAt uses outside
    // the terminal symbol. The terminal has its own way in through pressPart.
    Pressable::attach(
        this, QAccessible::Button,
        [this] {
            if (SessionsFigures::opensChat(m_session))
                SessionCommands::openChat(m_session, m_store);
        },
        {.menu = true, .ringRadius = kRadius});
}

// Stores the session and the time its age is measured against. When both are unchanged it returns
// early, which spares a repaint and new accessible texts.
void BoardCard::setSession(const AgentSession &session, Date now)
{
    if (session == m_session && now == m_now)
        return;
    m_session = session;
    m_now = now;
    // The name contains the age, so it has to be rebuilt when the time moves on even if the
    // session is the same.
    setAccessibleName(TextUtil::oneLine(m_session.title) + QStringLiteral(", ")
                      + TextUtil::oneLine(SessionsFigures::boardStatusText(m_session)) + QStringLiteral(", ")
                      + Format::relative(m_session.updatedAt, m_now));
    setAccessibleDescription(SpokenFigures::boardCardDetails(m_session).join(QStringLiteral(", ")));
    update();
}

QString BoardCard::ageText() const
{
    return Format::relative(m_session.updatedAt, m_now);
}

// Five rows (title, status, model, branch, tokens) with four gaps between them. Apart from the
// font heights that is 2 * 12 + 4 * 7 + 2 = 54 px; rounding up keeps the last row from being cut.
QSize BoardCard::sizeHint() const
{
    const qreal h = 2 * kPadding + qMax(kIcon, lineHeight(titleFont())) + lineHeight(statusFont())
        + 2 * lineHeight(lineFont()) + lineHeight(tokenFont()) + 4 * kSpacing + 2;
    return {kPreferredWidth, qCeil(h)};
}

// The symbol's place in paintEvent, grown by the slop on each side. On a card 240 px wide the
// symbol spans x 216 to 228 and this rect 212 to 232.
QRectF BoardCard::terminalRect() const
{
    const qreal rowHeight = qMax(kIcon, lineHeight(titleFont()));
    return QRectF(width() - kPadding - kTerminal - kTerminalSlop, kPadding + rowHeight / 2 - kTerminal / 2 - kTerminalSlop,
                  kTerminal + 2 * kTerminalSlop, kTerminal + 2 * kTerminalSlop);
}

void BoardCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the 1 px border falls on whole pixels; the extra pixel at the
    // bottom is room for the shadow, which is the same shape moved down by one.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    QPainterPath shape;
    shape.addRoundedRect(card.translated(0, 1), kRadius, kRadius);
    p.fillPath(shape, QColor(0, 0, 0, kShadowAlpha));
    // Without this the card's outline would be added to the shadow's, and both would be filled and
    // stroked together.
    shape.clear();
    shape.addRoundedRect(card, kRadius, kRadius);
    p.fillPath(shape, DS::card());
    p.setPen(QPen(DS::border(), 1));
    p.drawPath(shape);

    const qreal left = kPadding;
    const qreal right = width() - kPadding;
    qreal y = kPadding;

    // Title row.
    const qreal rowHeight = qMax(kIcon, lineHeight(titleFont()));
    AgentIcon::paint(p, QRectF(left, y + (rowHeight - kIcon) / 2, kIcon, kIcon), m_session.agent);
    Symbols::paint(p, QStringLiteral("apple.terminal"),
                   QRectF(right - kTerminal, y + (rowHeight - kTerminal) / 2, kTerminal, kTerminal), DS::muted());
    const qreal titleLeft = left + kIcon + kTitleGap;
    // What is left between the agent icon and the terminal symbol: at 240 px wide, 228 - 12 - 8 -
    // 38 = 170.
    const qreal titleWidth = right - kTerminal - kTitleGap - titleLeft;
    p.setFont(titleFont());
    p.setPen(DS::text());
    p.drawText(QRectF(titleLeft, y, titleWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(titleFont()).elidedText(TextUtil::oneLine(m_session.title), Qt::ElideRight, titleWidth));
    y += rowHeight + kSpacing;

    // Status line with the age at the end.
    const StatusLook look = StatusLook::of(m_session.status);
    // A finished card's line is green, where lists show done in grey.
    const QColor color = m_session.status == SessionStatus::done ? DS::green() : look.color;
    const qreal statusHeight = lineHeight(statusFont());
    Symbols::paint(p, look.symbol,
                   QRectF(left, y + (statusHeight - kSmallSymbol) / 2, kSmallSymbol, kSmallSymbol), color);
    const QString age = ageText();
    const QFontMetricsF statusMetrics(statusFont());
    // The age is measured first because it is shown in full; the status text gets the remaining
    // width and is elided to it.
    const qreal ageWidth = statusMetrics.horizontalAdvance(age);
    p.setFont(statusFont());
    p.setPen(DS::faint());
    p.drawText(QRectF(right - ageWidth - 1, y, ageWidth + 1, statusHeight), Qt::AlignRight | Qt::AlignVCenter, age);
    const qreal statusLeft = left + kSmallSymbol + kSymbolGap;
    p.setPen(color);
    p.drawText(QRectF(statusLeft, y, right - ageWidth - kSymbolGap - statusLeft, statusHeight),
               Qt::AlignLeft | Qt::AlignVCenter,
               statusMetrics.elidedText(TextUtil::oneLine(SessionsFigures::boardStatusText(m_session)), Qt::ElideRight,
                                        right - ageWidth - kSymbolGap - statusLeft));
    y += statusHeight + kSpacing;

    // Model and branch.
    const qreal lh = lineHeight(lineFont());
    const QFontMetricsF lineMetrics(lineFont());
    p.setFont(lineFont());
    // Same order as the detail indexes 0 and 1 in part.
    const std::pair<QString, QString> lines[] = {
        {QStringLiteral("cpu"), SessionsFigures::modelLabel(m_session)},
        {QStringLiteral("arrow.triangle.branch"), SessionsFigures::boardBranchLabel(m_session)}};
    for (const auto &[symbol, text] : lines) {
        Symbols::paint(p, symbol, QRectF(left, y + (lh - kSmallSymbol) / 2, kSmallSymbol, kSmallSymbol), DS::muted());
        p.setPen(DS::muted());
        const qreal textLeft = left + kSmallSymbol + kSymbolGap;
        p.drawText(QRectF(textLeft, y, right - textLeft, lh), Qt::AlignLeft | Qt::AlignVCenter,
                   lineMetrics.elidedText(TextUtil::oneLine(text), Qt::ElideRight, right - textLeft));
        y += lh + kSpacing;
    }

    // Tokens and cost.
    p.setFont(tokenFont());
    p.setPen(DS::muted());
    const qreal th = lineHeight(tokenFont());
    // Tokens and cost share one rect, one aligned left and the other right; part splits it into
    // two halves for them.
    p.drawText(QRectF(left, y, right - left, th), Qt::AlignLeft | Qt::AlignVCenter,
               SessionsFigures::boardTokenText(m_session));
    p.drawText(QRectF(left, y, right - left, th), Qt::AlignRight | Qt::AlignVCenter,
               Format::currency(m_session.cost));
}

int BoardCard::partCount() const { return kDetails + 1; }

// Indexes 0 and 1 are the full-width model and branch lines, 2 and 3 the left and right half of
// the last row, 4 the terminal button. At 240 px wide the cost's frame starts at 12 + 108 = 120.
PaintedParts::Part BoardCard::part(int index) const
{
    if (index == kDetails)
        return {QAccessible::Button, SpokenFigures::terminalButton(m_session), terminalRect()};
    // The lines below the title and status rows, as paintEvent places them.
    const qreal left = kPadding;
    const qreal right = width() - kPadding;
    const qreal lh = lineHeight(lineFont());
    qreal y = kPadding + qMax(kIcon, lineHeight(titleFont())) + kSpacing + lineHeight(statusFont()) + kSpacing;
    QRectF frame;
    if (index < 2) {
        frame = QRectF(left, y + index * (lh + kSpacing), right - left, lh);
    } else {
        y += 2 * (lh + kSpacing);
        const qreal half = (right - left) / 2;
        frame = QRectF(index == 2 ? left : left + half, y, half, lineHeight(tokenFont()));
    }
    // value() gives an empty text instead of failing if the list is shorter than the index.
    return {QAccessible::StaticText, SpokenFigures::boardCardDetails(m_session).value(index), frame};
}

// The details are static text, so pressing one of them does nothing.
void BoardCard::pressPart(int index)
{
    if (index == kDetails)
        emit told(SessionCommands::openTerminal(m_session, m_desktop));
}

void BoardCard::clickAt(const QPointF &point)
{
    // Tested first, since the symbol lies inside the card and would otherwise open the chat. The
    // result is emitted on success too: an empty text tells the listener that it worked.
    if (terminalRect().contains(point)) {
        emit told(SessionCommands::openTerminal(m_session, m_desktop));
        return;
    }
    if (SessionsFigures::opensChat(m_session))
        SessionCommands::openChat(m_session, m_store);
}

void BoardCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release and inside the card, so dragging off it before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        clickAt(event->position());
}

void BoardCard::contextMenuEvent(QContextMenuEvent *event)
{
    ContextMenu *menu = ContextMenu::on(this, ContextMenu::Look::light);
    // The callback may run after the card is gone, for example when its session has left the
    // column; the guarded pointer then drops the message.
    QPointer<BoardCard> self(this);
    SessionMenu::populate(menu, m_session, m_store, m_desktop, [self](const QString &why) {
        if (self)
            emit self->told(why);
    });
    menu->open(event->globalPos());
}
