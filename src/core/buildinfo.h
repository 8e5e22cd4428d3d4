#pragma once

#include <QString>

namespace BuildInfo {
// The version this build was made from (the project version in CMake).
QString version();
// The build number: the count of commits the build was made from, "0" outside a checkout.
QString buildNumber();
// "<version> (<build>)", e.g. "0.1.0 (42)"; "dev" and "0" stand in for missing parts.
QString versionText();
}
