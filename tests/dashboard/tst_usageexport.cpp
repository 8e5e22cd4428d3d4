#include "dashboard/exportbutton.h"
#include "dashboardfixture.h"
#include "core/indexsnapshot.h"
#include "platform/userdefaults.h"

#include <QMessageBox>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// The counts and the cost are fixed, so buckets differ only in hour, model and project. The hour
// needs its trailing Z: without it Qt reads the text as local time.
UsageBucket bucket(const char *hourUtc, const QString &model, const QString &project)
{
    UsageBucket b;
    b.hour = Date::fromDateTime(QDateTime::fromString(QString::fromLatin1(hourUtc), Qt::ISODate));
    b.agent = AgentKind::claude;
    b.model = model;
    b.project = project;
    b.sessionId = QStringLiteral("s-1");
    b.input = 10;
    b.output = 20;
    b.cacheRead = 30;
    b.cacheWrite = 40;
    b.cost = 1.25;
    return b;
}

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Files in a folder other than the given ones: what a failed write left behind.
QStringList leftovers(const QString &folder, const QStringList &expected)
{
    // QDir::Hidden is needed to list names that start with a dot, which a temporary file may have.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : expected)
        names.removeAll(name);
    return names;
}

// Switches the process to another time zone for one scope. tzset() makes the C library read TZ
// again after each change. Declare it before objects that should live entirely in that zone, since
// locals are destroyed in reverse order.
struct ScopedZone
{
    // Initialised before the constructor's body runs, so it holds the value from before the
    // change.
    QByteArray saved = qgetenv("TZ");
    explicit ScopedZone(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedZone()
    {
        qputenv("TZ", saved);
        tzset();
    }
};
} // namespace

class UsageExportTest : public QObject
{
    Q_OBJECT
private slots:
    // The second row lists 15:00 before 13:00, so the hours only come out ascending if the export
    // sorts them. The quote and the comma are characters that CSV has to escape.
    void writesTheStoresTextToTheChosenFile_data()
    {
        QTest::addColumn<QList<UsageBucket>>("buckets");
        QTest::newRow("no buckets") << QList<UsageBucket>();
        QTest::newRow("out of order, comma and quote")
            << QList<UsageBucket>{bucket("2025-03-07T15:00:00Z", "m\"1", "a,b"),
                                  bucket("2025-03-07T13:00:00Z", "claude-sonnet-4-5", "web")};
    }

    void writesTheStoresTextToTheChosenFile()
    {
        QFETCH(QList<UsageBucket>, buckets);
        DashboardFixture f;
        IndexSnapshot snapshot;
        snapshot.buckets = buckets;
        f.store->applyIndexSnapshot(snapshot);
        const QString path = f.base.env.home() + "/usage.csv";
        f.desktop.chosenSaveFile = path;
        ExportButton button(*f.store, f.desktop);
        button.click();

        const QByteArray written = readAll(path);
        QCOMPARE(written, f.store->exportCSV().toUtf8());
        // The file must not start with a UTF-8 byte order mark.
        QVERIFY(!written.startsWith("\xEF\xBB\xBF"));
        // Without buckets the file is the header alone, with no line break after it.
        if (buckets.isEmpty())
            QCOMPARE(written, QByteArray("hour,agent,model,project,session,input,output,cache_read,cache_write,cost_usd"));
        else
            QVERIFY(written.indexOf("T13:00:00Z") < written.indexOf("T15:00:00Z"));
        // One click asks once. Among the recorded arguments, index 1 is the proposed path and
        // index 2 the filter.
        QCOMPARE(f.desktop.calls.size(), 1);
        QCOMPARE(f.desktop.calls.first().arguments.value(2), QString("CSV files (*.csv)"));
    }

    void exportingTwiceReplacesTheFile()
    {
        DashboardFixture f;
        const QString path = f.base.env.home() + "/usage.csv";
        QVERIFY(ExportButton::writeText(path, "an older, longer export\nwith two lines") == std::nullopt);
        f.desktop.chosenSaveFile = path;
        ExportButton button(*f.store, f.desktop);
        button.click();
        IndexSnapshot snapshot;
        snapshot.buckets = {bucket("2025-03-07T13:00:00Z", "m", "p")};
        f.store->applyIndexSnapshot(snapshot);
        // The same button is clicked again after the store has changed, so the text has to be
        // fetched at each click.
        button.click();
        QCOMPARE(readAll(path), f.store->exportCSV().toUtf8());
        QCOMPARE(leftovers(f.base.env.home(), {"usage.csv"}), QStringList());
    }

