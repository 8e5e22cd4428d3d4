#pragma once

#include "core/date.h"
#include "core/filestate.h"
#include "core/pricing.h"

#include <QHash>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

// What the line readers share while one file is read: the clock for lines
// without a usable time, and small memos that spare the per-line work of
// turning the same bytes into the same text again.
class LineContext
{
public:
    explicit LineContext(Clock clock) : m_clock(std::move(clock)) {}

    // The time a line without a usable timestamp is counted at; taken once per read.
    Date now();
    Pricing::Rate rate(const QString &model);
    // The text of the bytes, reusing the previous text when the bytes repeat.
    const QString &model(std::string_view utf8) { return m_model.text(utf8); }

    // Sets field to the text of utf8 unless the same bytes set it last time.
    void assignCwd(std::optional<QString> &field, std::string_view utf8) { m_cwd.assign(field, utf8); }
    void assignBranch(std::optional<QString> &field, std::string_view utf8) { m_branch.assign(field, utf8); }

private:
    struct Memo
    {
        std::string bytes;
        QString value;
        bool set = false;
        const QString &text(std::string_view utf8);
        void assign(std::optional<QString> &field, std::string_view utf8);
    };

    Clock m_clock;
    std::optional<Date> m_now;
    QHash<QString, Pricing::Rate> m_rates;
    Memo m_model, m_cwd, m_branch;
};

namespace IndexReading {

// Widens the summary's time span to include the date.
void touch(FileSummary &summary, std::optional<Date> date);

// Adds one usage event to the summary and to the hourly bucket of its time and model.
void addUsage(FileState &state, const QString &model, const TokenCounts &counts, double cost,
              std::optional<Date> date, LineContext &context);

// a + b, held at the ends of the 64-bit range instead of wrapping.
qint64 saturatingAdd(qint64 a, qint64 b);

// How much a running count rose: now - before when now is larger, else 0;
// held at the 64-bit maximum instead of wrapping.
qint64 growth(qint64 now, qint64 before);

} // namespace IndexReading
