/*
 * Shows one pending permission request and turns a click or a key into at most one decision sent
 * to the store. The constructor builds the widgets and the short form of the request's text;
 * afterwards updateShowAll() refreshes the text box from its width and expanded state, on each
 * resize of the label and each press of the toggle. Clicks and keys are held back by the arming
 * guard, which asks mustShow() what has to be in view, and then reach answer(), where m_answered
 * stops repeats. The answer buttons draw themselves and show their key hints only when told to.
 */
#include "notch/sessions/permissioncard.h"

#include "commands/desktopcommands.h"
#include "core/textutil.h"
#include "notch/sessions/answerbuttonaccessible.h"
#include "notch/sessions/cardparts.h"
#include "notch/sessions/plainbutton.h"
#include "store/appstore.h"
#include "store/commandpreview.h"
#include "store/promptspeech.h"
#include "store/sessionsfigures.h"
#include "store/sessiontexts.h"
#include "theme/plaindescriptions.h"
#include "theme/accessibletext.h"
#include "theme/agenticon.h"
#include "theme/armingguard.h"
#include "theme/dimming.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/errorline.h"
#include "theme/longtextview.h"
#include "theme/plainlabel.h"
#include "theme/previewcut.h"
#include "theme/previewlabel.h"
#include "theme/shapes.h"
#include "theme/slimscrollbar.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {
// --- style
constexpr int kAnswerPadding = 12;
constexpr qreal kFailureFont = 11.5;
constexpr int kAnswerMinimumWidth = 40;
constexpr int kHeaderSpacing = 8;
constexpr int kBoxSpacing = 4;
constexpr int kAnswerSpacing = 8;
constexpr qreal kIconSize = 18;
constexpr qreal kTitleFont = 13;
constexpr qreal kNeedsYouFont = 12;
constexpr qreal kToolFont = 11;
constexpr int kToolSpacing = 6;
constexpr qreal kTextFont = 12.5;
// Also the mark of the collapsed state: isExpanded() compares the label's maximum lines with this
// number, so nothing else may set the label to another limit.
constexpr int kTextLines = 4;
constexpr int kBoxPadding = 10;
constexpr qreal kBoxRadius = 9;
constexpr qreal kBoxWhite = 0.07;
constexpr qreal kShowAllFont = 11;
constexpr qreal kAnswerFont = 12.5;
constexpr qreal kHintFont = 10.5;
constexpr qreal kHintOpacity = 0.6;
constexpr qreal kAnswerHeight = 32;
constexpr qreal kAnswerFill = 0.85;
constexpr qreal kAnswerHighlight = 0.3;
constexpr int kAnswerGap = 6;
constexpr qreal kTerminalFont = 11.5;
constexpr qreal kLengthFont = 11;
constexpr int kLongViewHeight = 200;
// The card holds at most this head of a text; "Show all" shows the rest in a
// view that lays out only what is in sight.
constexpr qsizetype kHeadCharacters = 64 * 1024;
// The four lines of the short form come from at most this much of each of
// the text's first lines.
constexpr qsizetype kPreviewLineCharacters = 1024;

// The end comes from wholeEnd() rather than straight from the limit, and must not lie past the end
// of the text, because first() requires a length within the string.
QString head(const QString &text)
{
    return text.first(TextUtil::wholeEnd(text, kHeadCharacters));
}

} // namespace

// --- PermissionAnswerButton

