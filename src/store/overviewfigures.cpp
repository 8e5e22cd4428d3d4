#include "store/overviewfigures.h"

#include "core/format.h"
#include "core/pricing.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace OverviewFigures {

namespace {

constexpr double kInt64Limit = 9.2e18; // just inside the 64-bit range

bool inPeriod(Date hour, Date from, Date to)
{
    return from <= hour && hour < to;
}

QString decimal(qint64 value)
{
    return QString::number(value);
}

} // namespace

double cacheHitRate(const Totals &totals)
{
    const double base = double(totals.input) + double(totals.cacheRead) + double(totals.cacheWrite);
    return base > 0 ? double(totals.cacheRead) / base * 100 : 0;
}

double changePercent(double previous, double current)
{
    if (previous > 0)
        return (current - previous) / previous * 100;
    return current > 0 ? 100 : 0;
}

qint64 integerOf(double value)
{
    if (std::isnan(value))
        return 0;
    return qint64(std::clamp(std::trunc(value), -kInt64Limit, kInt64Limit));
}

QString percentText(double progress)
{
    const double scaled = progress * 100;
    if (std::isnan(scaled))
        return QStringLiteral("0%");
    return decimal(qint64(std::clamp(std::round(scaled), -kInt64Limit, kInt64Limit))) + u'%';
}

namespace {

// Distinct texts, counted cheaply: the buckets of one session share the
// storage of its id, so a text seen at the same address is not hashed again.
class DistinctTexts
{
public:
    void insert(const QString &text)
    {
        if (text.constData() == m_lastData && text.size() == m_lastSize)
            return;
        m_lastData = text.constData();
        m_lastSize = text.size();
        m_texts.insert(text);
    }
    qint64 size() const { return m_texts.size(); }

private:
    QSet<QString> m_texts;
    const QChar *m_lastData = nullptr;
    qsizetype m_lastSize = -1;
};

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

Date monthEnd(Date now, const QTimeZone &zone)
{
    const QDate today = Analytics::localDate(now, zone);
    const QDate first(today.year(), today.month(), 1);
    return Analytics::startOfDay(first.addMonths(1).addDays(-1), zone);
}

Tiles tiles(const MonthInputs &in, const AppSettings &settings, const QTimeZone &zone)
{
    Tiles t;
    const double budget = settings.monthlyBudget;
    const double cost = in.month.cost;
    const qint64 monthTokens = in.month.tokens();

    const double spendProgress = budget > 0 ? cost / budget : 0;
    t.spend.value = Format::currency(cost);
    t.spend.sub = "of " + Format::currency(budget);
    t.spend.progress = spendProgress;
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
    return {};
}

QString mixPeriodWords(TimeRange range)
{
    return range == TimeRange::y1 ? QStringLiteral("last year") : rangePhrase(range);
}

Metrics metrics(const QList<UsageBucket> &buckets, const QList<AgentSession> &sessions, TimeRange range,
                double monthForecast, Date now, const QTimeZone &zone)
{
    const PeriodTotals period = Analytics::totals(buckets, range, now, zone);
    const Date currentStart = Analytics::rangeStart(range, 0, now, zone);
    const Date previousStart = Analytics::rangeStart(range, 1, now, zone);
    DistinctTexts current, previous;
    for (const UsageBucket &bucket : buckets) {
        if (inPeriod(bucket.hour, currentStart, now))
            current.insert(bucket.sessionId);
        else if (inPeriod(bucket.hour, previousStart, currentStart))
            previous.insert(bucket.sessionId);
    }
    const qint64 currentSessions = current.size();
    const qint64 previousSessions = previous.size();
    const double currentAvg = currentSessions ? period.current.cost / double(currentSessions) : 0;
    const double previousAvg = previousSessions ? period.previous.cost / double(previousSessions) : 0;
    const qint64 working = std::count_if(sessions.cbegin(), sessions.cend(), [](const AgentSession &s) {
        return s.status == SessionStatus::working;
    });
    const double ratioBase = double(period.current.input) + double(period.current.cacheWrite);
    const double ratio = ratioBase > 0 ? double(period.current.output) / ratioBase : 0;

    Metrics m;
    m.tokens = {Format::compact(period.current.tokens()),
                changePercent(double(period.previous.tokens()), double(period.current.tokens())),
                "In " + rangePhrase(range)};
    const double hit = cacheHitRate(period.current);
    m.cacheHit = {Format::fixed(hit, 0) + u'%', hit - cacheHitRate(period.previous),
                  QStringLiteral("Reads beat fresh input")};
    m.sessions = {decimal(currentSessions), changePercent(double(previousSessions), double(currentSessions)),
                  decimal(working) + " working now"};
    m.avgCost = {Format::currency(currentAvg), changePercent(previousAvg, currentAvg), QStringLiteral("per session")};
    m.forecast = {Format::currency(monthForecast), std::nullopt, Format::fixed(ratio, 2) + "x output : input"};
    return m;
}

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
    const double top = std::isfinite(maxValue) && maxValue > 0 ? std::min(maxValue, kInt64Limit / 2) : 0;
    // A whole-number step of 1, 2 or 5 times a power of ten giving about five
    // intervals; widened until no two labels read alike.
    double step = std::max(1.0, top / 5);
    const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
    const double multiples[] = {1, 2, 5, 10};
    double chosen = 10 * magnitude;
    for (double m : multiples) {
        if (m * magnitude >= step) {
            chosen = m * magnitude;
            break;
        }
    }
    step = chosen;
    for (int attempt = 0; attempt < 40; ++attempt) {
        Axis axis;
        const int count = std::max(1, int(std::ceil(top / step - 1e-9)));
        for (int i = 0; i <= count; ++i) {
            axis.ticks.append(i * step);
            axis.labels.append(label(i * step));
        }
        axis.top = count * step;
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
    ClassCosts costs;
    // Buckets of one model mostly share the storage of its name, so the last
    // name's rate answers most lookups before the name is compared.
    QHash<QString, Pricing::Rate> rates;
    const QChar *lastData = nullptr;
    qsizetype lastSize = -1;
    Pricing::Rate rate;
    for (const UsageBucket &bucket : buckets) {
        if (!inPeriod(bucket.hour, from, to))
            continue;
        if (bucket.model.constData() != lastData || bucket.model.size() != lastSize) {
            auto found = rates.constFind(bucket.model);
            if (found == rates.cend())
                found = rates.insert(bucket.model, Pricing::rate(bucket.model));
            rate = found.value();
            lastData = bucket.model.constData();
            lastSize = bucket.model.size();
        }
        costs.output += double(bucket.output) * rate.output / 1'000'000;
        costs.input += double(bucket.input) * rate.input / 1'000'000;
        costs.cacheWrite += double(bucket.cacheWrite) * rate.cacheWrite / 1'000'000;
        costs.cacheRead += double(bucket.cacheRead) * rate.cacheRead / 1'000'000;
    }
    return costs;
}

int level(qint64 value, qint64 max)
{
    if (value <= 0 || max <= 0)
        return 0;
    const double x = std::sqrt(double(value) / double(max)) * 4.999;
    return std::min(int(std::floor(x)) + 1, 5);
}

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

std::pair<int, int> hourOfWeekCell(Date instant, const QTimeZone &zone)
{
    const auto msecs = static_cast<qint64>(std::floor(instant.unix() * 1000.0));
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, zone);
    // Qt numbers Monday 1 … Sunday 7, whatever the locale's first weekday.
    return {local.date().dayOfWeek() - 1, local.time().hour()};
}

