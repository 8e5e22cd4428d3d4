/*
 * Builds the widgets of one card once, in the constructor, and afterwards only rewrites them. The
 * constructor lays out the header, detail, prompt, message and status rows with empty texts, then
 * calls setSession, which fills them and ends in setNow for the age and the spoken name. The copy
 * in m_session is what a click, the terminal button and the context menu act on, so they follow
 * the latest setSession. Reasons for a failure from the button or the menu come back as text and
 * pass through tell into the red line at the bottom.
 */
#include "notch/sessions/sessioncard.h"

#include "commands/sessioncommands.h"
#include "core/format.h"
#include "core/pricing.h"
#include "core/textutil.h"
#include "desktop/desktopactions.h"
#include "menus/sessionmenu.h"
#include "notch/activitydots.h"
#include "notch/notchiconbutton.h"
#include "notch/sessions/cardparts.h"
#include "store/appstore.h"
#include "store/sessionsfigures.h"
#include "store/sessiontexts.h"
#include "theme/agenticon.h"
#include "theme/contextmenu.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/errorline.h"
#include "theme/outsidetext.h"
#include "theme/plainlabel.h"
#include "theme/pressable.h"
#include "theme/shapes.h"
#include "theme/statuslook.h"
#include "theme/symbols.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <limits>

namespace {
// --- style
constexpr int kHeaderSpacing = 8;
constexpr qreal kCardRadius = 14; // the notch card's corners, for the focus ring
constexpr qreal kIconSize = 18;
constexpr qreal kTitleFont = 13;
constexpr qreal kSmallFont = 11.5;
constexpr qreal kBranchSymbol = 10;
// Shared by the detail row and the status row.
constexpr int kDetailSpacing = 6;
constexpr qreal kPromptFont = 12;
constexpr int kPromptLead = 60;
constexpr int kBubblePadH = 11, kBubblePadV = 6;
constexpr qreal kBubbleRadius = 12;
constexpr qreal kBubbleWhite = 0.12;
constexpr qreal kMessageFont = 12.5;
constexpr qreal kMessageOpacity = 0.85;

ElidedLabel *elided(const QFont &font, const QColor &color, int lines, QWidget *parent)
{
    auto *label = new ElidedLabel(QString(), parent);
    label->setFont(font);
    label->setColor(color);
    label->setMaximumLines(lines);
    return label;
}

// Asks isVisibleTo the parent, not isVisible, which is false for every child while the card itself
// is hidden. With isVisible, hiding a row on a hidden card would look already done, and the row
// would turn up once the card shows.
void setShown(QWidget *widget, bool shown)
{
    if (widget->isVisibleTo(widget->parentWidget()) != shown)
        widget->setVisible(shown);
}

// setSession and setNow run over the labels even when little has changed; comparing first leaves a
// label with the same text untouched.
void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

void setTextIfChanged(ElidedLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}
} // namespace

