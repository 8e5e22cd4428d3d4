#pragma once

#include "core/agentkind.h"
#include "core/agentsession.h"
#include "store/overviewfigures.h"
#include "store/timerange.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// What a screen reader says for a figure that the eye reads from a picture:
// a change in words rather than arrows, a chart's summary, a bar's label and
// value. Each sentence holds the figure's text as it is shown, so what is
// heard matches what is seen.
namespace SpokenFigures {

// "up 19%", "down 5.7 pts", "unchanged at 0.0%" (the figure as
// FigureRules::changeText shows it), then " against " and `against` when
// that is not empty.
QString change(double value, const QString &suffix, const QString &against = {});
// "the previous 7 days", "the previous 4 weeks" … "the previous 12 months".
QString previousPeriod(TimeRange range);

// One bar, cell or point of a chart: its label ("Dec 3", may be empty), its
// value as shown ("1.2M tokens") and the amount that ranks it.
struct Point
{
    QString label;
    QString value;
    double amount = 0;
    bool operator==(const Point &) const = default;
};
// "Dec 3: 1.2M tokens"; the value alone without a label.
QString point(const Point &point);
// "Tokens per day, last 4 weeks: highest 1.2M tokens (Dec 3), latest 300k
// tokens (Dec 17)": `what` names the chart and its period; the highest is
// the earliest of equal amounts. "…: no data yet" without points; with
// `latest` false the summary leaves the last point out (a profile such as
// hours of the week has no latest).
QString summary(const QString &what, const QList<Point> &points, bool latest = true);

// The points of a daily or weekly series as the growth chart shows them on
// hover: the date ("Dec 3, 2026") and the tokens ("1.2M tokens") or the spend.
QList<Point> dayPoints(const QList<DayPoint> &series, bool cost, const QTimeZone &zone);
// What the growth chart shows: "Tokens per day, last 4 weeks", "Spend per
// week, last 12 months" (the year is drawn by weeks).
QString growthTitle(bool cost, TimeRange range);

// The squares of the rhythm card: "Mon 3p" with its tokens; a calendar day
// "Dec 3" with its tokens. The same texts label a square on hover.
Point hourCell(const QString &weekday, int hour, qint64 tokens);
Point calendarDay(Date day, qint64 tokens, const QTimeZone &zone);
// "Tokens by weekday and hour, last 4 weeks: highest …" (a profile of the
// week: no latest), and "Tokens per day, last 6 months: highest …, latest …".
QString hourGridSummary(const QList<Point> &cells);
QString calendarSummary(const QList<Point> &days);

// A Board card's details as a screen reader reads them, in the card's order:
// "Model claude-sonnet-4-5", "Branch main" (or "Folder atlas" without a
// branch), "1.2k tokens in, 300 out", "$1.20".
QStringList boardCardDetails(const AgentSession &session);
// The card's terminal button: "Open Terminal in atlas".
QString terminalButton(const AgentSession &session);

// The names of the four month tiles' bars, in tile order (spend, tokens,
// sessions, the Claude five-hour limit): "42% of the monthly budget".
std::array<QString, 4> tileBars(const OverviewFigures::Tiles &tiles);

// A count of sessions at work among the active ones, which a badge shows as
// "1/3": "1 of 3 working".
QString workingOf(int working, int active);

// The collapsed notch: "Claude working, 2 sessions working", "Claude, needs
// you", "Codex, idle"; "No agents active" when it is closed.
enum class GlanceMark { none, attention, workingCount, idleDot };
QString notchGlance(std::optional<AgentKind> headlineAgent, bool headlineWorking, GlanceMark mark, int workingCount);

} // namespace SpokenFigures
