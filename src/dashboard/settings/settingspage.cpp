#include "dashboard/settings/settingspage.h"

#include "dashboard/saveproblemline.h"
#include "dashboard/settings/settingsnumber.h"
#include "dashboard/settings/updatescard.h"
#include "desktop/desktopactions.h"
#include "platform/loginitem.h"
#include "services/hookinstaller.h"
#include "services/storage.h"
#include "store/appstore.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/kpicard.h"
#include "theme/styledbutton.h"
#include "theme/symbols.h"
#include "theme/textfield.h"
#include "theme/themefont.h"
#include "theme/toggleswitch.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kCardSpacing = 18;
constexpr qreal kBodySize = 13.5;
constexpr qreal kExplanationSize = 13;
constexpr qreal kSmallSize = 12;
constexpr qreal kRuleHeadingSize = 13;
constexpr int kListenerRowTop = 12;
constexpr int kDotSize = 7;
constexpr int kNumberRowSpacing = 10;
constexpr int kNoteTop = 8;
constexpr int kFieldWidth = 140;
constexpr int kDividerMargin = 10;
constexpr int kSwitchSpacing = 10;
constexpr int kRowSpacing = 8;
constexpr int kRuleIcon = 11;
constexpr QMargins kFieldPadding{6, 3, 6, 3};

const QString kListenerAdvice = QStringLiteral(". Live tools and permission prompts won't work until this is fixed.");

QLabel *textLabel(const QString &text, qreal size, const QColor &color, bool wrap = false)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(text);
    label->setFont(ThemeFont::system(size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setWordWrap(wrap);
    return label;
}

// A status text whose accessible name follows what it shows.
void showText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

QHBoxLayout *row(QWidget *owner, int spacing = kRowSpacing)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

class StatusDot : public QWidget
{
public:
    StatusDot() { setFixedSize(kDotSize, kDotSize); }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(DS::hairline().name(QColor::HexArgb)));
    return line;
}
} // namespace

SettingsPage::SettingsPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : PageFrame(DashPage::settings, store, parent)
    , m_store(store)
    , m_desktop(desktop)
{

    auto pair = [](QWidget *left, QWidget *right) {
        auto *box = new QWidget;
        auto *layout = row(box, kCardSpacing);
        layout->addWidget(left, 1, Qt::AlignTop);
        layout->addWidget(right, 1, Qt::AlignTop);
        return box;
    };
    addSection(new SaveProblemLine(store, AppStore::SavedFile::settings));
    addSection(pair(buildHooksCard(), buildTargetsCard()));
    addSection(new UpdatesCard);
    addSection(pair(buildNotchCard(), buildAppCard()));

    for (auto signal : {&AppStore::hooksInstalledChanged, &AppStore::hookServerRunningChanged,
                        &AppStore::hookServerErrorChanged, &AppStore::settingsChanged, &AppStore::bucketsChanged,
                        &AppStore::sessionsChanged})
        watch(&store, signal);
    refresher()->refreshNow();
}

