/*
 * Lays out the chat page and keeps it in step with the store. A store change leads to refresh,
 * which picks a session if none is selected, fills the sidebar and header, and calls load when the
 * selected transcript differs from what was last read. A read is asynchronous: its result replaces
 * m_entries, reaches the message list through showEntries, and counts only while its serial is the
 * newest. Live output takes a shorter path, refreshLive, which leaves the entries alone. Sending
 * goes through the store and comes back as replyStarted, which shows the message without waiting
 * for a read.
 */
#include "dashboard/chat/chatpage.h"

#include "commands/sessioncommands.h"
#include "core/textutil.h"
#include "core/transcriptindexactor.h"
#include "dashboard/chat/chatcomposer.h"
#include "dashboard/chat/chatmessagelist.h"
#include "dashboard/chat/chatsidebar.h"
#include "dashboard/colourdot.h"
#include "desktop/desktopactions.h"
#include "store/appstore.h"
#include "store/sessionsfigures.h"
#include "theme/announcement.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/emptyhint.h"
#include "theme/errorline.h"
#include "theme/outsidetext.h"
#include "theme/statuslook.h"
#include "theme/statuspill.h"
#include "theme/styledbutton.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>

namespace {
// --- style
constexpr int kHeaderSide = 22;
constexpr int kHeaderTop = 24;
constexpr int kHeaderBottom = 14;
constexpr int kHeaderSpacing = 8;
constexpr int kHeaderDot = 8;
constexpr qreal kProjectSize = 14;
constexpr qreal kTitleSize = 13;
constexpr qreal kFailureSize = 12;
constexpr int kFailureBottom = 10;
// The longest title a tooltip shows.
constexpr int kTitleTipChars = 1000;

// A hairline one pixel thick: only the thickness is fixed, so the layout stretches it to full
// length in the other direction.
class Line : public QWidget
{
public:
    explicit Line(Qt::Orientation orientation)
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
};

// The entry a bubble shows last, to tell whether the end of the conversation changed.
bool sameEnd(const QList<ChatEntry> &a, const QList<ChatEntry> &b)
{
    // An empty list has no last entry to compare, so the ends match only when both are empty;
    // going from no entries to some counts as a change.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty();
    // The id is not compared: replyStarted gives its entry a fresh one, so the same message read
    // back from the transcript would look like a new end and send the view there.
    return a.last().role == b.last().role && a.last().text == b.last().text;
}

} // namespace

