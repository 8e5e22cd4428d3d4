#include "dashboard/sidebarusercard.h"
#include "platform/hostname.h"
#include "store/sidebarfigures.h"
#include "support/storefixture.h"

#include <QSysInfo>
#include <QtTest>

class TestSidebarUserCard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // No system bus here: the pretty name comes from the fallbacks.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tarnwick-test/system_bus_socket");
    }

    // The computer's name line is never blank: the kernel's host name shows
    // at once and the pretty name replaces it when the look-up answers.
    void computerNameShowsBeforeTheLookUpAnswers()
    {
        StoreFixture fixture;
        AppStore store(fixture.environment());
        SidebarUserCard card(store);
        const QString kernelName = SidebarFigures::computerName(QSysInfo::machineHostName().trimmed());
        QVERIFY(!kernelName.isEmpty());
        QCOMPARE(card.shownComputerName(), kernelName);
        QTRY_COMPARE(card.shownComputerName(), SidebarFigures::computerName(HostName::pretty()));
    }
};

QTEST_MAIN(TestSidebarUserCard)
#include "tst_sidebarusercard.moc"