HourOfWeek hourOfWeek(const QList<UsageBucket> &buckets, Date from, Date to, const QTimeZone &zone)
{
    HourOfWeek grid;
    // Buckets sit on whole UTC hours, so a four-week span has a few hundred
    // distinct stamps: each is converted to its local cell once.
    QHash<double, std::pair<int, int>> cells;
    for (const UsageBucket &bucket : buckets) {
        if (!inPeriod(bucket.hour, from, to))
            continue;
        auto found = cells.constFind(bucket.hour.sinceReference);
        if (found == cells.cend())
            found = cells.insert(bucket.hour.sinceReference, hourOfWeekCell(bucket.hour, zone));
        grid.totals[found->first][found->second] += Analytics::tokens(bucket);
    }
    for (const auto &row : grid.totals)
        grid.max = std::max(grid.max, *std::max_element(row.cbegin(), row.cend()));
    return grid;
}

Streaks streaks(const QList<DayPoint> &days)
{
    Streaks s;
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
    Calendar c;
    c.today = Analytics::localDate(now, zone);
    c.firstDay = c.today.addDays(-(c.today.dayOfWeek() - 1) - 175);
    c.days = Analytics::perDay(buckets, c.firstDay, c.firstDay.daysTo(c.today) + 1, now, zone);
    for (const DayPoint &day : c.days)
        c.max = std::max(c.max, day.tokens);
    c.streaks = streaks(c.days);
    return c;
}

QString shownFolder(const QString &path, const QString &home)
{
    if (path.isEmpty())
        return QStringLiteral("—");
    if (!home.isEmpty() && home != u"/") {
        if (path == home)
            return QStringLiteral("~");
        if (path.startsWith(home) && path.at(home.size()) == u'/')
            return u'~' + path.mid(home.size());
    }
    return path;
}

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

namespace {

QString statusWord(SessionStatus status)
{
    switch (status) {
    case SessionStatus::working: return QStringLiteral("Working");
    case SessionStatus::needsYou: return QStringLiteral("Needs you");
    case SessionStatus::idle: return QStringLiteral("Waiting");
    case SessionStatus::done: return QStringLiteral("Done");
    }
    return {};
}

QString cutTitle(const QString &title)
{
    if (title.size() <= 34)
        return title;
    qsizetype cut = 33;
    if (title.at(cut - 1).isHighSurrogate())
        --cut;
    return title.left(cut) + u'…';
}

} // namespace

QList<ActivityItem> recentFeed(const QList<ActivityItem> &activity, const QList<AgentSession> &sessions)
{
    QList<ActivityItem> feed = activity;
    if (feed.size() > 5)
        return feed;
    for (qsizetype i = 0; i < std::min<qsizetype>(10, sessions.size()) && feed.size() <= 5; ++i) {
        const AgentSession &session = sessions[i];
        ActivityItem item;
        item.id = QUuid::createUuid();
        item.date = session.updatedAt;
        item.agent = session.agent;
        item.title = session.project() + " · " + cutTitle(session.title);
        item.trailing = session.cost > 0 ? Format::currency(session.cost) : statusWord(session.status);
        item.tone = session.status == SessionStatus::needsYou ? ActivityItem::Tone::warn : ActivityItem::Tone::neutral;
        feed.append(item);
    }
    return feed;
}

Live live(const QList<AgentSession> &activeSessions)
{
    Live l;
    QList<AgentSession> sorted = activeSessions;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AgentSession &a, const AgentSession &b) { return a.updatedAt > b.updatedAt; });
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