SessionCard::SessionCard(const AgentSession &session, Date now, AppStore &store, DesktopActions &desktop,
                         QWidget *parent)
    : NotchCard(std::nullopt, parent)
    , m_store(store)
    , m_desktop(desktop)
{
    setFocusPolicy(Qt::StrongFocus); // a click into the panel gives it the keyboard; so does Tab
    // A button that opens the chat, with the session's menu.
    Pressable::attach(
        this, QAccessible::Button,
        [this] {
            // Decided at the press, not when the card is built: m_session may have been replaced
            // since, and with it the answer.
            if (SessionsFigures::opensChat(m_session))
                SessionCommands::openChat(m_session, m_store);
        },
        {.menu = true, .ringRadius = kCardRadius});
    QVBoxLayout *column = content();

    auto *header = new QHBoxLayout;
    header->setSpacing(kHeaderSpacing);
    m_icon = new AgentIcon(session.agent, kIconSize, this);
    header->addWidget(m_icon);
    m_title = elided(ThemeFont::system(kTitleFont, QFont::DemiBold), DS::notchText(), 1, this);
    m_title->setObjectName(QStringLiteral("title"));
    // The stretch gives the title the spare width, which keeps the age and the terminal button at
    // the right edge.
    header->addWidget(m_title, 1);
    m_age = plainLabel(QString(), ThemeFont::system(kSmallFont), DS::notchMuted(), this);
    m_age->setObjectName(QStringLiteral("age"));
    header->addWidget(m_age);
    m_terminal = new NotchIconButton(QStringLiteral("apple.terminal"), false, this);
    m_terminal->setToolTip(QStringLiteral("Open Terminal here"));
    // Holds only until setSession, at the end of this constructor, adds the session's title to the
    // name.
    m_terminal->setAccessibleName(QStringLiteral("Open Terminal here"));
    connect(m_terminal, &QAbstractButton::clicked, this, &SessionCard::openTerminal);
    header->addWidget(m_terminal);
    column->addLayout(header);

    auto *detail = new QHBoxLayout;
    detail->setSpacing(kDetailSpacing);
    detail->addWidget(new SymbolView(QStringLiteral("arrow.triangle.branch"), kBranchSymbol, DS::notchMuted(), this));
    const QFont mono = ThemeFont::mono(kSmallFont);
    m_place = elided(mono, DS::notchMuted(), 1, this);
    m_place->setObjectName(QStringLiteral("place"));
    detail->addWidget(m_place);
    m_model = elided(mono, DS::notchMuted(), 1, this);
    m_model->setObjectName(QStringLiteral("model"));
    detail->addWidget(m_model);
    // The free space lies after the model, before the figures; short of
    // room, the branch and the model shorten.
    detail->addStretch(1);
    m_cost = plainLabel(QString(), mono, DS::notchText(), this);
    m_cost->setObjectName(QStringLiteral("cost"));
    detail->addWidget(m_cost);
    m_added = plainLabel(QString(), mono, DS::green(), this);
    m_added->setObjectName(QStringLiteral("added"));
    detail->addWidget(m_added);
    m_removed = plainLabel(QString(), mono, DS::red(), this);
    m_removed->setObjectName(QStringLiteral("removed"));
    detail->addWidget(m_removed);
    column->addLayout(detail);

    m_promptRow = new QWidget(this);
    auto *promptRow = new QHBoxLayout(m_promptRow);
    promptRow->setContentsMargins(0, 0, 0, 0);
    // The fixed lead and the stretch stand before the bubble and push it to the right: a short
    // prompt leaves more than 60 pixels free on its left, a long one stops at the lead.
    promptRow->addSpacing(kPromptLead);
    promptRow->addStretch(1);
    auto *bubble = new RoundedFill(kBubbleRadius, kBubbleWhite, m_promptRow);
    auto *bubbleLayout = new QHBoxLayout(bubble);
    bubbleLayout->setContentsMargins(kBubblePadH, kBubblePadV, kBubblePadH, kBubblePadV);
    m_prompt = elided(ThemeFont::system(kPromptFont), DS::notchText(), 2, bubble);
    m_prompt->setObjectName(QStringLiteral("prompt"));
    // As wide as the prompt, up to the row's width less the spacer.
    m_prompt->setPreferredWrapWidth(std::numeric_limits<qreal>::infinity());
    bubbleLayout->addWidget(m_prompt);
    promptRow->addWidget(bubble);
    column->addWidget(m_promptRow);

    m_message = elided(ThemeFont::system(kMessageFont), DS::withOpacity(DS::notchText(), kMessageOpacity), 2, this);
    m_message->setObjectName(QStringLiteral("message"));
    column->addWidget(m_message);

    auto *status = new QHBoxLayout;
    status->setSpacing(kDetailSpacing);
    auto *prompt = plainLabel(QString(), mono, DS::notchFaint(), this);
    prompt->setText(QStringLiteral(">_"));
    status->addWidget(prompt);
    m_activity = elided(mono, DS::notchMuted(), 1, this);
    m_activity->setObjectName(QStringLiteral("activity"));
    status->addWidget(m_activity, 1);
    m_dots = new ActivityDots(DS::green(), this);
    m_dots->setObjectName(QStringLiteral("dots"));
    status->addWidget(m_dots);
    m_status = plainLabel(QString(), ThemeFont::mono(kSmallFont, QFont::Medium), DS::notchMuted(), this);
    m_status->setObjectName(QStringLiteral("status"));
    status->addWidget(m_status);
    column->addLayout(status);

    // Why the folder or a terminal did not open, on the card it was asked of.
    m_failure = new ErrorLine(kSmallFont, this);
    m_failure->setObjectName(QStringLiteral("failure"));
    m_failure->setRevealsItself(true); // the last card's line would show below the list's end
    column->addWidget(m_failure);

    // Has to stay last: setSession writes through the widget pointers, which have no default value
    // in the class and are valid only once the rows above are built.
    setSession(session, now);
}

QAbstractButton *SessionCard::terminalButton() const
{
    return m_terminal;
}

