/*
 * Puts the limit cards, the filter bar and the activity card in one scroll area and fills them
 * from the store. Data takes two paths: a refresh runs recompute(), which redoes limits and
 * activity, while choosing a filter goes through a setter that stores it, renames the menu labels
 * and redoes the activity alone. m_filters is the single record of the choice; labels and figures
 * are both derived from it. The model and project menus are rebuilt from the store as they open.
 */
#include "notch/usage/usagetab.h"

#include "core/format.h"
#include "core/pricing.h"
#include "core/textutil.h"
#include "notch/darkmenulabel.h"
#include "notch/notchiconbutton.h"
#include "notch/notchscroll.h"
#include "notch/usage/activitybox.h"
#include "notch/usage/limitcard.h"
#include "store/appstore.h"
#include "theme/outsidetext.h"
#include "theme/visiblerefresh.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kLimitSpacing = 8;
constexpr int kFilterSpacing = 6;

const QString kMonthSkeleton = QStringLiteral("yMMMM");
const QString kPinSymbol = QStringLiteral("pin");

// Functions rather than constants, so that tr() runs at each use and not during static
// initialisation, before a translator can be installed.
QString allAgents() { return UsageTab::tr("All agents"); }
QString allModels() { return UsageTab::tr("All models"); }
QString allProjects() { return UsageTab::tr("All projects"); }
}

