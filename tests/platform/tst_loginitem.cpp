/*
 * Tests the autostart entry and the stored settings through real files. The tests that reach the
 * disk first create a TestEnvironment, whose config home holds the autostart folder; the escaping
 * and argument parsing tests work on plain values and need none. Both test classes run in one
 * process from the main function at the end.
 */
#include "platform/loginitem.h"
#include "platform/userdefaults.h"
#include "support/testenvironment.h"

#include <QFile>
#include <QtTest>

class LoginItemTest : public QObject
{
    Q_OBJECT
private slots:
    void writesAndRemovesAutostartEntry()
    {
        TestEnvironment env;
        QCOMPARE(LoginItem::autostartPath(), env.configHome() + "/autostart/tarnwick.desktop");
        QVERIFY(!LoginItem::isEnabled());

        // The space in the path makes the check below depend on the quotes; nullopt means there
        // was no error.
        QCOMPARE(LoginItem::setEnabled(true, "/opt/tar nwick/bin/tarnwick"), std::nullopt);
        QVERIFY(LoginItem::isEnabled());
        QFile file(LoginItem::autostartPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("Exec=\"/opt/tar nwick/bin/tarnwick\"\n"));

        QCOMPARE(LoginItem::setEnabled(false, QString()), std::nullopt);
        QVERIFY(!LoginItem::isEnabled());
        QVERIFY(!QFile::exists(LoginItem::autostartPath()));
    }
    void switchedOffEntryIsNotEnabled()
    {
        TestEnvironment env;
        QVERIFY(!LoginItem::setEnabled(true, "/usr/bin/tarnwick"));
        QFile file(LoginItem::autostartPath());
        // Appending keeps the entry whole, so isEnabled has to read what the file says, not just
        // that it exists.
        QVERIFY(file.open(QIODevice::Append));
        file.write("Hidden=true\n");
        // Closing flushes the buffered line; isEnabled reads the file afresh.
        file.close();
        QVERIFY(!LoginItem::isEnabled());
    }
    void failureIsReported()
    {
        TestEnvironment env;
        // A file where the autostart folder should be makes the write fail.
        QFile blocker(env.configHome() + "/autostart");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto error = LoginItem::setEnabled(true, "/usr/bin/tarnwick");
        QVERIFY(error.has_value());
        QVERIFY(!error->isEmpty());
        QVERIFY(!LoginItem::isEnabled());
    }
    void execValueEscapes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/tarnwick" << "\"/usr/bin/tarnwick\"";
        // Two layers of escaping: quoting turns " into \", then the desktop file's string rules
        // double the backslash, giving \\" in the file.
        QTest::newRow("quote and dollar") << "/a\"b$c" << "\"/a\\\\\"b\\\\$c\"";
        // A single % would start a field code such as %f.
        QTest::newRow("percent") << "/a%b" << "\"/a%%b\"";
    }
    void execValueEscapes()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(LoginItem::execValue(path), exec);
    }
};

class UserDefaultsTest : public QObject
{
    Q_OBJECT
private slots:
    void argumentsOverrideForOneRun()
    {
        TestEnvironment env;
        {
            // This scope ends before the next object is made, so that one reads stored values.
            UserDefaults defaults;
            defaults.setValue("page", "Usage");
            defaults.setValue("launchedBefore", true);
        }
        UserDefaults defaults({"tarnwick", "-page", "Settings", "-expandNotch", "YES", "--verbose"});
        QCOMPARE(defaults.stringValue("page"), QString("Settings"));
        QVERIFY(defaults.boolValue("expandNotch"));
        QVERIFY(defaults.boolValue("launchedBefore"));
        QVERIFY(!defaults.boolValue("missing"));
        QCOMPARE(defaults.stringValue("missing"), QString());

        UserDefaults fresh;
        QCOMPARE(fresh.stringValue("page"), QString("Usage")); // the override was never written
    }
    void parsesPairsOnly()
    {
        // "-a" takes "1" as its value; "-b" has nothing after it and is dropped.
        const auto pairs = UserDefaults::parseArguments({"app", "-a", "1", "-b"});
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(pairs.value("a"), QString("1"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LoginItemTest a;
    UserDefaultsTest b;
    // Unlike ||, | runs both classes even when one fails, and the result is zero only if both
    // pass.
    return QTest::qExec(&a, argc, argv) | QTest::qExec(&b, argc, argv);
}
#include "tst_loginitem.moc"
