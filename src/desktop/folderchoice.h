#pragma once

#include <QString>

#include <optional>

class DesktopActions;
class QWidget;

namespace FolderChoice {

// Asks the user for a folder, starting in home. The chosen folder comes back
// written from the home folder as "~" when it is that folder or lies inside
// it, any other folder as its absolute path; none when the user cancelled.
// The caller checks its own QPointers afterwards: the dialog runs a nested loop.
std::optional<QString> choose(DesktopActions &desktop, QWidget *parent, const QString &home);

}
