/*
 * Builds the sentences that stand in for arrows, charts, bars and badges. The chart helpers turn
 * raw numbers into Point values, each pairing display text with an unrounded amount, and summary
 * ranks the points by amount but speaks only their text. Points must come in time order wherever
 * the latest is spoken, since the last one is taken for it. The functions keep no state.
 */
#include "store/spokenfigures.h"

#include "core/format.h"
#include "core/textutil.h"
#include "store/sessionsfigures.h"
#include "store/figurerules.h"

namespace SpokenFigures {

QString change(double value, const QString &suffix, const QString &against)
{
    const QString shown = FigureRules::changeText(value, suffix);
    const QString words = value > 0 ? QStringLiteral("up ") + shown
        : value < 0                 ? QStringLiteral("down ") + shown
                                    : QStringLiteral("unchanged at ") + shown;
    return against.isEmpty() ? words : words + QStringLiteral(" against ") + against;
}

QString previousPeriod(TimeRange range)
{
    switch (range) {
    case TimeRange::d7: return QStringLiteral("the previous 7 days");
    case TimeRange::w4: return QStringLiteral("the previous 4 weeks");
    case TimeRange::m3: return QStringLiteral("the previous 3 months");
    case TimeRange::m6: return QStringLiteral("the previous 6 months");
    case TimeRange::y1: return QStringLiteral("the previous 12 months");
    }
    // The switch has no default, so a compiler can point out a range that is added to the enum but
    // not here. This return serves only a value outside the enumerators.
    return {};
}

QString point(const Point &point)
{
    return point.label.isEmpty() ? point.value : point.label + QStringLiteral(": ") + point.value;
}

namespace {

QString valueOn(const Point &point)
{
    // Without a label no empty pair of brackets is left behind, as with the weekly cache rates,
    // whose points carry only a value.
    return point.label.isEmpty() ? point.value : point.value + QStringLiteral(" (") + point.label + u')';
}

} // namespace

QString summary(const QString &what, const QList<Point> &points, bool latest)
{
    if (points.isEmpty())
        return what + QStringLiteral(": no data yet");
    // Starts from the first point, which the empty check above guarantees. The strict comparison
    // moves only to a larger amount: for 3, 5, 5 it stays at index 1.
    qsizetype highest = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (points[i].amount > points[highest].amount)
            highest = i;
    }
    QString text = what + QStringLiteral(": highest ") + valueOn(points[highest]);
    if (latest)
        text += QStringLiteral(", latest ") + valueOn(points.last());
    return text;
}

QList<Point> dayPoints(const QList<DayPoint> &series, bool cost, const QTimeZone &zone)
{
    QList<Point> points;
    points.reserve(series.size());
    for (const DayPoint &day : series) {
        // The amount is the raw cost or token count, so two days whose shortened texts look the
        // same are still ranked by their real values.
        points.append({Format::date(day.date, u"yMMMd", zone),
                       cost ? Format::currency(day.cost) : Format::compact(day.tokens) + QStringLiteral(" tokens"),
                       cost ? day.cost : double(day.tokens)});
    }
    return points;
}

QString growthTitle(bool cost, TimeRange range)
{
    return (cost ? QStringLiteral("Spend") : QStringLiteral("Tokens"))
        + (range == TimeRange::y1 ? QStringLiteral(" per week, ") : QStringLiteral(" per day, "))
        + OverviewFigures::rangePhrase(range);
}

Point hourCell(const QString &weekday, int hour, qint64 tokens)
{
    return {weekday + u' ' + OverviewFigures::hourLabel(hour), Format::compact(tokens) + QStringLiteral(" tokens"),
            double(tokens)};
}

Point calendarDay(Date day, qint64 tokens, const QTimeZone &zone)
{
    return {Format::date(day, u"MMMd", zone), Format::compact(tokens) + QStringLiteral(" tokens"), double(tokens)};
}

QString hourGridSummary(const QList<Point> &cells)
{
    return summary(QStringLiteral("Tokens by weekday and hour, last 4 weeks"), cells, false);
}

QString calendarSummary(const QList<Point> &days)
{
    return summary(QStringLiteral("Tokens per day, last 6 months"), days);
}

QStringList boardCardDetails(const AgentSession &session)
{
    // Cache reads and writes count as input: 200 new, 900 read and 100 written make 1200 tokens
    // in.
    const qint64 in = session.input + session.cacheRead + session.cacheWrite;
    return {QStringLiteral("Model ") + TextUtil::oneLine(SessionsFigures::modelLabel(session)),
            (session.branch ? QStringLiteral("Branch ") : QStringLiteral("Folder "))
                + TextUtil::oneLine(SessionsFigures::boardBranchLabel(session)),
            (in > 0 ? Format::compact(in) : QStringLiteral("0")) + QStringLiteral(" tokens in, ")
                + Format::compact(session.output) + QStringLiteral(" out"),
            Format::currency(session.cost)};
}

QString terminalButton(const AgentSession &session)
{
    return QStringLiteral("Open Terminal in ") + TextUtil::oneLine(session.project());
}

std::array<QString, 4> tileBars(const OverviewFigures::Tiles &tiles)
{
    // The first three bars read a tile's right text, while the five-hour bar reads value and
    // appends sub.
    return {tiles.spend.right + QStringLiteral(" of the monthly budget"),
            tiles.tokens.right + QStringLiteral(" of the monthly token target"),
            tiles.sessions.right + QStringLiteral(" of the monthly session goal"),
            tiles.claudeFiveHour.value + QStringLiteral(" of the five-hour limit used, ") + tiles.claudeFiveHour.sub};
}

QString workingOf(int working, int active)
{
    return QStringLiteral("%1 of %2 working").arg(working).arg(active);
}

QString notchGlance(std::optional<AgentKind> headlineAgent, bool headlineWorking, GlanceMark mark, int workingCount)
{
    QStringList parts;
    // The agent comes first and the mark's phrase second. headlineWorking has no effect without an
    // agent, and an agent with GlanceMark::none is spoken alone.
    if (headlineAgent)
        parts << Agents::name(*headlineAgent) + (headlineWorking ? QStringLiteral(" working") : QString());
    switch (mark) {
    case GlanceMark::attention: parts << QStringLiteral("needs you"); break;
    case GlanceMark::workingCount:
        parts << QString::number(workingCount)
                + (workingCount == 1 ? QStringLiteral(" session working") : QStringLiteral(" sessions working"));
        break;
    case GlanceMark::idleDot: parts << QStringLiteral("idle"); break;
    case GlanceMark::none: break;
    }
    // The list is empty only when there is neither a headline agent nor a mark.
    return parts.isEmpty() ? QStringLiteral("No agents active") : parts.join(QStringLiteral(", "));
}

} // namespace SpokenFigures
