/*
 * Launches the application through a BlackBox, finds the controls of its settings page by their
 * colour in screenshots, clicks them and reads the JSON files to see what came of it. init()
 * starts a new box for each test and cleanup() ends it. The port and Claude's settings are written
 * before launch(), so the program finds them when it starts. Since nothing reports back directly,
 * each step polls the screen or a file for up to 60 seconds before the next one is taken.
 */
#include "core/appsettings.h"
#include "services/hookinstaller.h"
#include "services/storage.h"
#include "support/blackbox/blackbox.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

// A file that is absent, unreadable or not valid JSON gives an empty object, so a poll for a key
// simply goes on waiting.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

} // namespace

class TestSettingsBlackBox : public QObject
{
    Q_OBJECT
    std::unique_ptr<BlackBox> m_box;

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
    }
    // QtTest calls this after a failed test too, so the box does not outlive its test.
    void cleanup() { m_box.reset(); }

    void connectHooksThenHideTheTrayIcon()
    {
        AppSettings settings;
        settings.hookPort = m_box->hookPort();
        QVERIFY(Storage::save(settings, QStringLiteral("settings.json")));
        // The "model" key belongs to the user and has to survive the writing of the hooks.
        m_box->fixture().writeHomeFile(".claude/settings.json", "{\"model\": \"opus\"}");

        m_box->launch({"-page", "Settings"});
        const auto window = m_box->display().waitForWindow("Tarnwick", 60000);
        QVERIFY(window);
        // Search areas are fractions of the frame, so they move with the window. For a 1000 by 800
        // window at the origin hooksRow starts at 300, 160 and measures 320 by 200.
        const QRect frame = window->geometry;
        // The hooks card's dark button stands in the left card, right of the listener text.
        const QRect hooksRow(frame.left() + frame.width() * 30 / 100, frame.top() + frame.height() * 20 / 100,
                             frame.width() * 32 / 100, frame.height() * 25 / 100);
        // The assignment stands inside the polled condition, so each try takes a new screenshot
        // until the button has been painted.
        QList<QPoint> buttons;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(buttons = findSolidRuns(m_box->display().grab(), hooksRow, QColor(0x111111), 40)).isEmpty(), 60000);
        m_box->keepScreenshot("not-connected");
        QVERIFY(m_box->display().click(buttons.first()));

        const QString claude = m_box->fixture().home() + "/.claude/settings.json";
        QTRY_VERIFY_WITH_TIMEOUT(readJson(claude).contains("hooks"), 60000);
        const QJsonObject written = readJson(claude);
        QCOMPARE(written.value("model").toString(), QString("opus"));
        QVERIFY(QFile::exists(HookInstaller::backupPath()));
        QVERIFY(QString::fromUtf8(QJsonDocument(written).toJson()).count(HookInstaller::marker) == 9);
        m_box->keepScreenshot("connected");

        // Disconnect, left of the dark Reinstall, with the pointer left resting
        // on the lifted card: the dark "Connect hooks" shows at once, not a
        // stale picture of the card over it.
        QList<QPoint> reinstall;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(reinstall = findSolidRuns(m_box->display().grab(), hooksRow, QColor(0x111111), 40)).isEmpty(), 60000);
        const QPoint disconnect = reinstall.first() - QPoint(96, 0);
        QVERIFY(m_box->display().move(disconnect));
        QVERIFY(m_box->display().click(disconnect));
        QTRY_VERIFY_WITH_TIMEOUT(!readJson(claude).contains("hooks"), 60000);
        // The dark button is looked for afresh, as the points found before the click belong to the
        // card's earlier state.
        QList<QPoint> connectAgain;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(connectAgain = findSolidRuns(m_box->display().grab(), hooksRow, QColor(0x111111), 40)).isEmpty(), 60000);
        m_box->keepScreenshot("disconnected-pointer-resting");
        QVERIFY(m_box->display().click(connectAgain.first()));
        QTRY_VERIFY_WITH_TIMEOUT(readJson(claude).contains("hooks"), 60000);

        // "Show menu bar icon": the third switch of the right-hand card in the last row.
        const QRect appCard(frame.left() + frame.width() * 60 / 100, frame.top() + frame.height() * 60 / 100,
                            frame.width() * 40 / 100, frame.height() * 30 / 100);
        // A single picture serves the whole scan, so all three points belong to the same state of
        // the page.
        const QImage screen = m_box->display().grab();
        QList<QPoint> switches;
        for (int y = appCard.top(); y <= appCard.bottom() && switches.size() < 3; ++y) {
            // An "on" switch track is a run of the accent colour; take one point per switch.
            for (int x = appCard.right(); x >= appCard.left(); --x) {
                const QColor c = screen.pixelColor(x, y);
                if (c.blue() > 200 && c.red() < 120 && c.green() < 140) {
                    // A track is seen in many pixel rows, but counts once. One first met at y =
                    // 100 is stored as y = 108, and rows up to 128 are then skipped. The offsets
                    // of 8 move the point from the track's top right edge to its inside.
                    if (switches.isEmpty() || y - switches.last().y() > 20)
                        switches.append(QPoint(x - 8, y + 8));
                    break;
                }
            }
        }
        // Makes sure that at(2) exists, and that the third switch is counted from the first one.
        QCOMPARE(switches.size(), 3);
        QVERIFY(m_box->display().click(switches.at(2)));
        const QString ours = Storage::dir() + "/settings.json";
        QTRY_VERIFY_WITH_TIMEOUT(readJson(ours).value("showMenuBarIcon") == QJsonValue(false), 60000);
        // The switch above keeps its value: only the clicked setting was changed.
        QVERIFY(readJson(ours).value("notifyOnFinish").toBool());
        m_box->keepScreenshot("tray-off");
    }
};

QTEST_MAIN(TestSettingsBlackBox)
#include "tst_settingsblackbox.moc"
