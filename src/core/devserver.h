#pragma once

#include <QString>

class JsonWriter;
class QJsonValue;

// A local process listening on a TCP port.
struct DevServer
{
    qint32 pid = 0;
    qint64 port = 0;
    QString process;
    QString framework;
    QString cwd;
    QString uptime;

    // "<pid>-<port>"; equality compares the fields, not this text.
    QString id() const;

    bool operator==(const DevServer &) const = default;
};

void toJson(JsonWriter &w, const DevServer &server);
bool fromJson(const QJsonValue &v, DevServer &out);
