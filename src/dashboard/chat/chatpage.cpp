#include "dashboard/chat/chatpage.h"

#include "core/transcriptindexactor.h"
#include "dashboard/chat/chatbubbles.h"
#include "dashboard/chat/chatcomposer.h"
#include "dashboard/chat/chatsidebar.h"
#include "dashboard/sessions/colourdot.h"
#include "desktop/desktopactions.h"
#include "notch/sessionmenu.h"
#include "store/appstore.h"
#include "store/sessionsfigures.h"
#include "theme/contextmenu.h"
#include "theme/ds.h"
#include "theme/emptyhint.h"
#include "theme/spinner.h"
#include "theme/statuslook.h"
#include "theme/statuspill.h"
#include "theme/styledbutton.h"
#include "theme/themefont.h"
#include "theme/visiblerefresh.h"
#include "theme/slimscrollbar.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMultiHash>
#include <QPainter>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>

namespace {
constexpr int kHeaderSide = 22;
constexpr int kHeaderTop = 24;
constexpr int kHeaderBottom = 14;
constexpr int kHeaderSpacing = 8;
constexpr int kHeaderDot = 8;
constexpr qreal kProjectSize = 14;
constexpr qreal kTitleSize = 13;
constexpr int kListPadding = 22;
constexpr int kListSpacing = 14;
constexpr int kProgressPadding = 40;
constexpr int kLiveSpacing = 8;
constexpr qreal kLiveSize = 14;
// Bubbles are made for about this long per event-loop turn, so a long conversation never stalls a frame.
constexpr qint64 kBuildSliceNs = 3'000'000;

// Bubbles of entries that are still shown are kept when a transcript is read again (with new entry ids).
QString bubbleKey(const ChatEntry &entry)
{
    return QString::number(int(entry.role)) + u':' + entry.text;
}

class Line : public QWidget
{
public:
    explicit Line(Qt::Orientation orientation) : m_orientation(orientation)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), DS::hairline());
    }

private:
    Qt::Orientation m_orientation;
};

} // namespace

ChatPage::ChatPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : QWidget(parent), m_store(store), m_desktop(desktop)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new ChatSidebar(store);
    row->addWidget(m_sidebar);
    row->addWidget(new Line(Qt::Vertical));

    auto *right = new QWidget;
    m_stack = new QStackedLayout(right);
    m_emptyHint = new EmptyHint(QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("Pick a session"),
                                QStringLiteral("Read and reply to Claude Code or Codex sessions."), false);
    auto *hintPage = new QWidget;
    auto *hintLayout = new QVBoxLayout(hintPage);
    hintLayout->addStretch();
    hintLayout->addWidget(m_emptyHint);
    hintLayout->addStretch();
    m_stack->addWidget(hintPage);
    m_conversation = buildConversation();
    m_stack->addWidget(m_conversation);
    row->addWidget(right, 1);

    m_refresh = new VisibleRefresh(this, [this] { refresh(); });
    m_refresh->watch(&store, &AppStore::sessionsChanged);
    m_refresh->watch(&store, &AppStore::searchChanged);
    connect(&store, &AppStore::chatStreamsChanged, this, &ChatPage::refreshLive);
    connect(&store, &AppStore::chatBusyChanged, this, &ChatPage::refreshLive);
    connect(&store, &AppStore::selectedChatSessionChanged, this, [this] {
        m_refresh->schedule();
        scheduleLoad();
    });
    connect(&store, &AppStore::transcriptVersionChanged, this, &ChatPage::scheduleLoad);
    connect(m_composer, &ChatComposer::sendRequested, this, &ChatPage::send);

    m_buildTimer = new QTimer(this);
    m_buildTimer->setInterval(0);
    connect(m_buildTimer, &QTimer::timeout, this, &ChatPage::buildSlice);
}

ChatPage::~ChatPage() = default;

