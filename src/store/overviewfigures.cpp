/*
 * Turns usage buckets and sessions into the figures and texts of an overview page. Small tally
 * classes take one bucket at a time and are read at the end, so pageUsage can feed many of them in
 * a single walk, while functions such as classCosts and hourOfWeek run one tally alone. Further
 * functions shape the sums for display: tiles, metrics, axis ticks, heat levels, streaks and
 * labels. No state outlasts a call; the time, zone and settings come in as arguments.
 */
#include "store/overviewfigures.h"

#include "core/textutil.h"
#include "core/format.h"
#include "core/pricing.h"
#include "store/sessionsfigures.h"
#include "store/spokenfigures.h"
#include "store/usagetally.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace OverviewFigures {

namespace {

constexpr double kInt64Limit = 9.2e18; // just inside the 64-bit range

using Tally::inPeriod;

QString decimal(qint64 value)
{
    return QString::number(value);
}

} // namespace

namespace {

// Distinct texts, counted cheaply: the buckets of one session come one after
// another, so a text equal to the last one (mostly sharing its storage) is not
// hashed again.
class DistinctTexts
{
public:
    void insert(const QString &text)
    {
        // m_any keeps an empty first text from passing as already seen, as m_last starts out empty
        // too. m_last is a copy, so the storage its pointer names stays alive between calls.
        if (m_any && ((text.constData() == m_last.constData() && text.size() == m_last.size()) || text == m_last))
            return;
        m_any = true;
        m_last = text;
        m_texts.insert(text);
    }
    qint64 size() const { return m_texts.size(); }

private:
    QSet<QString> m_texts;
    QString m_last;
    bool m_any = false;
};

// Distinct session ids of the current period and of the one before it.
class SessionTally
{
public:
    // Copies the bounds, so nothing the Period gathers later has an effect here.
    explicit SessionTally(const Tally::Period &period)
        : m_currentStart(period.currentStart()), m_previousStart(period.previousStart()), m_now(period.now())
    {
    }
    // A session with buckets in both periods counts once in each.
    void add(const UsageBucket &bucket)
    {
        if (inPeriod(bucket.hour, m_currentStart, m_now))
            m_current.insert(bucket.sessionId);
        else if (inPeriod(bucket.hour, m_previousStart, m_currentStart))
            m_previous.insert(bucket.sessionId);
    }
    PeriodSessions counts() const { return {m_current.size(), m_previous.size()}; }

private:
    Date m_currentStart;
    Date m_previousStart;
    Date m_now;
    DistinctTexts m_current;
    DistinctTexts m_previous;
};

// Tokens per local weekday and hour of the buckets in [from, to).
class HourTally
{
public:
    // The zone is held by reference and must outlive the tally.
    HourTally(Date from, Date to, const QTimeZone &zone) : m_from(from), m_to(to), m_zone(zone) {}
    void add(const UsageBucket &bucket)
    {
        if (!inPeriod(bucket.hour, m_from, m_to))
            return;
        // Buckets sit on whole UTC hours, so a four-week span has a few hundred
        // distinct stamps: each is converted to its local cell once.
        auto found = m_cells.constFind(bucket.hour.sinceReference);
        if (found == m_cells.cend())
            found = m_cells.insert(bucket.hour.sinceReference, hourOfWeekCell(bucket.hour, m_zone));
        m_grid.totals[found->first][found->second] += Analytics::tokens(bucket);
    }
    // The maximum is worked out on a copy at the time of asking, so more buckets can be added
    // afterwards.
    HourOfWeek grid() const
    {
        HourOfWeek grid = m_grid;
        for (const auto &row : grid.totals)
            grid.max = std::max(grid.max, *std::max_element(row.cbegin(), row.cend()));
        return grid;
    }

private:
    Date m_from;
    Date m_to;
    const QTimeZone &m_zone;
    QHash<double, std::pair<int, int>> m_cells;
    HourOfWeek m_grid;
};

// Each token class of the buckets in [from, to) priced by its model's rate.
class ClassTally
{
public:
    ClassTally(Date from, Date to) : m_from(from), m_to(to) {}
    void add(const UsageBucket &bucket)
    {
        if (!inPeriod(bucket.hour, m_from, m_to))
            return;
        // Buckets of one model mostly share the storage of its name, so the last
        // name's rate answers most lookups before the name is compared.
        if (bucket.model.constData() != m_lastData || bucket.model.size() != m_lastSize) {
            auto found = m_rates.constFind(bucket.model);
            if (found == m_rates.cend())
                found = m_rates.insert(bucket.model, Pricing::rate(bucket.model));
            m_rate = found.value();
            // The pointer is compared, not read. It stands for the name as long as the buckets
            // keep their storage, so they must stay alive and unchanged during the walk.
            m_lastData = bucket.model.constData();
            m_lastSize = bucket.model.size();
        }
        // Rates are per million tokens: 2,000,000 output tokens at a rate of 15 cost 30.
        m_costs.output += double(bucket.output) * m_rate.output / 1'000'000;
        m_costs.input += double(bucket.input) * m_rate.input / 1'000'000;
        m_costs.cacheWrite += double(bucket.cacheWrite) * m_rate.cacheWrite / 1'000'000;
        m_costs.cacheRead += double(bucket.cacheRead) * m_rate.cacheRead / 1'000'000;
    }
    const ClassCosts &costs() const { return m_costs; }

private:
    Date m_from;
    Date m_to;
    ClassCosts m_costs;
    QHash<QString, Pricing::Rate> m_rates;
    const QChar *m_lastData = nullptr;
    // No text has length -1, so the first bucket looks its rate up even when its model is empty.
    qsizetype m_lastSize = -1;
    Pricing::Rate m_rate;
};

// The calendar's first day and today, before its days are counted.
Calendar calendarFrame(Date now, const QTimeZone &zone)
{
    Calendar c;
    c.today = Analytics::localDate(now, zone);
    // Back to this week's Monday and 25 weeks further, so the calendar begins on a Monday and
    // covers 26 weeks, the last one up to today. On a Wednesday that is 2 + 175 days back, 178
    // days with today.
    c.firstDay = c.today.addDays(-(c.today.dayOfWeek() - 1) - 175);
    return c;
}

// The days must run from oldest to today, because streaks() reads the last entry as the day that
// may still be under way.
void finishCalendar(Calendar &c, const QList<DayPoint> &days)
{
    c.days = days;
    for (const DayPoint &day : c.days)
        c.max = std::max(c.max, day.tokens);
    c.streaks = streaks(c.days);
}

} // namespace

