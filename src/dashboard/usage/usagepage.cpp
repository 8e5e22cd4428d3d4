/*
 * Builds the dashboard page for usage and fills it from the store's buckets. The constructor
 * creates the cards, chart and table once; refresh then derives the figures for the chosen range
 * and pushes them into the four spark cards and the monthly bars. A new range and the clock both
 * go through the page's refresher. The attention card and the sessions table are given the store
 * itself, so refresh does not fill them.
 */
#include "dashboard/usage/usagepage.h"

#include "dashboard/cardrow.h"
#include "dashboard/exportbutton.h"
#include "dashboard/pageheader.h"
#include "dashboard/sessions/sessionstable.h"
#include "dashboard/usage/attentioncard.h"
#include "dashboard/usage/monthlybarscard.h"
#include "dashboard/usage/sparkcard.h"
#include "theme/matchedlines.h"
#include "store/appstore.h"
#include "store/usagepagefigures.h"
#include "theme/clockfollow.h"
#include "theme/ds.h"

#include <QHBoxLayout>

namespace {
// --- style
constexpr int kRowSpacing = 18;
constexpr int kAttentionWidth = 420;
constexpr int kRecentRows = 8;
} // namespace

QList<TimeRange> UsagePage::ranges()
{
    return {TimeRange::m3, TimeRange::m6, TimeRange::y1};
}

UsagePage::UsagePage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : PageFrame(DashPage::usage, store, parent), m_store(store)
{
    QWidget *content = this->content();
    header()->setRange(m_range, ranges());
    header()->setTrailing(new ExportButton(store, desktop));

    auto *sparkRow = new QWidget(content);
    auto *sparks = new QHBoxLayout(sparkRow);
    sparks->setContentsMargins(0, 0, 0, 0);
    sparks->setSpacing(kRowSpacing);
    m_spend = new SparkCard(QStringLiteral("Total spend"), QStringLiteral("creditcard"), QStringLiteral("%"), DS::brand(),
                            false, sparkRow);
    m_peak = new SparkCard(QStringLiteral("Peak day"), QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("%"),
                           DS::green(), false, sparkRow);
    m_cache = new SparkCard(QStringLiteral("Cache hit rate"), QStringLiteral("arrow.triangle.2.circlepath"),
                            QStringLiteral(" pts"), DS::amber(), false, sparkRow);
    // The one card with spiky set: more tokens count as a change for the worse.
    m_tokens = new SparkCard(QStringLiteral("Tokens"), QStringLiteral("number"), QStringLiteral("%"), DS::red(), true,
                             sparkRow);
    // Equal stretch gives the four cards the same share of the width.
    for (SparkCard *card : {m_spend, m_peak, m_cache, m_tokens})
        sparks->addWidget(card, 1, Qt::AlignVCenter);
    // A note that wraps in a narrow window takes its lines in every card, so the cards stay alike.
    new MatchedLines(sparkRow, {m_spend->noteLabel(), m_peak->noteLabel(), m_cache->noteLabel(), m_tokens->noteLabel()});
    addSection(sparkRow);

    m_bars = new MonthlyBarsCard;
    m_attention = new AttentionCard(store);
    addSection(new CardRow(m_bars, m_attention, kAttentionWidth, content));

    m_table = new SessionsTable(store, desktop, QStringLiteral("Recent sessions"), kRecentRows, content);
    addSection(m_table);

    // Connected after the first header()->setRange above, so showing the initial range cannot call
    // back into a page that is still being built.
    connect(header(), &PageHeader::rangeChanged, this, &UsagePage::setRange);
    watch(&store, &AppStore::bucketsChanged);
    // The daily and monthly figures change at midnight.
    m_clock = new ClockFollow(this, store, [this] { refresher()->refreshNow(); });
}

void UsagePage::setRange(TimeRange range)
{
    if (range == m_range)
        return;
    // Stored before the header is told: if the header then reports the change, the call comes back
    // with an equal range and ends at the check above. The header is updated only when it differs,
    // as it does when the range is set from code.
    m_range = range;
    if (header()->range() != range)
        header()->setRange(range, ranges());
    refresher()->schedule();
}

void UsagePage::flush()
{
    PageFrame::flush();
    // The attention card has a refresh of its own, apart from the page's, and needs its own flush.
    m_attention->flush();
}

void UsagePage::refresh()
{
    using namespace UsagePageFigures;
    ++m_recomputes;
    // Read once, so the figures below share one moment; separate reads around midnight could mix
    // two days.
    const Date now = m_store.now();
    const QTimeZone &zone = m_store.zone();
    const QList<UsageBucket> &buckets = m_store.buckets();

    SparkInputs in;
    in.range = m_range;
    in.daily = Analytics::daily(buckets, m_range, now, zone);
    // The same totals feed the spark cards and, further down, the monthly bars, so both start from
    // the same sums for the range.
    in.totals = Analytics::totals(buckets, m_range, now, zone);
    in.weeklyRates = weeklyCacheRates(buckets, Analytics::rangeStart(m_range, 0, now, zone), now);
    const Sparks s = sparks(in, zone);
    m_spend->setFigure(s.spend.value, s.spend.delta, s.spend.note, s.spend.series, s.spend.spokenDelta, s.spend.summary);
    m_peak->setFigure(s.peak.value, s.peak.delta, s.peak.note, s.peak.series, s.peak.spokenDelta, s.peak.summary);
    m_cache->setFigure(s.cacheHit.value, s.cacheHit.delta, s.cacheHit.note, s.cacheHit.series, s.cacheHit.spokenDelta, s.cacheHit.summary);
    m_tokens->setFigure(s.tokens.value, s.tokens.delta, s.tokens.note, s.tokens.series, s.tokens.spokenDelta, s.tokens.summary);

    m_bars->setBars(bars(Analytics::monthly(buckets, monthCount(m_range), now, zone), in.totals, zone));
    // Each refresh sets the next wake-up to the start of the following local day: on 31 January at
    // 15:00 that is the start of 1 February. Stepping by date and not by 24 hours stays right on
    // days when the clocks change.
    m_clock->setNext(Analytics::startOfDay(Analytics::localDate(now, zone).addDays(1), zone));
}

std::optional<SearchResults::Count> UsagePage::searchResults() const
{
    // The search narrows the table of sessions alone.
    m_table->flush();
    // Counted after the flush above; the other order could report the rows from before a waiting
    // change.
    return SearchResults::Count{m_table->model()->rowCount(), SearchResults::Noun::session};
}
