// The notch's Actions tab of the real application under Xvfb, with three
// saved actions: opened on the tab at start, closed, and opened again there
// by resting the pointer on the tab, it draws one row per action each time.
// A row is found through the accessibility tree (as a screen reader finds
// it) and counts as drawn when its name's place on screen holds light text.
#include "core/savedaction.h"
#include "services/storage.h"
#include "support/blackbox/accessibletree.h"
#include "support/blackbox/blackbox.h"
#include "support/blackbox/notchwindow.h"

#include <QtTest>

#include <memory>

namespace {

const QByteArray notFirstLaunch = "[General]\nlaunchedBefore=true\n";
const QStringList kNames{"Start dev server", "Run tests", "Deploy preview"};
// A pixel of the notch's light text on its dark glass.
constexpr int kTextLightness = 150;
// The pixels of light text a drawn name has at least.
constexpr int kDrawnPixels = 20;

int lightPixels(const QImage &screen, const QRect &area)
{
    int light = 0;
    const QRect inside = area & screen.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            light += screen.pixelColor(x, y).lightness() >= kTextLightness;
    return light;
}

} // namespace

class ActionsBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;
    AccessibleTree m_tree;

    // The names of the actions whose row shows, and whose name is drawn there.
    QStringList drawnNames(QString *why) const
    {
        QHash<QString, QRect> places;
        m_tree.visit(NotchWindow::title, [&](const AccessibleNode &n) {
            if (kNames.contains(n.name) && n.showing)
                places.insert(n.name, n.extents);
            return false;
        });
        const QImage screen = m_box->display().grab();
        QStringList drawn;
        why->clear();
        for (const QString &name : kNames) {
            const int light = places.contains(name) ? lightPixels(screen, places.value(name)) : -1;
            if (light >= kDrawnPixels)
                drawn.append(name);
            else
                *why += QString("\"%1\": %2; ").arg(name, light < 0 ? "no row" : QString("%1 light pixels").arg(light));
        }
        return drawn;
    }

    void verifyAllDrawn(const QString &label)
    {
        QString why;
        const bool drawn = QTest::qWaitFor([&] { return drawnNames(&why) == kNames; }, 60000);
        m_box->keepScreenshot(label);
        QVERIFY2(drawn, qPrintable(label + ": " + why));
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
        ACCESSIBLETREE_START(m_tree, *m_box);
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", notFirstLaunch);
        QList<SavedAction> actions;
        const QStringList commands{"pnpm dev", "pnpm test", "pnpm deploy --preview"};
        for (int i = 0; i < kNames.size(); ++i)
            actions.append(SavedAction{QUuid::createUuid(), kNames.at(i), commands.at(i), {}});
        QVERIFY(Storage::save(actions, "actions.json"));
    }
    void cleanup() { m_box.reset(); }

    void everyRowDrawnWhenOpenedAndReopenedByHover()
    {
        XvfbDisplay &display = m_box->display();
        AppProcess &app = m_box->launch({"-expandNotch", "YES", "-notchTab", "Actions"}, m_tree.environment());
        QVERIFY(app.waitForStarted());
        QVERIFY(display.waitForWindow(NotchWindow::title, 60000));
        QVERIFY(QTest::qWaitFor([&] { return NotchWindow::openContent(display).has_value(); }, 60000));
        verifyAllDrawn("opened");

        // A click far below the panel closes it.
        const QRect open = *NotchWindow::openContent(display);
        QVERIFY(display.click(QPoint(open.center().x(), display.screen().height - 20)));
        QVERIFY(QTest::qWaitFor([&] { return !NotchWindow::openContent(display); }, 60000));

        // Resting on the tab opens it again, on the Actions tab. The pointer
        // moves by a pixel now and then, as a hand does: a busy app may start
        // following the pointer only after it came to rest.
        const auto window = display.findWindow(NotchWindow::title);
        QVERIFY(window);
        const QPoint onTab(window->geometry.center().x(), 8);
        QVERIFY(display.move(onTab + QPoint(0, 200)));
        bool reopened = false;
        const QDeadlineTimer deadline(60000);
        for (int step = 0; !reopened && !deadline.hasExpired(); ++step) {
            if (step % 50 == 0)
                QVERIFY(display.move(onTab + QPoint(step / 50 % 2, 0)));
            reopened = NotchWindow::openContent(display).has_value();
            QThread::msleep(20);
        }
        QVERIFY2(reopened, "resting on the tab did not open the panel");
        verifyAllDrawn("reopened");
        QVERIFY(app.isRunning());
    }
};

QTEST_MAIN(ActionsBlackBoxTest)
#include "tst_actionsblackbox.moc"
