#include "core/buildinfo.h"

QString BuildInfo::version()
{
    return QStringLiteral(TARNWICK_VERSION);
}
