#include "dashboard/chat/chatmessagelist.h"

#include "dashboard/chat/chatbubbles.h"
#include "dashboard/chat/chattext.h"
#include "dashboard/colourdot.h"
#include "store/sessionsfigures.h"
#include "theme/announcement.h"
#include "theme/contextmenu.h"
#include "theme/slimscrollbar.h"
#include "theme/spinner.h"
#include "theme/themefont.h"
#include "theme/ds.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMultiHash>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {
// --- style
constexpr int kListPadding = 22;
constexpr int kListSpacing = 14;
constexpr int kProgressPadding = 40;
constexpr int kLiveSpacing = 8;
constexpr qreal kLiveSize = 14;

// Bubbles are made for about this long per event-loop turn: with the column's layout and the
// frame that follow, a turn stays well inside a frame while a long conversation fills in.
constexpr qint64 kBuildSliceNs = 1'500'000;

// Bubbles of entries that are still shown are kept when a transcript is read again (with new entry ids).
QString bubbleKey(const ChatEntry &entry)
{
    return QString::number(int(entry.role)) + u':' + entry.text;
}

} // namespace

ChatMessageList::ChatMessageList(DesktopActions &desktop, QWidget *parent) : QScrollArea(parent), m_desktop(desktop)
{
    makeSlim(verticalScrollBar());
    setFrameShape(QFrame::NoFrame);
    // A stop of its own, so the keyboard scrolls the conversation.
    setAccessibleName(QStringLiteral("Conversation"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messages = new QWidget;
    m_column = new QVBoxLayout(m_messages);
    // Messages keep room for the focus ring around their text: the text itself lies kListPadding in.
    m_column->setContentsMargins(kListPadding - ChatBubbles::kRingRoom.left(), kListPadding,
                                 kListPadding - ChatBubbles::kRingRoom.right(), kListPadding);
    m_column->setSpacing(kListSpacing);

    m_progress = new QWidget;
    auto *progressLayout = new QHBoxLayout(m_progress);
    progressLayout->setContentsMargins(kProgressPadding, kProgressPadding, kProgressPadding, kProgressPadding);
    progressLayout->addWidget(new Spinner(Spinner::Size::Regular), 0, Qt::AlignCenter);
    m_progress->hide();
    m_column->addWidget(m_progress);

    m_liveRow = new QWidget;
    auto *liveLayout = new QHBoxLayout(m_liveRow);
    liveLayout->setContentsMargins(ChatBubbles::kRingRoom.left(), 0, 0, 0);
    liveLayout->setSpacing(kLiveSpacing - ChatBubbles::kRingRoom.left());
    m_liveSpinner = new Spinner(Spinner::Size::Small);
    liveLayout->addWidget(m_liveSpinner, 0, Qt::AlignTop);
    m_liveText = plainTextLabel(ThemeFont::system(kLiveSize), DS::text());
    m_liveText->setWordWrap(true);
    m_liveText->setContentsMargins(ChatBubbles::kRingRoom);
    m_liveText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Announcement::mark(m_liveText, Announcement::Kind::status); // the answer, told when it has come
    liveLayout->addWidget(m_liveText, 1);
    m_liveRow->hide();
    m_column->addWidget(m_liveRow);
    m_column->addStretch();
    setWidget(m_messages);
    m_messages->setAutoFillBackground(false); // setWidget turned it on
    viewport()->setAutoFillBackground(false);

    QScrollBar *bar = verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_keepFromBottom)
            moveView(maximum - m_fromBottom);
        else // the list grew or shrank while the view stayed: so did its distance from the end
            m_fromBottom = std::max(0, maximum - bar->value());
    });
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        m_fromBottom = bar->maximum() - value;
        if (m_movingView)
            return;
        if (!buildingBubbles())
            m_keepFromBottom = false;
        checkNearTop();
    });

    m_buildTimer = new QTimer(this);
    m_buildTimer->setInterval(0);
    connect(m_buildTimer, &QTimer::timeout, this, &ChatMessageList::buildSlice);
}

bool ChatMessageList::liveRowShown() const
{
    return m_liveRow->isVisibleTo(m_messages);
}

bool ChatMessageList::progressShown() const
{
    return m_progress->isVisibleTo(m_messages);
}

void ChatMessageList::setProgressShown(bool shown)
{
    m_progress->setVisible(shown);
}

