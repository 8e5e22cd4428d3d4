#pragma once

#include "dashboard/pageframe.h"
#include "store/timerange.h"

class AppStore;
class AttentionCard;
class ClockFollow;
class DesktopActions;
class MonthlyBarsCard;
class SessionsTable;
class SparkCard;

// The dashboard's spending page: a header with the 3M, 6M and 1Y switch, four
// spark cards (spend, peak day, cache hit rate, tokens), the monthly spend
// bars beside the attention card, and the eight most recent sessions. The
// search text narrows only the sessions table. A range change updates the
// cards in place; the table keeps its sort.
class UsagePage : public PageFrame
{
    Q_OBJECT
public:
    UsagePage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    TimeRange range() const { return m_range; }
    void setRange(TimeRange range);
    static QList<TimeRange> ranges();

    // Runs a waiting recompute now (tests and benchmarks).
    void flush() override;
    int recomputeCount() const { return m_recomputes; }

    SparkCard *spendCard() const { return m_spend; }
    SparkCard *peakCard() const { return m_peak; }
    SparkCard *cacheCard() const { return m_cache; }
    SparkCard *tokensCard() const { return m_tokens; }
    MonthlyBarsCard *barsCard() const { return m_bars; }
    AttentionCard *attentionCard() const { return m_attention; }
    SessionsTable *sessionsTable() const { return m_table; }

protected:
    void refresh() override;
    std::optional<SearchResults::Count> searchResults() const override;

private:
    AppStore &m_store;
    TimeRange m_range = TimeRange::m6;
    SparkCard *m_spend;
    SparkCard *m_peak;
    SparkCard *m_cache;
    SparkCard *m_tokens;
    MonthlyBarsCard *m_bars;
    AttentionCard *m_attention;
    SessionsTable *m_table;
    ClockFollow *m_clock;
    int m_recomputes = 0;
};
