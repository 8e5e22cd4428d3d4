#include "dashboard/overview/overviewpage.h"

#include "dashboard/exportbutton.h"
#include "dashboard/overview/activityheatmapcard.h"
#include "dashboard/overview/livenowcard.h"
#include "dashboard/overview/overviewkpis.h"
#include "dashboard/overview/recentactivitycard.h"
#include "dashboard/overview/tokengrowthcard.h"
#include "dashboard/overview/tokenmixcard.h"
#include "dashboard/overview/topprojectscard.h"
#include "dashboard/pageheader.h"
#include "dashboard/pagescroll.h"
#include "store/appstore.h"
#include "store/overviewfigures.h"
#include "theme/visiblerefresh.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// Style
constexpr int kRowSpacing = 18;
constexpr int kRightCardWidth = 420;

QWidget *cardRow(QWidget *left, QWidget *right, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowSpacing);
    left->setMinimumWidth(0);
    right->setFixedWidth(kRightCardWidth);
    layout->addWidget(left, 1);
    layout->addWidget(right, 0);
    return row;
}
} // namespace

OverviewPage::OverviewPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new PageScroll(this);
    layout->addWidget(scroll);
    QWidget *content = scroll->content();

    m_header = new PageHeader(store, "Overview", "Here's how your agents are performing.", "Search sessions, projects…",
                              content);
    m_header->setRange(m_range, {TimeRange::d7, TimeRange::w4, TimeRange::y1});
    m_header->setTrailing(new ExportButton(store, desktop));
    scroll->addWidget(m_header);

    m_kpis = new OverviewKpis(content);
    scroll->addWidget(m_kpis);
    m_metrics = new OverviewMetricRow(content);
    scroll->addWidget(m_metrics);

    m_heatmap = new ActivityHeatmapCard(content);
    m_live = new LiveNowCard(store, content);
    scroll->addWidget(cardRow(m_heatmap, m_live, content));
    m_growth = new TokenGrowthCard(content);
    m_mix = new TokenMixCard(content);
    scroll->addWidget(cardRow(m_growth, m_mix, content));
    m_projects = new TopProjectsCard(store, desktop, content);
    m_activity = new RecentActivityCard(store, content);
    scroll->addWidget(cardRow(m_projects, m_activity, content));

    connect(m_header, &PageHeader::rangeChanged, this, &OverviewPage::setRange);
    m_refresh = new VisibleRefresh(this, [this] { applyFigures(); });
    for (auto signal : {&AppStore::bucketsChanged, &AppStore::sessionsChanged, &AppStore::settingsChanged,
                        &AppStore::activityChanged, &AppStore::searchChanged, &AppStore::indexingChanged})
        m_refresh->watch(&store, signal);
}

void OverviewPage::setRange(TimeRange range)
{
    if (range == m_range)
        return;
    m_range = range;
    if (m_header->range() != range)
        m_header->setRange(range, {TimeRange::d7, TimeRange::w4, TimeRange::y1});
    m_refresh->schedule();
}

void OverviewPage::recompute()
{
    m_refresh->refreshNow();
}

void OverviewPage::applyFigures()
{
    using namespace OverviewFigures;
    ++m_recomputes;
    const Date now = m_store.now();
    const QTimeZone &zone = m_store.zone();
    const QList<UsageBucket> &buckets = m_store.buckets();
    const QList<AgentSession> activeSessions = m_store.activeSessions();

    MonthInputs month;
    month.month = Analytics::monthTotals(buckets, now, zone);
    month.sessionsThisMonth = Analytics::sessionsThisMonth(m_store.sessions(), now, zone);
    month.fiveHourPercent = m_store.claudeFiveHour().percent;
    month.now = now;
    m_kpis->setTiles(tiles(month, m_store.settings(), zone));
    const double forecast = Analytics::monthForecast(buckets, now, zone);
    m_metrics->setMetrics(metrics(buckets, m_store.sessions(), m_range, forecast, now, zone));

    const Date fourWeeks = Analytics::rangeStart(TimeRange::w4, 0, now, zone);
    m_heatmap->setFigures(hourOfWeek(buckets, fourWeeks, now, zone), calendar(buckets, now, zone), zone);
    m_live->setFigures(live(activeSessions), now);

    const PeriodTotals period = Analytics::totals(buckets, m_range, now, zone);
    m_growth->setFigures(growthSeries(buckets, m_range, now, zone), period, m_range, zone);
    m_mix->setFigures(period.current, classCosts(buckets, Analytics::rangeStart(m_range, 0, now, zone), now), m_range);

    const QList<ProjectRow> top =
        Analytics::topProjects(buckets, m_store.sessions(), activeSessions, m_range, 6, now, zone);
    m_projects->setRows(searched(top, m_store.search()), m_store.indexing());
    m_activity->setFeed(recentFeed(m_store.activity(), m_store.sessions()), now);
}
