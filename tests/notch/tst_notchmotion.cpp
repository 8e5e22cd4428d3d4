#include "notch/notchcontroller.h"
#include "notch/notchexpandedview.h"
#include "notch/notchgeometry.h"
#include "notch/notchhover.h"
#include "notch/notchpanel.h"
#include "notch/notchrootview.h"
#include "notch/notchshape.h"
#include "notch/notchtabbar.h"
#include "notch/notchwindowshape.h"
#include "notch/snapshotfade.h"
#include "notchfixture.h"
#include "theme/visiblerefresh.h"

#include <QtTest>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// The largest overshoot past the target, as a fraction of the way, that an
// underdamped spring started at rest can make.
qreal overshootBound(const Spring &spring)
{
    const qreal zeta = spring.dampingFraction;
    return zeta >= 1 ? 0 : std::exp(-zeta * std::numbers::pi / std::sqrt(1 - zeta * zeta));
}

QImage picture(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

constexpr int kBarBelow = 12; // the tab bar floats this far above the frame's lower edge

// The outline of a frame, and a margin of 2 px around it (its antialiased
// edge and hairline), as a picture of the panel's size.
QImage outlineArea(const QRectF &shown, bool expanded, const QSize &size)
{
    QImage area(size, QImage::Format_ARGB32_Premultiplied);
    area.fill(Qt::transparent);
    QPainter painter(&area);
    const QPainterPath outline =
        NotchShape{NotchGeometry::kEar, NotchGeometry::bottomRadius(expanded, shown)}.path(shown);
    painter.fillPath(outline, Qt::black);
    painter.strokePath(outline, QPen(Qt::black, 4));
    return area;
}

// Pixels drawn outside the area that are not black (the shadow is black at
// some opacity; content is not).
int strayPixels(const QImage &image, const QImage &area)
{
    int stray = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const auto *inside = reinterpret_cast<const QRgb *>(area.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(inside[x]) == 0 && qAlpha(line[x]) > 0
                && std::max({qRed(line[x]), qGreen(line[x]), qBlue(line[x])}) > 8)
                ++stray;
        }
    }
    return stray;
}
}

// The notch opening and closing frame by frame: the motion is paused and
// stepped through its frames (the test's clock), and each frame's outline,
// window shape and input shape are checked against the frame shown.
class NotchMotionTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<NotchFixture> fixture;
    NotchController *notch = nullptr;
    NotchRootView *root = nullptr;

    // Waits until nothing moves and the panel shows its settled frame.
    bool settle()
    {
        return QTest::qWaitFor([&] {
            return root->frameMotion().state() == QAbstractAnimation::Stopped
                && notch->model().shownRect() == notch->model().hitRect() && !notch->model().hitRect().isNull();
        }, 5000);
    }

    // What the panel shows once open when it opened without a motion (hidden
    // while it opened, so the frame jumped).
    QImage staticOpenPicture(NotchTab tab)
    {
        NotchFixture still;
        NotchRootView *stillRoot = still.notch->rootView();
        still.notch->panel()->hide();
        still.notch->expand(tab, true);
        still.notch->panel()->show();
        if (!QTest::qWaitForWindowExposed(still.notch->panel()))
            return {};
        // Its look fades in all the same.
        if (!QTest::qWaitFor([&] {
                return stillRoot->expandedView() && stillRoot->expandedView()->isVisible()
                    && stillRoot->frameMotion().state() == QAbstractAnimation::Stopped
                    && still.notch->model().shownRect() == still.notch->model().hitRect();
            }, 3000))
            return {};
        return picture(stillRoot);
    }