PermissionAnswerButton::PermissionAnswerButton(const QString &title, const QKeySequence &key, const QColor &color,
                                               QWidget *parent)
    : QAbstractButton(parent)
    , m_key(key)
    , m_color(color)
{
    // Before anything makes Qt's own interface for it.
    AnswerButtonAccessible::install();
    // The title is ours and holds no "&": it may pass through setText.
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Half of 32 gives 16, the radius of the round ends that paintEvent() draws at this height.
    setProperty("focusRingRadius", kAnswerHeight / 2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Dimming::paintsItself(this);
}

QString PermissionAnswerButton::hint() const
{
    return m_hintShown ? m_key.toString(QKeySequence::NativeText) : QString();
}

// The flag changes before the notifications go out because hint() and sizeHint() read it. The hint
// widens the button, so the layout has to be told as well as the paint.
void PermissionAnswerButton::setHintShown(bool shown)
{
    if (m_hintShown == shown)
        return;
    m_hintShown = shown;
    updateGeometry();
    update();
    // A screen reader hears the key with the answer, or no more.
    QAccessibleEvent changed(this, QAccessible::AcceleratorChanged);
    QAccessible::updateAccessibility(&changed);
}

QSize PermissionAnswerButton::sizeHint() const
{
    // Measures with the same two fonts paintEvent() uses; change them together. A title 60.3 wide
    // and a hint 35.2 wide give 60.3 + 6 + 35.2 = 101.5, rounded up to 102, plus 24 of padding:
    // 126 by 32.
    const QFontMetricsF title(ThemeFont::system(kAnswerFont, QFont::DemiBold));
    const QFontMetricsF hintMetrics(ThemeFont::system(kHintFont));
    qreal width = title.horizontalAdvance(text());
    if (m_hintShown)
        width += kAnswerGap + hintMetrics.horizontalAdvance(hint());
    return QSize(int(std::ceil(width)) + 2 * kAnswerPadding, int(kAnswerHeight));
}

// Far below the size hint, so that three answers can share a narrow card: three at 40 with two
// gaps of 8 need 136.
QSize PermissionAnswerButton::minimumSizeHint() const
{
    return QSize(kAnswerMinimumWidth, int(kAnswerHeight));
}

void PermissionAnswerButton::paintEvent(QPaintEvent *)
{
    // Goes with Dimming::paintsItself() in the constructor: the drawing goes to the layer's
    // device, not to the widget directly. The layer is declared before the painter so that the
    // painter is destroyed, and so finished, first.
    Dimming::Layer layer(this);
    QPainter painter(layer.device());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const qreal radius = box.height() / 2;
    // Pressed is tested first: 0.68 while down, 0.85 at rest, 0.425 when disabled.
    const qreal fill = isDown() ? kAnswerFill * 0.8 : (isEnabled() ? kAnswerFill : kAnswerFill * 0.5);
    painter.fillPath(Shapes::roundedRect(box, radius), DS::withOpacity(m_color, fill));
    QLinearGradient edge(box.topLeft(), box.bottomLeft());
    edge.setColorAt(0, DS::withOpacity(Qt::white, kAnswerHighlight));
    edge.setColorAt(1, Qt::transparent);
    // A pen of width 1 straddles its path, so the path moves in by half a pixel to keep the line
    // inside the button. The radius shrinks by the same half to stay parallel to the fill.
    painter.strokePath(Shapes::roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5), QPen(QBrush(edge), 1));

    const QFont titleFont = ThemeFont::system(kAnswerFont, QFont::DemiBold);
    const QFont hintFont = ThemeFont::system(kHintFont);
    const qreal titleWidth = QFontMetricsF(titleFont).horizontalAdvance(text());
    const QString hintText = hint();
    const qreal hintWidth = hintText.isEmpty() ? 0 : kAnswerGap + QFontMetricsF(hintFont).horizontalAdvance(hintText);
    // Title, gap and hint are centred as one group; hintWidth already contains the gap. In a
    // button 150 wide, a title of 60 and a hint of 35 start at (150 - 60 - 41) / 2 = 24.5, and the
    // hint is drawn at 90.5.
    qreal x = (box.width() - titleWidth - hintWidth) / 2;
    painter.setPen(Qt::white);
    painter.setFont(titleFont);
    painter.drawText(QRectF(x, 0, titleWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (!hintText.isEmpty()) {
        painter.setFont(hintFont);
        painter.setPen(DS::withOpacity(Qt::white, kHintOpacity));
        x += titleWidth + kAnswerGap;
        painter.drawText(QRectF(x, 0, hintWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter, hintText);
    }
}

// --- PermissionCard

QKeySequence PermissionCard::keyFor(PermissionDecision decision)
{
    switch (decision) {
    case PermissionDecision::allow:
        return QKeySequence(Qt::CTRL | Qt::Key_Y);
    case PermissionDecision::alwaysAllow:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y);
    // Leaves the switch for the return below it, so a value outside the enum also gets the key for
    // Deny. With no default label, compilers can still warn about an enumerator that is not
    // handled.
    case PermissionDecision::deny:
        break;
    }
    return QKeySequence(Qt::CTRL | Qt::Key_N);
}

QKeySequence PermissionCard::terminalKey()
{
    return QKeySequence(Qt::CTRL | Qt::Key_T);
}

// The request is copied, but the store and the desktop actions are kept as references and must
// outlive the card.
PermissionCard::PermissionCard(const PermissionRequest &request, AppStore &store, DesktopActions &desktop,
                               QWidget *parent)
    : NotchCard(DS::orange(), parent)
    , m_request(request)
    , m_store(store)
    , m_desktop(desktop)
{
    // A click on the card gives the panel the keyboard, and with it the answer keys.
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *column = content();

    auto *header = new QHBoxLayout;
    header->setSpacing(kHeaderSpacing);
    header->addWidget(new AgentIcon(AgentKind::claude, kIconSize, this));
    m_label = new ElidedLabel(QString(), this);
    m_label->setFont(ThemeFont::system(kTitleFont, QFont::DemiBold));
    m_label->setColor(DS::notchText());
    header->addWidget(m_label, 1);
    header->addWidget(plainLabel(SessionsFigures::statusWord(SessionStatus::needsYou),
                                 ThemeFont::system(kNeedsYouFont, QFont::Medium), DS::orange(), this));
    column->addLayout(header);

    auto *tool = new QHBoxLayout;
    tool->setSpacing(kToolSpacing);
    auto *warning = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), kToolFont, DS::orange(), this);
    tool->addWidget(warning);
    auto *headline = new ElidedLabel(SessionTexts::permissionHeadline(request.toolName), this);
    headline->setObjectName(QStringLiteral("headline"));
    headline->setFont(ThemeFont::mono(kToolFont, QFont::DemiBold));
    headline->setColor(DS::orange());
    tool->addWidget(headline, 1);
    column->addLayout(tool);

    auto *box = new RoundedFill(kBoxRadius, kBoxWhite, this);
    m_box = box;
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(kBoxPadding, kBoxPadding, kBoxPadding, kBoxPadding);
    boxColumn->setSpacing(kBoxSpacing);
    const QString whole = SessionTexts::permissionText(request);
    // Measured before hidden characters are marked. A text of 65,536 characters goes into m_whole
    // entire; one character more and m_full keeps the original while m_whole gets only its head.
    // The flag also decides how "Show all" works: a separate view for a long text, more lines in
    // the label for others.
    m_long = whole.size() > kHeadCharacters;
    if (m_long)
        m_full = whole;
    m_whole = SessionTexts::visibleMarks(m_long ? head(whole) : whole, &m_wholeMarks);
    m_preview =
        std::make_shared<CommandPreview>(CommandPreview::ofPrompt(request, kTextLines + 1, kPreviewLineCharacters));
    m_text = new ElidedLabel(QString(), box);
    m_text->setFont(ThemeFont::mono(kTextFont));
    m_text->setColor(DS::notchText());
    m_text->setMaximumLines(kTextLines);
    m_text->setWrap(ElidedLabel::Wrap::command);
    m_text->setMarkColor(DS::orange());
    // The tooltip and a reader's description: the same marked, folded text, longer.
    // The description first: one set before the tooltip is the card's own,
    // which the tooltip never replaces with a copy of itself.
    const QString excerpt = PromptSpeech::description(request);
    PlainDescriptions::setOwn(m_text, excerpt);
    m_text->setToolTip(PreviewLabel::toolTipOfExcerpt(excerpt));
    m_text->installEventFilter(this);
    boxColumn->addWidget(m_text);
    m_showAll = new PlainButton(QString(), QStringLiteral("Show all"), ThemeFont::system(kShowAllFont, QFont::Medium),
                                DS::orange(), box);
    // Beside "Show all": how much the short form leaves out (how long the
    // whole is while a huge text is shown in full).
    auto *showRow = new QHBoxLayout;
    showRow->setSpacing(kToolSpacing);
    showRow->addWidget(m_showAll, 0, Qt::AlignLeft);
    m_length = plainLabel(QString(), ThemeFont::system(kLengthFont), DS::notchMuted(), box);
    m_length->setObjectName(QStringLiteral("length"));
    showRow->addWidget(m_length, 1);
    boxColumn->addLayout(showRow);
    // The toggle comes first, since updateShowAll() reads the new state. For an ordinary text that
    // state is the label's own line limit, which goes from 4 to INT_MAX and back.
    connect(m_showAll, &QAbstractButton::clicked, this, [this] {
        if (m_long)
            toggleLongView();
        else
            m_text->setMaximumLines(m_text->maximumLines() == kTextLines ? INT_MAX : kTextLines);
        updateShowAll();
    });
    column->addWidget(box);

    // A card takes no answer before it has been in sight where it is.
    m_guard = new ArmingGuard(this);
    auto *answers = new QHBoxLayout;
    answers->setSpacing(kAnswerSpacing);
    m_deny = new PermissionAnswerButton(QStringLiteral("Deny"), keyFor(PermissionDecision::deny), DS::red(), this);
    m_always = new PermissionAnswerButton(QStringLiteral("Always allow"), keyFor(PermissionDecision::alwaysAllow),
                                          DS::amber(), this);
    m_allow = new PermissionAnswerButton(QStringLiteral("Allow"), keyFor(PermissionDecision::allow), DS::green(), this);
    // Shown means its header and its command in view, not only its answers.
    m_guard->setMustShow([this] { return mustShow(); });
    // Left to right the answers run Deny, Always allow, Allow, each with equal stretch. Every one
    // is put under the guard, so a new answer belongs in this list and not beside it.
    for (auto [button, decision] : {std::pair{m_deny, PermissionDecision::deny},
                                    std::pair{m_always, PermissionDecision::alwaysAllow},
                                    std::pair{m_allow, PermissionDecision::allow}}) {
        answers->addWidget(button, 1);
        m_guard->guard(button);
        // A press through the accessibility bus asks this first, so it meets the same two
        // conditions as other presses: not yet answered, and armed.
        button->setMayPress([this] { return !m_answered && mayAnswer(); });
        // The copy is spelled out because a structured binding cannot be captured by its plain
        // name before C++20.
        connect(button, &QAbstractButton::clicked, this, [this, decision = decision] { answer(decision); });
    }
    column->addLayout(answers);

    auto *terminalRow = new QHBoxLayout;
    terminalRow->addStretch(1);
    m_terminal = new PlainButton(QStringLiteral("apple.terminal"), QStringLiteral("Open Terminal"),
                                 ThemeFont::system(kTerminalFont), DS::notchMuted(), this);
    terminalRow->addWidget(m_terminal);
    connect(m_terminal, &QAbstractButton::clicked, this, &PermissionCard::openTerminal);
    column->addLayout(terminalRow);
    // Why no terminal came forward, under its button.
    m_failure = new ErrorLine(kFailureFont, this);
    m_failure->setObjectName(QStringLiteral("failure"));
    column->addWidget(m_failure);

    // For a screen reader: a group named for the prompt, whose answers say
    // what they answer, and whose text holds the whole command.
    const QString preview = PromptSpeech::preview(request);
    // The callbacks run long after the constructor has returned, and the request parameter is only
    // a reference to the caller's object, so they hold copies. The whole text is built only when a
    // reader asks for it.
    AccessibleText::attach(this, {QAccessible::Grouping, [request, preview] {
                                      return PromptSpeech::groupName(request, preview);
                                  }});
    AccessibleText::attach(m_text, {QAccessible::StaticText, [preview] { return preview; },
                                    [request] { return PromptSpeech::wholeText(request); }});
    for (QWidget *button : {static_cast<QWidget *>(m_deny), static_cast<QWidget *>(m_always),
                            static_cast<QWidget *>(m_allow)})
        button->setAccessibleDescription(preview);

    // These two come last because they use widgets made above: updateLabel() names the terminal
    // button, and updateShowAll() fills the note and the toggle. The label has not been laid out
    // yet, so this first cut is provisional and its resize brings the next.
    updateLabel(store.sessions());
    updateShowAll();
}