qint64 distinctSessions(const QList<UsageBucket> &buckets, Date from, Date to)
{
    DistinctTexts ids;
    for (const UsageBucket &bucket : buckets) {
        if (inPeriod(bucket.hour, from, to))
            ids.insert(bucket.sessionId);
    }
    return ids.size();
}

// Gives the start of the month's last day, not the moment the month ends, so it suits a date text
// but not an exclusive bound. Stepping to the first of the next month and one day back copes with
// months of different length: February gives the 28th or 29th.
Date monthEnd(Date now, const QTimeZone &zone)
{
    const QDate today = Analytics::localDate(now, zone);
    const QDate first(today.year(), today.month(), 1);
    return Analytics::startOfDay(first.addMonths(1).addDays(-1), zone);
}

// Takes a share, not a percent. A bound belongs to the step above it, so 0.70 is warm; NaN fails
// each comparison and gives critical.
LimitLevel limitLevel(double used)
{
    return used < 0.55   ? LimitLevel::fine
           : used < 0.70 ? LimitLevel::warming
           : used < 0.80 ? LimitLevel::warm
           : used < 0.90 ? LimitLevel::hot
                         : LimitLevel::critical;
}

Tiles tiles(const MonthInputs &in, const AppSettings &settings, const QTimeZone &zone)
{
    Tiles t;
    const double budget = settings.monthlyBudget;
    const double cost = in.month.cost;
    const qint64 monthTokens = in.month.tokens();

    // Without a budget above 0 the progress is 0 instead of a division by zero. The tile then
    // takes the "left" branch below, where std::max holds the amount at 0.
    const double spendProgress = budget > 0 ? cost / budget : 0;
    t.spend.value = Format::currency(cost);
    t.spend.sub = "of " + Format::currency(budget);
    t.spend.progress = spendProgress;
    // Spending exactly the budget still counts as within it. With a budget of 200, a cost of 150
    // leaves 50 and a cost of 250 is 50 over.
    t.spend.left = spendProgress <= 1
        ? Format::currency(std::max(0.0, budget - cost)) + " left by "
              + Format::date(monthEnd(in.now, zone), u"MMMd", zone)
        : Format::currency(cost - budget) + " over budget";
    t.spend.right = percentText(spendProgress);

    const double tokenTarget = settings.monthlyTokenTarget;
    const qint64 tokenTargetInt = integerOf(tokenTarget);
    const double tokenProgress = tokenTarget > 0 ? double(monthTokens) / tokenTarget : 0;
    t.tokens.value = Format::compact(monthTokens);
    t.tokens.sub = "of " + Format::compact(tokenTargetInt);
    t.tokens.progress = tokenProgress;
    // Strictly below 1, so meeting the target exactly reads as reached. Without a target the
    // progress is 0, and the max keeps the missing amount from turning negative.
    t.tokens.left = tokenProgress < 1
        ? Format::compact(std::max<qint64>(0, tokenTargetInt - monthTokens)) + " short of target"
        : QStringLiteral("Target reached");
    t.tokens.right = percentText(tokenProgress);

    const double sessionTarget = settings.monthlySessionTarget;
    const qint64 sessionTargetInt = integerOf(sessionTarget);
    const double sessionProgress = sessionTarget > 0 ? double(in.sessionsThisMonth) / sessionTarget : 0;
    t.sessions.value = decimal(in.sessionsThisMonth);
    t.sessions.sub = "of " + decimal(sessionTargetInt);
    t.sessions.progress = sessionProgress;
    // Same rule as for the tokens, but these counts are written in full rather than in compact
    // form.
    t.sessions.left = sessionProgress < 1
        ? decimal(std::max<qint64>(0, sessionTargetInt - in.sessionsThisMonth)) + " more to reach goal"
        : QStringLiteral("Goal reached");
    t.sessions.right = percentText(sessionProgress);

    const double p = in.fiveHourPercent;
    const double w = settings.limitWarningPercent;
    t.claudeFiveHour.value = Format::fixed(p, 1) + u'%';
    t.claudeFiveHour.sub = "warning at " + decimal(integerOf(w)) + u'%';
    t.claudeFiveHour.progress = p / 100;
    t.claudeFiveHour.marker = p / 100;
    // The distance is in percentage points. At p equal to w it reads 0.0 over, and the word below
    // is Critical. With w = 80, Healthy ends just below 60 and Watch covers 60 to just below 80.
    t.claudeFiveHour.left = w > p ? Format::fixed(w - p, 1) + " pp below" : Format::fixed(p - w, 1) + " pp over";
    t.claudeFiveHour.right = p < 0.75 * w ? QStringLiteral("Healthy")
        : p < w                           ? QStringLiteral("Watch")
                                          : QStringLiteral("Critical");
    return t;
}

