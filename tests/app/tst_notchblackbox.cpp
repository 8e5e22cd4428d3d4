// The notch of the real application under Xvfb: the pointer resting on the
// tab opens it with its header, tab and tab bar, and a click on a tab icon
// switches the tab.
#include "support/blackbox/blackbox.h"
#include "support/blackbox/notchwindow.h"

#include <QtTest>

namespace {

const QByteArray notFirstLaunch = "[General]\nlaunchedBefore=true\n";
constexpr int kBarWidth = 357, kBarHeight = 36, kBarBottomGap = 12;
constexpr int kButtonPitch = 38, kButtonWidth = 34, kButtonHeight = 28, kBarPadding = 4;
const QColor kSelectedIcon(255, 255, 255);
constexpr int kIconTolerance = 60;       // muted icons stay far below white, thin lit strokes near it

} // namespace

class NotchBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;

    // The open panel's content in screen coordinates, or none while it is closed.
    std::optional<QRect> openContent() const { return NotchWindow::openContent(m_box->display()); }

    // Rests the pointer on the tab until the panel opens. The pointer moves
    // by a pixel now and then, as a hand does: a busy app may start following
    // the pointer only after it came to rest.
    std::optional<QRect> openByHover(QPoint tab)
    {
        const QDeadlineTimer deadline(60000); // a loaded machine starts the app slowly
        for (int step = 0; !deadline.hasExpired(); ++step) {
            if (step % 50 == 0 && !m_box->display().move(tab + QPoint(step / 50 % 2, 0)))
                return std::nullopt;
            if (const auto content = openContent())
                return content;
            QThread::msleep(20);
        }
        return std::nullopt;
    }

    // Whether tab icon index is lit where the tab bar is now (the panel's
    // height follows the tab's content).
    bool tabLit(int index) const
    {
        const auto content = openContent();
        return content && lit(tabButton(*content, index));
    }

    static QRect tabButton(const QRect &content, int index)
    {
        const int barLeft = content.center().x() + 1 - kBarWidth / 2;
        const int barTop = content.bottom() + 1 - kBarBottomGap - kBarHeight;
        return QRect(barLeft + kBarPadding + index * kButtonPitch, barTop + kBarPadding, kButtonWidth, kButtonHeight);
    }

    // Clicks tab icon index where the tab bar is now, until it is lit. The
    // panel's height follows the tab's content, which changes when the first
    // index snapshot arrives, so the bar's place is read afresh each time.
    bool clickTab(int index)
    {
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            const auto content = openContent();
            if (content && !m_box->display().click(tabButton(*content, index).center()))
                return false;
            const QDeadlineTimer settle(2000);
            while (!settle.hasExpired()) {
                if (tabLit(index))
                    return true;
                QThread::msleep(20);
            }
        }
        return false;
    }

    bool lit(const QRect &button) const
    {
        return findColour(m_box->display().grab(), button, kSelectedIcon, kIconTolerance).has_value();
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
    }
    void cleanup() { m_box.reset(); }

    void hoverOpensAndTabIconsSwitch()
    {
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", notFirstLaunch);
        AppProcess &app = m_box->launch();
        QVERIFY(app.waitForStarted());
        const auto window = m_box->display().waitForWindow(NotchWindow::title, 60000);
        QVERIFY(window);

        // Rest the pointer on the tab at the top centre.
        const auto content = openByHover(QPoint(window->geometry.center().x(), 8));
        QVERIFY2(content, "the notch did not open, or its input shape is not the content and its slack");

        // Faded in: the sessions icon is lit, the routes icon muted.
        QTRY_VERIFY_WITH_TIMEOUT(tabLit(0), 60000);
        QVERIFY(!tabLit(3));
        // The header's title in the top left, the tab's card between.
        const QImage screen = m_box->display().grab();
        QVERIFY(findColour(screen, QRect(content->left() + 14, content->top() + 10, 100, 30), QColor(235, 235, 235), 12));
        QVERIFY(findColour(screen, QRect(content->left() + 14, content->top() + 50, 612, 300), QColor(128, 128, 128), 12));
        m_box->keepScreenshot("sessions");

        QVERIFY(clickTab(3));
        QTRY_VERIFY_WITH_TIMEOUT(!tabLit(0), 60000);
        m_box->keepScreenshot("routes");
        QVERIFY(app.isRunning());
    }
};

QTEST_MAIN(NotchBlackBoxTest)
#include "tst_notchblackbox.moc"
