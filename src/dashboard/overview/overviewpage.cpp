/*
 * Builds the page's widgets once in the constructor, then refills those same widgets from the
 * store. Store signals, a new range and the passing of midnight lead to refresh(), which derives
 * everything from one reading of the time, the zone and the sessions. Between refreshes
 * followClock() updates just the ages and the live card. Both paths end in showLive(), which also
 * sets the next wake of the clock, so the page goes on following the time as long as each wake
 * leads back there.
 */
#include "dashboard/overview/overviewpage.h"

#include "dashboard/cardrow.h"
#include "dashboard/exportbutton.h"
#include "dashboard/overview/activityheatmapcard.h"
#include "dashboard/overview/livenowcard.h"
#include "dashboard/overview/overviewkpis.h"
#include "dashboard/overview/recentactivitycard.h"
#include "dashboard/overview/tokengrowthcard.h"
#include "dashboard/overview/tokenmixcard.h"
#include "dashboard/overview/topprojectscard.h"
#include "dashboard/pageheader.h"
#include "store/appstore.h"
#include "store/clocksteps.h"
#include "store/overviewfigures.h"
#include "store/sessionorder.h"
#include "theme/clockfollow.h"
#include "theme/focusorder.h"

#include <QHBoxLayout>

namespace {
// --- style
constexpr int kRightCardWidth = 420;

constexpr int kTopProjects = 6; // rows of the top projects card

// Gives each row the same width for its right card, so the rows agree on where their columns meet.
QWidget *cardRow(QWidget *left, QWidget *right, QWidget *parent)
{
    return new CardRow(left, right, kRightCardWidth, parent);
}
} // namespace

OverviewPage::OverviewPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : PageFrame(DashPage::overview, store, parent), m_store(store)
{
    QWidget *page = content();
    // The same three choices are passed again in setRange(); the two lists have to stay equal, or
    // the switch would change its options when the range is set from code.
    header()->setRange(m_range, {TimeRange::d7, TimeRange::w4, TimeRange::y1});
    header()->setTrailing(new ExportButton(store, desktop));

    // The card and tile pointers have no initial value in the class, and refresh() uses them
    // without a test, so each must be assigned here.
    m_kpis = new OverviewKpis(page);
    addSection(m_kpis);
    m_metrics = new OverviewMetricRow(page);
    addSection(m_metrics);

    m_heatmap = new ActivityHeatmapCard(page);
    m_live = new LiveNowCard(store, page);
    addSection(cardRow(m_heatmap, m_live, page));
    m_growth = new TokenGrowthCard(page);
    m_mix = new TokenMixCard(page);
    addSection(cardRow(m_growth, m_mix, page));
    m_projects = new TopProjectsCard(store, desktop, page);
    m_activity = new RecentActivityCard(store, page);
    addSection(cardRow(m_projects, m_activity, page));

    connect(header(), &PageHeader::rangeChanged, this, &OverviewPage::setRange);
    for (auto signal : {&AppStore::bucketsChanged, &AppStore::sessionsChanged, &AppStore::settingsChanged,
                        &AppStore::activityChanged, &AppStore::searchChanged, &AppStore::indexingChanged})
        watch(&store, signal);
    // showLive() sets the next wake through m_clock, so no refresh may run before this line.
    m_clock = new ClockFollow(this, store, [this] { followClock(); });
}

// Serves the header's switch as well as callers in code. m_range is stored before the header is
// brought along, so if the header answers with rangeChanged, the nested call ends at the first
// test instead of looping or scheduling twice.
void OverviewPage::setRange(TimeRange range)
{
    if (range == m_range)
        return;
    m_range = range;
    if (header()->range() != range)
        header()->setRange(range, {TimeRange::d7, TimeRange::w4, TimeRange::y1});
    refresher()->schedule();
}

void OverviewPage::recompute()
{
    refresher()->refreshNow();
}

