/*
 * Runs the folder dialog through DesktopActions, treats an empty path like a cancel, and shortens
 * the result against the same home it started in.
 */
#include "desktop/folderchoice.h"

#include "core/textutil.h"
#include "desktop/desktopactions.h"

#include <QCoreApplication>

std::optional<QString> FolderChoice::choose(DesktopActions &desktop, QWidget *parent, const QString &home)
{
    const auto chosen =
        desktop.chooseFolder(parent, QCoreApplication::translate("FolderChoice", "Choose a Folder"), home);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return TextUtil::tildePath(*chosen, home);
}