ChatPage::ChatPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : PageFrame(parent), m_store(store), m_desktop(desktop)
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
    // The hint is page 0 and the conversation page 1. refresh, showsEmptyHint and firstFocus use
    // these numbers, so the order of the two addWidget calls matters.
    m_stack->addWidget(hintPage);
    // Makes m_messages and m_composer, so it must run before the connect to the composer below and
    // before any call of refreshLive.
    m_conversation = buildConversation();
    m_stack->addWidget(m_conversation);
    row->addWidget(right, 1);

    // Everything goes through one refresh, made only while the page is on
    // screen: a hidden page notes that something changed and reads nothing.
    for (auto signal : {&AppStore::sessionsChanged, &AppStore::searchChanged, &AppStore::selectedChatSessionChanged,
                        &AppStore::transcriptVersionChanged})
        watch(&store, signal);
    // These two bypass refresh: output and busy state concern only the live row and the composer.
    // They arrive on a hidden page too, where refreshLive starts no read.
    connect(&store, &AppStore::chatStreamsChanged, this, &ChatPage::refreshLive);
    connect(&store, &AppStore::chatBusyChanged, this, &ChatPage::refreshLive);
    connect(&store, &AppStore::replyStarted, this, &ChatPage::replyStarted);
    connect(m_composer, &ChatComposer::sendRequested, this, &ChatPage::send);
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
    // In a narrow window the title gives way first, then the project; the
    // status pill and the buttons stay whole.
    m_project = new ElidedLabel;
    m_project->setFont(ThemeFont::system(kProjectSize, QFont::DemiBold));
    m_project->setColor(DS::text());
    header->addWidget(m_project);
    m_title = new ElidedLabel;
    m_title->setObjectName(QStringLiteral("chatTitle"));
    m_title->setFont(ThemeFont::system(kTitleSize));
    m_title->setColor(DS::muted());
    // Ignored drops the width the text asks for, so a long title cannot widen the page; having the
    // row's only stretch, it takes what the others leave.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_title, 1);
    m_status = new StatusPill(QString(), DS::green());
    m_status->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(m_status, 0, Qt::AlignVCenter);
    m_folder = new StyledButton(SoftButtonStyle(), QString(), QStringLiteral("folder"));
    m_folder->setToolTip(QStringLiteral("Open Folder"));
    m_folder->setAccessibleName(QStringLiteral("Open Folder"));
    header->addWidget(m_folder);
    m_resume = new StyledButton(SoftButtonStyle(), QStringLiteral("Resume in Terminal"), QStringLiteral("apple.terminal"));
    m_resume->setAccessibleName(QStringLiteral("Resume in Terminal"));
    header->addWidget(m_resume);
    layout->addLayout(header);
    // Why the folder, the terminal or a link did not open, under the buttons.
    m_failure = new ErrorLine(kFailureSize);
    m_failure->setObjectName(QStringLiteral("chatFailure"));
    m_failure->setContentsMargins(kHeaderSide, 0, kHeaderSide, kFailureBottom);
    layout->addWidget(m_failure);
    layout->addWidget(new Line(Qt::Horizontal));

    m_messages = new ChatMessageList(m_desktop);
    connect(m_messages, &ChatMessageList::bubblesBuilt, this, &ChatPage::bubblesBuilt);
    connect(m_messages, &ChatMessageList::wantsOlder, this, &ChatPage::readOlder);
    layout->addWidget(m_messages, 1);

    m_composer = new ChatComposer;
    layout->addWidget(m_composer);
    // From a message Tab goes on to the reply and Shift+Tab back to the header's last button.
    m_messages->setTabNeighbours([this] { return static_cast<QWidget *>(m_composer->edit()); },
                                 [this] { return m_resume->isVisibleTo(m_resume->parentWidget())
                                              ? static_cast<QWidget *>(m_resume) : static_cast<QWidget *>(m_folder); });

    connect(m_messages, &ChatMessageList::told, this, &ChatPage::tell);
    // m_shown is looked at when the click comes, so the act concerns the session on screen. An
    // empty result clears the reason left by an earlier failure.
    connect(m_folder, &QAbstractButton::clicked, this, [this] {
        if (m_shown)
            tell(SessionCommands::openFolder(*m_shown, m_desktop, m_store.home()));
    });
    connect(m_resume, &QAbstractButton::clicked, this, [this] {
        if (m_shown)
            tell(SessionCommands::resumeInTerminal(*m_shown, m_desktop));
    });
    return column;
}

void ChatPage::tell(const QString &why)
{
    m_failure->setError(why);
}

QString ChatPage::failure() const
{
    return m_failure->error();
}

QString ChatPage::draft() const
{
    return m_composer->draft();
}

void ChatPage::setDraft(const QString &text)
{
    m_composer->setDraft(text);
}

QWidget *ChatPage::messageList() const
{
    return m_messages->content();
}

QLabel *ChatPage::liveText() const
{
    return m_messages->liveText();
}

bool ChatPage::liveRowShown() const
{
    return m_messages->liveRowShown();
}

bool ChatPage::spinnerShown() const
{
    return m_messages->progressShown();
}

bool ChatPage::showsEmptyHint() const
{
    return m_stack->currentIndex() == 0;
}

bool ChatPage::buildingBubbles() const
{
    return m_messages->buildingBubbles();
}

void ChatPage::selectFirstWhenNone()
{
    // A selection is kept even when the search leaves it out of the list; only an absent one is
    // replaced.
    if (m_store.selectedChatSession())
        return;
    const QList<int> list = SessionsFigures::chatList(m_store.sessions(), m_store.search());
    if (!list.isEmpty())
        m_store.setSelectedChatSession(m_store.sessions().at(list.first()).id);
}

