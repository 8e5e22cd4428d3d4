#include "core/buildinfo.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "Tarnwick " << BuildInfo::version() << "\n"
                        << "data folder: "
                        << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tarnwick"
                        << "\n";
    return 0;
}
