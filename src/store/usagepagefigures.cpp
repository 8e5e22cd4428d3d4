/*
 * Computes the texts, series and geometry of the usage page from data already gathered. sparks
 * fills the four cards, bars the monthly chart and attention the list of alerts; the smaller
 * functions supply peaks, halves, weekly rates, axis tops and labels. Beside the shown figures,
 * sparks and bars build spoken sentences through SpokenFigures from the same data. No state is
 * kept: time, zone and locale come in as arguments. Day and month series must run from oldest to
 * newest, because halves, sparklines and date labels go by position.
 */
#include "store/usagepagefigures.h"

#include "core/format.h"
#include "core/textutil.h"
#include "store/clocksteps.h"
#include "store/overviewfigures.h"
#include "store/spokenfigures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace UsagePageFigures {

namespace {

constexpr double kSecondsPerWeek = 604800;
constexpr double kStub = 6;            // the lowest bar
constexpr double kHeadroom = 1.05;     // the axis top stays 5 % above the highest month
constexpr qsizetype kPeakDays = 30;    // days of the peak card's sparkline
constexpr qsizetype kTokenDays = 40;   // days of the token card's sparkline
constexpr int kRowPlaces = 3;          // alerts before waiting sessions lose their place
// The axis steps in tenths of a power of ten, so every step × power is exact.
constexpr int kStepTenths[] = {10, 12, 15, 20, 25, 30, 40, 50, 60, 80, 100};

// NaN and the infinities count as zero, so one damaged amount can't spoil a minimum, a maximum or
// a scale.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

double tokenChange(qint64 previous, qint64 current)
{
    // A previous count below 1 gives 0 instead of a division by zero. From 200 to 250 the result
    // is 50 / 200 * 100 = 25.
    return previous >= 1 ? double(current - previous) / double(previous) * 100 : 0;
}

Peak peakDay(const QList<DayPoint> &daily)
{
    Peak peak;
    for (qsizetype i = 0; i < daily.size(); ++i) {
        // The first day seeds the peak and only a larger cost replaces it, so of equal days the
        // earliest stays.
        if (i == 0 || daily[i].cost > peak.cost)
            peak = {i, daily[i].cost};
    }
    return peak;
}

Halves halves(const QList<DayPoint> &daily)
{
    const qsizetype n = daily.size();
    // With an odd count the middle day belongs to neither half: 7 days give h = 3, which sets days
    // 0 to 2 against days 4 to 6.
    const qsizetype h = n / 2;
    Halves result;
    for (qsizetype i = 0; i < h; ++i) {
        result.first += daily[i].cost;
        result.second += daily[n - h + i].cost;
    }
    return result;
}

QList<double> weeklyCacheRates(const QList<UsageBucket> &buckets, Date start, Date now)
{
    const double span = now.secondsSince(start);
    // Written as a negation so that a NaN span is refused too, before it reaches the conversion to
    // size_t.
    if (!(span > 0))
        return {};
    // One slot per started week: 10 days give floor(1.43) + 1 = 2. Buckets kept below lie before
    // now, so their week index stays under this count. Exactly 28 days give a fifth slot that
    // remains unused.
    const auto weeks = size_t(std::floor(span / kSecondsPerWeek)) + 1;
    std::vector<Totals> sums(weeks);
    std::vector<bool> used(weeks, false);
    for (const UsageBucket &bucket : buckets) {
        if (bucket.hour < start || !(bucket.hour < now))
            continue;
        const auto week = size_t(bucket.hour.secondsSince(start) / kSecondsPerWeek);
        // Tokens are summed per week and the rate is taken from the sums, so a busy hour weighs
        // more than a quiet one.
        Totals &t = sums[week];
        t.input += bucket.input;
        t.output += bucket.output;
        t.cacheRead += bucket.cacheRead;
        t.cacheWrite += bucket.cacheWrite;
        t.cost += bucket.cost;
        used[week] = true;
    }
    QList<double> rates;
    for (size_t week = 0; week < weeks; ++week) {
        // Weeks without a bucket are left out rather than given a rate of zero, so a position in
        // the result is not a week number.
        if (used[week])
            rates.append(FigureRules::cacheHitRate(sums[week]));
    }
    return rates;
}

QList<double> lastValues(const QList<double> &values, qsizetype count)
{
    return values.size() <= count ? values : values.mid(values.size() - count);
}

Sparks sparks(const SparkInputs &inputs, const QTimeZone &zone, const QLocale &locale)
{
    const QList<DayPoint> &daily = inputs.daily;
    const Totals &current = inputs.totals.current;
    const Totals &previous = inputs.totals.previous;
    QList<double> costs;
    QList<double> tokens;
    QList<double> usedDays;
    for (const DayPoint &day : daily) {
        costs.append(day.cost);
        tokens.append(double(day.tokens));
        usedDays.append(day.tokens > 0 ? 1 : 0);
    }

    Sparks s;
    s.spend.value = Format::currency(current.cost);
    s.spend.delta = changeOrZero(previous.cost, current.cost);
    s.spend.note = "vs previous " + TimeRanges::rawValue(inputs.range);
    s.spend.series = costs;

    const Peak peak = peakDay(daily);
    const Halves half = halves(daily);
    s.peak.value = Format::currency(peak.cost);
    s.peak.delta = changeOrZero(half.first, half.second);
    // Indexing daily needs at least one day. The series ends at the peak itself and reaches back
    // over at most 30 days.
    if (!daily.isEmpty()) {
        s.peak.note = "on " + Format::date(daily[peak.index].date, u"MMMd", zone, locale);
        s.peak.series = lastValues(costs.mid(0, peak.index + 1), kPeakDays);
    }

    const double rate = FigureRules::cacheHitRate(current);
    s.cacheHit.value = Format::fixed(rate, 1) + u'%';
    // A difference of two percentages, hence points: from 80 to 85 is 5 points, not 6.25 percent.
    s.cacheHit.delta = rate - FigureRules::cacheHitRate(previous);
    s.cacheHit.note = QStringLiteral("vs previous");
    // Without weekly rates the line falls back to 1 for a day with tokens and 0 for a day without.
    s.cacheHit.series = inputs.weeklyRates.isEmpty() ? usedDays : inputs.weeklyRates;

    s.tokens.value = Format::compact(current.tokens());
    s.tokens.delta = tokenChange(previous.tokens(), current.tokens());
    s.tokens.note = QStringLiteral("vs previous");
    s.tokens.series = lastValues(tokens, kTokenDays);

    const QString against = SpokenFigures::previousPeriod(inputs.range);
    const QString period = OverviewFigures::rangePhrase(inputs.range);
    s.spend.spokenDelta = SpokenFigures::change(s.spend.delta, QStringLiteral("%"), against);
    s.spend.summary = SpokenFigures::summary("Spend per day, " + period, SpokenFigures::dayPoints(daily, true, zone));
    s.peak.spokenDelta = SpokenFigures::change(s.peak.delta, QStringLiteral("%"),
                                               QStringLiteral("the first half of the ") + period);
    // Repeats the slice of s.peak.series, so the sentence describes the drawn line: a peak at
    // index 44 starts at 15 and takes 30 days.
    const qsizetype peakFrom = std::max<qsizetype>(0, peak.index + 1 - kPeakDays);
    s.peak.summary = SpokenFigures::summary(QStringLiteral("Spend per day up to the peak"),
                                            SpokenFigures::dayPoints(daily.mid(peakFrom, peak.index + 1 - peakFrom),
                                                                     true, zone));
    s.cacheHit.spokenDelta = SpokenFigures::change(s.cacheHit.delta, QStringLiteral(" pts"), against);
    QList<SpokenFigures::Point> rates;
    for (double weekRate : inputs.weeklyRates)
        rates.append({{}, Format::fixed(weekRate, 1) + u'%', weekRate});
    s.cacheHit.summary = SpokenFigures::summary("Cache hit rate per week, " + period, rates);
    s.tokens.spokenDelta = SpokenFigures::change(s.tokens.delta, QStringLiteral("%"), against);
    // 28 days start at 0 and read "last 28 days"; 91 days start at 51 and read "last 40 days".
    const qsizetype tokensFrom = std::max<qsizetype>(0, daily.size() - kTokenDays);
    s.tokens.summary = SpokenFigures::summary(QStringLiteral("Tokens per day, last %1 days").arg(daily.size() - tokensFrom),
                                              SpokenFigures::dayPoints(daily.mid(tokensFrom), false, zone));
    return s;
}

QList<QPointF> sparkPoints(const QList<double> &series, const QSizeF &size)
{
    QList<QPointF> points;
    if (series.isEmpty())
        return points;
    // Starting at 0 keeps zero in the scale, so positive values are drawn in proportion to zero
    // and not to the smallest of them.
    double low = 0;
    double high = finiteOrZero(series.first());
    for (double value : series) {
        low = std::min(low, finiteOrZero(value));
        high = std::max(high, finiteOrZero(value));
    }
    const double range = high - low;
    const auto yOf = [&](double value) {
        // y grows downwards, so the highest value lands at 0: for 2 and 4 at height 20 the results
        // are 10 and 0. Without a range, as when all values are zero, the line lies on the bottom
        // edge.
        return range > 0 ? size.height() * (high - finiteOrZero(value)) / range : size.height();
    };
    // One value becomes a level line across the full width, which also keeps the step below from
    // dividing by zero.
    if (series.size() == 1) {
        const double y = yOf(series.first());
        return {QPointF(0, y), QPointF(size.width(), y)};
    }
    const double step = size.width() / double(series.size() - 1);
    for (qsizetype i = 0; i < series.size(); ++i)
        points.append(QPointF(step * double(i), yOf(series[i])));
    return points;
}

int monthCount(TimeRange range)
{
    switch (range) {
    case TimeRange::d7:
    case TimeRange::w4:
    case TimeRange::m3: return 3;
    case TimeRange::m6: return 6;
    case TimeRange::y1: return 12;
    }
    return 3;
}

double niceCeil(double x)
{
    // The lower limit of 1 keeps the axis top above zero when nothing was spent.
    const double value = std::max(1.0, finiteOrZero(x));
    // power ends as the largest power of ten not above value. For 430 it is 100 and the target is
    // 451.5, so the steps 100, 120 and so on up to 400 fail and 500 is returned.
    double power = 1;
    while (power * 10 <= value && std::isfinite(power * 10))
        power *= 10;
    const double target = kHeadroom * value;
    for (int tenths : kStepTenths) {
        const double candidate = tenths * power / 10;
        if (candidate >= target)
            return candidate;
    }
    return 10 * power;
}

QStringList axisLabels(double axisTop)
{
    QStringList labels;
    for (int i = 5; i >= 0; --i)
        labels.append(u'$' + QString::number(FigureRules::integerOf(i * axisTop / 5)));
    // An axis top of 1.2 can't give six different whole dollars, so labels repeat and the cents
    // form takes over: $1.20, $0.96, $0.72 and on down to $0.00.
    if (labels.removeDuplicates() == 0)
        return labels;
    // Steps below a dollar: whole dollars would repeat, cents do not.
    labels.clear();
    for (int i = 5; i >= 0; --i)
        labels.append(u'$' + QString::number(i * axisTop / 5, 'f', 2));
    return labels;
}

QString rangeLabel(const QList<DayPoint> &points, const QTimeZone &zone, const QLocale &locale)
{
    if (points.isEmpty())
        return {};
    // The last point stands for the month that starts on its date. One month on and one day back
    // is that month's last day, whatever its length.
    const QDate lastDay = Analytics::localDate(points.last().date, zone).addMonths(1).addDays(-1);
    const Date end = Analytics::startOfDay(lastDay, zone);
    return Format::date(points.first().date, u"MMMddy", zone, locale) + QStringLiteral(" - ")
        + Format::date(end, u"MMMddy", zone, locale);
}

Bars bars(const QList<DayPoint> &monthly, const PeriodTotals &totals, const QTimeZone &zone, const QLocale &locale)
{
    Bars b;
    b.points = monthly;
    double highest = 0;
    for (const DayPoint &point : monthly) {
        b.total += point.cost;
        highest = std::max(highest, finiteOrZero(point.cost));
        b.months.append(Format::date(point.date, u"MMM", zone, locale));
        b.tipMonths.append(Format::date(point.date, u"yMMM", zone, locale));
        b.tipCosts.append(Format::currency(point.cost));
    }
    b.delta = changeOrZero(totals.previous.cost, totals.current.cost);
    b.axisTop = niceCeil(highest);
    b.totalText = Format::currency(b.total);
    b.vsText = "vs previous " + QString::number(monthly.size()) + " months";
    b.rangeLabel = rangeLabel(monthly, zone, locale);
    b.axisLabels = axisLabels(b.axisTop);
    b.spokenDelta = SpokenFigures::change(b.delta, QStringLiteral("%"),
                                          "the previous " + QString::number(monthly.size()) + " months");
    QList<SpokenFigures::Point> months;
    // The loop above added one entry per month to tipMonths and tipCosts, so one index fits all
    // three lists.
    for (qsizetype i = 0; i < monthly.size(); ++i) {
        months.append({b.tipMonths[i], b.tipCosts[i], finiteOrZero(monthly[i].cost)});
        b.barNames.append(SpokenFigures::point(months.last()));
    }
    b.summary = SpokenFigures::summary(
        monthly.isEmpty() ? QStringLiteral("Spend per month")
                          : "Spend per month, " + b.tipMonths.first() + " to " + b.tipMonths.last(),
        months);
    return b;
}

double barHeight(double cost, double axisTop, double plotHeight)
{
    const double share = axisTop > 0 ? finiteOrZero(cost) / axisTop : 0;
    // With an axis top of 500 and a plot height of 120, a cost of 250 gives 60. A cost of 10 gives
    // 2.4 and is raised to 6, so its bar can still be seen.
    return std::max(share * plotHeight, kStub);
}

QString agoText(Date date, Date now)
{
    const QString age = Format::relative(date, now);
    return age == QLatin1String("now") ? QStringLiteral("just now") : age + QStringLiteral(" ago");
}

Attention attention(const AttentionInputs &in, const QTimeZone &zone, const QLocale &locale)
{
    using Kind = AttentionRow::Kind;
    const double threshold = in.settings.limitWarningPercent;
    const bool fiveHourHot = in.fiveHour.percent >= threshold;
    QList<LimitWindow> hotCodex;
    for (const LimitWindow &window : in.codexWindows) {
        if (window.percent >= threshold)
            hotCodex.append(window);
    }
    QList<AgentSession> waiting;
    for (const AgentSession &session : in.sessions) {
        // A session that needs the user counts whether live or not; an idle one counts only while
        // it is live.
        if (session.status == SessionStatus::needsYou || (session.status == SessionStatus::idle && session.isLive))
            waiting.append(session);
    }

    Attention a;
    ClockSteps steps(in.now);
    // Counts all prompts, including those beyond the three that get a row below.
    a.alerts = int(in.permissions.size()) + (fiveHourHot ? 1 : 0) + int(hotCodex.size());
    a.trailing = QString::number(a.alerts) + (a.alerts == 1 ? QStringLiteral(" alert") : QStringLiteral(" alerts"));
    a.forecast = Format::currency(in.monthForecast);
    a.forecastNote = QString::fromUtf8("Projected spend this month \u00b7 budget ")
        + Format::currency(in.settings.monthlyBudget);
    const QString bullet = QString::fromUtf8(" \u2022 ");

    for (qsizetype i = 0; i < std::min<qsizetype>(kRowPlaces, in.permissions.size()); ++i) {
        const PermissionRequest &prompt = in.permissions[i];
        a.rows.append({Kind::permission, prompt.id.toString(QUuid::WithoutBraces),
                       TextUtil::lastPathComponent(prompt.cwd),
                       TextUtil::embedded(prompt.toolName) + " permission" + bullet + agoText(prompt.receivedAt, in.now),
                       QStringLiteral("Review")});
        // An age shown in a row is registered here, before steps.next() is asked for the next
        // change.
        steps.shortAge(prompt.receivedAt);
    }
    if (fiveHourHot) {
        const QString resets = in.fiveHour.resetsAt ? Format::date(*in.fiveHour.resetsAt, u"jmm", zone, locale)
                                                    : QStringLiteral("soon");
        a.rows.append({Kind::fiveHour, {}, QStringLiteral("Claude 5h window"),
                       Format::fixed(in.fiveHour.percent, 0) + "% used" + bullet + "resets " + resets,
                       QStringLiteral("Limit")});
    }
    for (qsizetype i = 0; i < hotCodex.size(); ++i) {
        a.rows.append({Kind::codex, QString::number(i), TextUtil::joinedWords({QStringLiteral("Codex"), hotCodex[i].label, QStringLiteral("window")}),
                       Format::fixed(hotCodex[i].percent, 0) + "% used", QStringLiteral("Limit")});
    }
    // Alerts use up the places first: one prompt and a hot five-hour window leave one. With 5
    // prompts the difference is -2, which becomes 0. Limit rows themselves are not capped.
    const qsizetype places = std::max(0, kRowPlaces - a.alerts);
    for (qsizetype i = 0; i < std::min(places, waiting.size()); ++i) {
        const AgentSession &session = waiting[i];
        a.rows.append({Kind::waiting, session.id, session.project(),
                       Agents::name(session.agent) + " waiting for input" + bullet
                           + agoText(session.updatedAt, in.now),
                       Format::currency(session.cost)});
        steps.shortAge(session.updatedAt);
    }
    if (a.alerts == 0 && waiting.isEmpty()) {
        a.rows.append({Kind::allClear, {}, QStringLiteral("All clear"),
                       QStringLiteral("No pending permissions or limit warnings"), {}});
    }
    // Registered even when the window is below the threshold and has no row.
    if (in.fiveHour.resetsAt)
        steps.cutoff(*in.fiveHour.resetsAt);
    a.nextChange = steps.next();
    a.reviewPermissions = !in.permissions.isEmpty();
    a.buttonText = a.reviewPermissions ? QStringLiteral("Review permissions") : QStringLiteral("Open session board");
    return a;
}

} // namespace UsagePageFigures