private slots:
    void init()
    {
        fixture = std::make_unique<NotchFixture>();
        notch = fixture->notch.get();
        root = notch->rootView();
        QVERIFY(QTest::qWaitForWindowExposed(notch->panel()));
        QVERIFY(settle());
    }
    void cleanup() { fixture.reset(); }

    void openingFrameByFrame()
    {
        const QRectF closed = notch->model().shownRect();
        notch->expand(NotchTab::servers, true);
        SpringAnimation &motion = root->frameMotion();
        QCOMPARE(motion.state(), QAbstractAnimation::Running);
        QCOMPARE(motion.spring(), NotchRootView::kOpenSpring);
        QTest::qWait(40); // the open look lays itself out; the motion may be retargeted
        motion.pause();
        const QRectF open = motion.endValue().toRectF();
        const QRectF start = motion.startValue().toRectF();
        QVERIFY(open.height() > closed.height() + 100);
        QCOMPARE(open, notch->model().hitRect());

        const qreal room = overshootBound(NotchRootView::kOpenSpring) * (open.height() - closed.height()) + 0.5;
        qreal lastHeight = start.height();
        bool passed = false;
        QRect motionWindow;
        for (int ms = 0; ms <= motion.duration(); ms += 16) {
            motion.setCurrentTime(ms);
            const QRectF shown = notch->model().shownRect();
            const QString at = QStringLiteral("%1 ms: %2 high").arg(ms).arg(shown.height());
            QCOMPARE(shown.top(), 0.0);
            QCOMPARE(shown.center().x(), open.center().x());
            // Growing all the way to the open height, past it only as far as
            // the damping allows, and never back below it once there.
            QVERIFY2(shown.height() <= open.height() + room, qPrintable(at));
            if (!passed)
                QVERIFY2(shown.height() >= lastHeight - 1e-9, qPrintable(at));
            else
                QVERIFY2(shown.height() >= open.height() - room, qPrintable(at));
            passed = passed || shown.height() >= open.height();
            lastHeight = shown.height();

            // With a compositor: clicks are taken within the slack of the
            // frame shown now, nowhere else.
            const NotchWindowShape &applied = notch->windowShape();
            const qreal slack = notch->hover().trackingSlack();
            QCOMPARE(applied.input, QRegion(shown.adjusted(-slack, -slack, slack, slack).toAlignedRect()));
            // Without one: the window stays put while the frame moves, and
            // its mask and input shape are the outline of this frame.
            const NotchWindowShape masked = NotchWindowShape::masked(shown, open, true, motionWindow);
            if (ms > 0)
                QCOMPARE(masked.window, motionWindow);
            motionWindow = masked.window;
            QVERIFY2(masked.window.contains(shown.toAlignedRect()), qPrintable(at));
            const QRect cut = masked.mask.boundingRect().translated(masked.window.topLeft());
            QVERIFY2(qAbs(cut.left() - shown.left()) <= 1 && qAbs(cut.right() + 1 - shown.right()) <= 1
                         && cut.top() == 0 && qAbs(cut.bottom() + 1 - shown.bottom()) <= 1,
                     qPrintable(at));
            QCOMPARE(masked.input, masked.mask);

            // The outline is drawn at this frame: dark just inside its bottom
            // edge, clear below the shadow.
            if (ms % 64 == 0 && shown.height() > 30) {
                const QImage image = picture(root);
                const QPoint inside(int(shown.center().x()), int(shown.bottom()) - 3);
                QVERIFY2(qAlpha(image.pixel(inside)) > 200 && qGray(image.pixel(inside)) < 60, qPrintable(at));
                const QPoint below(int(shown.center().x()), int(shown.bottom()) + 40);
                if (below.y() < image.height())
                    QVERIFY2(qAlpha(image.pixel(below)) == 0, qPrintable(at));
            }
        }
        QVERIFY(passed);
        motion.setCurrentTime(motion.duration());
        QCOMPARE(notch->model().shownRect(), open);
        QCOMPARE(notch->windowShape(),
                 NotchWindowShape::translucent(open, notch->hover().trackingSlack()));
        const NotchWindowShape settled = NotchWindowShape::masked(open, open, true, motionWindow);
        QCOMPARE(settled.window, open.toAlignedRect());

        // The last frame is the panel as it shows when opened without motion.
        motion.resume();
        QVERIFY(settle());
        QTRY_VERIFY(root->expandedView() && root->expandedView()->isVisible());
        const QImage moved = picture(root);
        const QImage still = staticOpenPicture(NotchTab::servers);
        QCOMPARE(moved.size(), still.size());
        QVERIFY(moved == still);
    }

    // Every frame of an opening, a closing and a switch to a taller or a
    // shorter tab, stepped on the motion's own clock (the looks' fades step
    // with it): the tab bar floats just above the frame's lower edge, inside
    // the outline; nothing of either look is drawn outside the outline; and
    // the open and the collapsed look are never both drawn whole.
    void everyFrameStaysInsideTheOutline_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<NotchTab>("before");
        QTest::addColumn<NotchTab>("after");
        QTest::newRow("opening") << "open" << NotchTab::usage << NotchTab::usage;
        QTest::newRow("closing") << "close" << NotchTab::usage << NotchTab::usage;
        QTest::newRow("to a taller tab") << "switch" << NotchTab::servers << NotchTab::usage;
        QTest::newRow("to a shorter tab") << "switch" << NotchTab::usage << NotchTab::servers;
    }
    void everyFrameStaysInsideTheOutline()
    {
        QFETCH(QString, change);
        QFETCH(NotchTab, before);
        QFETCH(NotchTab, after);
        SpringAnimation &motion = root->frameMotion();
        if (change != "open") {
            notch->expand(before, true);
            QVERIFY(settle());
            QTRY_VERIFY(root->expandedView() && root->expandedView()->isVisible()
                        && !root->findChild<SnapshotFade *>());
        }
        const QRectF from = notch->model().shownRect();
        if (change == "open")
            notch->expand(after, true);
        else if (change == "close")
            notch->collapse();
        else
            notch->model().setTab(after);
        // The target is known once the new content has laid itself out.
        QTRY_VERIFY(motion.state() == QAbstractAnimation::Running
                    && motion.endValue().toRectF() == notch->model().hitRect());
        motion.pause();
        const QRectF target = notch->model().hitRect();
        QVERIFY2(std::abs(target.height() - from.height()) > 40,
                 qPrintable(QString("%1 to %2").arg(from.height()).arg(target.height())));

        int barFrames = 0;
        for (int ms = 0; ms <= motion.duration(); ms += 16) {
            motion.setCurrentTime(ms);
            const QRectF shown = notch->model().shownRect();
            const bool expanded = notch->isExpanded();
            const QString at = QStringLiteral("%1 ms: frame %2 high").arg(ms).arg(shown.height());
            const QPainterPath outline =
                NotchShape{NotchGeometry::kEar, NotchGeometry::bottomRadius(expanded, shown)}.path(shown);

            // The looks: never both whole.
            const qreal open = root->expandedOpacity();
            const qreal closed = root->collapsedOpacity();
            QVERIFY2(open < 1 || closed < 1, qPrintable(at + QString(": open %1, closed %2").arg(open).arg(closed)));

            // The tab bar where it is drawn: the live one, or the footer of
            // the open look's picture while that fades.
            QRectF bar;
            NotchExpandedView *live = root->expandedView();
            SnapshotFade *fade = root->findChild<SnapshotFade *>();
            if (fade && fade->isRunning() && fade->opacity() > 0) {
                const QRect footer = fade->footerRect();
                QVERIFY2(!footer.isNull(), qPrintable(at));
                bar = QRectF(footer.center().x() - NotchTabBar::kWidth / 2.0,
                             footer.bottom() + 1 - kBarBelow - NotchTabBar::kHeight, NotchTabBar::kWidth,
                             NotchTabBar::kHeight);
            } else if (live && live->isVisible()) {
                bar = QRectF(live->tabBar()->geometry().translated(live->pos()));
            }
            if (!bar.isNull() && open > 0) {
                ++barFrames;
                QVERIFY2(std::abs(bar.bottom() + kBarBelow - shown.bottom()) <= 1,
                         qPrintable(at + QString(": bar ends at %1").arg(bar.bottom())));
                QVERIFY2(outline.contains(bar), qPrintable(at));
            }

            // Nothing but the backdrop's black outside the outline.
            if (ms % 32 == 0) {
                const QImage image = picture(root);
                QCOMPARE(strayPixels(image, outlineArea(shown, expanded, image.size())), 0);
            }
        }
        QVERIFY(barFrames > 0);
        motion.resume();
        QVERIFY(settle());
    }

    // While the panel springs open, its look fades in as a picture whose tab
    // bar rides the frame's lower edge, moved up over the tab's content: in
    // every frame the bar's rows show the bar alone (at the fade's opacity),
    // nothing of the content above it, whose rows under the moved bar are
    // left out.
    void openingShowsNoCardUnderTheBar()
    {
        SpringAnimation &motion = root->frameMotion();
        notch->expand(NotchTab::usage, true);
        QTRY_VERIFY(motion.state() == QAbstractAnimation::Running
                    && motion.endValue().toRectF() == notch->model().hitRect());
        motion.pause();
        auto *fade = root->findChild<SnapshotFade *>();
        QVERIFY(fade);
        const QImage look = fade->picture().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Where the bar's rows start in the picture.
        const int footerTop = fade->height() - fade->footerRect().height();
        QVERIFY(footerTop > 0 && footerTop < fade->height());

        int checked = 0;
        QStringList faults;
        QList<QImage> sheet;
        for (int ms = 0; ms <= motion.duration() && fade; ms += 16) {
            motion.setCurrentTime(ms);
            if (!fade || !fade->isRunning() || fade->opacity() <= 0)
                continue;
            const QRect footer = fade->footerRect().translated(-fade->pos());
            const int shift = footer.top() - footerTop;
            if (shift >= 0)
                continue;
            // What the fade paints, on nothing.
            QImage drawn(fade->size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            fade->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            // The bar's rows of the look alone, moved and faded alike.
            QImage expected(fade->size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            {
                QPainter painter(&expected);
                painter.setOpacity(fade->opacity());
                painter.drawImage(QPoint(0, footer.top()),
                                  look.copy(0, footerTop, look.width(), look.height() - footerTop));
            }
            int wrong = 0;
            const int footerEnd = std::min(footer.top() + look.height() - footerTop, drawn.height());
            for (int y = std::max(footer.top(), 0); y < footerEnd; ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
                    if (std::abs(qRed(a) - qRed(b)) > 3 || std::abs(qGreen(a) - qGreen(b)) > 3
                        || std::abs(qBlue(a) - qBlue(b)) > 3 || std::abs(qAlpha(a) - qAlpha(b)) > 3)
                        ++wrong;
                }
            }
            if (wrong > 0)
                faults << QStringLiteral("%1 ms: %2 pixels of the content under the bar, moved %3")
                              .arg(ms).arg(wrong).arg(shift);
            ++checked;
            sheet << picture(root).copy(QRect(0, 0, root->width(), int(notch->model().shownRect().bottom()) + 8));
        }
        QVERIFY(checked > 0);
        const QString dir = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
        if (!dir.isEmpty() && !sheet.isEmpty()) {
            int height = 0;
            for (const QImage &frame : sheet)
                height += frame.height() + 4;
            QImage contact(root->width(), height, QImage::Format_ARGB32);
            contact.fill(Qt::white);
            QPainter painter(&contact);
            int y = 0;
            for (const QImage &frame : sheet) {
                painter.drawImage(0, y, frame);
                y += frame.height() + 4;
            }
            painter.end();
            contact.save(dir + "/notch-opening-frames.png");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        motion.resume();
        QVERIFY(settle());
    }

    // While a tab switch springs to the new height, the new tab's cards slide
    // beneath the floating tab bar: nothing of them shows through it. The
    // bar's shortcut half (which the switch leaves as it is) reads the same in
    // every frame as once settled, whatever lies under it.
    void tabSwitchShowsNoCardThroughTheBar_data()
    {
        QTest::addColumn<NotchTab>("before");
        QTest::addColumn<NotchTab>("after");
        QTest::newRow("to a taller tab") << NotchTab::servers << NotchTab::usage;
        QTest::newRow("to a shorter tab") << NotchTab::usage << NotchTab::servers;
    }
    void tabSwitchShowsNoCardThroughTheBar()
    {
        QFETCH(NotchTab, before);
        QFETCH(NotchTab, after);
        SpringAnimation &motion = root->frameMotion();
        notch->expand(before, true);
        QVERIFY(settle());
        QTRY_VERIFY(root->expandedView() && root->expandedView()->isVisible() && !root->findChild<SnapshotFade *>());
        // The shortcuts' part of the bar, inside its rounded ends and border.
        const auto shortcuts = [&](const QImage &image) {
            NotchExpandedView *live = root->expandedView();
            const QRect bar = live->tabBar()->geometry().translated(live->pos());
            const QRect part(bar.right() - 120, bar.top() + 4, 100, bar.height() - 8);
            return image.copy(QRect(part.topLeft() * image.devicePixelRatio(), part.size() * image.devicePixelRatio()));
        };
        notch->model().setTab(after);
        QTRY_VERIFY(motion.state() == QAbstractAnimation::Running
                    && motion.endValue().toRectF() == notch->model().hitRect());
        motion.pause();
        QList<QImage> frames;
        QList<QImage> sheet;
        for (int ms = 0; ms <= motion.duration(); ms += 16) {
            motion.setCurrentTime(ms);
            const QImage image = picture(root);
            frames << shortcuts(image);
            NotchExpandedView *live = root->expandedView();
            const QRect bar = live->tabBar()->geometry().translated(live->pos());
            sheet << image.copy(bar.adjusted(-20, -70, 20, 10));
        }
        motion.resume();
        QVERIFY(settle());
        const QImage settled = shortcuts(picture(root));
        const QString dir = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
        if (!dir.isEmpty() && !sheet.isEmpty()) {
            QImage contact(sheet.first().width(), sheet.first().height() * int(sheet.size()), QImage::Format_ARGB32);
            contact.fill(Qt::white);
            QPainter painter(&contact);
            for (qsizetype i = 0; i < sheet.size(); ++i)
                painter.drawImage(0, int(i) * sheet.first().height(), sheet[i]);
            painter.end();
            contact.save(dir + "/notch-tab-switch-" + QString(QTest::currentDataTag()).replace(' ', '-') + ".png");
        }
        for (qsizetype i = 0; i < frames.size(); ++i)
            QVERIFY2(frames[i] == settled, qPrintable(QStringLiteral("frame %1 (%2 ms)").arg(i).arg(i * 16)));
    }

    // Leaving during the opening turns the motion round where it is, at its
    // speed, and closes on the closing spring.
    void interruptedOpeningTurnsBack()
    {
        const QRectF closed = notch->model().shownRect();
        notch->expand(std::nullopt, false);
        SpringAnimation &motion = root->frameMotion();
        motion.pause();
        motion.setCurrentTime(80);
        const QRectF midway = notch->model().shownRect();
        const QRectF rate = motion.velocity().toRectF();
        QVERIFY(midway.height() > closed.height() && rate.height() > 0);

        notch->collapse();
        QCOMPARE(motion.spring(), NotchRootView::kCloseSpring);
        motion.pause();
        motion.setCurrentTime(0);
        QCOMPARE(notch->model().shownRect(), midway);
        QVERIFY(qAbs(motion.velocity().toRectF().height() - rate.height()) < 1e-6 * rate.height());
        // Still growing at first (it was moving out), then closing.
        motion.setCurrentTime(16);
        QVERIFY(notch->model().shownRect().height() > midway.height());
        motion.resume();
        QVERIFY(settle());
        QCOMPARE(notch->model().shownRect(), closed);
    }

    // Another tab of another height: the open frame springs to the new
    // height from where it is (also when turned round midway), the window
    // and input shapes following every frame, and settles on the content.
    void openHeightFollowsContentOnSpring()
    {
        notch->expand(NotchTab::usage, true);
        QVERIFY(settle());
        const QRectF usage = notch->model().hitRect();
        SpringAnimation &motion = root->frameMotion();

        notch->model().setTab(NotchTab::servers);
        QTRY_VERIFY(notch->model().hitRect() != usage);
        const QRectF servers = notch->model().hitRect();
        QVERIFY2(std::abs(servers.height() - usage.height()) > 40,
                 qPrintable(QString("%1 vs %2").arg(servers.height()).arg(usage.height())));
        QCOMPARE(servers.width(), usage.width());
        QCOMPARE(motion.state(), QAbstractAnimation::Running);
        QCOMPARE(motion.spring(), NotchRootView::kOpenSpring);
        motion.pause();
        QCOMPARE(motion.endValue().toRectF(), servers);
        const qreal way = servers.height() - usage.height();
        const qreal room = overshootBound(NotchRootView::kOpenSpring) * std::abs(way) + 0.5;
        for (int ms = 0; ms <= motion.duration(); ms += 16) {
            motion.setCurrentTime(ms);
            const QRectF shown = notch->model().shownRect();
            const QString at = QStringLiteral("%1 ms: %2 high").arg(ms).arg(shown.height());
            QCOMPARE(shown.width(), servers.width());
            QCOMPARE(shown.top(), 0.0);
            // Between the two heights, past the new one only by the overshoot.
            const qreal done = (shown.height() - usage.height()) / way;
            QVERIFY2(done >= -1e-9 && done <= 1 + room / std::abs(way), qPrintable(at));
            const qreal slack = notch->hover().trackingSlack();
            QCOMPARE(notch->windowShape().input,
                     QRegion(shown.adjusted(-slack, -slack, slack, slack).toAlignedRect()));
        }

        // Turned round midway: the way back starts where the frame is.
        motion.setCurrentTime(60);
        const QRectF midway = notch->model().shownRect();
        QVERIFY(midway != usage && midway != servers);
        QList<QRectF> origins;
        const auto watch = connect(&motion, &QAbstractAnimation::stateChanged, this, [&](QAbstractAnimation::State state) {
            if (state == QAbstractAnimation::Running)
                origins << motion.startValue().toRectF();
        });
        notch->model().setTab(NotchTab::usage);
        const bool settled = settle();
        disconnect(watch);
        QVERIFY(settled);
        QVERIFY(!origins.isEmpty());
        QCOMPARE(origins.first(), midway);
        QCOMPARE(notch->model().shownRect(), usage);
    }

    // While the hover delay runs, the open look is built unseen and the frame
    // stays closed; leaving before the delay ends drops it, and resting on
    // the tab opens the panel with the look built meanwhile.
    void hoverBuildsTheOpenLookAhead()
    {
        const QRectF closed = notch->model().shownRect();
        const QPoint onTab = root->mapToGlobal(notch->model().hitRect().center().toPoint());
        const QPoint away = root->mapToGlobal(QPoint(5, 590));
        notch->pointerMoved(onTab);
        QVERIFY(notch->hover().expandPending());
        QPointer<NotchExpandedView> prepared = root->expandedView();
        QVERIFY(prepared);
        QVERIFY(prepared->isHidden());
        QCOMPARE(notch->model().shownRect(), closed);
        QCOMPARE(root->frameMotion().state(), QAbstractAnimation::Stopped);

        notch->pointerMoved(away);
        QVERIFY(!root->expandedView());
        QTRY_VERIFY(!prepared);
        QVERIFY(!notch->isExpanded());

        notch->pointerMoved(onTab);
        prepared = root->expandedView();
        QVERIFY(prepared);
        QTRY_VERIFY(notch->isExpanded());
        QCOMPARE(root->expandedView(), prepared.data());
        QVERIFY(settle());
        QTRY_VERIFY(prepared->isVisible());
        QVERIFY(notch->model().shownRect().height() > closed.height() + 100);
    }

    // The look prepared while the hover delay runs is pictured unseen for
    // its fade: its views, which fill themselves only as they show, are
    // filled first, as they will show.
    void preparedLookIsFilledAhead()
    {
        notch->model().setTab(NotchTab::servers);
        root->prepareExpanded();
        QPointer<NotchExpandedView> prepared = root->expandedView();
        QVERIFY(prepared);
        const auto filled = [&] {
            const QList<VisibleRefresh *> refreshes = prepared->findChildren<VisibleRefresh *>();
            return !refreshes.isEmpty() && std::none_of(refreshes.begin(), refreshes.end(), [&](VisibleRefresh *refresh) {
                return refresh->isDirty() && refresh->view()->isVisibleTo(prepared);
            });
        };
        QVERIFY(!filled());
        QTRY_VERIFY(filled());
        QVERIFY(prepared->isHidden());
        QVERIFY(!notch->isExpanded());
        root->dropPrepared();
        QTRY_VERIFY(!prepared);
    }

    // Without a compositor the window grows to the whole panel area while
    // an opening is due, still cut to the tab, so that the opening's first
    // frame resizes nothing; it is cut back to the tab when the opening is
    // dropped, and to the open frame once that has settled.
    void windowGrownForADueOpening()
    {
        const QRectF closed = notch->model().hitRect();
        const QRectF open(60, 0, 660, 264);
        const QRect whole(0, 0, int(NotchGeometry::kPanelWidth), int(NotchGeometry::kPanelHeight));
        const NotchWindowShape atRest = NotchWindowShape::masked(closed, closed, false, closed.toAlignedRect());
        const NotchWindowShape due = NotchWindowShape::masked(closed, closed, false, atRest.window, true);
        QCOMPARE(due.window, whole);
        QCOMPARE(due.mask.boundingRect().translated(due.window.topLeft()),
                 atRest.mask.boundingRect().translated(atRest.window.topLeft()));
        QCOMPARE(due.input, due.mask);

        const NotchWindowShape firstFrame = NotchWindowShape::masked(closed, open, true, due.window);
        QCOMPARE(firstFrame.window, whole);
        QCOMPARE(NotchWindowShape::masked(open, open, true, firstFrame.window).window, open.toAlignedRect());
        QCOMPARE(NotchWindowShape::masked(closed, closed, false, due.window).window, closed.toAlignedRect());
    }

    // The ears follow the collapsed content on their own spring; nothing
    // ticks once the frame has settled.
    void earsSpringAndRest()
    {
        const QRectF before = notch->model().shownRect();
        notch->expand(std::nullopt, false);
        QVERIFY(settle());
        notch->collapse();
        QVERIFY(settle());
        QCOMPARE(notch->model().shownRect(), before);
        QCOMPARE(root->frameMotion().state(), QAbstractAnimation::Stopped);

        store().handleHookEvent(QJsonObject{{"session_id", "s1"}, {"hook_event_name", "UserPromptSubmit"},
                                            {"cwd", fixture->f.env.home()}});
        QTRY_VERIFY(notch->model().hitRect().width() > before.width());
        QCOMPARE(root->frameMotion().spring(), NotchRootView::kEarSpring);
        QVERIFY(notch->model().shownRect().width() < notch->model().hitRect().width());
        QVERIFY(settle());
    }

private:
    AppStore &store() { return *fixture->store; }
};

QTEST_MAIN(NotchMotionTest)
#include "tst_notchmotion.moc"