// Does not ask mayAnswer() itself: the shortcuts check it before they call, and the buttons are
// under the guard. A new caller has to do its own check.
void PermissionCard::answer(PermissionDecision decision)
{
    if (m_answered)
        return;
    // Set before the signal and the store call, so that anything they set off which comes back
    // here finds the card already answered.
    m_answered = true;
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(m_deny), static_cast<QAbstractButton *>(m_always),
                                    static_cast<QAbstractButton *>(m_allow)})
        button->setEnabled(false);
    emit answered(decision);
    // The store removes the prompt and the tab then removes this card
    // (later, never inside this click).
    m_store.decide(m_request, decision);
}

// Leaves m_answered out; callers test that separately or rely on answer() to ignore a repeat.
bool PermissionCard::mayAnswer()
{
    return m_guard->mayAnswer();
}

void PermissionCard::openTerminal()
{
    // Each press hands the line its own result, so what it shows belongs to the latest attempt.
    m_failure->setError(DesktopCommands::bringTerminal(m_desktop));
}

// Run once by the constructor and again when the sessions change. With an empty label and the tool
// "Bash", the button's name becomes "Open Terminal for the Bash prompt".
void PermissionCard::updateLabel(const QList<AgentSession> &sessions)
{
    m_label->setText(SessionTexts::permissionLabel(m_request, sessions));
    // Every card has the button: its name says whose prompt it stands by.
    const QString whose = m_label->text().isEmpty() ? QStringLiteral("the %1 prompt").arg(m_request.toolName)
                                                    : m_label->text();
    m_terminal->setAccessibleName(TextUtil::withoutIsolates(QStringLiteral("Open Terminal for %1").arg(whose)));
}