// Updates the card in place. On the first call m_session is still a default one, whose agent or
// status could equal the new one by chance; m_filled makes that call set the icon and the status
// look regardless.
void SessionCard::setSession(const AgentSession &session, Date now)
{
    const bool first = !m_filled;
    m_filled = true;
    // Copied before m_session is overwritten, for the comparisons of agent and status below.
    const AgentSession before = m_session;
    m_session = session;
    if (first || before.agent != session.agent)
        m_icon->setAgent(session.agent);
    setTextIfChanged(m_title, SessionTexts::title(session.title));
    // Every card has this button: each names its session.
    if (const QString terminalName = QStringLiteral("Open Terminal here, ")
            + TextUtil::withoutIsolates(OutsideText::oneLine(SessionTexts::title(session.title)));
        m_terminal->accessibleName() != terminalName)
        m_terminal->setAccessibleName(terminalName);
    // Without a branch the project stands in its place.
    setTextIfChanged(m_place, session.branch.value_or(session.project()));
    setShown(m_model, session.model.has_value());
    if (session.model)
        setTextIfChanged(m_model, QStringLiteral("· ") + Pricing::displayName(*session.model));
    // At zero cost the label is hidden and keeps its last amount, which is replaced before it
    // shows again.
    setShown(m_cost, session.cost > 0);
    if (session.cost > 0)
        setTextIfChanged(m_cost, Format::currency(session.cost));
    // The counts are written even when hidden; only those of at least one line show. With 12 lines
    // added and none removed, the row reads "+12" and nothing after it.
    setShown(m_added, session.linesAdded >= 1);
    setTextIfChanged(m_added, QStringLiteral("+") + QString::number(session.linesAdded));
    setShown(m_removed, session.linesRemoved >= 1);
    setTextIfChanged(m_removed, QStringLiteral("\u2212") + QString::number(session.linesRemoved));
    // The whole row goes, not just the label: the bubble around a hidden label would still take up
    // its padding, 22 by 12 pixels.
    setShown(m_promptRow, session.lastPrompt.has_value());
    setTextIfChanged(m_prompt, SessionTexts::cleaned(session.lastPrompt.value_or(QString()), SessionTexts::kPromptLength));
    setShown(m_message, session.lastMessage.has_value());
    setTextIfChanged(m_message, SessionTexts::lastMessage(session.lastMessage.value_or(QString())));
    setTextIfChanged(m_activity, SessionTexts::activity(session));
    setShown(m_dots, session.status == SessionStatus::working);
    // Word, colour and highlight depend on the status alone, so they are set together and only
    // when it changes.
    if (first || before.status != session.status) {
        setTextIfChanged(m_status, SessionTexts::statusWord(session.status));
        // Starts from the label's own palette and replaces only WindowText, the role a QLabel
        // draws its text in; the other roles stay.
        QPalette p = m_status->palette();
        p.setColor(QPalette::WindowText, StatusLook::of(session.status).color);
        m_status->setPalette(p);
        // Any status other than needsYou passes nullopt, which takes back the orange set earlier.
        setHighlight(session.status == SessionStatus::needsYou ? std::optional<QColor>(DS::orange()) : std::nullopt);
    }
    // Comes after the title and the status are written, because setNow reads the card's spoken
    // name from those labels.
    setNow(now);
}

// Renews what depends on the time alone, so the tab can call it without a new session. The age is
// written first, as the spoken name joins the title, status and age labels as they stand, parted
// by commas.
void SessionCard::setNow(Date now)
{
    setTextIfChanged(m_age, Format::relative(m_session.startedAt, now));
    setAccessibleName(TextUtil::withoutIsolates(QStringList{m_title->text(), m_status->text(), m_age->text()}.join(", ")));
}

// Uses the session the card holds at the click. The text that comes back goes to the red line.
void SessionCard::openTerminal()
{
    tell(SessionCommands::openTerminal(m_session, m_desktop));
}

void SessionCard::tell(const QString &why)
{
    m_failure->setError(why);
}

QString SessionCard::failure() const
{
    return m_failure->error();
}


// Remembers whether the latest press was the left button's. A right press during a left one clears
// the flag, so the left release that follows counts as no click.
void SessionCard::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

// A click needs a left press on this card and a left release inside it; dragging off before
// letting go cancels it. A left press on the terminal button is taken by the button and does not
// start one here.
void SessionCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared after it was read into click and before press() runs, so that no old press is left
    // behind whatever the action does.
    m_pressed = false;
    if (click)
        Pressable::of(this)->press();
}

void SessionCard::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu acts on the session as it is now, whatever the store does
    // while it is open.
    ContextMenu *menu = ContextMenu::on(this, ContextMenu::Look::dark);
    // An action may report after the card is deleted. The pointer is null by then and the message
    // is dropped instead of reaching a dead card.
    QPointer<SessionCard> self(this);
    SessionMenu::populate(menu, m_session, m_store, m_desktop, [self](const QString &why) {
        if (self)
            self->tell(why);
    });
    menu->open(event->globalPos());
}