void ChatPage::refresh()
{
    // The page may come on screen before the first sessions are indexed.
    selectFirstWhenNone();
    const QList<AgentSession> &sessions = m_store.sessions();
    const QList<int> list = SessionsFigures::chatList(sessions, m_store.search());
    m_sidebar->setList(sessions, list, m_store.selectedChatSession());

    // Taken before m_shown is overwritten. Only the id counts, so a new title or status of the
    // same session leaves a failure message standing.
    const std::optional<QString> shownBefore = m_shown ? std::optional(m_shown->id) : std::nullopt;
    m_shown = m_store.session(m_store.selectedChatSession());
    if ((m_shown ? std::optional(m_shown->id) : std::nullopt) != shownBefore)
        m_failure->setError(QString()); // what failed for another conversation is not this one's
    if (m_shown) {
        const AgentSession &session = *m_shown;
        m_stack->setCurrentIndex(1);
        m_messages->setAgentName(Agents::name(session.agent));
        m_dot->setColor(DS::fromRgb(Agents::color(session.agent)));
        m_project->setText(session.project());
        m_title->setText(session.title);
        m_title->setToolTip(OutsideText::toolTip(TextUtil::truncated(session.title, kTitleTipChars)));
        const StatusLook look = StatusLook::of(session.status);
        m_status->setText(look.word);
        m_status->setColor(look.color);
        m_resume->setVisible(session.agent == AgentKind::claude);
        // Where the button goes, which its name does not say.
        m_folder->setToolTip(OutsideText::toolTip(TextUtil::tildePath(session.cwd, m_store.home())));
    } else {
        m_stack->setCurrentIndex(0);
    }

    // The transcript is read again only when the index saw it change (or another is selected).
    const bool newSnapshot = std::exchange(m_seenVersion, m_store.transcriptVersion()) != m_store.transcriptVersion();
    // A Source holds the session, its path and the file's size and time, so a transcript that grew
    // from size 4000 to 4600 differs and is loaded again. The serial is 0 until the first load:
    // with nothing selected both sides are empty and equal, and without that test entriesLoaded
    // would not follow the first refresh.
    if (selectedSource() != m_loaded || m_loadSerial == 0) {
        load();
    } else if (newSnapshot && m_shown && !m_store.chatBusy().contains(m_shown->id)) {
        // As after a read: the output of a finished reply goes once the index has looked again.
        m_store.removeChatStream(m_shown->id);
    }
    // Needed whichever branch ran: a load without a transcript does not reach showEntries, and the
    // composer must still learn which session it writes to.
    refreshLive();
}

std::optional<ChatPage::Source> ChatPage::selectedSource() const
{
    const std::optional<AgentSession> session = m_store.session(m_store.selectedChatSession());
    if (!session)
        return std::nullopt;
    Source source{session->id, session->transcriptPath.value_or(QString())};
    // A path the summaries do not list keeps size and time 0. Once it is listed with a size, the
    // Source differs and refresh loads again.
    if (!source.path.isEmpty()) {
        for (const FileSummary &summary : m_store.summaries()) {
            if (summary.path == source.path) {
                source.fileSize = summary.fileSize;
                source.fileTime = summary.fileTime;
                break;
            }
        }
    }
    return source;
}

void ChatPage::refreshLive()
{
    if (!m_shown) {
        m_messages->hideLive();
        return;
    }
    const QString id = m_shown->id;
    const bool busy = m_store.chatBusy().contains(id);
    const auto stream = m_store.chatStreams().constFind(id);
    // Text is shown as it stands, an empty stream shows "Working…" only while busy, and a missing
    // stream hides the row even when busy. The test for the end comes first because that iterator
    // must not be dereferenced.
    if (stream != m_store.chatStreams().constEnd() && (!stream->isEmpty() || busy))
        m_messages->showLive(stream->isEmpty() ? QStringLiteral("Working…") : *stream, busy);
    else
        m_messages->hideLive();
    m_composer->setSession(*m_shown, busy);
    // The answer of a reply that ran here is told once it has come.
    const bool answered = m_replying == id && !busy;
    // Follows the line above, which needs the old value. When the page turns to another session
    // this moves there or is cleared, so an answer that finishes meanwhile is not announced on
    // return.
    m_replying = busy ? std::optional(id) : std::nullopt;
    if (answered && m_messages->liveRowShown())
        Announcement::announce(m_messages->liveText());
}

