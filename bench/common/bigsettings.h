#pragma once

#include <QByteArray>

// A ~/.claude/settings.json of about `megabytes` MB: a long allow list, as a
// user's file that collected years of permissions looks. `head` holds the
// members before "permissions", each line ending in a comma.
inline QByteArray bigSettings(int megabytes, const QByteArray &head = "  \"model\": \"opus\",\n")
{
    QByteArray bytes = "{\n" + head + "  \"permissions\": {\n    \"allow\": [\n";
    const qsizetype target = qsizetype(megabytes) << 20;
    for (int n = 0; bytes.size() < target; ++n) {
        bytes += "      \"Bash(npm run build --workspace packages/service-" + QByteArray::number(n)
            + " -- --mode production --output-path dist/service)\",\n";
    }
    bytes += "      \"Read(~/src/**)\"\n    ]\n  }\n}\n";
    return bytes;
}
