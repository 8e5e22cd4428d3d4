#pragma once

#include <QString>

namespace BuildInfo {
// The version this build was made from (the project version in CMake).
QString version();
}
