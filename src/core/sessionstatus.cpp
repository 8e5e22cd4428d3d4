/*
 * Translates session statuses to and from their JSON names, with one table serving both directions
 * so that writing and reading cannot drift apart.
 */
#include "core/sessionstatus.h"

#include "core/json.h"

namespace {
// Names and enumerators are tied only by position, so this list must keep the order of
// SessionStatus.
constexpr std::array<const char *, 4> rawValues = {"working", "needsYou", "idle", "done"};
}

namespace SessionStatuses {

const QList<SessionStatus> &allCases()
{
    // Built once on first use; callers share the same list by reference.
    static const QList<SessionStatus> cases = {SessionStatus::working, SessionStatus::needsYou,
                                               SessionStatus::idle, SessionStatus::done};
    return cases;
}

QString rawValue(SessionStatus status) { return Json::enumRawValue(rawValues, status); }

std::optional<SessionStatus> fromRawValue(QStringView text)
{
    return Json::enumFromRawValue<SessionStatus>(rawValues, text);
}

} // namespace SessionStatuses

void toJson(JsonWriter &w, SessionStatus status) { w.writeString(SessionStatuses::rawValue(status)); }

bool fromJson(const QJsonValue &v, SessionStatus &out)
{
    return Json::readEnum(v, out, &SessionStatuses::fromRawValue);
}
