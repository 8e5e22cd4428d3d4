#pragma once

#include <QString>
#include <QStringList>

namespace Shell {

// Runs an executable with an argument vector (never through a shell), stdin and
// stderr on the null device, and returns what it wrote to stdout. Blocks until
// the child has ended; after `timeout` seconds it is asked to terminate and,
// if it ignores that, killed. A child that cannot be started, or output that is
// not valid UTF-8, gives the empty text. Output written before a time-out is
// returned like any other.
QString run(const QString &executable, const QStringList &arguments, double timeout);

} // namespace Shell
