/*
 * Takes the version and build number from macros, which must expand to string literals because
 * QStringLiteral builds its text at compile time.
 */
#include "core/buildinfo.h"

QString BuildInfo::version()
{
    return QStringLiteral(TARNWICK_VERSION);
}

QString BuildInfo::buildNumber()
{
    return QStringLiteral(TARNWICK_BUILD_NUMBER);
}

QString BuildInfo::versionText()
{
    const QString shortVersion = version().isEmpty() ? QStringLiteral("dev") : version();
    const QString build = buildNumber().isEmpty() ? QStringLiteral("0") : buildNumber();
    return shortVersion + QStringLiteral(" (") + build + u')';
}