QString rangePhrase(TimeRange range)
{
    switch (range) {
    case TimeRange::d7: return QStringLiteral("last 7 days");
    case TimeRange::w4: return QStringLiteral("last 4 weeks");
    case TimeRange::m3: return QStringLiteral("last 3 months");
    case TimeRange::m6: return QStringLiteral("last 6 months");
    case TimeRange::y1: return QStringLiteral("last 12 months");
    }
    // Reached just by a value that no case names; leaving out a default lets the compiler warn
    // when a new range is not handled.
    return {};
}

QString mixPeriodWords(TimeRange range)
{
    return range == TimeRange::y1 ? QStringLiteral("last year") : rangePhrase(range);
}

Metrics metrics(const QList<UsageBucket> &buckets, const QList<AgentSession> &sessions, TimeRange range,
                double monthForecast, Date now, const QTimeZone &zone)
{
    // The session tally takes its bounds from the period, so the averages later divide the cost
    // and the sessions of the same spans.
    Tally::Period period(range, now, zone);
    SessionTally ids(period);
    for (const UsageBucket &bucket : buckets) {
        period.add(bucket);
        ids.add(bucket);
    }
    return metrics(period.totals(), ids.counts(), sessions, range, monthForecast);
}

// Works from sums already gathered, so a caller that has walked the buckets, as pageUsage does,
// need not walk them again for these figures.
Metrics metrics(const PeriodTotals &period, const PeriodSessions &periodSessions, const QList<AgentSession> &sessions,
                TimeRange range, double monthForecast)
{
    const qint64 currentSessions = periodSessions.current;
    const qint64 previousSessions = periodSessions.previous;
    // A period without sessions gets an average of 0 instead of a division by zero.
    const double currentAvg = currentSessions ? period.current.cost / double(currentSessions) : 0;
    const double previousAvg = previousSessions ? period.previous.cost / double(previousSessions) : 0;
    // Counts over the session list as passed, so this number does not depend on the range.
    const qint64 working = std::count_if(sessions.cbegin(), sessions.cend(), [](const AgentSession &s) {
        return s.status == SessionStatus::working;
    });
    // Cache reads stay out of the base. 300 output tokens over 1000 input and 500 cache write give
    // 0.20.
    const double ratioBase = double(period.current.input) + double(period.current.cacheWrite);
    const double ratio = ratioBase > 0 ? double(period.current.output) / ratioBase : 0;

    Metrics m;
    m.tokens = {Format::compact(period.current.tokens()),
                changePercent(double(period.previous.tokens()), double(period.current.tokens())),
                "In " + rangePhrase(range)};
    const double hit = cacheHitRate(period.current);
    // This delta is a plain difference in points, unlike its neighbours: a rise from 60 % to 66 %
    // is 6, not 10.
    m.cacheHit = {Format::fixed(hit, 0) + u'%', hit - cacheHitRate(period.previous),
                  QStringLiteral("Reads beat fresh input")};
    m.sessions = {decimal(currentSessions), changePercent(double(previousSessions), double(currentSessions)),
                  decimal(working) + " working now"};
    m.avgCost = {Format::currency(currentAvg), changePercent(previousAvg, currentAvg), QStringLiteral("per session")};
    m.forecast = {Format::currency(monthForecast), std::nullopt, Format::fixed(ratio, 2) + "x output : input"};
    const QString against = SpokenFigures::previousPeriod(range);
    // The forecast is left out because it has no delta, and the loop dereferences the delta
    // without a check.
    for (Metric *metric : {&m.tokens, &m.cacheHit, &m.sessions, &m.avgCost})
        metric->spokenDelta = SpokenFigures::change(*metric->delta, metric == &m.cacheHit ? QStringLiteral(" pts")
                                                                                           : QStringLiteral("%"),
                                                    against);
    return m;
}

