#include "core/buildinfo.h"

QString BuildInfo::version()
{
    return QStringLiteral(TARNWICK_VERSION);
}

QString BuildInfo::buildNumber()
{
    return QStringLiteral(TARNWICK_BUILD_NUMBER);
}
