/*
 * Saves the usage history as a CSV file picked in a save dialog. A click hands a start folder and
 * a proposed name to the dialog, remembers the folder of the answer, and writes the text through a
 * temporary file that takes the target's place only on success. A failure comes back as a reason
 * string and ends in a warning box, tracked by a guarded pointer that turns null once the box is
 * deleted.
 */
#include "dashboard/exportbutton.h"

#include "desktop/desktopactions.h"
#include "platform/userdefaults.h"
#include "store/appstore.h"
#include "store/usagecsv.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
const QString folderKey = QStringLiteral("exportFolder");
QPointer<QMessageBox> lastWarning;

void showWarning(QWidget *parent, const QString &path, const QString &reason)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Export Failed"),
                                QStringLiteral("The usage history could not be saved to “%1”.")
                                    .arg(QFileInfo(path).fileName()),
                                QMessageBox::Ok, parent);
    // A file name with tag-like characters shows as typed and is not read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(QStringLiteral("%1\n\n%2").arg(reason, QDir::toNativeSeparators(path)));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // With no parent there is no window to be modal to, so the box then holds the whole
    // application.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    lastWarning = box;
    box->open();
}
} // namespace

ExportButton::ExportButton(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : StyledButton(DarkButtonStyle(), QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"), parent)
    , m_store(store)
    , m_desktop(desktop)
{
    setAccessibleName(QStringLiteral("Export"));
    connect(this, &QAbstractButton::clicked, this, &ExportButton::exportUsage);
}

void ExportButton::exportUsage()
{
    // The dialog runs a nested loop in which this page may be replaced: keep
    // what the rest needs in locals and parent the dialogs to the window.
    AppStore &store = m_store;
    // Guarded, because the window can be destroyed while the dialog is open; the warning then gets
    // a null parent.
    QPointer<QWidget> window = this->window();
    const QString proposed = QDir(startFolder()).filePath(UsageCsv::proposedFileName(store.now()));
    const std::optional<QString> chosen =
        m_desktop.chooseSaveFile(window, QStringLiteral("Export Usage"), proposed, QStringLiteral("CSV files (*.csv)"));
    if (!chosen || chosen->isEmpty())
        return;
    // Stored before the write, so the next dialog starts here even if this export fails.
    UserDefaults().setValue(folderKey, QFileInfo(*chosen).absolutePath());
    if (const std::optional<QString> error = writeText(*chosen, store.exportCSV()))
        showWarning(window, *chosen, *error);
}

QString ExportButton::startFolder()
{
    const QString last = UserDefaults().stringValue(folderKey);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

std::optional<QString> ExportButton::writeText(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray bytes = text.toUtf8();
    // A short write (a full disk, a size limit) shows only when the buffer is
    // flushed, and commit() alone would still put the cut file in place.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        // Copied first, because cancelWriting() sets an error of its own. The commit() after it
        // then discards the temporary file and leaves the target alone.
        const QString reason = file.errorString();
        file.cancelWriting();
        file.commit();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

QMessageBox *ExportButton::openWarning()
{
    return lastWarning;
}
