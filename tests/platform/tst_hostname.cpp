#include "platform/hostname.h"

#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {
// What the name must fall back to without hostnamed: the machine-info file's
// pretty name, else the kernel's host name.
QString withoutTheBus()
{
    QFile info(QStringLiteral("/etc/machine-info"));
    QString name;
    if (info.open(QIODevice::ReadOnly))
        name = HostName::prettyFromMachineInfo(info.readAll());
    return name.isEmpty() ? QSysInfo::machineHostName().trimmed() : name;
}
} // namespace

// The order matters: the name is looked up once per run.
class TestHostName : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // No system bus here: hostnamed cannot be asked.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tarnwick-test/system_bus_socket");
    }

    // The first look-up answers later, on the GUI thread, with the fallback
    // name; a caller gone by then hears nothing.
    void firstLookUpAnswersOnTheGuiThread()
    {
        auto gone = std::make_unique<QObject>();
        bool goneHeard = false;
        HostName::lookUp(gone.get(), [&](const QString &) { goneHeard = true; });
        gone.reset();

        QObject context;
        std::optional<QString> name;
        QThread *answeredOn = nullptr;
        HostName::lookUp(&context, [&](const QString &answer) {
            name = answer;
            answeredOn = QThread::currentThread();
        });
        QTRY_VERIFY_WITH_TIMEOUT(name.has_value(), 60000);
        QCOMPARE(answeredOn, QThread::currentThread());
        QVERIFY(!name->isEmpty());
        QCOMPARE(*name, withoutTheBus());
        QCOMPARE(HostName::pretty(), withoutTheBus());
        QCoreApplication::processEvents();
        QVERIFY(!goneHeard);
    }

    // Once known, the name is handed over before lookUp returns.
    void laterLookUpsAnswerAtOnce()
    {
        QObject context;
        QString name;
        HostName::lookUp(&context, [&](const QString &answer) { name = answer; });
        QCOMPARE(name, withoutTheBus());
    }
};

QTEST_GUILESS_MAIN(TestHostName)
#include "tst_hostname.moc"