    void cancelDoesNothing()
    {
        DashboardFixture f;
        // An empty optional is the dialog's answer when the user cancels.
        f.desktop.chosenSaveFile.reset();
        ExportButton button(*f.store, f.desktop);
        const QStringList before = QDir(f.base.env.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        button.click();
        QCOMPARE(f.desktop.calls.size(), 1);
        QCOMPARE(QDir(f.base.env.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(!ExportButton::openWarning());
    }

    void failedWriteWarnsAndKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("disk full") << "file size limit";
        QTest::newRow("folder gone") << "gone";
    }

    void failedWriteWarnsAndKeepsTheOldFile()
    {
        QFETCH(QString, how);
        DashboardFixture f;
        IndexSnapshot snapshot;
        // The text has to outgrow the 512-byte limit set below. The header alone is 77 bytes and
        // would fit.
        for (int i = 0; i < 200; ++i)
            snapshot.buckets.append(bucket("2025-03-07T13:00:00Z", "claude-opus-4-5", "project"));
        f.store->applyIndexSnapshot(snapshot);

        const QString folder = f.base.env.home() + "/exports";
        QVERIFY(QDir().mkpath(folder));
        QString path = folder + "/usage.csv";
        const QByteArray old = "the old export";
        // Written while the folder is still writable and the limit still normal, so there is an
        // old file to lose.
        QVERIFY(ExportButton::writeText(path, QString::fromUtf8(old)) == std::nullopt);

        rlimit savedLimit{};
        getrlimit(RLIMIT_FSIZE, &savedLimit);
        // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets
        // the write fail with an error that the button can report.
        const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (how == "read-only") {
            // Permission bits do not stop root, so the write would succeed and there would be no
            // failure to test.
            if (geteuid() == 0)
                QSKIP("root writes into read-only folders");
            // The execute bit stays so that files in the folder can still be reached; only
            // creating, renaming and removing entries is refused.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else if (how == "file size limit") {
            rlimit small = savedLimit;
            // Only the soft limit is lowered. An unprivileged process may raise it again up to the
            // hard limit, which the restore below depends on.
            small.rlim_cur = 512;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        } else {
            path = folder + "/gone/usage.csv";
        }

        QWidget window;
        f.desktop.chosenSaveFile = path;
        auto *button = new ExportButton(*f.store, f.desktop, &window);
        window.show();
        button->click();
        // Everything is restored before the first check on the result, because a failing QVERIFY
        // returns at once and would leave the limit in force for later tests.
        setrlimit(RLIMIT_FSIZE, &savedLimit);
        std::signal(SIGXFSZ, savedHandler);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QPointer<QMessageBox> warning = ExportButton::openWarning();
        QVERIFY(warning);
        QVERIFY(warning->isVisible());
        QVERIFY(warning->text().contains("usage.csv"));
        QVERIFY(!warning->informativeText().trimmed().isEmpty());
        QCOMPARE(readAll(folder + "/usage.csv"), old);
        QCOMPARE(leftovers(folder, {"usage.csv"}), QStringList());
        warning->close();
        // The box is not deleted within close() itself, so this keeps the event loop running until
        // the QPointer becomes null.
        QTRY_VERIFY(!warning);
    }

    void pageSwappedDuringTheDialogDoesNotBreakTheExport()
    {
        DashboardFixture f;
        const QString path = f.base.env.home() + "/usage.csv";
        // The dialog's nested loop delivers the deletion of the page it came from.
        struct SwappingDesktop : RecordingDesktopActions
        {
            QPointer<QWidget> page;
            std::optional<QString> chooseSaveFile(QWidget *parent, const QString &title, const QString &proposed,
                                                  const QString &filter) override
            {
                // deleteLater() only posts the deletion. Sending the posted DeferredDelete events
                // forces it now, so the page and the button inside it are gone before the dialog
                // returns its answer.
                page->deleteLater();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return RecordingDesktopActions::chooseSaveFile(parent, title, proposed, filter);
            }
        } desktop;
        QWidget window;
        auto *page = new QWidget(&window);
        // The QPointer turns null when the page takes the button with it, which proves that the
        // deletion happened during the click. The file must be complete all the same.
        QPointer<ExportButton> button = new ExportButton(*f.store, desktop, page);
        desktop.page = page;
        desktop.chosenSaveFile = path;
        button->click();
        QVERIFY(!button);
        QCOMPARE(readAll(path), f.store->exportCSV().toUtf8());
    }

    void dialogStartsInTheLastFolderUsed()
    {
        DashboardFixture f;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The order of fallbacks shows step by step: home while the documents folder does not
        // exist, documents once it does, and later the folder of the last export.
        QCOMPARE(ExportButton::startFolder(), QDir::homePath());
        QVERIFY(QDir().mkpath(documents));
        QCOMPARE(ExportButton::startFolder(), documents);

        const QString folder = f.base.env.home() + "/reports";
        QVERIFY(QDir().mkpath(folder));
        f.desktop.chosenSaveFile = folder + "/usage.csv";
        ExportButton button(*f.store, f.desktop);
        button.click();
        QCOMPARE(ExportButton::startFolder(), folder);
        button.click();
        QVERIFY(f.desktop.calls.last().arguments.value(1).startsWith(folder + "/tarnwick-usage-"));

        // A remembered folder that has gone falls back.
        QVERIFY(QDir(folder).removeRecursively());
        QCOMPARE(ExportButton::startFolder(), documents);
    }

    void proposedNameUsesTheUtcDate_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("nowUtc");
        QTest::addColumn<QString>("name");
        // 00:30 on the 8th in Berlin is still the 7th in UTC.
        QTest::newRow("Berlin after midnight") << QByteArray("Europe/Berlin") << "2025-03-07T23:30:00Z"
                                               << "tarnwick-usage-2025-03-07.csv";
        // 21:30 on the 7th in Los Angeles is already the 8th in UTC.
        QTest::newRow("Los Angeles evening") << QByteArray("America/Los_Angeles") << "2025-03-08T05:30:00Z"
                                             << "tarnwick-usage-2025-03-08.csv";
    }

    void proposedNameUsesTheUtcDate()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, nowUtc);
        QFETCH(QString, name);
        // Comes before the fixture so that the zone is already in force when the store is built
        // and stays until it is destroyed.
        ScopedZone scoped(zone.constData());
        DashboardFixture f;
        // Sets the fixture's clock, from which the proposed name takes its date. It has to happen
        // before the click.
        f.base.base = Date::fromDateTime(QDateTime::fromString(nowUtc, Qt::ISODate));
        ExportButton button(*f.store, f.desktop);
        button.click();
        // Only the file name is compared, since the folder in front of it depends on the
        // environment.
        QCOMPARE(QFileInfo(f.desktop.calls.first().arguments.value(1)).fileName(), name);
    }
};

QTEST_MAIN(UsageExportTest)
#include "tst_usageexport.moc"
