#pragma once

#include <QString>

#include <functional>

class QObject;

// The computer's name as its owner sees it: the pretty host name of
// systemd-hostnamed over D-Bus, else PRETTY_HOSTNAME in /etc/machine-info,
// else the kernel's host name. Empty when none is known.
namespace HostName {
QString pretty();
// pretty() asked on a worker thread, for the system bus may be slow to answer
// or not answer at all; done gets the name on the context's thread, unless the
// context is gone by then. Once known, the name is handed over at once.
void lookUp(QObject *context, std::function<void(const QString &)> done);
// The PRETTY_HOSTNAME value of a machine-info file's text (shell-style
// KEY=VALUE lines, the value optionally quoted); empty when absent.
QString prettyFromMachineInfo(const QByteArray &text);
}
