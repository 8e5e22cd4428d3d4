#pragma once

#include "core/date.h"
#include "dashboard/pageframe.h"
#include "store/timerange.h"

class ActivityHeatmapCard;
class AppStore;
class ClockFollow;
class DesktopActions;
class LiveNowCard;
class OverviewKpis;
class OverviewMetricRow;
class RecentActivityCard;
class TokenGrowthCard;
class TokenMixCard;
class TopProjectsCard;

// The dashboard's first page: header with range switch and export, the month
// tiles, the range metrics and six cards in three rows. Every figure comes
// from the store with one `now` and zone per recompute; store changes are
// coalesced into one queued recompute, run only while the page is visible.
// While visible, Live now and the recent ages follow the clock on their own,
// and the whole page is recomputed at midnight.
class OverviewPage : public PageFrame
{
    Q_OBJECT
public:
    OverviewPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    TimeRange range() const { return m_range; }
    void setRange(TimeRange range);
    // Recomputes now (tests and benchmarks); otherwise recomputes run queued.
    void recompute();
    int recomputeCount() const { return m_recomputes; }

    OverviewKpis *kpis() const { return m_kpis; }
    OverviewMetricRow *metricRow() const { return m_metrics; }
    ActivityHeatmapCard *heatmapCard() const { return m_heatmap; }
    LiveNowCard *liveCard() const { return m_live; }
    RecentActivityCard *activityCard() const { return m_activity; }
    TokenGrowthCard *growthCard() const { return m_growth; }
    TopProjectsCard *projectsCard() const { return m_projects; }

protected:
    void refresh() override;
    std::optional<SearchResults::Count> searchResults() const override;

private:
    // Live now and the recent ages brought to the clock, without the rest.
    void followClock();
    void showLive(Date now);

    AppStore &m_store;
    TimeRange m_range = TimeRange::w4;
    OverviewKpis *m_kpis;
    OverviewMetricRow *m_metrics;
    ActivityHeatmapCard *m_heatmap;
    LiveNowCard *m_live;
    TokenGrowthCard *m_growth;
    TokenMixCard *m_mix;
    TopProjectsCard *m_projects;
    RecentActivityCard *m_activity;
    ClockFollow *m_clock;
    Date m_nextDay;
    int m_recomputes = 0;
};
