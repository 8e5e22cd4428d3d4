/*
 * Adds usage events to a file's running totals, with the token counts held at the ends of the
 * 64-bit range. Each event goes both to the file's summary and to one bucket, chosen by hour and
 * model. The LineContext handed along supplies the time for undated events and remembers rates and
 * converted text between lines.
 */
#include "core/indexreading.h"

#include "core/textutil.h"

#include <cmath>
#include <limits>

Date LineContext::now()
{
    // The clock is asked only when a line first needs it, so all undated lines of one read fall
    // into the same hour.
    if (!m_now)
        m_now = m_clock ? m_clock() : Date::now();
    return *m_now;
}

Pricing::Rate LineContext::rate(const QString &model)
{
    auto it = m_rates.constFind(model);
    if (it == m_rates.constEnd())
        it = m_rates.insert(model, Pricing::rate(model));
    return *it;
}

const QString &LineContext::Memo::text(std::string_view utf8)
{
    // Without set, empty bytes would match a memo that was never filled.
    if (!set || bytes != utf8) {
        bytes.assign(utf8);
        value = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        set = true;
    }
    return value;
}

void LineContext::Memo::assign(std::optional<QString> &field, std::string_view utf8)
{
    // The field is checked too, because repeated bytes must still fill a field that is empty.
    if (set && bytes == utf8 && field)
        return;
    field = text(utf8);
}

namespace IndexReading {

void touch(FileSummary &summary, std::optional<Date> date)
{
    if (!date)
        return;
    if (!summary.startedAt || *summary.startedAt > *date)
        summary.startedAt = date;
    if (!summary.updatedAt || *summary.updatedAt < *date)
        summary.updatedAt = date;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum;
    // A sum can overflow only when both operands have the same sign, so the sign of b tells which
    // end was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 growth(qint64 now, qint64 before)
{
    qint64 difference;
    if (now <= before)
        return 0;
    // Only a negative before can get here, as with the maximum minus -1.
    if (__builtin_sub_overflow(now, before, &difference))
        return std::numeric_limits<qint64>::max();
    return difference;
}

void addUsage(FileState &state, const QString &model, const TokenCounts &counts, double cost,
              std::optional<Date> date, LineContext &context)
{
    FileSummary &summary = state.summary;
    summary.input = saturatingAdd(summary.input, counts.input);
    summary.output = saturatingAdd(summary.output, counts.output);
    summary.cacheRead = saturatingAdd(summary.cacheRead, counts.cacheRead);
    summary.cacheWrite = saturatingAdd(summary.cacheWrite, counts.cacheWrite);
    summary.cost += cost;

    const double unixTime = (date ? *date : context.now()).unix();
    // Rounds down, not towards zero: 7325 gives 7200, and -1 gives -3600, the hour it lies in.
    const qint64 hourStart = qint64(std::floor(unixTime / 3600.0)) * 3600;
    const QString key = QString::number(hourStart) + QLatin1Char('|') + model;
    const auto project = [&] { return summary.cwd ? TextUtil::lastPathComponent(*summary.cwd) : QString(); };
    auto it = state.buckets.find(key);
    if (it == state.buckets.end()) {
        UsageBucket bucket;
        bucket.hour = Date::fromUnix(double(hourStart));
        bucket.agent = summary.agent;
        bucket.model = model;
        bucket.project = project();
        bucket.sessionId = summary.sessionId;
        it = state.buckets.insert(key, bucket);
    }
    UsageBucket &bucket = *it;
    bucket.input = saturatingAdd(bucket.input, counts.input);
    bucket.output = saturatingAdd(bucket.output, counts.output);
    bucket.cacheRead = saturatingAdd(bucket.cacheRead, counts.cacheRead);
    bucket.cacheWrite = saturatingAdd(bucket.cacheWrite, counts.cacheWrite);
    bucket.cost += cost;
    // A bucket can be created before the file has named its folder or session, so later events
    // fill the gaps. A value once set stays.
    if (bucket.project.isEmpty())
        bucket.project = project();
    if (bucket.sessionId.isEmpty())
        bucket.sessionId = summary.sessionId;
}

} // namespace IndexReading
