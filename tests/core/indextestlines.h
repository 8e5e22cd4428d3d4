#pragma once

#include "core/claudereader.h"
#include "core/indexfilereader.h"

#include <QByteArray>
#include <QFile>

#include <simdjson.h>

// Runs transcript lines through the reader of an agent, as one read of a file.
inline FileState readTranscriptLines(AgentKind agent, const QByteArray &lines, Clock clock = systemClock(),
                                     FileState state = {})
{
    state.summary.agent = agent;
    const simdjson::padded_string padded(lines.constData(), size_t(lines.size()));
    RecentKeys keys(state);
    LineContext context(std::move(clock));
    IndexFileReader::readBlock(padded.data(), padded.size(), state, keys, context);
    keys.writeBack(state);
    return state;
}

inline QByteArray testData(const QString &name)
{
    QFile file(qEnvironmentVariable("TARNWICK_TEST_DATA") + QStringLiteral("/index/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// JSON text written with apostrophes for quotes, which keeps test lines readable.
inline QByteArray JX(const char *text)
{
    QByteArray json(text);
    json.replace('\'', '"');
    return json;
}

// One transcript line: JX and a line feed.
inline QByteArray J(const char *text)
{
    return JX(text) + '\n';
}