KPICard *SettingsPage::buildHooksCard()
{
    m_hooksCard = new KPICard(QStringLiteral("Claude Code hooks"), QStringLiteral("Not connected"));
    m_hooksCard->setTrailingWraps(true);
    m_explanation = textLabel(QString(), kExplanationSize, DS::muted(), true);
    m_hooksCard->addContent(m_explanation);
    m_hooksCard->bodyLayout()->addSpacing(kListenerRowTop);

    auto *listener = new QWidget;
    auto *listenerRow = row(listener);
    auto *dot = new StatusDot;
    m_dot = dot;
    m_listenerText = textLabel(QString(), kExplanationSize, DS::text());
    m_disconnect = new StyledButton(SoftButtonStyle(), QStringLiteral("Disconnect"));
    m_connect = new StyledButton(DarkButtonStyle(), QStringLiteral("Connect hooks"));
    listenerRow->addWidget(dot, 0, Qt::AlignVCenter);
    listenerRow->addWidget(m_listenerText);
    listenerRow->addStretch(1);
    listenerRow->addWidget(m_disconnect);
    listenerRow->addWidget(m_connect);
    m_hooksCard->addContent(listener);
    connect(m_disconnect, &QAbstractButton::clicked, this, &SettingsPage::disconnectHooks);
    connect(m_connect, &QAbstractButton::clicked, this, &SettingsPage::connectHooks);

    m_listenerErrorRow = new QWidget;
    auto *errorRow = row(m_listenerErrorRow);
    m_listenerError = textLabel(QString(), kSmallSize, DS::red(), true);
    auto *retry = new StyledButton(SoftButtonStyle(), QStringLiteral("Retry"));
    errorRow->addWidget(m_listenerError, 1, Qt::AlignTop);
    errorRow->addWidget(retry, 0, Qt::AlignTop);
    connect(retry, &QAbstractButton::clicked, this, [this] { m_store.startHookServer(); });
    m_hooksCard->addContent(m_listenerErrorRow);

    m_hookErrorLabel = textLabel(QString(), kSmallSize, DS::red(), true);
    m_hookErrorLabel->setObjectName(QStringLiteral("hookError"));
    m_hooksCard->addContent(m_hookErrorLabel);

    m_rulesBox = new QWidget;
    m_rulesLayout = new QVBoxLayout(m_rulesBox);
    m_rulesLayout->setContentsMargins(0, 0, 0, 0);
    m_rulesLayout->setSpacing(0);
    m_hooksCard->addContent(m_rulesBox);
    return m_hooksCard;
}

KPICard *SettingsPage::buildTargetsCard()
{
    auto *card = new KPICard(QStringLiteral("Targets & budgets"), QStringLiteral("Used by Overview"));
    card->bodyLayout()->setSpacing(kNumberRowSpacing);
    card->addContent(numberRow(QStringLiteral("Monthly budget ($)"), &AppSettings::monthlyBudget));
    card->addContent(numberRow(QStringLiteral("Monthly token target"), &AppSettings::monthlyTokenTarget));
    card->addContent(numberRow(QStringLiteral("Monthly session target"), &AppSettings::monthlySessionTarget));
    card->addContent(numberRow(QStringLiteral("Limit warning (%)"), &AppSettings::limitWarningPercent));
    card->addContent(
        numberRow(QStringLiteral("Claude 5h token limit (0 = auto)"), &AppSettings::claudeFiveHourTokenLimit));
    card->addContent(
        numberRow(QStringLiteral("Claude weekly token limit (0 = auto)"), &AppSettings::claudeWeeklyTokenLimit));
    card->bodyLayout()->addSpacing(kNoteTop - kNumberRowSpacing);
    card->addContent(textLabel(QStringLiteral("Claude limits are estimated from local transcripts: with 0, your "
                                              "busiest past window counts as 100%. Codex limits come straight "
                                              "from Codex."),
                               kSmallSize, DS::faint(), true));
    return card;
}

KPICard *SettingsPage::buildNotchCard()
{
    auto *card = new KPICard(QStringLiteral("Notch"));
    card->bodyLayout()->setSpacing(kSwitchSpacing);
    card->addContent(settingSwitch(QStringLiteral("Expand on hover"), &AppSettings::hoverToExpand));
    card->addContent(settingSwitch(QStringLiteral("Open automatically when an agent needs permission"),
                                   &AppSettings::expandOnPermission));
    card->addContent(
        numberRow(QStringLiteral("Keep finished sessions visible (minutes)"), &AppSettings::activeWindowMinutes));
    return card;
}