UsageTab::UsageTab(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_scroll(new NotchScroll(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    auto *limits = new QWidget;
    auto *limitStack = new QVBoxLayout(limits);
    limitStack->setContentsMargins(0, 0, 0, 0);
    limitStack->setSpacing(kLimitSpacing);
    m_claude = new LimitCard(AgentKind::claude, QStringLiteral("Claude"), limits);
    m_claude->setObjectName(QStringLiteral("claudeLimits"));
    m_codex = new LimitCard(AgentKind::codex, QStringLiteral("Codex"), limits);
    m_codex->setObjectName(QStringLiteral("codexLimits"));
    // Hidden until recomputeLimits() finds a Codex window to show.
    m_codex->hide();
    limitStack->addWidget(m_claude);
    limitStack->addWidget(m_codex);
    m_scroll->addWidget(limits);

    auto *filterBar = new QWidget;
    filterBar->setObjectName(QStringLiteral("filters"));
    auto *filterRow = new QHBoxLayout(filterBar);
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->setSpacing(kFilterSpacing);
    m_period = new DarkMenuLabel(QString(), filterBar);
    m_period->setObjectName(QStringLiteral("period"));
    // The period is captured by value, as the action runs long after the loop variable is gone.
    for (UsagePeriod period : UsagePeriods::allCases())
        m_period->addItem(UsagePeriods::rawValue(period), [this, period] { setPeriod(period); });
    m_agent = new DarkMenuLabel(QString(), filterBar);
    m_agent->setObjectName(QStringLiteral("agent"));
    m_agent->addItem(allAgents(), [this] { setAgent(std::nullopt); });
    for (AgentKind agent : {AgentKind::claude, AgentKind::codex})
        m_agent->addItem(Agents::name(agent), [this, agent] { setAgent(agent); });
    m_model = new DarkMenuLabel(QString(), filterBar);
    m_model->setObjectName(QStringLiteral("model"));
    // aboutToShow comes before the menu is laid out, so the entries added in the slot are there
    // when it appears.
    connect(m_model->menu(), &QMenu::aboutToShow, this, &UsageTab::fillModelMenu);
    m_project = new DarkMenuLabel(QString(), filterBar);
    m_project->setObjectName(QStringLiteral("project"));
    connect(m_project->menu(), &QMenu::aboutToShow, this, &UsageTab::fillProjectMenu);
    m_pin = new NotchIconButton(kPinSymbol, false, filterBar);
    m_pin->setObjectName(QStringLiteral("pin"));
    m_pin->setToolTip(OutsideText::toolTip(tr("Pin usage widget")));
    m_pin->setAccessibleName(tr("Pin usage widget"));
    connect(m_pin, &QAbstractButton::clicked, this, &UsageTab::pin);
    for (QWidget *menu : {m_period, m_agent, m_model, m_project})
        filterRow->addWidget(menu, 0, Qt::AlignVCenter);
    // Pushes the pin button to the right end of the bar.
    filterRow->addStretch(1);
    filterRow->addWidget(m_pin, 0, Qt::AlignVCenter);
    filterBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_scroll->addWidget(filterBar);

    m_activity = new ActivityBox;
    m_activity->setObjectName(QStringLiteral("activity"));
    m_scroll->addWidget(m_activity);

    // The model and project menus hold their "All" item until they first open
    // (a label opens no empty menu); opening fills them from the store.
    m_model->addItem(allModels(), [this] { setModel(std::nullopt); });
    m_project->addItem(allProjects(), [this] { setProject(std::nullopt); });
    // The labels were made with empty texts; this gives them the names of the default filters.
    updateLabels();

    // The constructor computes no figures itself: the cards get theirs when the refresher runs
    // recompute(). Settings are watched too because the warning threshold comes from them.
    m_refresh = new VisibleRefresh(this, [this] { recompute(); });
    m_refresh->watch(&m_store, &AppStore::bucketsChanged);
    m_refresh->watch(&m_store, &AppStore::codexLimitsChanged);
    m_refresh->watch(&m_store, &AppStore::settingsChanged);
}

QList<DarkMenuLabel *> UsageTab::menus() const
{
    return {m_period, m_agent, m_model, m_project};
}

// Like the other three setters, it stores first, since both calls after it read m_filters. The
// other filters stay as they are, and choosing the same value again simply recomputes.
void UsageTab::setPeriod(UsagePeriod period)
{
    m_filters.period = period;
    updateLabels();
    recomputeActivity();
}

void UsageTab::setAgent(std::optional<AgentKind> agent)
{
    m_filters.agent = agent;
    updateLabels();
    recomputeActivity();
}

void UsageTab::setModel(const std::optional<QString> &model)
{
    m_filters.model = model;
    updateLabels();
    recomputeActivity();
}

void UsageTab::setProject(const std::optional<QString> &project)
{
    m_filters.project = project;
    updateLabels();
    recomputeActivity();
}

void UsageTab::pin()
{
    m_store.pinWidget(WidgetKind::usage, std::nullopt);
}

// Rewrites all four labels from m_filters, so a setter needn't know which one it affects. An unset
// filter reads as its "All" text; a set model or project is shown under its display form, while
// the filter keeps the raw name.
void UsageTab::updateLabels()
{
    m_period->setLabel(UsagePeriods::rawValue(m_filters.period));
    m_agent->setLabel(m_filters.agent ? Agents::name(*m_filters.agent) : allAgents());
    m_model->setLabel(m_filters.model ? Pricing::displayName(*m_filters.model) : allModels());
    m_project->setLabel(m_filters.project ? UsageTabFigures::projectLabel(*m_filters.project) : allProjects());
}

// The store's names as they are when the menu opens.
void UsageTab::fillModelMenu()
{
    // Drops the entries of the last opening, the placeholder included; without this they would be
    // listed again on each opening.
    m_model->menu()->clear();
    m_model->addItem(allModels(), [this] { setModel(std::nullopt); });
    for (const QString &model : m_store.models())
        m_model->addItem(Pricing::displayName(model), [this, model] { setModel(model); });
}

void UsageTab::fillProjectMenu()
{
    // Cleared and refilled as in fillModelMenu(), so a project new to the store turns up at the
    // next opening. The filter itself isn't touched, even if the chosen project is no longer
    // listed.
    m_project->menu()->clear();
    m_project->addItem(allProjects(), [this] { setProject(std::nullopt); });
    for (const QString &project : m_store.projects())
        m_project->addItem(project, [this, project] { setProject(project); });
}

void UsageTab::recompute()
{
    recomputeLimits();
    recomputeActivity();
}

void UsageTab::recomputeLimits()
{
    // Threshold and locale are read once per pass, so the gauges of both cards are judged and
    // formatted alike.
    const double threshold = m_store.settings().limitWarningPercent;
    const QByteArray locale = Format::icuLocaleId();
    const auto gauge = [&](const LimitWindow &window) {
        return LimitGauge::of(window, threshold, m_store.zone(), locale);
    };
    // Always two gauges, five hours before the week: the card matches them to its rows by
    // position.
    m_claude->setGauges({gauge(m_store.claudeFiveHour()), gauge(m_store.claudeWeekly())});
    QList<LimitGauge> codex;
    for (const LimitWindow &window : m_store.codexWindows())
        codex.append(gauge(window));
    m_codex->setGauges(codex);
    // Codex may have no windows at all; the whole card then goes instead of showing a title
    // without gauges.
    m_codex->setVisible(!codex.isEmpty());
}

void UsageTab::recomputeActivity()
{
    // One instant serves both the figures and the month title. With two readings of the clock, a
    // refresh at midnight on the last of a month could show one month's figures under the next
    // month's name.
    const Date now = m_store.now();
    m_activity->setFigures(UsageTabFigures::compute(m_store.buckets(), m_filters, now, m_store.zone()),
                           Format::date(now, kMonthSkeleton, m_store.zone()));
}