// Walks up from the card's parent, so the scrolling text view inside the card is never taken for
// the list. The nearest scroll area wins; the window test follows the cast, so a scroll area that
// is itself the window still counts.
int PermissionCard::viewHeight() const
{
    for (QWidget *outer = parentWidget(); outer; outer = outer->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(outer))
            return area->viewport()->height();
        if (outer->isWindow())
            break;
    }
    return 0;
}

QRect PermissionCard::mustShow() const
{
    // QRect's bottom() is the last row inside, hence the + 1: a box at y 60 with height 100 ends
    // at 159 and gives a part 160 high. The answers lie below the box and are left out.
    QRect part(0, 0, width(), m_box->geometry().bottom() + 1);
    const int room = viewHeight();
    // A part taller than the view could never be wholly in sight, and the card would never arm. In
    // a view 120 high, that part of 160 shrinks: with a line spacing of 17, 60 + 10 + 34 = 104.
    // The min() keeps the result within the view even when two lines do not fit. A room of 0 means
    // there is no list, and nothing is shortened.
    if (room > 0 && part.height() > room) {
        // Taller than the list: its header and the command's first lines.
        const int firstLines = m_box->y() + kBoxPadding + 2 * QFontMetrics(m_text->font()).lineSpacing();
        part.setHeight(std::min(room, firstLines));
    }
    return part;
}

