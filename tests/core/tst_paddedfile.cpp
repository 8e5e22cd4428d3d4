/*
 * Checks that PaddedFile gives a file's exact bytes with readable zeros behind them, and reports
 * not ok for a missing path or a folder.
 */
#include "core/paddedfile.h"

#include "support/testenvironment.h"

#include <QDir>
#include <QTest>

class TestPaddedFile : public QObject
{
    Q_OBJECT

private slots:
    void readsTheWholeFileFollowedByZeros_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray("{\"a\":1}");
        // With 4096-byte pages, a file that fills its last page leaves no spare bytes there, so
        // the zeros must come from elsewhere.
        QTest::newRow("ends at a page boundary") << QByteArray(4096, 'x');
        QTest::newRow("several pages") << QByteArray(3 * 4096 + 17, 'y');
    }
    void readsTheWholeFileFollowedByZeros()
    {
        QFETCH(QByteArray, content);
        TestEnvironment env;
        const QString path = env.writeHomeFile("f.json", content);
        const PaddedFile file(path, 64);
        // An empty file is still ok; size 0 is not a failure.
        QVERIFY(file.ok());
        QCOMPARE(QByteArray(file.data(), qsizetype(file.size())), content);
        // Reads past size() on purpose, up to the 64 bytes asked for above.
        QCOMPARE(QByteArray(file.data() + file.size(), 64), QByteArray(64, '\0'));
    }

    void whatIsNoFileReadsAsNothing()
    {
        TestEnvironment env;
        QVERIFY(!PaddedFile(env.home() + "/missing.json", 64).ok());
        QVERIFY(QDir().mkpath(env.home() + "/folder.json"));
        QVERIFY(!PaddedFile(env.home() + "/folder.json", 64).ok());
    }
};

QTEST_GUILESS_MAIN(TestPaddedFile)
#include "tst_paddedfile.moc"
