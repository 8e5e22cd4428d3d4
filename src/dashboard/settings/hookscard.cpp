/*
 * Shows whether the hooks are installed and whether their listener runs, and lets the user
 * connect, disconnect or retry. The constructor builds the widgets with their texts mostly blank;
 * refresh() fills them from the store and can be called again at any time. Button presses start an
 * operation in the store, whose outcome comes back to finish(). The last failure is kept in the
 * card itself, so it outlives a refresh until the next outcome replaces it.
 */
#include "dashboard/settings/hookscard.h"

#include "dashboard/colourdot.h"
#include "dashboard/settings/ruleslist.h"
#include "store/appstore.h"
#include "store/settingstexts.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/announcement.h"
#include "theme/capsulelabel.h"
#include "theme/styledbutton.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// --- style
constexpr qreal kExplanationSize = 13;
constexpr int kListenerRowTop = 12;
constexpr int kDotSize = 7;

// Begins with a full stop because it is appended straight to the server's error text.
const QString kListenerAdvice = QStringLiteral(". Live tools and permission prompts won't work until this is fixed.");
} // namespace

HooksCard::HooksCard(AppStore &store)
    : SettingsCard(store, QStringLiteral("Claude Code hooks"), QStringLiteral("Not connected"))
{
    setTrailingWraps(true);
    m_explanation = textLabel(QString(), kExplanationSize, DS::muted(), true);
    addContent(m_explanation);
    bodyLayout()->addSpacing(kListenerRowTop);

    auto *listener = new QWidget;
    auto *listenerRow = row(listener);
    m_dot = new ColourDot(kDotSize);
    m_listenerText = textLabel(QString(), kExplanationSize, DS::text());
    m_disconnect = new StyledButton(SoftButtonStyle(), QStringLiteral("Disconnect"));
    m_connect = new StyledButton(DarkButtonStyle(), QStringLiteral("Connect hooks"));
    listenerRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    listenerRow->addWidget(m_listenerText);
    // The stretch keeps the state at the left and pushes the buttons to the right edge.
    listenerRow->addStretch(1);
    listenerRow->addWidget(m_disconnect);
    listenerRow->addWidget(m_connect);
    addContent(listener);
    connect(m_disconnect, &QAbstractButton::clicked, this, &HooksCard::disconnectHooks);
    connect(m_connect, &QAbstractButton::clicked, this, &HooksCard::connectHooks);

    m_listenerErrorRow = new QWidget;
    auto *errorRow = row(m_listenerErrorRow);
    // This line is for the listener's own failure, read from the store; m_errorLabel below is for
    // a failed connect or disconnect.
    m_listenerError = smallLabel(DS::red(), true);
    auto *retry = new StyledButton(SoftButtonStyle(), QStringLiteral("Retry"));
    errorRow->addWidget(m_listenerError, 1, Qt::AlignTop);
    errorRow->addWidget(retry, 0, Qt::AlignTop);
    connect(retry, &QAbstractButton::clicked, this, [this] { m_store.startHookServer(); });
    addContent(m_listenerErrorRow);

    m_errorLabel = smallLabel(DS::red(), true);
    m_errorLabel->setObjectName(QStringLiteral("hookError"));
    Announcement::mark(m_errorLabel, Announcement::Kind::alert);
    // "Connected" or "Not connected": told when a hooks action changes it.
    Announcement::mark(trailingCapsule(), Announcement::Kind::status);
    addContent(m_errorLabel);

    m_rules = new RulesList(store, &SettingsTexts::ruleDisplay);
    addContent(m_rules);
}

void HooksCard::connectHooks()
{
    // While a change of the file runs, the buttons keep the focus and ignore presses.
    if (m_store.hookOperation() != HookOperation::none)
        return;
    // The outcome carries the error text, or nothing on success; both operations end in finish().
    m_store.installHooks(this, [this](const HookOutcome &outcome) { finish(outcome); });
}

void HooksCard::disconnectHooks()
{
    if (m_store.hookOperation() != HookOperation::none)
        return;
    m_store.uninstallHooks(this, [this](const HookOutcome &outcome) { finish(outcome); });
}

void HooksCard::finish(const HookOutcome &outcome)
{
    // A failure line that appears tells itself; one shown already is told again.
    const bool errorShown = m_errorLabel->isVisible();
    // Visibility had to be read before this call, which shows or hides the label.
    setError(outcome);
    if (outcome && errorShown)
        Announcement::announce(m_errorLabel);
    if (!outcome) {
        // The error is already cleared here, so the refresh hides the line; it must also run
        // before the announcement, or the old status would be read out.
        refresh(); // the new status, now
        Announcement::announce(trailingCapsule());
    }
}

void HooksCard::setError(std::optional<QString> error)
{
    // Kept as well as shown, since refresh() applies it again. The parameter is a copy, so passing
    // m_error itself is fine.
    m_error = std::move(error);
    showText(m_errorLabel, m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

void HooksCard::refresh()
{
    SettingsCard::refresh();
    const bool installed = m_store.hooksInstalled();
    const bool running = m_store.hookServerRunning();

    setTrailing(installed ? QStringLiteral("Connected") : QStringLiteral("Not connected"));
    showText(m_explanation, SettingsTexts::hooksExplanation(m_store.settings().hookPort));
    m_dot->setColor(running ? DS::green() : DS::red());
    showText(m_listenerText, running ? QStringLiteral("Listener running") : QStringLiteral("Listener not running"));
    // While a change of the file runs, its button says so and neither acts.
    const HookOperation operation = m_store.hookOperation();
    // While disconnecting, the button stays even if the store no longer reports the hooks as
    // installed, so its progress text can be seen.
    const bool disconnectShown = installed || operation == HookOperation::disconnecting;
    // The focus on a button that goes stays on the card, on the one that remains.
    if (!disconnectShown && m_disconnect->hasFocus())
        m_connect->setFocus(Qt::OtherFocusReason);
    m_disconnect->setVisible(disconnectShown);
    m_disconnect->setText(operation == HookOperation::disconnecting ? QStringLiteral("Disconnecting\u2026")
                                                                    : QStringLiteral("Disconnect"));
    // Connecting over installed hooks is a reinstall, and the wording follows that both during the
    // operation and at rest.
    if (operation == HookOperation::connecting)
        m_connect->setText(installed ? QStringLiteral("Reinstalling\u2026") : QStringLiteral("Connecting\u2026"));
    else
        m_connect->setText(installed ? QStringLiteral("Reinstall") : QStringLiteral("Connect hooks"));
    // The buttons stay enabled during an operation, so the plain arrow is what shows that a press
    // does nothing.
    for (StyledButton *button : {m_disconnect, m_connect})
        button->setCursor(operation == HookOperation::none ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const auto &serverError = m_store.hookServerError();
    // An error left in the store is not shown once the listener runs.
    m_listenerErrorRow->setVisible(!running && serverError.has_value());
    showText(m_listenerError, serverError ? *serverError + kListenerAdvice : QString());
    setError(m_error);
    m_rules->refresh();
}
