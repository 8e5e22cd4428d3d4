/*
 * Checks that the version is three numbers joined by dots, and that a TestEnvironment replaces
 * HOME only while it lives.
 */
#include "core/buildinfo.h"
#include "support/testenvironment.h"

#include <QRegularExpression>
#include <QtTest>

class BuildInfoTest : public QObject
{
    Q_OBJECT
private slots:
    void versionIsDotted()
    {
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(BuildInfo::version()).hasMatch());
    }
    void environmentIsolatesHome()
    {
        const QByteArray realHome = qgetenv("HOME");
        {
            // The inner block ends the environment's life, so its destructor has restored HOME
            // before the last comparison.
            TestEnvironment env;
            QCOMPARE(qgetenv("HOME"), env.home().toUtf8());
            QVERIFY(qgetenv("HOME") != realHome);
        }
        QCOMPARE(qgetenv("HOME"), realHome);
    }
};

QTEST_GUILESS_MAIN(BuildInfoTest)
#include "tst_buildinfo.moc"
