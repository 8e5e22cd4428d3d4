#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the listener makes of a hook request's body.
namespace HookPayload {

// The body parsed as JSON when that gives an object; an empty object otherwise.
QJsonObject read(const QByteArray &body);

// The string member "session_id" of the body's top-level object, found
// without building the object: nested values are stepped over, and the scan
// ends at the member (Claude Code writes it first). None when the body is not
// an object or has no such string member, or no such member before a fault.
std::optional<QString> peekSessionId(QByteArrayView body);

} // namespace HookPayload