QWidget *ChatPage::buildConversation()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(kHeaderSide, kHeaderTop, kHeaderSide, kHeaderBottom);
    header->setSpacing(kHeaderSpacing);
    m_dot = new ColourDot(kHeaderDot);
    header->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_project = plainTextLabel(ThemeFont::system(kProjectSize, QFont::DemiBold), DS::text());
    header->addWidget(m_project);
    m_title = plainTextLabel(ThemeFont::system(kTitleSize), DS::muted());
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_title, 1);
    m_status = new StatusPill(QString(), DS::green());
    header->addWidget(m_status, 0, Qt::AlignVCenter);
    m_folder = new StyledButton(SoftButtonStyle(), QString(), QStringLiteral("folder"));
    m_folder->setToolTip(QStringLiteral("Open Folder"));
    header->addWidget(m_folder);
    m_resume = new StyledButton(SoftButtonStyle(), QStringLiteral("Resume in Terminal"), QStringLiteral("apple.terminal"));
    header->addWidget(m_resume);
    layout->addLayout(header);
    layout->addWidget(new Line(Qt::Horizontal));

    m_scroll = new QScrollArea;
    makeSlim(m_scroll->verticalScrollBar());
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messages = new QWidget;
    m_messageColumn = new QVBoxLayout(m_messages);
    m_messageColumn->setContentsMargins(kListPadding, kListPadding, kListPadding, kListPadding);
    m_messageColumn->setSpacing(kListSpacing);

    m_progress = new QWidget;
    auto *progressLayout = new QHBoxLayout(m_progress);
    progressLayout->setContentsMargins(kProgressPadding, kProgressPadding, kProgressPadding, kProgressPadding);
    progressLayout->addWidget(new Spinner(Spinner::Size::Regular), 0, Qt::AlignCenter);
    m_progress->hide();
    m_messageColumn->addWidget(m_progress);

    m_liveRow = new QWidget;
    auto *liveLayout = new QHBoxLayout(m_liveRow);
    liveLayout->setContentsMargins(0, 0, 0, 0);
    liveLayout->setSpacing(kLiveSpacing);
    m_liveSpinner = new Spinner(Spinner::Size::Small);
    liveLayout->addWidget(m_liveSpinner, 0, Qt::AlignTop);
    m_liveText = plainTextLabel(ThemeFont::system(kLiveSize), DS::text());
    m_liveText->setWordWrap(true);
    m_liveText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    liveLayout->addWidget(m_liveText, 1);
    m_liveRow->hide();
    m_messageColumn->addWidget(m_liveRow);
    m_messageColumn->addStretch();
    m_scroll->setWidget(m_messages);
    m_messages->setAutoFillBackground(false); // setWidget turned it on
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    // The view keeps its distance from the end of the conversation while
    // bubbles are added above it and laid out, until the user scrolls.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (m_keepFromBottom)
            moveView(maximum - m_fromBottom);
    });
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        m_fromBottom = bar->maximum() - value;
        if (!m_movingView && !buildingBubbles())
            m_keepFromBottom = false;
    });

    m_composer = new ChatComposer;
    layout->addWidget(m_composer);

    connect(m_folder, &QAbstractButton::clicked, this, [this] {
        if (m_shown && !m_desktop.reveal(m_shown->cwd))
            m_desktop.beep();
    });
    connect(m_resume, &QAbstractButton::clicked, this, [this] {
        if (m_shown
            && !m_desktop.openInTerminal(SessionMenu::resumeCommand(m_shown->id), m_shown->cwd, m_shown->project()))
            m_desktop.beep();
    });
    return column;
}

QString ChatPage::draft() const
{
    return m_composer->draft();
}

void ChatPage::setDraft(const QString &text)
{
    m_composer->setDraft(text);
}

bool ChatPage::liveRowShown() const
{
    return m_liveRow->isVisibleTo(m_messages);
}

bool ChatPage::spinnerShown() const
{
    return m_progress->isVisibleTo(m_messages);
}

bool ChatPage::showsEmptyHint() const
{
    return m_stack->currentIndex() == 0;
}

void ChatPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    selectFirstWhenNone();
    if (m_loadSerial == 0)
        load();
}

void ChatPage::selectFirstWhenNone()
{
    if (m_store.selectedChatSession())
        return;
    const QList<int> list = SessionsFigures::chatList(m_store.sessions(), m_store.search());
    if (!list.isEmpty())
        m_store.setSelectedChatSession(m_store.sessions().at(list.first()).id);
}

void ChatPage::scheduleLoad()
{
    if (m_loadQueued)
        return;
    m_loadQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_loadQueued = false;
        load();
    }, Qt::QueuedConnection);
}

void ChatPage::refresh()
{
    // The page may come on screen before the first sessions are indexed.
    selectFirstWhenNone();
    const QList<AgentSession> &sessions = m_store.sessions();
    const QList<int> list = SessionsFigures::chatList(sessions, m_store.search());
    m_sidebar->setList(sessions, list, m_store.selectedChatSession());

    m_shown = m_store.session(m_store.selectedChatSession());
    if (!m_shown) {
        m_stack->setCurrentIndex(0);
        return;
    }
    const AgentSession &session = *m_shown;
    m_stack->setCurrentIndex(1);
    m_dot->setColor(DS::fromRgb(Agents::color(session.agent)));
    m_project->setText(session.project());
    m_title->setText(session.title);
    const StatusLook look = StatusLook::of(session.status);
    m_status->setText(look.word);
    m_status->setColor(look.color);
    m_resume->setVisible(session.agent == AgentKind::claude);
    refreshLive();
}

void ChatPage::refreshLive()
{
    if (!m_shown) {
        m_liveRow->hide();
        return;
    }
    const QString id = m_shown->id;
    const bool busy = m_store.chatBusy().contains(id);
    const auto stream = m_store.chatStreams().constFind(id);
    const bool shown = stream != m_store.chatStreams().constEnd() && (!stream->isEmpty() || busy);
    m_liveRow->setVisible(shown);
    m_liveSpinner->setVisible(busy);
    if (shown)
        m_liveText->setText(stream->isEmpty() ? QStringLiteral("Working…") : *stream);
    m_composer->setSession(*m_shown, busy);
}

