/*
 * Checks the sidebar's text figures with fixed inputs: the badge for a page, the name a screen
 * reader gets for that row, and the computer name. The two table-driven tests pass the same kind
 * of count record to the badge and to the row name, so the seen and the spoken figure are held to
 * the same hiding rules. The last test covers text clean-up and needs no table.
 */
#include "platform/hostname.h"
#include "store/sidebarfigures.h"

#include <QtTest>

// The data tables store their cells by meta-type, so the record is declared as one before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(SidebarFigures::BadgeCounts)

class SidebarFiguresTest : public QObject
{
    Q_OBJECT
private slots:
    void badgeCountsWhatItsPageShows_data()
    {
        using Counts = SidebarFigures::BadgeCounts;
        QTest::addColumn<DashPage>("page");
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<QString>("badge"); // empty: none

        // Four different numbers, so a badge that reads the wrong field fails: sessions shows the
        // 3, servers the 2, the board the 1 and the 4.
        const Counts busy{3, 2, 1, 4};
        QTest::newRow("prompts") << DashPage::sessions << busy << "3";
        QTest::newRow("no prompts") << DashPage::sessions << Counts{0, 2, 1, 4} << "";
        QTest::newRow("servers") << DashPage::servers << busy << "2";
        QTest::newRow("no servers") << DashPage::servers << Counts{3, 0, 1, 4} << "";
        QTest::newRow("working of active") << DashPage::board << busy << "1/4";
        // Zero working still shows as "0/2"; the board's badge goes away when the active count is
        // zero, as in the next row.
        QTest::newRow("none working") << DashPage::board << Counts{0, 0, 0, 2} << "0/2";
        QTest::newRow("none active") << DashPage::board << Counts{3, 2, 0, 0} << "";
        // These pages get the busy counts, so a missing badge comes from the page and not from
        // zeros. The list is kept by hand.
        for (DashPage page : {DashPage::overview, DashPage::usage, DashPage::chat, DashPage::routes,
                              DashPage::actions, DashPage::views, DashPage::widgets, DashPage::settings})
            QTest::newRow(qPrintable(DashPages::rawValue(page))) << page << busy << "";
    }

    void badgeCountsWhatItsPageShows()
    {
        QFETCH(DashPage, page);
        QFETCH(SidebarFigures::BadgeCounts, counts);
        QFETCH(QString, badge);
        QCOMPARE(SidebarFigures::badge(page, counts).value_or(QString()), badge);
        // value_or turns a missing badge into an empty string, so this tells a missing badge from
        // one that holds empty text.
        QCOMPARE(SidebarFigures::badge(page, counts).has_value(), !badge.isEmpty());
    }

    // A screen reader hears the badge as part of the row's name, in words:
    // the name holds the count the eye reads, never "0/3".
    void rowNameSaysTheBadge_data()
    {
        using Counts = SidebarFigures::BadgeCounts;
        QTest::addColumn<DashPage>("page");
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<QString>("name");
        QTest::newRow("prompt waiting") << DashPage::sessions << Counts{1, 0, 0, 0} << "Sessions, 1 waiting";
        QTest::newRow("no prompt") << DashPage::sessions << Counts{0, 2, 1, 4} << "Sessions";
        QTest::newRow("servers") << DashPage::servers << Counts{0, 2, 0, 0} << "Servers, 2 running";
        QTest::newRow("none working") << DashPage::board << Counts{0, 0, 0, 3} << "Board, 0 of 3 working";
        QTest::newRow("working") << DashPage::board << Counts{0, 0, 2, 3} << "Board, 2 of 3 working";
        QTest::newRow("none active") << DashPage::board << Counts{4, 4, 0, 0} << "Board";
        QTest::newRow("page without badge") << DashPage::overview << Counts{4, 4, 2, 3} << "Overview";
    }
    void rowNameSaysTheBadge()
    {
        QFETCH(DashPage, page);
        QFETCH(SidebarFigures::BadgeCounts, counts);
        QFETCH(QString, name);
        QCOMPARE(SidebarFigures::rowName(page, counts), name);
    }

    void computerNameIsCutWithoutBreakingACharacter()
    {
        const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x80"); // two UTF-16 units
        // 58 + 2 + 10 = 70 UTF-16 units. The expected cut has 61 units but 60 characters, so the
        // limit counts the emoji as one.
        const QString name = QString(58, u'a') + emoji + QString(10, u'b');
        QCOMPARE(name.size(), 70);
        const QString cut = SidebarFigures::computerName(name);
        QCOMPARE(cut, QString(58, u'a') + emoji + u'b');
        QVERIFY(!cut.back().isHighSurrogate());
        QCOMPARE(SidebarFigures::computerName(QString(60, u'x')), QString(60, u'x'));
        QCOMPARE(SidebarFigures::computerName(""), QString("Computer"));
        // The key is found on the second line; its enclosing quotes go and the apostrophe inside
        // stays.
        QCOMPARE(HostName::prettyFromMachineInfo("CHASSIS=laptop\nPRETTY_HOSTNAME=\"Ada's Laptop\"\n"),
                 QString("Ada's Laptop"));
        QCOMPARE(HostName::prettyFromMachineInfo("PRETTY_HOSTNAME=studio\n"), QString("studio"));
        QVERIFY(HostName::prettyFromMachineInfo("ICON_NAME=computer\n").isEmpty());
    }
};

QTEST_GUILESS_MAIN(SidebarFiguresTest)
#include "tst_sidebarfigures.moc"
