// Desktop widgets of the real application under Xvfb (no window manager,
// no compositor), watched from outside: where they open, a drag by the
// pointer saved to widgets.json, the same place after a restart, a position
// off every screen brought back, and the close button.
#include "core/appsettings.h"
#include "core/widgetspec.h"
#include "services/storage.h"
#include "support/blackbox/blackbox.h"
#include "theme/ds.h"

#include <QTcpServer>
#include <QtTest>

namespace {
constexpr auto kTitle = "Tarnwick widget";
const QRect kScreen(0, 0, 1600, 1000);
// Padding 14, then the header line with its 18-point close button at the right.
QPoint closeButton(const QRect &window) { return {window.right() - 14 - 8, window.top() + 14 + 9}; }
// The card's bottom padding: background, where a press drags.
QPoint grip(const QRect &window) { return {window.center().x(), window.bottom() - 5}; }
QPoint bottomLeft(const QRect &window) { return {window.left(), window.bottom() + 1}; }
// The card's bottom padding, clear of the rounded corners.
QRect bottomPadding(const QRect &window) { return {window.left() + 16, window.bottom() - 9, window.width() - 32, 6}; }
// The card's fill as it shows without a compositor.
QColor cardFill()
{
    // The opaque glass (no compositor here) under the card's faint white.
    const qreal alpha = DS::notchCard().alphaF();
    const QColor glass = DS::notchTint();
    const auto over = [&](float under, float top) { return float(under * (1 - alpha) + top * alpha); };
    return QColor::fromRgbF(over(glass.redF(), DS::notchCard().redF()), over(glass.greenF(), DS::notchCard().greenF()),
                            over(glass.blueF(), DS::notchCard().blueF()));
}
}

class WidgetsBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;
    AppProcess *m_app = nullptr;

    QList<XWindow> widgets() const
    {
        QList<XWindow> found;
        for (const XWindow &w : m_box->display().windows())
            if (w.title == kTitle && w.viewable)
                found << w;
        return found;
    }
    QList<XWindow> waitForWidgets(int count, int timeoutMs = 60000) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (const auto found = widgets(); found.size() == count)
                return found;
            QTest::qWait(50);
        }
        return widgets();
    }
    std::optional<XWindow> widgetAt(const QList<XWindow> &all, const QPoint &corner) const
    {
        for (const XWindow &w : all)
            if (bottomLeft(w.geometry) == corner)
                return w;
        return std::nullopt;
    }
    QList<WidgetSpec> saved() const
    {
        return Storage::load<QList<WidgetSpec>>("widgets.json").value_or(QList<WidgetSpec>());
    }
    bool start()
    {
        m_app = &m_box->launch();
        return m_app->waitForStarted();
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
        AppSettings settings;
        settings.hookPort = m_box->hookPort();
        QVERIFY(Storage::save(settings, "settings.json"));
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
    }
    void cleanup() { m_box.reset(); }

    void dragRestartOffScreenAndClose()
    {
        WidgetSpec usage, away;
        usage.kind = WidgetKind::usage;
        away.kind = WidgetKind::activity;
        away.x = 5000; // a monitor that is gone
        away.y = 400;
        QVERIFY(Storage::save(QList<WidgetSpec>{usage, away}, "widgets.json"));

        QVERIFY(start());
        QList<XWindow> shown = waitForWidgets(2);
        QCOMPARE(shown.size(), 2);
        const auto first = widgetAt(shown, QPoint(1270, 240));
        QVERIFY2(first, qPrintable(QString("first slot empty; at %1,%2 and %3,%4")
                                       .arg(bottomLeft(shown[0].geometry).x()).arg(bottomLeft(shown[0].geometry).y())
                                       .arg(bottomLeft(shown[1].geometry).x()).arg(bottomLeft(shown[1].geometry).y())));
        QCOMPARE(first->geometry.width(), 290);
        for (const XWindow &w : shown) {
            QVERIFY2(kScreen.contains(w.geometry), qPrintable(QString::number(w.geometry.x())));
            // Mapped is not painted: the screenshot waits for each card's fill.
            QVERIFY2(m_box->display().waitForColour(bottomPadding(w.geometry), cardFill(), 2),
                     qPrintable(QString("widget at %1,%2 not painted").arg(w.geometry.x()).arg(w.geometry.y())));
        }
        m_box->keepScreenshot("two-widgets");

        // Drag the usage widget 500 left and 300 down.
        const QPoint target = QPoint(1270 - 500, 240 + 300);
        QVERIFY(m_box->display().drag(grip(first->geometry), grip(first->geometry) + QPoint(-500, 300)));
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && saved().value(0).x != std::optional<double>(target.x()))
            QTest::qWait(50);
        QCOMPARE(saved().value(0).x, std::optional<double>(target.x()));
        QCOMPARE(saved().value(0).y, std::optional<double>(target.y()));
        QCOMPARE(saved().value(1).x, std::optional<double>(5000)); // kept until the user moves it
        QVERIFY(widgetAt(widgets(), target));

        // The same places after a restart.
        m_app->stop();
        QVERIFY(waitForWidgets(0).isEmpty());
        QVERIFY(start());
        shown = waitForWidgets(2);
        QCOMPARE(shown.size(), 2);
        const auto moved = widgetAt(shown, target);
        QVERIFY(moved);

        // The close button unpins: gone from the screen and from the file.
        QVERIFY(m_box->display().click(closeButton(moved->geometry)));
        QCOMPARE(waitForWidgets(1).size(), 1);
        deadline = QDeadlineTimer(60000);
        while (!deadline.hasExpired() && saved().size() != 1)
            QTest::qWait(50);
        QCOMPARE(saved().size(), 1);
        QCOMPARE(saved().value(0).id, away.id);
        QVERIFY(m_app->isRunning());
    }
};

QTEST_MAIN(WidgetsBlackBoxTest)
#include "tst_widgetsblackbox.moc"