KPICard *SettingsPage::buildAppCard()
{
    auto *card = new KPICard(QStringLiteral("Notifications & app"));
    card->bodyLayout()->setSpacing(kSwitchSpacing);
    card->addContent(
        settingSwitch(QStringLiteral("Notify when an agent needs permission"), &AppSettings::notifyOnPermission));
    card->addContent(settingSwitch(QStringLiteral("Notify when an agent finishes"), &AppSettings::notifyOnFinish));
    card->addContent(settingSwitch(QStringLiteral("Show menu bar icon"), &AppSettings::showMenuBarIcon));

    m_login = new ToggleSwitch(QStringLiteral("Launch at login"), LoginItem::isEnabled());
    m_login->setFont(ThemeFont::system(kBodySize));
    connect(m_login, &QAbstractButton::toggled, this, &SettingsPage::setLaunchAtLogin);
    card->addContent(m_login);

    auto *footer = new QWidget;
    auto *footerRow = row(footer);
    m_footer = textLabel(QString(), kSmallSize, DS::faint());
    m_footer->setObjectName(QStringLiteral("indexFooter"));
    auto *reveal = new StyledButton(SoftButtonStyle(), QStringLiteral("Reveal data folder"));
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        if (!m_desktop.reveal(Storage::dir()))
            m_desktop.beep();
    });
    footerRow->addWidget(m_footer);
    footerRow->addStretch(1);
    footerRow->addWidget(reveal);
    card->addContent(footer);
    return card;
}

QWidget *SettingsPage::numberRow(const QString &label, double AppSettings::*member)
{
    auto *box = new QWidget;
    auto *layout = row(box);
    auto *field = new TextField(ThemeFont::system(kBodySize), {}, kFieldPadding);
    field->setAccessibleName(label);
    field->setFixedWidth(kFieldWidth);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setText(SettingsNumber::format(m_store.settings().*member));
    // A label too long for a narrow card wraps; the field keeps its width.
    layout->addWidget(textLabel(label, kBodySize, DS::text(), true), 1);
    layout->addWidget(field, 0, Qt::AlignVCenter);
    const NumberRow number{field, member};
    m_numbers.append(number);
    connect(field, &QLineEdit::editingFinished, this, [this, number] { commitNumber(number); });
    return box;
}

ToggleSwitch *SettingsPage::settingSwitch(const QString &label, bool AppSettings::*member)
{
    auto *toggle = new ToggleSwitch(label, m_store.settings().*member);
    toggle->setFont(ThemeFont::system(kBodySize));
    m_switches.append({toggle, member});
    connect(toggle, &QAbstractButton::toggled, this, [this, member](bool on) {
        m_store.updateSettings([&](AppSettings &settings) { settings.*member = on; });
    });
    return toggle;
}

void SettingsPage::commitNumber(const NumberRow &row)
{
    // Text that is not a finite number changes nothing; a number is clamped by
    // the store as loading would clamp it. Either way the field then shows
    // what is stored, so it never claims a value that will not survive.
    if (const auto value = SettingsNumber::parse(row.field->text()))
        m_store.updateSettings([&](AppSettings &settings) { settings.*row.member = *value; });
    row.field->setText(SettingsNumber::format(m_store.settings().*row.member));
}

void SettingsPage::connectHooks()
{
    QString error;
    if (m_store.installHooks(&error))
        setHookError(std::nullopt);
    else
        setHookError(error);
}

void SettingsPage::disconnectHooks()
{
    QString error;
    if (!HookInstaller::uninstall(&error)) {
        setHookError(error);
        return;
    }
    m_store.setHooksInstalled(false);
    setHookError(std::nullopt);
}

void SettingsPage::setLaunchAtLogin(bool enabled)
{
    const auto error = LoginItem::setEnabled(enabled, QCoreApplication::applicationFilePath());
    if (!error)
        return;
    // The switch shows the real state, not the wish that failed.
    const QSignalBlocker blocker(m_login);
    m_login->setChecked(LoginItem::isEnabled());
    setHookError(QStringLiteral("Launch at login: ") + *error);
}

void SettingsPage::removeRule(const QString &rule)
{
    m_store.updateSettings([&](AppSettings &settings) { settings.alwaysAllowRules.removeAll(rule); });
}

void SettingsPage::setHookError(std::optional<QString> error)
{
    m_hookError = std::move(error);
    showText(m_hookErrorLabel, m_hookError.value_or(QString()));
    m_hookErrorLabel->setVisible(m_hookError.has_value());
}

