#include "dashboard/dashboardview.h"
#include "dashboard/pagecrossfade.h"
#include "dashboard/sidebar.h"
#include "dashboardfixture.h"

#include <QtTest>

namespace {
QImage picture(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

// Page changes in the dashboard: one chosen in the sidebar cross-fades from
// the page before and springs the selection over; any other swaps at once.
class PageMotionTest : public QObject
{
    Q_OBJECT
private slots:
    void sidebarChoiceCrossFades()
    {
        DashboardFixture f;
        DashboardView &view = f.show();
        Sidebar &sidebar = *view.sidebar();
        const QImage overview = picture(view.panel());

        sidebar.item(DashPage::servers)->click();
        // The new page is there at once, under a picture of the old one that
        // starts fully shown, then fades and goes.
        QCOMPARE(view.shownPage(), DashPage::servers);
        QPointer<PageCrossFade> fade = view.pageFade();
        QVERIFY(fade);
        QCOMPARE(fade->opacity(), 1.0);
        QCOMPARE(fade->motion().spring(), DashboardView::kPageSpring);
        QCOMPARE(picture(view.panel()), overview);
        QCOMPARE(sidebar.item(DashPage::servers)->selectedAmount(), 0.0);
        // Midway on the fade's own clock, so a slow machine cannot step past it.
        fade->motion().pause();
        fade->motion().setCurrentTime(fade->motion().duration() / 4);
        QVERIFY2(fade->opacity() < 0.9 && fade->opacity() > 0, qPrintable(QString::number(fade->opacity())));
        QTRY_VERIFY(sidebar.item(DashPage::servers)->selectedAmount() > 0);
        const qreal midway = sidebar.item(DashPage::servers)->selectedAmount();
        QVERIFY2(midway < 1.2, qPrintable(QString::number(midway)));
        fade->motion().resume();
        QTRY_VERIFY(!fade);
        QVERIFY(!view.pageFade());
        // The fade was stepped ahead of the selection's own spring.
        QTRY_COMPARE(sidebar.item(DashPage::servers)->selectedAmount(), 1.0);
        QCOMPARE(sidebar.item(DashPage::overview)->selectedAmount(), 0.0);
        QVERIFY(picture(view.panel()) != overview);
    }

    // A second choice midway continues from what shows: the new fade starts
    // from the screen as it was, the first fade goes.
    void secondChoiceMidwayContinues()
    {
        DashboardFixture f;
        DashboardView &view = f.show();
        Sidebar &sidebar = *view.sidebar();
        sidebar.item(DashPage::servers)->click();
        QPointer<PageCrossFade> first = view.pageFade();
        first->motion().pause();
        first->motion().setCurrentTime(60);
        QVERIFY(first->opacity() > 0.2 && first->opacity() < 0.9);
        const QImage onScreen = picture(view.panel());

        sidebar.item(DashPage::routes)->click();
        QCOMPARE(view.shownPage(), DashPage::routes);
        QVERIFY(!first);
        QVERIFY(view.pageFade());
        QCOMPARE(picture(view.panel()), onScreen);
        QTRY_VERIFY(!view.pageFade());
        QCOMPARE(sidebar.item(DashPage::routes)->selectedAmount(), 1.0);
        QCOMPARE(sidebar.item(DashPage::servers)->selectedAmount(), 0.0);
    }

    // The hover look eases in and out; hidden, it changes at once.
    void hoverEases()
    {
        DashboardFixture f;
        DashboardView &view = f.show();
        SidebarItem *item = view.sidebar()->item(DashPage::board);
        item->setHovering(true);
        QCOMPARE(item->hoverAmount(), 0.0);
        item->hoverMotion().pause();
        item->hoverMotion().setCurrentTime(item->hoverMotion().duration() / 2);
        QVERIFY(item->hoverAmount() > 0 && item->hoverAmount() < 1);
        item->hoverMotion().resume();
        QTRY_COMPARE(item->hoverAmount(), 1.0);
        item->setHovering(false);
        QVERIFY(item->hoverAmount() > 0.9);
        QTRY_COMPARE(item->hoverAmount(), 0.0);

        f.window->hide();
        item->setHovering(true);
        QCOMPARE(item->hoverAmount(), 1.0);
    }

    // Changes made elsewhere, the same page again, or a hidden window: no fade.
    void otherChangesSwapAtOnce()
    {
        DashboardFixture f;
        DashboardView &view = f.show();
        Sidebar &sidebar = *view.sidebar();
        f.store->setDashPage(DashPage::usage);
        QCOMPARE(view.shownPage(), DashPage::usage);
        QVERIFY(!view.pageFade());
        QTRY_VERIFY(sidebar.item(DashPage::usage)->isSelected());
        QCOMPARE(sidebar.item(DashPage::usage)->selectedAmount(), 1.0);
        QCOMPARE(sidebar.item(DashPage::overview)->selectedAmount(), 0.0);

        sidebar.item(DashPage::usage)->click();
        QVERIFY(!view.pageFade());

        f.window->hide();
        sidebar.item(DashPage::board)->click();
        QVERIFY(!view.pageFade());
        // The click's choice does not linger for a later change from elsewhere.
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.store->setDashPage(DashPage::chat);
        QVERIFY(!view.pageFade());
    }
};

QTEST_MAIN(PageMotionTest)
#include "tst_pagemotion.moc"
