#pragma once

#include <QString>

namespace LoginShell {

// The user's login shell from the password database, else /bin/bash.
QString path();

// A shell that understands the POSIX syntax of our launcher scripts: the login
// shell when it is one of the Bourne family, else /bin/bash (else /bin/sh).
QString posixPath();

} // namespace LoginShell