void ChatPage::load()
{
    const std::optional<AgentSession> session = m_store.session(m_store.selectedChatSession());
    const std::optional<Source> source = selectedSource();
    // A new read of the same file keeps m_wanted, so a user who scrolled back to 200 entries still
    // gets up to 200 after the transcript grows.
    if (!m_loaded || !source || m_loaded->sessionId != source->sessionId || m_loaded->path != source->path)
        m_wanted = kFirstEntries; // another conversation starts from its newest entries
    if (!session || !source || source->path.isEmpty()) {
        // Raising the serial drops the result of a read still under way, which could otherwise
        // fill the list with another session's entries.
        ++m_loadSerial;
        const bool changed = !m_entries.isEmpty();
        m_entries.clear();
        m_older = false;
        m_loading = false;
        // Recorded even without a path, so the next refresh finds the same Source and does not
        // load again.
        m_loaded = source;
        m_messages->setProgressShown(false);
        m_messages->setEntries(m_entries, changed);
        emit entriesLoaded();
        return;
    }
    read(*source, session->agent);
}

void ChatPage::readOlder()
{
    // m_loading lets one read finish before the next step back, should wantsOlder come again
    // meanwhile. The limit is the number of entries the message list shows.
    if (!m_older || m_loading || m_wanted >= SessionsFigures::kShownEntries || !m_loaded)
        return;
    const std::optional<AgentSession> session = m_store.session(m_loaded->sessionId);
    if (!session)
        return;
    // Doubles the amount, 50 to 100 to 200, as far as the cap allows. The read fetches the whole
    // tail again, not just the added part, because its result replaces m_entries.
    m_wanted = std::min<qsizetype>(m_wanted * 2, SessionsFigures::kShownEntries);
    read(*m_loaded, session->agent);
}

void ChatPage::read(const Source &source, AgentKind agent)
{
    // The callback compares its own number with the newest, so of two reads under way only the
    // later one is applied, whichever finishes first.
    const quint64 serial = ++m_loadSerial;
    const bool sameConversation = m_loaded && m_loaded->sessionId == source.sessionId;
    m_loaded = source;
    m_loading = true;
    m_messages->setProgressShown(m_entries.isEmpty());
    m_store.index().requestTranscriptTail(source.path, agent, m_wanted, this,
                                          [this, serial, sameConversation, id = source.sessionId](ChatReader::Tail tail) {
        if (serial != m_loadSerial)
            return; // a newer read is on its way
        // The view goes to the end for another conversation, or when its end changed.
        const bool toEnd = !sameConversation || !sameEnd(m_entries, tail.entries);
        // Must follow the comparison above, which needs the old entries. After a read further back
        // the last entry is the same, so the view keeps its place.
        m_entries = std::move(tail.entries);
        m_older = tail.older;
        if (!m_store.chatBusy().contains(id))
            m_store.removeChatStream(id);
        // Cleared before showEntries, which derives the progress indicator from it; a transcript
        // with no entries would otherwise keep it showing.
        m_loading = false;
        showEntries(toEnd);
        emit entriesLoaded();
    });
}

void ChatPage::showEntries(bool toEnd)
{
    m_messages->setProgressShown(m_loading && m_entries.isEmpty());
    m_messages->setEntries(m_entries, toEnd);
    refreshLive();
}

void ChatPage::send()
{
    const std::optional<AgentSession> session = m_store.session(m_store.selectedChatSession());
    if (!session || m_store.chatBusy().contains(session->id))
        return;
    const QString text = draft().trimmed();
    if (text.isEmpty())
        return;
    // The draft stays until the reply has started (replyStarted); a failed start keeps it.
    m_store.send(text, *session);
}

void ChatPage::replyStarted(const QString &sessionId, const QString &text)
{
    if (m_store.selectedChatSession() != sessionId)
        return;
    // Shown at once, ahead of any read. The entry is provisional: the next result applied replaces
    // the whole list, this one included.
    m_entries.append(ChatEntry{QUuid::createUuid(), ChatEntry::Role::user, text, m_store.now()});
    m_replying = sessionId; // its answer is told once it has come
    if (draft().trimmed() == text) // not a draft typed since
        m_composer->setDraft(QString());
    showEntries(true);
}

QWidget *ChatPage::firstFocus() const
{
    if (m_stack->currentIndex() == 1)
        return m_composer->edit();
    return m_sidebar;
}