QString SettingsPage::ruleDisplay(const QString &rule)
{
    QString display = rule;
    return display.replace(u'|', QStringLiteral("  "));
}

QString SettingsPage::explanation(qint64 port)
{
    return QStringLiteral("Hooks let Tarnwick see tool calls live and answer permission prompts from the notch. "
                          "They are added to ~/.claude/settings.json (a backup is saved next to it) and only talk "
                          "to 127.0.0.1:")
        + QString::number(port) + u'.';
}

QString SettingsPage::indexFooter(qsizetype buckets, qsizetype sessions, const QLocale &locale)
{
    return QStringLiteral("Index: ") + locale.toString(qint64(buckets)) + QStringLiteral(" usage buckets · ")
        + QString::number(sessions) + QStringLiteral(" sessions");
}

void SettingsPage::refresh()
{
    const AppSettings &settings = m_store.settings();
    const bool installed = m_store.hooksInstalled();
    const bool running = m_store.hookServerRunning();

    m_hooksCard->setTrailing(installed ? QStringLiteral("Connected") : QStringLiteral("Not connected"));
    showText(m_explanation, explanation(settings.hookPort));
    static_cast<StatusDot *>(m_dot)->setColor(running ? DS::green() : DS::red());
    showText(m_listenerText, running ? QStringLiteral("Listener running") : QStringLiteral("Listener not running"));
    m_disconnect->setVisible(installed);
    m_connect->setText(installed ? QStringLiteral("Reinstall") : QStringLiteral("Connect hooks"));
    const auto &serverError = m_store.hookServerError();
    m_listenerErrorRow->setVisible(!running && serverError.has_value());
    showText(m_listenerError, serverError ? *serverError + kListenerAdvice : QString());
    setHookError(m_hookError);
    refreshRules();

    for (const NumberRow &number : std::as_const(m_numbers)) {
        if (!number.field->hasFocus())
            number.field->setText(SettingsNumber::format(settings.*number.member));
    }
    for (const auto &[toggle, member] : std::as_const(m_switches)) {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(settings.*member);
    }
    m_footer->setText(indexFooter(m_store.buckets().size(), m_store.sessions().size()));
}

void SettingsPage::refreshRules()
{
    QStringList rules = m_store.settings().alwaysAllowRules;
    rules.removeDuplicates();
    if (rules == m_shownRules)
        return;
    m_shownRules = rules;
    // The list is rebuilt only when the rules themselves change; the removed
    // row's button is the sender, so rows go with deleteLater.
    while (QLayoutItem *item = m_rulesLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_rulesBox->setVisible(!rules.isEmpty());
    if (rules.isEmpty())
        return;
    m_rulesLayout->addSpacing(kDividerMargin);
    m_rulesLayout->addWidget(divider());
    m_rulesLayout->addSpacing(kDividerMargin);
    QLabel *heading = textLabel(QStringLiteral("Always-allow rules"), kRuleHeadingSize, DS::text());
    heading->setFont(ThemeFont::system(kRuleHeadingSize, QFont::Medium));
    m_rulesLayout->addWidget(heading);
    for (const QString &rule : std::as_const(rules)) {
        auto *line = new QWidget;
        auto *layout = row(line);
        auto *text = new ElidedLabel(ruleDisplay(rule));
        text->setFont(ThemeFont::mono(kSmallSize));
        text->setColor(DS::text());
        auto *remove = new QToolButton;
        remove->setIcon(QIcon(QPixmap::fromImage(Symbols::image(QStringLiteral("xmark"), 2 * kRuleIcon, DS::muted()))));
        remove->setIconSize(QSize(kRuleIcon, kRuleIcon));
        remove->setAutoRaise(true);
        remove->setAccessibleName(QStringLiteral("Remove rule"));
        layout->addWidget(text, 1);
        layout->addWidget(remove);
        connect(remove, &QToolButton::clicked, this, [this, rule] { removeRule(rule); });
        m_rulesLayout->addWidget(line);
    }
}