void OverviewPage::refresh()
{
    using namespace OverviewFigures;
    ++m_recomputes;
    const Date now = m_store.now();
    const QTimeZone &zone = m_store.zone();
    const QList<AgentSession> &sessions = m_store.sessions();
    const QList<AgentSession> activeSessions = m_store.activeSessions();
    // The tiles, the metrics, the heatmap, growth, mix and projects draw on this one result, so
    // their figures agree with each other.
    const PageUsage usage =
        pageUsage(m_store.buckets(), sessions, activeSessions, m_range, kTopProjects, now, zone);

    MonthInputs month;
    month.month = usage.month;
    month.sessionsThisMonth = Analytics::sessionsThisMonth(sessions, now, zone);
    month.fiveHourPercent = usage.claudeFiveHour.gauge(m_store.settings(), now).percent;
    month.now = now;
    m_kpis->setTiles(tiles(month, m_store.settings(), zone));
    const double forecast = Analytics::monthForecast(usage.month.cost, now, zone);
    m_metrics->setMetrics(metrics(usage.period, usage.sessions, sessions, m_range, forecast));

    m_heatmap->setFigures(usage.hourOfWeek, usage.calendar, zone);
    m_growth->setFigures(usage.growth, usage.period, m_range, zone);
    m_mix->setFigures(usage.period.current, usage.classCosts, m_range);
    // The search sees just the projects pageUsage() returned, so a match outside that list is not
    // found.
    const QList<ProjectRow> projects = searched(usage.topProjects, m_store.search());
    // The search text goes along only when it is what emptied the list: six projects with no match
    // pass the text, while no projects at all pass an empty string.
    m_projects->setRows(projects, m_store.indexing(),
                        projects.isEmpty() && !usage.topProjects.isEmpty() ? m_store.search() : QString());
    m_activity->setFeed(recentFeed(m_store.activity(), sessions), now);
    // The day's and the month's figures change at midnight.
    m_nextDay = Analytics::startOfDay(Analytics::localDate(now, zone).addDays(1), zone);
    showLive(now);
    // Rows made just now come last in the Tab order: once they are laid out,
    // Tab goes card by card as the page reads.
    QMetaObject::invokeMethod(this, [this] {
        // The page is the context object of the queued call, so Qt drops the call if the page is
        // destroyed first.
        FocusOrder::follow(FocusOrder::lastStop(header()),
                           {m_kpis, m_metrics, m_heatmap, m_live, m_growth, m_mix, m_projects, m_activity});
    }, Qt::QueuedConnection);
}

void OverviewPage::followClock()
{
    const Date now = m_store.now();
    // The exact moment of midnight already counts as the new day. The full refresh covers the ages
    // and the live card too, hence the early return.
    if (!(now < m_nextDay)) {
        refresher()->refreshNow();
        return;
    }
    m_activity->showAges(now);
    showLive(now);
}

// Live now from the active sessions at now, and when the clock next changes
// what the page's clock-following cards show: an age step, or a finished
// session leaving the active window.
void OverviewPage::showLive(Date now)
{
    const double window = m_store.settings().activeWindowMinutes;
    const QList<AgentSession> active = SessionOrder::active(m_store.sessions(), now, window);
    m_live->setFigures(OverviewFigures::live(active), now);
    ClockSteps steps(now);
    m_live->addClockSteps(steps);
    // Reads the dates of the lines now shown, so in refresh() the feed has to be set before
    // showLive() runs.
    m_activity->addClockSteps(steps);
    for (const AgentSession &session : active) {
        if (session.status == SessionStatus::done)
            steps.cutoff(SessionOrder::leavesActive(session, window));
    }
    // Midnight is a cutoff even when no age or session is due, because followClock() starts the
    // daily refresh only when the clock wakes it.
    steps.cutoff(m_nextDay);
    m_clock->setNext(steps.next());
}

// Counts the rows the card holds now, so after a change of the search the number is current only
// once the queued refresh has run.
std::optional<SearchResults::Count> OverviewPage::searchResults() const
{
    // The search narrows the top projects.
    return SearchResults::Count{int(m_projects->rowWidgets().size()), SearchResults::Noun::project};
}
