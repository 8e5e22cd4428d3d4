#pragma once

#include "core/date.h"
#include "core/usagebucket.h"

#include <QList>
#include <QString>

// The usage export: every bucket as one line of comma-separated text.
//
// The first line is "hour,agent,model,project,session,input,output,cache_read,
// cache_write,cost_usd"; then one line per bucket, ordered by hour (buckets of the
// same hour keep their order), with the hour in UTC as "2025-03-07T14:00:00Z", the
// agent's raw value, model, project (commas become spaces), session id, the four
// token counts as plain integers and the cost with four decimals ("%.4f", always a
// "." whatever the locale). Lines are joined by "\n" with none after the last.
//
// Model, project and session come from the agents' transcripts. Should one hold a
// comma, a double quote, CR or LF, that field is quoted as RFC 4180 says (inner
// quotes doubled); every other line is the plain, unquoted format.
namespace UsageCsv {

QString header();

QString exportCSV(const QList<UsageBucket> &buckets);

// The file name the save dialog proposes: "tarnwick-usage-2025-03-07.csv", the
// date of `now` in UTC.
QString proposedFileName(Date now);

} // namespace UsageCsv
