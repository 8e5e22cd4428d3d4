#include "platform/hostname.h"
#include "store/sidebarfigures.h"

#include <QtTest>

class SidebarFiguresTest : public QObject
{
    Q_OBJECT
private slots:
    void computerNameIsCutWithoutBreakingACharacter()
    {
        const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x80"); // two UTF-16 units
        const QString name = QString(58, u'a') + emoji + QString(10, u'b');
        QCOMPARE(name.size(), 70);
        const QString cut = SidebarFigures::computerName(name);
        QCOMPARE(cut, QString(58, u'a') + emoji + u'b');
        QVERIFY(!cut.back().isHighSurrogate());
        QCOMPARE(SidebarFigures::computerName(QString(60, u'x')), QString(60, u'x'));
        QCOMPARE(SidebarFigures::computerName(""), QString("Computer"));
        QCOMPARE(HostName::prettyFromMachineInfo("CHASSIS=laptop\nPRETTY_HOSTNAME=\"Ada's Laptop\"\n"),
                 QString("Ada's Laptop"));
        QCOMPARE(HostName::prettyFromMachineInfo("PRETTY_HOSTNAME=studio\n"), QString("studio"));
        QVERIFY(HostName::prettyFromMachineInfo("ICON_NAME=computer\n").isEmpty());
    }
};

QTEST_GUILESS_MAIN(SidebarFiguresTest)
#include "tst_sidebarfigures.moc"