void ChatMessageList::showLive(const QString &text, bool busy)
{
    m_liveRow->show();
    m_liveSpinner->setVisible(busy);
    m_liveText->setText(text);
    // Read as the messages are, with its speaker.
    m_liveText->setAccessibleName(m_agentName + QStringLiteral(": ") + text);
}

void ChatMessageList::hideLive()
{
    m_liveRow->hide();
}

void ChatMessageList::setEntries(const QList<ChatEntry> &entries, bool toEnd)
{
    QMultiHash<QString, QWidget *> spare;
    for (const Bubble &bubble : std::as_const(m_bubbles)) {
        if (bubble.widget)
            spare.insert(bubbleKey(bubble.entry), bubble.widget);
    }
    QList<Bubble> shown;
    const qsizetype first = qMax<qsizetype>(0, entries.size() - SessionsFigures::kShownEntries);
    shown.reserve(entries.size() - first);
    for (qsizetype i = first; i < entries.size(); ++i) {
        Bubble bubble{entries.at(i)};
        if (const auto kept = spare.find(bubbleKey(bubble.entry)); kept != spare.end()) {
            bubble.widget = *kept;
            spare.erase(kept);
        }
        shown.append(bubble);
    }
    m_messages->setUpdatesEnabled(false);
    for (QWidget *gone : std::as_const(spare)) {
        m_column->removeWidget(gone);
        ContextMenu::retire(gone);
    }
    // The kept bubbles in their entries' order, after the progress indicator.
    int at = 1;
    for (const Bubble &bubble : std::as_const(shown)) {
        if (!bubble.widget)
            continue;
        if (m_column->indexOf(bubble.widget) != at) {
            m_column->removeWidget(bubble.widget);
            m_column->insertWidget(at, bubble.widget);
        }
        ++at;
    }
    m_bubbles = std::move(shown);
    m_nextToBuild = m_bubbles.size() - 1;
    m_keepFromBottom = true;
    m_messages->setUpdatesEnabled(true);
    if (toEnd)
        scrollToEnd();
    // The newest bubbles come with the next frame, older ones over the following turns.
    m_buildTimer->stop();
    if (!isVisible())
        return;
    buildSlice();
    if (buildingBubbles())
        m_buildTimer->start();
}

void ChatMessageList::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    if (buildingBubbles() && !m_buildTimer->isActive()) {
        buildSlice();
        if (buildingBubbles())
            m_buildTimer->start();
    }
}

void ChatMessageList::hideEvent(QHideEvent *event)
{
    QScrollArea::hideEvent(event);
    m_buildTimer->stop();
}

void ChatMessageList::buildSlice()
{
    QElapsedTimer clock;
    clock.start();
    // Each text is laid out here, at the column's width, once.
    const int width = viewport()->width() - 2 * kListPadding;
    const bool primeLayout = isVisible() && width > 0;
    QList<QWidget *> made;
    while (m_nextToBuild >= 0 && clock.nsecsElapsed() < kBuildSliceNs) {
        Bubble &bubble = m_bubbles[m_nextToBuild];
        if (!bubble.widget) {
            int at = 1; // after the progress indicator and the older bubbles made so far
            for (qsizetype i = 0; i < m_nextToBuild; ++i)
                at += m_bubbles.at(i).widget ? 1 : 0;
            bubble.widget = ChatBubbles::make(bubble.entry, m_desktop, nullptr, m_agentName,
                                              [this](const QString &why) { emit told(why); });
            ChatBubbles::message(bubble.widget)->installEventFilter(this);
            if (QWidget *more = ChatBubbles::moreButton(ChatBubbles::message(bubble.widget)))
                more->installEventFilter(this);
            bubble.widget->hide();
            if (primeLayout && bubble.widget->hasHeightForWidth())
                bubble.widget->heightForWidth(width);
            m_column->insertWidget(at, bubble.widget);
            made.append(bubble.widget);
        }
        --m_nextToBuild;
    }
    // Showing a widget lays its parent out again: once for the slice.
    m_column->setEnabled(false);
    for (QWidget *widget : std::as_const(made))
        widget->show();
    m_column->setEnabled(true);
    m_column->invalidate();
    // Screen readers list children in the order they were made (newest
    // first here): raised in turn, they come in reading order.
    if (!made.isEmpty()) {
        m_progress->raise();
        for (const Bubble &bubble : std::as_const(m_bubbles))
            if (bubble.widget)
                bubble.widget->raise();
        m_liveRow->raise();
    }
    if (buildingBubbles())
        return;
    m_buildTimer->stop();
    emit bubblesBuilt();
    // A conversation shorter than the view cannot be scrolled up to ask for more.
    QMetaObject::invokeMethod(this, &ChatMessageList::checkNearTopOnceBuilt, Qt::QueuedConnection);
}