// Sums runs of seven points counted from the first one, not from a Monday, and dates each run by
// its first day. The last may be shorter: 15 points give weeks of 7, 7 and 1 days.
QList<DayPoint> weekly(const QList<DayPoint> &points)
{
    QList<DayPoint> weeks;
    weeks.reserve((points.size() + 6) / 7);
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i % 7 == 0)
            weeks.append(DayPoint{points[i].date, 0, 0});
        weeks.last().tokens += points[i].tokens;
        weeks.last().cost += points[i].cost;
    }
    return weeks;
}

QList<DayPoint> growthSeries(const QList<UsageBucket> &buckets, TimeRange range, Date now, const QTimeZone &zone)
{
    const QList<DayPoint> days = Analytics::daily(buckets, range, now, zone);
    return range == TimeRange::y1 ? weekly(days) : days;
}

Axis valueAxis(double maxValue, bool cost)
{
    const auto label = [cost](double value) {
        const qint64 whole = integerOf(value);
        return cost ? "$" + decimal(whole) : Format::compact(whole);
    };
    // A maximum that is not finite or not above 0 becomes 0, which leads to an axis from 0 to 1.
    // Stopping at half the 64-bit limit leaves room for the last tick, which may lie above the
    // maximum.
    const double top = std::isfinite(maxValue) && maxValue > 0 ? std::min(maxValue, kInt64Limit / 2) : 0;
    // A whole-number step of 1, 2 or 5 times a power of ten giving about five
    // intervals; widened until no two labels read alike.
    double step = std::max(1.0, top / 5);
    const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
    const double multiples[] = {1, 2, 5, 10};
    // Used when rounding in the logarithm leaves even 10 * magnitude just under the step, so that
    // no multiple matches.
    double chosen = 10 * magnitude;
    for (double m : multiples) {
        // The smallest multiple that reaches the wanted step is taken. A maximum of 1234 wants
        // 246.8 with magnitude 100, so the step is 500 and the ticks are 0, 500, 1000 and 1500.
        if (m * magnitude >= step) {
            chosen = m * magnitude;
            break;
        }
    }
    step = chosen;
    for (int attempt = 0; attempt < 40; ++attempt) {
        Axis axis;
        // At least one interval, even for a top of 0. The tiny subtraction stops a quotient that
        // rounding left just above a whole number from adding an empty interval.
        const int count = std::max(1, int(std::ceil(top / step - 1e-9)));
        for (int i = 0; i <= count; ++i) {
            axis.ticks.append(i * step);
            axis.labels.append(label(i * step));
        }
        axis.top = count * step;
        // Compact labels can round two ticks to the same text. Doubling the step moves the ticks
        // apart until the labels differ; after 40 tries the axis below with two ticks is used.
        const QSet<QString> distinct(axis.labels.cbegin(), axis.labels.cend());
        if (distinct.size() == axis.labels.size())
            return axis;
        step *= 2;
    }
    Axis axis;
    axis.ticks = {0, step};
    axis.labels = {label(0), label(step)};
    axis.top = step;
    return axis;
}

