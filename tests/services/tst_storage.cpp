#include "services/storage.h"
#include "support/testenvironment.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class StorageTest : public QObject
{
    Q_OBJECT
private slots:
    void folderIsCreatedUnderTheDataHome()
    {
        TestEnvironment env;
        const QString expected = env.dataHome() + "/Tarnwick";
        QCOMPARE(Storage::dir(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        QVERIFY(QDir(expected).isEmpty());
        QVERIFY(!QFileInfo::exists(env.dataHome() + "/Corvelle"));
    }

    void oldFolderIsMovedWhole()
    {
        TestEnvironment env;
        writeFile(env.dataHome() + "/Corvelle/settings.json", "{\"a\":1}");
        writeFile(env.dataHome() + "/Corvelle/index-v3.json", "{}");
        QCOMPARE(Storage::dir(), env.dataHome() + "/Tarnwick");
        QVERIFY(!QFileInfo::exists(env.dataHome() + "/Corvelle"));
        QCOMPARE(Storage::readBytes("settings.json").value_or(QByteArray()), QByteArray("{\"a\":1}"));
        QVERIFY(QFileInfo::exists(Storage::filePath("index-v3.json")));
    }

    void oldFolderIsLeftAloneWhenBothExist()
    {
        TestEnvironment env;
        writeFile(env.dataHome() + "/Corvelle/settings.json", "old");
        writeFile(env.dataHome() + "/Tarnwick/actions.json", "[]");
        Storage::dir();
        QCOMPARE(readFile(env.dataHome() + "/Corvelle/settings.json"), QByteArray("old"));
        QVERIFY(!Storage::readBytes("settings.json"));
        QCOMPARE(Storage::readBytes("actions.json").value_or(QByteArray()), QByteArray("[]"));
    }

    void writesReplaceTheWholeFile()
    {
        TestEnvironment env;
        QVERIFY(Storage::writeBytes("[1,2,3,4,5,6]", "actions.json"));
        QVERIFY(Storage::writeBytes("[]", "actions.json"));
        QCOMPARE(Storage::readBytes("actions.json").value_or(QByteArray()), QByteArray("[]"));
        // No temporary files are left beside it.
        QCOMPARE(QDir(Storage::dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"actions.json"});
    }

    void missingFileReadsAsNothing()
    {
        TestEnvironment env;
        QVERIFY(!Storage::readBytes("widgets.json"));
    }

    void fileNamesStayInsideTheFolder_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("empty") << "";
        QTest::newRow("parent") << "..";
        QTest::newRow("self") << ".";
        QTest::newRow("path") << "../escape.json";
    }
    void fileNamesStayInsideTheFolder()
    {
        QFETCH(QString, fileName);
        TestEnvironment env;
        QVERIFY(Storage::filePath(fileName).isEmpty());
        QVERIFY(!Storage::writeBytes("x", fileName));
        QVERIFY(!QFileInfo::exists(env.dataHome() + "/escape.json"));
    }

    // The folder is prepared once; removing it later makes writes fail without
    // recreating it or crashing, and a read finds nothing.
    void removedFolderMakesWritesFail()
    {
        TestEnvironment env;
        QVERIFY(Storage::writeBytes("{}", "settings.json"));
        QVERIFY(QDir(Storage::dir()).removeRecursively());
        QVERIFY(!Storage::writeBytes("{}", "settings.json"));
        QVERIFY(!Storage::readBytes("settings.json"));
        QVERIFY(!QFileInfo::exists(Storage::dir()));
    }

    // A write that fails half-way (here: the file size limit) leaves the old file whole.
    void failedWriteKeepsTheOldFile()
    {
        TestEnvironment env;
        QVERIFY(Storage::writeBytes("old", "views.json"));
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved;
        tiny.rlim_cur = 4;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        const bool written = Storage::writeBytes(QByteArray(4096, 'n'), "views.json");
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(!written);
        QCOMPARE(Storage::readBytes("views.json").value_or(QByteArray()), QByteArray("old"));
        QCOMPARE(QDir(Storage::dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"views.json"});
    }

    void unreadableFileIsMovedAside()
    {
        TestEnvironment env;
        QVERIFY(Storage::writeBytes("{broken", "settings.json"));
        const QString first = Storage::moveAside("settings.json");
        QVERIFY2(QRegularExpression(R"(/settings\.json\.bad-\d{8}T\d{6}Z$)").match(first).hasMatch(),
                 qPrintable(first));
        QCOMPARE(readFile(first), QByteArray("{broken"));
        QVERIFY(!Storage::readBytes("settings.json"));

        // A second bad file in the same second keeps the first one.
        QVERIFY(Storage::writeBytes("{also broken", "settings.json"));
        const QString second = Storage::moveAside("settings.json");
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);
        QCOMPARE(readFile(first), QByteArray("{broken"));
        QCOMPARE(readFile(second), QByteArray("{also broken"));

        QVERIFY(Storage::moveAside("missing.json").isEmpty());
    }
};

QTEST_GUILESS_MAIN(StorageTest)
#include "tst_storage.moc"
