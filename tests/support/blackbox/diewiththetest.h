#pragma once

#include <QProcess>

#include <signal.h>
#include <sys/prctl.h>

// The process ends with the test that started it: a test stopped by its
// watchdog or a crash leaves no app, display or bus behind holding its
// output open (ctest would wait for them).
inline void dieWithTheTest(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}