QList<QWidget *> ChatMessageList::messages() const
{
    QList<QWidget *> found;
    for (const Bubble &bubble : m_bubbles)
        if (bubble.widget)
            found.append(ChatBubbles::message(bubble.widget));
    return found;
}

bool ChatMessageList::stepFocus(int key, qsizetype index)
{
    const QList<QWidget *> all = messages();
    if (all.isEmpty())
        return false;
    qsizetype next = -1;
    switch (key) {
    case Qt::Key_Down: next = index < 0 ? 0 : index + 1; break;
    case Qt::Key_Up: next = index < 0 ? all.size() - 1 : index - 1; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = all.size() - 1; break;
    default: return false;
    }
    if (index >= 0 && (next < 0 || next >= all.size()))
        return true; // stays on the first or last message
    next = std::clamp<qsizetype>(next, 0, all.size() - 1);
    QWidget *target = all.at(next);
    ensureWidgetVisible(target, 0, 0);
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

void ChatMessageList::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)
        && stepFocus(event->key(), -1))
        return;
    QScrollArea::keyPressEvent(event);
}

void ChatMessageList::setTabNeighbours(std::function<QWidget *()> after, std::function<QWidget *()> before)
{
    m_after = std::move(after);
    m_before = std::move(before);
}

bool ChatMessageList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && modifiers == Qt::NoModifier) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (auto *text = qobject_cast<ChatText *>(watched)) {
                if (text->stepLink(forward)) {
                    showFocusedLink(text);
                    return true;
                }
                // A long answer's "Show more" comes after its links.
                QWidget *more = forward ? ChatBubbles::moreButton(text) : nullptr;
                if (more && more->isVisible() && more->isEnabled()) {
                    more->setFocus(Qt::TabFocusReason);
                    ensureWidgetVisible(more, 0, kListPadding);
                    return true;
                }
            } else if (auto *text = qobject_cast<ChatText *>(ChatBubbles::messageOfMoreButton(static_cast<QWidget *>(watched)));
                       text && !forward) {
                text->focusLastLink(Qt::BacktabFocusReason);
                showFocusedLink(text);
                return true;
            }
            const auto &neighbour = forward ? m_after : m_before;
            if (QWidget *next = neighbour ? neighbour() : nullptr; next && next->isVisible() && next->isEnabled()) {
                next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        const qsizetype index = messages().indexOf(static_cast<QWidget *>(watched));
        if (index >= 0 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && stepFocus(key->key(), index))
            return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

void ChatMessageList::checkNearTopOnceBuilt()
{
    if (!m_keepFromBottom) {
        checkNearTop();
        return;
    }
    if (buildingBubbles() || !isVisible())
        return;
    // The last bubbles may be laid out a turn later (on a busy machine): where
    // the view will stand, at the end, is judged by the column's own height,
    // not by a scroll range that has not grown yet.
    const int width = viewport()->width();
    const int content = m_messages->hasHeightForWidth() ? m_messages->heightForWidth(width)
                                                        : m_messages->sizeHint().height();
    if (content - viewport()->height() <= viewport()->height())
        emit wantsOlder();
}

void ChatMessageList::showFocusedLink(ChatText *text)
{
    if (text->focusedLink() < 0)
        return;
    const QRect link = text->linkRect(text->focusedLink());
    const QPoint centre = text->mapTo(m_messages, link.center());
    ensureVisible(centre.x(), centre.y(), link.width() / 2 + kListPadding, link.height() / 2 + kListPadding);
}

void ChatMessageList::checkNearTop()
{
    if (!buildingBubbles() && isVisible() && verticalScrollBar()->value() <= viewport()->height())
        emit wantsOlder();
}

void ChatMessageList::scrollToEnd()
{
    m_fromBottom = 0;
    m_keepFromBottom = true;
    moveView(verticalScrollBar()->maximum());
}

void ChatMessageList::moveView(int value)
{
    const QScopedValueRollback moving(m_movingView, true);
    verticalScrollBar()->setValue(value);
}