QString PermissionCard::label() const
{
    return m_label->text();
}

// Follows the shared shortcuts: they turn the hints on when the keys arm for this card and off
// when another card takes over.
void PermissionCard::setShortcutHintsShown(bool shown)
{
    m_deny->setHintShown(shown);
    m_always->setHintShown(shown);
    m_allow->setHintShown(shown);
}

PermissionAnswerButton *PermissionCard::answerButton(PermissionDecision decision) const
{
    switch (decision) {
    case PermissionDecision::allow:
        return m_allow;
    case PermissionDecision::alwaysAllow:
        return m_always;
    case PermissionDecision::deny:
        break;
    }
    return m_deny;
}

void PermissionCard::toggleLongView()
{
    // Built at the first opening and then kept, so a huge text costs nothing extra until someone
    // asks for it.
    if (!m_longView) {
        m_longView = new LongTextView(m_text->parentWidget());
        m_longView->setObjectName(QStringLiteral("wholeText"));
        m_longView->setFont(m_text->font());
        m_longView->setTextColor(DS::notchText());
        m_longView->setFixedHeight(kLongViewHeight);
        makeSlim(m_longView->verticalScrollBar(), true);
        m_longView->setMarkColor(m_text->markColor());
        HiddenCharacters::Spans marks;
        const QString shown = SessionTexts::visibleMarks(m_full, &marks);
        m_longView->setText(shown, marks);
        // Index 0 in the box's column is the short text, so the view lands between it and the
        // "Show all" row.
        static_cast<QBoxLayout *>(m_text->parentWidget()->layout())->insertWidget(1, m_longView);
        // Starts the new view closed, so that the toggle below opens it on this same call.
        m_longView->hide();
    }
    // Visibility is asked relative to the card, so the answer holds even while the card itself is
    // not on screen.
    const bool open = !m_longView->isVisibleTo(this);
    m_longView->setVisible(open);
    // The box shows one of the two at a time, never both.
    m_text->setVisible(!open);
}

