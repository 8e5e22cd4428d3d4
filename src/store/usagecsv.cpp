/*
 * Writes usage buckets as CSV text, appending straight to one growing string. exportCSV sorts
 * positions by hour and hands each bucket to appendLine, which adds the fields one by one through
 * the small append helpers. Its field order must match the column names in header. Counts and
 * costs go through std::to_chars and hours are normally written digit by digit, so the locale has
 * no say in them.
 */
#include "store/usagecsv.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace {

void appendAscii(QString &out, const char *begin, const char *end)
{
    out.append(QLatin1StringView(begin, end - begin));
}

void appendInteger(QString &out, qint64 value)
{
    // The longest qint64, sign included, takes 20 characters, so the conversion fits.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    appendAscii(out, buffer, result.ptr);
}

// "%.4f" in the C locale, which std::to_chars is specified to match.
void appendCost(QString &out, double cost)
{
    // The largest double has 309 digits before the point; with the sign, the point and four
    // decimals it still stays under 400.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, cost, std::chars_format::fixed, 4);
    appendAscii(out, buffer, result.ptr);
}

// Takes the cursor by reference and moves it on by two. The value must lie in 0 to 99, or the
// characters are not digits.
void appendTwoDigits(char *&at, int value)
{
    *at++ = char('0' + value / 10);
    *at++ = char('0' + value % 10);
}

// ISO 8601 internet date-time in UTC with whole seconds, written by hand because
// the export formats every bucket. Hours outside years 1..9999 (damaged values)
// go through QDateTime.
void appendHour(QString &out, Date hour)
{
    constexpr qint64 unixEpochJulianDay = 2440588;
    const auto seconds = static_cast<qint64>(std::floor(hour.unix()));
    // Rounds down to the earlier day, where plain division would round toward zero. For -1 second,
    // (1 + 86399) / 86400 is 1, which gives day -1 and second 86399 of it, the last second before
    // the epoch.
    const qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const qint64 secondOfDay = seconds - days * 86400;
    const QDate date = QDate::fromJulianDay(unixEpochJulianDay + days);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        out.append(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate));
        return;
    }
    const int hourOfDay = int(secondOfDay / 3600);
    const int minute = int(secondOfDay / 60 % 60);
    const int second = int(secondOfDay % 60);
    // Exactly the 20 characters of the finished text, with no room for a terminator.
    char buffer[20];
    char *at = buffer;
    appendTwoDigits(at, date.year() / 100);
    appendTwoDigits(at, date.year() % 100);
    *at++ = '-';
    appendTwoDigits(at, date.month());
    *at++ = '-';
    appendTwoDigits(at, date.day());
    *at++ = 'T';
    appendTwoDigits(at, hourOfDay);
    *at++ = ':';
    appendTwoDigits(at, minute);
    *at++ = ':';
    appendTwoDigits(at, second);
    *at++ = 'Z';
    appendAscii(out, buffer, at);
}

bool needsQuotes(const QString &field)
{
    for (QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

void appendText(QString &out, const QString &field)
{
    if (!needsQuotes(field)) {
        out.append(field);
        return;
    }
    out.append(u'"');
    for (QChar c : field) {
        // An inner quote is written twice: a"b becomes "a""b".
        if (c == u'"')
            out.append(u'"');
        out.append(c);
    }
    out.append(u'"');
}

void appendLine(QString &out, const UsageBucket &bucket)
{
    appendHour(out, bucket.hour);
    out.append(u',');
    out.append(Agents::rawValue(bucket.agent));
    out.append(u',');
    appendText(out, bucket.model);
    out.append(u',');
    // The commas go before the quoting check, so only a double quote or a line break can still get
    // a project quoted.
    appendText(out, QString(bucket.project).replace(u',', u' '));
    out.append(u',');
    appendText(out, bucket.sessionId);
    for (qint64 count : {bucket.input, bucket.output, bucket.cacheRead, bucket.cacheWrite}) {
        out.append(u',');
        appendInteger(out, count);
    }
    out.append(u',');
    appendCost(out, bucket.cost);
}

} // namespace

namespace UsageCsv {

QString header()
{
    return QStringLiteral("hour,agent,model,project,session,input,output,cache_read,cache_write,cost_usd");
}

QString exportCSV(const QList<UsageBucket> &buckets)
{
    // Sort positions rather than copies of the buckets.
    QList<qsizetype> order(buckets.size());
    // Positions start in input order, which the stable sort keeps for equal hours.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&buckets](qsizetype a, qsizetype b) { return buckets[a].hour < buckets[b].hour; });

    QString text = header();
    text.reserve(text.size() + buckets.size() * 128);
    for (qsizetype index : std::as_const(order)) {
        // The break comes before each line, which leaves none at the end. Without buckets the text
        // is the header alone.
        text.append(u'\n');
        appendLine(text, buckets[index]);
    }
    return text;
}

QString proposedFileName(Date now)
{
    const auto seconds = static_cast<qint64>(std::floor(now.unix()));
    const QDate day = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).date();
    return QStringLiteral("tarnwick-usage-") + day.toString(u"yyyy-MM-dd") + QStringLiteral(".csv");
}

} // namespace UsageCsv