void ChatPage::load()
{
    const quint64 serial = ++m_loadSerial;
    const std::optional<AgentSession> session = m_store.session(m_store.selectedChatSession());
    if (!session || !session->transcriptPath) {
        m_entries.clear();
        m_loading = false;
        rebuildMessages();
        emit entriesLoaded();
        return;
    }
    m_loading = true;
    m_progress->setVisible(m_entries.isEmpty());
    const QString id = session->id;
    m_store.index().requestTranscript(*session->transcriptPath, session->agent, this,
                                      [this, serial, id](QList<ChatEntry> entries) {
        if (serial != m_loadSerial)
            return; // a newer read is on its way
        m_entries = std::move(entries);
        if (!m_store.chatBusy().contains(id))
            m_store.removeChatStream(id);
        m_loading = false;
        rebuildMessages();
        emit entriesLoaded();
    });
}

void ChatPage::send()
{
    const std::optional<AgentSession> session = m_store.session(m_store.selectedChatSession());
    if (!session || m_store.chatBusy().contains(session->id))
        return;
    const QString text = draft().trimmed();
    if (text.isEmpty())
        return;
    // The draft goes only once the reply has started; a failed start keeps it.
    if (!m_store.send(text, *session))
        return;
    m_entries.append(ChatEntry{QUuid::createUuid(), ChatEntry::Role::user, text, m_store.now()});
    m_composer->setDraft(QString());
    rebuildMessages();
}

void ChatPage::rebuildMessages()
{
    m_progress->setVisible(m_loading && m_entries.isEmpty());
    QMultiHash<QString, QWidget *> spare;
    for (const Bubble &bubble : std::as_const(m_bubbles)) {
        if (bubble.widget)
            spare.insert(bubbleKey(bubble.entry), bubble.widget);
    }
    QList<Bubble> shown;
    const qsizetype first = qMax<qsizetype>(0, m_entries.size() - SessionsFigures::kShownEntries);
    shown.reserve(m_entries.size() - first);
    for (qsizetype i = first; i < m_entries.size(); ++i) {
        Bubble bubble{m_entries.at(i)};
        if (const auto kept = spare.find(bubbleKey(bubble.entry)); kept != spare.end()) {
            bubble.widget = *kept;
            spare.erase(kept);
        }
        shown.append(bubble);
    }
    m_messages->setUpdatesEnabled(false);
    for (QWidget *gone : std::as_const(spare)) {
        m_messageColumn->removeWidget(gone);
        ContextMenu::retire(gone);
    }
    // The kept bubbles in their entries' order, after the progress indicator.
    int at = 1;
    for (const Bubble &bubble : std::as_const(shown)) {
        if (!bubble.widget)
            continue;
        if (m_messageColumn->indexOf(bubble.widget) != at) {
            m_messageColumn->removeWidget(bubble.widget);
            m_messageColumn->insertWidget(at, bubble.widget);
        }
        ++at;
    }
    m_bubbles = std::move(shown);
    m_nextToBuild = m_bubbles.size() - 1;
    m_keepFromBottom = true;
    m_messages->setUpdatesEnabled(true);
    refreshLive();
    if (m_entries.size() != m_shownCount) {
        m_shownCount = m_entries.size();
        scrollToBottom();
    }
    // The newest bubbles come with the next frame, older ones over the following turns.
    m_buildTimer->stop();
    buildSlice();
    if (buildingBubbles())
        m_buildTimer->start();
}

void ChatPage::buildSlice()
{
    QElapsedTimer clock;
    clock.start();
    // Each text is laid out here, at the column's width, once.
    const int width = m_scroll->viewport()->width() - 2 * kListPadding;
    const bool primeLayout = m_scroll->isVisible() && width > 0;
    QList<QWidget *> made;
    while (m_nextToBuild >= 0 && clock.nsecsElapsed() < kBuildSliceNs) {
        Bubble &bubble = m_bubbles[m_nextToBuild];
        if (!bubble.widget) {
            int at = 1; // after the progress indicator and the older bubbles made so far
            for (qsizetype i = 0; i < m_nextToBuild; ++i)
                at += m_bubbles.at(i).widget ? 1 : 0;
            bubble.widget = ChatBubbles::make(bubble.entry, m_desktop);
            bubble.widget->hide();
            if (primeLayout && bubble.widget->hasHeightForWidth())
                bubble.widget->heightForWidth(width);
            m_messageColumn->insertWidget(at, bubble.widget);
            made.append(bubble.widget);
        }
        --m_nextToBuild;
    }
    // Showing a widget lays its parent out again: once for the slice.
    m_messageColumn->setEnabled(false);
    for (QWidget *widget : std::as_const(made))
        widget->show();
    m_messageColumn->setEnabled(true);
    m_messageColumn->invalidate();
    if (buildingBubbles())
        return;
    m_buildTimer->stop();
    emit bubblesBuilt();
}

void ChatPage::scrollToBottom()
{
    m_fromBottom = 0;
    m_keepFromBottom = true;
    moveView(m_scroll->verticalScrollBar()->maximum());
}

void ChatPage::moveView(int value)
{
    const QScopedValueRollback moving(m_movingView, true);
    m_scroll->verticalScrollBar()->setValue(value);
}