// A long text counts as collapsed until its view has been created, which is why the pointer is
// tested first.
bool PermissionCard::isExpanded() const
{
    return m_long ? m_longView && m_longView->isVisibleTo(this) : m_text->maximumLines() != kTextLines;
}

// Works from the width, the font and the expanded state alone, so it can be repeated at every
// resize and gives the same result for the same input. It changes nothing about which state the
// card is in.
void PermissionCard::updateShowAll()
{
    const bool expanded = isExpanded();
    const int width = m_text->contentsRect().width();
    // Only the head of the text is laid out for the short form; the whole
    // (at most the card's bounded head) only when shown in full.
    const bool whole = expanded && !m_long;
    // The short form is laid out at every width, shown or not: whether it
    // leaves anything out decides whether "Show all" is offered.
    const PreviewCut preview = PreviewCut::of(*m_preview, m_text->font(), width, kTextLines, m_text->wrap());
    // An empty note means that the short form leaves nothing out. A long text is offered in full
    // regardless, as the label never holds more than a part of it.
    const QString note = CommandPreview::note(m_preview->leftOut(preview.shownLength));
    const bool cut = m_long || !note.isEmpty();
    // Text and marks are picked by the same condition, because the marks belong to the string they
    // were made with. While the long view is open the hidden label still gets the short form,
    // ready for "Show less".
    m_text->setText(whole ? m_whole : preview.text, whole ? m_wholeMarks : preview.marks);
    // Three cases: collapsed gives what is left out, a long text in full gives its length, and any
    // other text in full gives nothing, which hides the label.
    const QString lengthText = !expanded ? note : m_long ? SessionTexts::lengthNote(m_full.size()) : QString();
    if (m_length->text() != lengthText)
        m_length->setText(lengthText);
    m_length->setVisible(!lengthText.isEmpty());
    m_showAll->setVisible(cut);
    // The member is declared as QAbstractButton, but the constructor always puts a PlainButton
    // there, which the cast depends on.
    static_cast<PlainButton *>(m_showAll)->setLabel(expanded ? QStringLiteral("Show less") : QStringLiteral("Show all"));
}

// Qt changes the geometry before it sends the resize event, so the label's new width can already
// be read here. The event is passed on, and the label still handles it.
bool PermissionCard::eventFilter(QObject *watched, QEvent *event)
{
    // The text is cut anew at every width of its label.
    if (watched == m_text && event->type() == QEvent::Resize)
        updateShowAll();
    return NotchCard::eventFilter(watched, event);
}
