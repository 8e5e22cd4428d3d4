/*
 * Draws the column of sessions beside the conversation, with a count of the working ones above it.
 * The page hands setList the sessions, the positions to list and the selected id; rows are matched
 * by session id and paint themselves from their own copy of the session. A click or key press on a
 * row emits its id, which goes to the store as the new selection. The row does not highlight
 * itself: that comes back with the next setList.
 */
#include "dashboard/chat/chatsidebar.h"

#include "core/textutil.h"
#include "store/appstore.h"
#include "store/sessionsfigures.h"
#include "theme/ds.h"
#include "theme/keyedrows.h"
#include "theme/outsidetext.h"
#include "theme/plainlabel.h"
#include "theme/pressable.h"
#include "theme/sectionlabel.h"
#include "theme/themefont.h"
#include "theme/slimscrollbar.h"

#include <QScrollBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace {
// --- style
constexpr int kHeaderSide = 16;
constexpr int kHeaderTop = 28;
constexpr int kSpacing = 8;
constexpr int kRowSpacing = 2;
constexpr int kListSide = 8;
constexpr qreal kRowPadding = 10;
constexpr qreal kDot = 7;
constexpr qreal kDotGap = 6;
constexpr qreal kLineGap = 3;
// Equals kDot + kDotGap, 7 + 6, so the second line starts exactly under the title. Change the
// three together.
constexpr qreal kSecondIndent = 13;
constexpr qreal kRowRadius = 9;
constexpr qreal kSelectedOpacity = 0.06;
constexpr qreal kTitleSize = 13.5;
constexpr qreal kWorkingSize = 11;
constexpr qreal kSecondSize = 11.5;
constexpr qreal kActiveSize = 11;

QFont titleFont() { return ThemeFont::system(kTitleSize, QFont::Medium); }
QFont workingFont() { return ThemeFont::system(kWorkingSize); }
QFont secondFont() { return ThemeFont::system(kSecondSize); }

QString secondLine(const AgentSession &session)
{
    return TextUtil::embedded(session.project()) + QStringLiteral(" · ") + SessionsFigures::modelLabel(session);
}

} // namespace

ChatSessionRow::ChatSessionRow(QWidget *parent) : QWidget(parent)
{
    // A row reads as a button named by its title, with its second line as
    // the description; Tab reaches it and Space or Return opens its chat.
    Pressable::attach(this, QAccessible::Button, [this] { emit clicked(m_session.id); }, {.ringRadius = kRowRadius});
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChatSessionRow::setSession(const AgentSession &session, bool selected)
{
    // The page hands the list over at each refresh, so a row whose session and selection are
    // unchanged stops here without a repaint.
    if (session == m_session && selected == m_selected)
        return;
    m_session = session;
    m_selected = selected;
    m_titleLine = TextUtil::oneLineOfAnyBreak(session.title);
    m_secondLine = secondLine(session);
    QString name = OutsideText::oneLine(session.title);
    // The state is otherwise only painted, so the accessible name has to carry it for a screen
    // reader.
    if (session.status == SessionStatus::working)
        name += QStringLiteral(", Working");
    setAccessibleName(name);
    Pressable::of(this)->setSelected(selected);
    setAccessibleDescription(OutsideText::oneLine(session.project() + QStringLiteral(" · ") + SessionsFigures::modelLabel(session)));
    update();
}

QSize ChatSessionRow::sizeHint() const
{
    const qreal h = kRowPadding * 2 + QFontMetricsF(titleFont()).height() + kLineGap
        + QFontMetricsF(secondFont()).height();
    return {ChatSidebar::kWidth - 2 * kListSide, qCeil(h)};
}

void ChatSessionRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kRowRadius, kRowRadius);
        p.fillPath(shape, QColor(0, 0, 0, qRound(255 * kSelectedOpacity)));
    }
    const QRectF inner = QRectF(rect()).adjusted(kRowPadding, kRowPadding, -kRowPadding, -kRowPadding);
    const QFontMetricsF title(titleFont()), second(secondFont()), working(workingFont());
    const qreal firstHeight = title.height();
    p.setPen(Qt::NoPen);
    p.setBrush(DS::fromRgb(Agents::color(m_session.agent)));
    p.drawEllipse(QRectF(inner.left(), inner.top() + (firstHeight - kDot) / 2, kDot, kDot));

    qreal right = inner.right();
    // The word is placed first because it decides where the title must end. A word 45 wide moves
    // that edge 45 + 6 = 51 to the left, and the title is elided to what remains.
    if (m_session.status == SessionStatus::working) {
        const QString word = SessionsFigures::statusWord(SessionStatus::working);
        const qreal w = working.horizontalAdvance(word);
        p.setFont(workingFont());
        p.setPen(DS::green());
        // The rectangle is one unit wider than the measured word, so a rounding difference does
        // not clip it.
        p.drawText(QRectF(right - w, inner.top(), w + 1, firstHeight), Qt::AlignRight | Qt::AlignVCenter, word);
        right -= w + kDotGap;
    }
    const qreal textLeft = inner.left() + kDot + kDotGap;
    p.setFont(titleFont());
    p.setPen(DS::text());
    p.drawText(QRectF(textLeft, inner.top(), right - textLeft, firstHeight), Qt::AlignLeft | Qt::AlignVCenter,
               title.elidedText(m_titleLine, Qt::ElideRight, right - textLeft));

    const qreal secondLeft = inner.left() + kSecondIndent;
    p.setFont(secondFont());
    p.setPen(DS::muted());
    p.drawText(QRectF(secondLeft, inner.top() + firstHeight + kLineGap, inner.right() - secondLeft, second.height()),
               Qt::AlignLeft | Qt::AlignVCenter, second.elidedText(m_secondLine, Qt::ElideRight, inner.right() - secondLeft));
}

void ChatSessionRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The position is tested at release, so pressing a row and dragging off it before letting go
    // opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_session.id);
}

ChatSidebar::ChatSidebar(AppStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setFixedWidth(kWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(kHeaderSide, kHeaderTop, kHeaderSide, 0);
    header->addWidget(new SectionLabel(QStringLiteral("Sessions")));
    header->addStretch();
    m_active = plainLabel({}, ThemeFont::system(kActiveSize, QFont::DemiBold), DS::green());
    header->addWidget(m_active);
    layout->addLayout(header);

    m_scroll = new QScrollArea;
    makeSlim(m_scroll->verticalScrollBar());
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the rows
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(kListSide, 0, kListSide, kListSide);
    m_column->setSpacing(kRowSpacing);
    // The rows have a layout of their own, apart from the stretch that holds them at the top, so
    // KeyedRows::sync works on a layout with nothing but rows in it.
    m_rowList = new QVBoxLayout;
    m_rowList->setSpacing(kRowSpacing);
    m_column->addLayout(m_rowList);
    m_column->addStretch();
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on
    layout->addWidget(m_scroll, 1);
}

void ChatSidebar::setList(const QList<AgentSession> &sessions, const QList<int> &rows,
                          const std::optional<QString> &selected)
{
    // The rows are positions in sessions, so the two arguments must come from the same state of
    // the store.
    const int working = SessionsFigures::workingCount(sessions, rows);
    m_active->setText(working > 0 ? QString::number(working) + QStringLiteral(" ACTIVE") : QString());
    m_active->setVisible(working > 0);

    m_order = KeyedRows::sync(
        m_rowList, m_rows, rows, [&sessions](int i) { return sessions.at(i).id; },
        [&](int i) {
            auto *row = new ChatSessionRow;
            // This connection outlives the call, so it captures only the sidebar and takes the id
            // from the signal. The other lambdas refer to the arguments and may be used only
            // during sync.
            connect(row, &ChatSessionRow::clicked, this,
                    [this](const QString &id) { m_store.setSelectedChatSession(id); });
            row->setSession(sessions.at(i), selected && *selected == sessions.at(i).id);
            return row;
        },
        [](const ChatSessionRow &, int) { return false; },
        [&](ChatSessionRow &row, int i) { row.setSession(sessions.at(i), selected && *selected == sessions.at(i).id); });
}

QString ChatSidebar::activeText() const
{
    // Asks for visibility relative to the sidebar, so the answer is right even while the page
    // itself is not on screen.
    return m_active->isVisibleTo(this) ? m_active->text() : QString();
}

QList<ChatSessionRow *> ChatSidebar::rows() const
{
    return m_order;
}

void ChatSidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Half-transparent, so what lies behind the sidebar shows through. The viewport and the
    // content leave their backgrounds unfilled, or they would cover this behind the rows.
    p.fillRect(rect(), DS::withOpacity(DS::cardOuter(), 0.5));
}
