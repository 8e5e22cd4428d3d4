/*
 * Runs a child process to its end and returns its decoded output, escalating from waiting to
 * SIGTERM to SIGKILL.
 */
#include "services/shell.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringDecoder>

namespace Shell {

QString run(const QString &executable, const QStringList &arguments, double timeout)
{
    QProcess child;
    child.setProgram(executable);
    child.setArguments(arguments);
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(-1))
        return {};

    // 1.5 seconds become 1500 ms. The cap keeps the value within int, and zero or less means no
    // waiting.
    const int limitMs = timeout > 0 ? int(qMin(timeout * 1000.0, 2.0e9)) : 0;
    // The state is checked too, because a wait can also return false for a child that has already
    // ended.
    if (!child.waitForFinished(limitMs) && child.state() != QProcess::NotRunning) {
        child.terminate();
        // The tools we run end on SIGTERM; one that does not is killed.
        if (!child.waitForFinished(2000) && child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(-1);
        }
    }
    const QByteArray output = child.readAllStandardOutput();
    // Stateless makes a character cut off at the end an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(output);
    if (decoder.hasError())
        return {};
    return text;
}

} // namespace Shell
