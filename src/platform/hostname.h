#pragma once

#include <QString>

// The computer's name as its owner sees it: the pretty host name of
// systemd-hostnamed over D-Bus, else PRETTY_HOSTNAME in /etc/machine-info,
// else the kernel's host name. Empty when none is known.
namespace HostName {
QString pretty();
// The PRETTY_HOSTNAME value of a machine-info file's text (shell-style
// KEY=VALUE lines, the value optionally quoted); empty when absent.
QString prettyFromMachineInfo(const QByteArray &text);
}
