/*
 * Draws the reply card and turns typing, clicks and a shortcut into one sendRequested signal. The
 * draft field sizes itself to its text, and each change of text or session recomputes whether the
 * send button is enabled. The composer sends nothing and does not clear the draft itself: whoever
 * listens reads draft() and reports the state back through setSession().
 */
#include "dashboard/chat/chatcomposer.h"

#include "dashboard/colourdot.h"
#include "store/sessionsfigures.h"
#include "theme/ds.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTextBlock>

namespace {
// --- style
constexpr int kDraftPreferredWidth = 200;
constexpr int kDraftMinimumWidth = 50;
constexpr int kDraftFrame = 4; // room above and below the lines
constexpr int kOuter = 18;
constexpr int kInner = 14;
constexpr int kSpacing = 10;
constexpr qreal kRadius = 14;
constexpr qreal kDraftSize = 14.5;
constexpr qreal kModelSize = 12.5;
constexpr qreal kCaptionSize = 11.5;
constexpr qreal kSymbolSize = 13;
constexpr int kDot = 7;
constexpr int kFooterSpacing = 6;

}

DraftEdit::DraftEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFont(ThemeFont::system(kDraftSize));
    setPlaceholderText(QStringLiteral("Continue this session…"));
    setAccessibleName(QStringLiteral("Reply"));
    // Tab leaves the field instead of typing a tab character.
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // fitHeight() counts lines only, so a document margin would take height it does not allow for.
    document()->setDocumentMargin(0);
    QPalette palette = this->palette();
    // Base and viewport are both left unpainted so that the card drawn by
    // ChatComposer::paintEvent() shows through.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, DS::text());
    palette.setColor(QPalette::PlaceholderText, DS::faint());
    setPalette(palette);
    viewport()->setAutoFillBackground(false);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &DraftEdit::fitHeight);
    fitHeight();
}

QSize DraftEdit::sizeHint() const
{
    // The height is whatever fitHeight() last fixed, so layouts can vary only the width.
    return {kDraftPreferredWidth, height()};
}

QSize DraftEdit::minimumSizeHint() const
{
    return {kDraftMinimumWidth, height()};
}

void DraftEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only Shift lets Enter through to the editor. The signal is sent whatever the draft holds,
    // even when it is empty.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        emit submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DraftEdit::fitHeight()
{
    const qreal line = QFontMetricsF(font()).lineSpacing();
    // A plain text edit's layout gives its document height in lines, not pixels, wrapped lines
    // included. At a line spacing of 17.2, three lines give ceil(51.6) + 4 = 56 pixels; eight are
    // capped at six and give 104 + 4 = 108, and the rest scrolls.
    const int lines = qBound(1, int(document()->documentLayout()->documentSize().height()), kMaxLines);
    setFixedHeight(qCeil(lines * line) + kDraftFrame);
}

SendButton::SendButton(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Send"));
}

void SendButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Named as what it shows: the arrow sends, the stop square says a reply runs.
    setAccessibleName(busy ? QStringLiteral("Reply running") : QStringLiteral("Send"));
    update();
}

QSize SendButton::sizeHint() const
{
    return {kSide, kSide};
}

void SendButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The button paints itself entirely, so its disabled look has to be made here too.
    p.setOpacity(isEnabled() ? 1.0 : 0.35);
    p.setPen(Qt::NoPen);
    p.setBrush(DS::sendFill());
    p.drawEllipse(QRectF(rect()));
    // Centred in the circle: 30 / 2 - 13 / 2 puts the symbol's edge 8.5 in from each side.
    const QRectF symbol(width() / 2.0 - kSymbolSize / 2, height() / 2.0 - kSymbolSize / 2, kSymbolSize, kSymbolSize);
    Symbols::paint(p, m_busy ? QStringLiteral("stop.fill") : QStringLiteral("arrow.up"), symbol, Qt::white,
                   QFont::Bold);
}

ChatComposer::ChatComposer(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    // The outer 18 lies outside the painted card and the inner 14 inside it, so the contents start
    // 32 in. paintEvent() insets the card by the same kOuter; change them together.
    layout->setContentsMargins(kOuter + kInner, kOuter + kInner, kOuter + kInner, kOuter + kInner);
    layout->setSpacing(kSpacing);
    m_edit = new DraftEdit;
    layout->addWidget(m_edit);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(kFooterSpacing);
    m_dot = new ColourDot(kDot);
    footer->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_model = plainTextLabel(ThemeFont::system(kModelSize), DS::muted());
    footer->addWidget(m_model);
    m_caption = plainTextLabel(ThemeFont::system(kCaptionSize), DS::faint());
    m_caption->setText(QStringLiteral("· replies run headless (claude -p --resume)"));
    footer->addWidget(m_caption);
    footer->addStretch();
    m_send = new SendButton;
    footer->addWidget(m_send);
    layout->addLayout(footer);

    // Return and the shortcut do not pass through the button, so its disabled state holds back
    // clicks alone: a listener can hear sendRequested while a reply runs.
    connect(m_edit, &DraftEdit::submitted, this, &ChatComposer::sendRequested);
    connect(m_send, &QAbstractButton::clicked, this, &ChatComposer::sendRequested);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &ChatComposer::updateSendEnabled);
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Active while the focus is on the composer or anything in it, so it does not fire from
    // elsewhere in the window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &ChatComposer::sendRequested);
    m_send->setToolTip(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText));
    updateSendEnabled();
}

void ChatComposer::setSession(const AgentSession &session, bool busy)
{
    m_dot->setColor(DS::fromRgb(Agents::color(session.agent)));
    m_model->setText(SessionsFigures::modelLabel(session));
    m_caption->setVisible(session.agent == AgentKind::claude && session.isLive);
    // Stored before updateSendEnabled(), which reads it.
    m_busy = busy;
    m_send->setBusy(busy);
    updateSendEnabled();
}

QString ChatComposer::draft() const
{
    return m_edit->toPlainText();
}

void ChatComposer::setDraft(const QString &text)
{
    // Replacing the text emits textChanged, which updates the send button; the cursor then goes to
    // the end so typing continues the draft.
    m_edit->setPlainText(text);
    m_edit->moveCursor(QTextCursor::End);
}

void ChatComposer::updateSendEnabled()
{
    m_send->setEnabled(!m_busy && SessionsFigures::isSendable(draft()));
}

void ChatComposer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The extra half pixel centres the one-pixel border on whole pixels: a line at 18.5 covers 18
    // to 19 and stays sharp.
    const QRectF card = QRectF(rect()).adjusted(kOuter + 0.5, kOuter + 0.5, -kOuter - 0.5, -kOuter - 0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    p.fillPath(shape, DS::card());
    p.setPen(QPen(DS::border(), 1));
    p.drawPath(shape);
}
