#include "notch/notchcontroller.h"
#include "notch/notchtab.h"
#include "support/storefixture.h"

#include <QtTest>

class NotchTabTest : public QObject
{
    Q_OBJECT
private slots:
    void rawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("expected"); // -1: no tab
        QTest::newRow("Sessions") << "Sessions" << int(NotchTab::sessions);
        QTest::newRow("Usage") << "Usage" << int(NotchTab::usage);
        QTest::newRow("Views") << "Views" << int(NotchTab::views);
        QTest::newRow("lower case") << "usage" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("padded") << " Usage" << -1;
    }
    void rawValues()
    {
        QFETCH(QString, raw);
        QFETCH(int, expected);
        const auto tab = NotchTabs::fromRawValue(raw);
        QCOMPARE(tab ? int(*tab) : -1, expected);
        if (tab)
            QCOMPARE(NotchTabs::rawValue(*tab), raw);
    }
    void expandKeepsTabWhenNoneGiven()
    {
        StoreFixture fixture;
        AppStore store(fixture.environment());
        NotchController notch(store);
        notch.expand(NotchTab::usage, false);
        QVERIFY(notch.isExpanded());
        QVERIFY(!notch.isPinned());
        notch.collapse();
        notch.expand(std::nullopt, true);
        QCOMPARE(notch.tab(), NotchTab::usage);
        QVERIFY(notch.isPinned());
    }
};

QTEST_MAIN(NotchTabTest)
#include "tst_notchtab.moc"
