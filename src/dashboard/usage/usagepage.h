#pragma once

#include "store/timerange.h"

#include <QWidget>

class AppStore;
class AttentionCard;
class DesktopActions;
class MonthlyBarsCard;
class PageHeader;
class SessionsTable;
class SparkCard;
class VisibleRefresh;

// The dashboard's spending page: a header with the 3M, 6M and 1Y switch, four
// spark cards (spend, peak day, cache hit rate, tokens), the monthly spend
// bars beside the attention card, and the eight most recent sessions. The
// search text narrows only the sessions table. A range change updates the
// cards in place; the table keeps its sort.
class UsagePage : public QWidget
{
    Q_OBJECT
public:
    UsagePage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    TimeRange range() const { return m_range; }
    void setRange(TimeRange range);
    static QList<TimeRange> ranges();

    // Runs a waiting recompute now (tests and benchmarks).
    void flush();
    int recomputeCount() const { return m_recomputes; }

    PageHeader *header() const { return m_header; }
    SparkCard *spendCard() const { return m_spend; }
    SparkCard *peakCard() const { return m_peak; }
    SparkCard *cacheCard() const { return m_cache; }
    SparkCard *tokensCard() const { return m_tokens; }
    MonthlyBarsCard *barsCard() const { return m_bars; }
    AttentionCard *attentionCard() const { return m_attention; }
    SessionsTable *sessionsTable() const { return m_table; }

private:
    void recompute();

    AppStore &m_store;
    TimeRange m_range = TimeRange::m6;
    VisibleRefresh *m_refresh;
    PageHeader *m_header;
    SparkCard *m_spend;
    SparkCard *m_peak;
    SparkCard *m_cache;
    SparkCard *m_tokens;
    MonthlyBarsCard *m_bars;
    AttentionCard *m_attention;
    SessionsTable *m_table;
    int m_recomputes = 0;
};
