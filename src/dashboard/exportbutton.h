#pragma once

#include "theme/styledbutton.h"

#include <QPointer>

#include <optional>

class AppStore;
class DesktopActions;
class QMessageBox;

// "Export" in a page header: saves the store's whole usage history as a CSV
// file the user chooses. A failed write is shown in a warning that names the
// file and the reason; the old file, if any, stays as it was.
class ExportButton : public StyledButton
{
    Q_OBJECT
public:
    ExportButton(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    // Asks where to save and writes the file; nothing when the user cancels.
    void exportUsage();

    // The folder the save dialog starts in: the last one used, else
    // Documents, else home.
    static QString startFolder();
    // Writes text to path as UTF-8 without BOM, atomically, replacing any file
    // there. The reason on failure; a failure leaves no partial file.
    static std::optional<QString> writeText(const QString &path, const QString &text);

    // The warning of the last failed export while it is open (tests).
    static QMessageBox *openWarning();

private:
    AppStore &m_store;
    DesktopActions &m_desktop;
};
