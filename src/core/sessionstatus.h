/*
 * Declares the session statuses with their text and JSON conversions; parsing text yields an
 * optional, so an unknown name can be told from a status.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class JsonWriter;
class QJsonValue;

enum class SessionStatus { working, needsYou, idle, done };

namespace SessionStatuses {

const QList<SessionStatus> &allCases();
QString rawValue(SessionStatus status);
std::optional<SessionStatus> fromRawValue(QStringView text);

} // namespace SessionStatuses

void toJson(JsonWriter &w, SessionStatus status);
bool fromJson(const QJsonValue &v, SessionStatus &out);