// The positions need not be sorted. On equal distance the earlier index stays: with 0 and 10, an x
// of 5 gives index 0. An empty list gives nothing.
std::optional<qsizetype> nearest(const QList<double> &xs, double x)
{
    std::optional<qsizetype> best;
    double bestDistance = 0;
    for (qsizetype i = 0; i < xs.size(); ++i) {
        const double distance = std::abs(xs[i] - x);
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

ClassCosts classCosts(const QList<UsageBucket> &buckets, Date from, Date to)
{
    ClassTally costs(from, to);
    for (const UsageBucket &bucket : buckets)
        costs.add(bucket);
    return costs.costs();
}

int level(qint64 value, qint64 max)
{
    if (value <= 0 || max <= 0)
        return 0;
    // The root lifts small values: with a max of 100, a value of 25 gives 0.5 * 4.999 = 2.4995 and
    // so level 3, where a linear scale would give 2. The factor just below 5 puts the maximum
    // itself in level 5 without help; the min below is for a value above max. A positive value
    // gets at least level 1.
    const double x = std::sqrt(double(value) / double(max)) * 4.999;
    return std::min(int(std::floor(x)) + 1, 5);
}

// Expects 0 to 23. Midnight and noon both read 12, so subtracting 12 begins with hour 13, which
// reads 1p.
QString hourLabel(int hour)
{
    if (hour == 0)
        return QStringLiteral("12a");
    if (hour < 12)
        return decimal(hour) + u'a';
    if (hour == 12)
        return QStringLiteral("12p");
    return decimal(hour - 12) + u'p';
}

// The labels start with Monday whatever the locale's first weekday, to match the rows of
// hourOfWeekCell. Formatting noon in UTC keeps each instant far from a change of day, so the names
// come out in order.
QStringList weekdayLabels(const QLocale &locale, WeekdayWidth width)
{
    constexpr double kMondayNoon = 1704110400; // 2024-01-01 12:00 UTC, a Monday
    const QStringView skeleton = width == WeekdayWidth::abbreviated ? u"EEE"
                                 : width == WeekdayWidth::shorter   ? u"EEEEEE"
                                                                    : u"EEEEE";
    QStringList labels;
    for (int day = 0; day < 7; ++day)
        labels.append(Format::date(Date::fromUnix(kMondayNoon + day * 86400.0), skeleton, QTimeZone::utc(), locale));
    return labels;
}

std::pair<int, int> hourOfWeekCell(Date instant, const QTimeZone &zone)
{
    // Rounding down, where a plain cast would round toward zero, keeps instants before 1970 from
    // slipping into the next millisecond and so perhaps the next hour.
    const auto msecs = static_cast<qint64>(std::floor(instant.unix() * 1000.0));
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, zone);
    // Qt numbers Monday 1 … Sunday 7, whatever the locale's first weekday.
    return {local.date().dayOfWeek() - 1, local.time().hour()};
}

HourOfWeek hourOfWeek(const QList<UsageBucket> &buckets, Date from, Date to, const QTimeZone &zone)
{
    HourTally hours(from, to, zone);
    for (const UsageBucket &bucket : buckets)
        hours.add(bucket);
    return hours.grid();
}

Streaks streaks(const QList<DayPoint> &days)
{
    Streaks s;
    // Of neighbouring entries with the same date just the last is counted, so one date cannot add
    // two days to a streak. This needs the days in date order.
    const auto skipped = [&days](qsizetype i) { return i + 1 < days.size() && days[i + 1].date == days[i].date; };
    int run = 0;
    for (qsizetype i = 0; i < days.size(); ++i) {
        if (skipped(i))
            continue;
        if (days[i].tokens > 0) {
            ++run;
            ++s.active;
            s.best = std::max(s.best, run);
        } else {
            run = 0;
        }
    }
    // An empty last day does not end the current streak, as it may still fill up; an empty day
    // before it does. Tokens of 3, 0, 5, 2, 0 give active 3, best 2 and current 2.
    qsizetype i = days.size() - 1;
    if (i >= 0 && days[i].tokens <= 0)
        --i;
    for (; i >= 0; --i) {
        if (skipped(i))
            continue;
        if (days[i].tokens <= 0)
            break;
        ++s.current;
    }
    return s;
}

Calendar calendar(const QList<UsageBucket> &buckets, Date now, const QTimeZone &zone)
{
    Calendar c = calendarFrame(now, zone);
    // daysTo() leaves out one end, so the + 1 brings today in.
    finishCalendar(c, Analytics::perDay(buckets, c.firstDay, c.firstDay.daysTo(c.today) + 1, now, zone));
    return c;
}

PageUsage pageUsage(const QList<UsageBucket> &buckets, const QList<AgentSession> &sessions,
                    const QList<AgentSession> &activeSessions, TimeRange range, int projectLimit, Date now,
                    const QTimeZone &zone)
{
    PageUsage usage;
    usage.calendar = calendarFrame(now, zone);
    const QDate today = usage.calendar.today;
    const QDate calendarFirst = usage.calendar.firstDay;
    // The range includes today, so one of 7 days starts 6 days back.
    const QDate growthFirst = today.addDays(1 - TimeRanges::days(range));
    // The calendar and the growth series share their days' boundaries, which
    // cost a zone lookup each, so both are cut from one run of days.
    const QDate first = std::min(calendarFirst, growthFirst);
    const DaySpans days(first, first.daysTo(today) + 1, zone);

    // The tallies are set up before the walk, see the same buckets in it and are read after it. A
    // new figure for the page belongs in this loop rather than in a walk of its own.
    Tally::Span month(Analytics::monthStart(now, zone), now);
    Tally::Period period(range, now, zone);
    SessionTally ids(period);
    // The hour grid covers four weeks whichever range is chosen.
    HourTally hours(Analytics::rangeStart(TimeRange::w4, 0, now, zone), now, zone);
    // mid() counts from the shared first day, so the offset is 0 for the series that starts
    // earlier, and both end with today.
    Tally::Days calendarDays(days.mid(first.daysTo(calendarFirst), calendarFirst.daysTo(today) + 1), now);
    Tally::Days growthDays(days.mid(first.daysTo(growthFirst), TimeRanges::days(range)), now);
    ClassTally classes(period.currentStart(), now);
    Tally::Projects projects(period.currentStart(), now, activeSessions);
    for (const UsageBucket &bucket : buckets) {
        month.add(bucket);
        period.add(bucket);
        ids.add(bucket);
        hours.add(bucket);
        calendarDays.add(bucket);
        growthDays.add(bucket);
        classes.add(bucket);
        projects.add(bucket);
        // Gathered straight into the result: a gauge needs the settings, which are not passed in
        // here, so it has to be read later.
        usage.claudeFiveHour.add(bucket);
    }

    usage.month = month.totals();
    usage.period = period.totals();
    usage.sessions = ids.counts();
    usage.hourOfWeek = hours.grid();
    finishCalendar(usage.calendar, calendarDays.points());
    // The year is folded into weeks as in growthSeries; the two must stay alike, or the same range
    // would give different points.
    usage.growth = range == TimeRange::y1 ? weekly(growthDays.points()) : growthDays.points();
    usage.classCosts = classes.costs();
    usage.topProjects = projects.top(sessions, projectLimit);
    return usage;
}

QString shownFolder(const QString &path, const QString &home)
{
    if (path.isEmpty())
        return QStringLiteral("—");
    // A home of "/" is left out, since the root folder itself would otherwise read "~".
    if (!home.isEmpty() && home != u"/") {
        if (path == home)
            return QStringLiteral("~");
        // The separator check keeps a sibling folder whole: with home /home/u, /home/u/x becomes
        // ~/x but /home/u2/x stays. at() is within range because path starts with home and is not
        // equal to it, so it is longer.
        if (path.startsWith(home) && path.at(home.size()) == u'/')
            return u'~' + path.mid(home.size());
    }
    return path;
}

// Looks in the project name alone, ignoring case, and keeps the order of the rows. An empty search
// keeps them all.
QList<ProjectRow> searched(const QList<ProjectRow> &rows, const QString &search)
{
    if (search.isEmpty())
        return rows;
    QList<ProjectRow> kept;
    for (const ProjectRow &row : rows) {
        if (row.name.contains(search, Qt::CaseInsensitive))
            kept.append(row);
    }
    return kept;
}

QList<ActivityItem> recentFeed(const QList<ActivityItem> &activity, const QList<AgentSession> &sessions)
{
    QList<ActivityItem> feed = activity;
    if (feed.size() > 5)
        return feed;
    // Sessions top the feed up to six entries: two activities and eight sessions give four session
    // entries. They follow the activities in list order and are not merged by date.
    for (qsizetype i = 0; i < std::min<qsizetype>(10, sessions.size()) && feed.size() <= 5; ++i) {
        const AgentSession &session = sessions[i];
        ActivityItem item;
        // A new identifier on each call, so these entries cannot be matched by id between two
        // feeds.
        item.id = QUuid::createUuid();
        item.date = session.updatedAt;
        item.agent = session.agent;
        item.title = TextUtil::embedded(session.project()) + " · " + TextUtil::embedded(TextUtil::truncated(session.title, 34));
        // A session without a cost shows its status word instead of a zero amount.
        item.trailing = session.cost > 0 ? Format::currency(session.cost) : SessionsFigures::statusWord(session.status);
        item.tone = session.status == SessionStatus::needsYou ? ActivityItem::Tone::warn : ActivityItem::Tone::neutral;
        feed.append(item);
    }
    return feed;
}

Live live(const QList<AgentSession> &activeSessions)
{
    Live l;
    QList<AgentSession> sorted = activeSessions;
    // Newest first, on a copy, so the caller's list keeps its order. Being stable, the sort leaves
    // sessions with the same time in the order given, so rows do not swap places between calls.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AgentSession &a, const AgentSession &b) { return a.updatedAt > b.updatedAt; });
    // Total and the three counts cover the whole list, while the rows below stop at five. With
    // seven sessions, two of them working, the badge reads 2/7 above five rows.
    l.total = int(sorted.size());
    for (const AgentSession &s : sorted) {
        l.working += s.status == SessionStatus::working;
        l.needsYou += s.status == SessionStatus::needsYou;
        l.idle += s.status == SessionStatus::idle;
    }
    l.rows = sorted.mid(0, 5);
    l.badge = decimal(l.working) + u'/' + decimal(l.total);
    return l;
}

} // namespace OverviewFigures
