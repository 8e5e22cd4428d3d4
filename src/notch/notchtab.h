#pragma once

#include <QList>
#include <QString>

#include <optional>

// The tabs of the notch panel; the raw value is the tab's title.
enum class NotchTab { sessions, usage, servers, routes, actions, views };

namespace NotchTabs {
const QList<NotchTab> &allCases();
QString rawValue(NotchTab tab);
// Exactly one of the six titles (case-sensitive), else nothing.
std::optional<NotchTab> fromRawValue(const QString &raw);
}
