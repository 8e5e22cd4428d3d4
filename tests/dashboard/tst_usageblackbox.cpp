#include "support/blackbox/blackbox.h"

#include <QDateTime>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// The orange of the active bar's faces, and the ink of its tooltip.
bool warmOrange(const QColor &c)
{
    return c.red() >= 215 && c.green() >= 60 && c.green() <= 200 && c.blue() <= 165 && c.red() - c.blue() >= 90;
}
bool ink(const QColor &c)
{
    return c.red() <= 0x1a && c.green() <= 0x1a && c.blue() <= 0x1a;
}

// The bounding box of the pixels inside area that match.
template<typename Match>
QRect boxOf(const QImage &image, const QRect &area, Match match)
{
    QRect box;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (match(image.pixelColor(x, y)))
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

// The light warm faces of a bar that is not active.
bool plainBarFace(const QColor &c)
{
    return c.red() >= 0xd8 && c.red() - c.blue() >= 6 && c.red() - c.blue() <= 40 && c.green() <= c.red()
        && c.green() >= c.blue();
}

// The middle of the leftmost bar crossing the given row of area.
std::optional<QPoint> leftmostBar(const QImage &image, const QRect &area, int y)
{
    const QRect clipped = area.intersected(image.rect());
    int run = 0;
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (plainBarFace(c) || warmOrange(c)) {
            ++run;
            continue;
        }
        if (run >= 3)
            return QPoint(x - 1 - run / 2, y);
        run = 0;
    }
    return std::nullopt;
}

QString iso(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODate);
}

// A Claude Code session in a fixture home with one reply in each of the last
// `months` calendar months, the newest in this month, each month costlier
// than the one before it.
void writeHistory(TestEnvironment &home, int months)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray lines = QStringLiteral("{\"type\":\"user\",\"sessionId\":\"demo\",\"cwd\":\"/src/demo\","
                                      "\"timestamp\":\"%1\",\"message\":{\"role\":\"user\",\"content\":\"Tidy the build\"}}")
                           .arg(iso(now.addDays(-400)))
                           .toUtf8()
        + "\n";
    for (int k = months - 1; k >= 0; --k) {
        const QDateTime at = k == 0 ? now.addSecs(-30) : now.addMonths(-k);
        lines += QStringLiteral("{\"type\":\"assistant\",\"sessionId\":\"demo\",\"timestamp\":\"%1\","
                                "\"message\":{\"id\":\"m%2\",\"model\":\"claude-sonnet-4-5\","
                                "\"usage\":{\"input_tokens\":20000,\"output_tokens\":%3},"
                                "\"content\":[{\"type\":\"text\",\"text\":\"Done\"}]}}")
                     .arg(iso(at))
                     .arg(k)
                     .arg(100000 * (months - k))
                     .toUtf8()
            + "\n";
    }
    home.writeHomeFile(".claude/projects/-src-demo/demo.jsonl", lines);
}

// The right end of the period switch: on the row through the middle of the
// header's dark export button (the rightmost long run of ink in the top
// part of the window), the first run of light neutral grey left of it.
std::optional<QPoint> periodSwitchEnd(const QImage &screen, const QRect &frame)
{
    const QRect header = QRect(frame.left() + frame.width() / 2, frame.top(), frame.width() / 2, frame.height() / 5)
                             .intersected(screen.rect());
    int bestY = -1, exportLeft = -1;
    for (int y = header.top(); y <= header.bottom(); ++y) {
        int run = 0;
        for (int x = header.right(); x >= header.left(); --x) {
            run = ink(screen.pixelColor(x, y)) ? run + 1 : 0;
            if (run == 40) {
                // Keep the middle row of the button: the last row where it is found.
                bestY = y;
                int left = x;
                while (left > header.left() && ink(screen.pixelColor(left - 1, y)))
                    --left;
                exportLeft = left;
                break;
            }
        }
        if (bestY >= 0 && bestY < y - 1)
            break;
    }
    if (bestY < 0)
        return std::nullopt;
    int top = bestY;
    while (top > header.top() && ink(screen.pixelColor(exportLeft + 20, top - 1)))
        --top;
    const int y = (top + bestY) / 2;
    int run = 0;
    for (int x = exportLeft - 4; x >= header.left(); --x) {
        const QColor c = screen.pixelColor(x, y);
        const bool grey = c.red() == c.green() && c.green() == c.blue() && c.red() >= 220 && c.red() <= 246;
        run = grey ? run + 1 : 0;
        if (run == 5)
            return QPoint(x + 4, y);
    }
    return std::nullopt;
}

} // namespace

class TestUsageBlackBox : public QObject
{
    Q_OBJECT
    std::unique_ptr<BlackBox> m_box;

    // Where the spend growth card lies in the dashboard window: right of the
    // sidebar, below the spark cards, left of the attention card.
    QRect barsArea(const QRect &frame) const
    {
        return QRect(frame.left() + frame.width() / 4, frame.top() + frame.height() * 38 / 100,
                     frame.width() * 37 / 100, frame.height() * 42 / 100);
    }

    // The active (orange) bar once it stands taller than a stub.
    std::optional<QRect> activeBar(const QRect &frame) const
    {
        const QImage screen = m_box->display().grab();
        const QRect bar = boxOf(screen, barsArea(frame), warmOrange);
        if (bar.isNull() || bar.height() < 30)
            return std::nullopt;
        return bar;
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
    }
    void cleanup() { m_box.reset(); }

    void switchRangeAndHoverABar()
    {
        writeHistory(m_box->fixture(), 13);
        m_box->launch({"-page", "Usage"});
        const auto window = m_box->display().waitForWindow("Tarnwick", 60000);
        QVERIFY(window);
        const QRect frame = window->geometry;

        // 6M: the current month's bar is orange and carries its tooltip.
        std::optional<QRect> sixMonths;
        QTRY_VERIFY_WITH_TIMEOUT((sixMonths = activeBar(frame)), 60000);
        m_box->keepScreenshot("six-months");

        // The period switch sits just left of the dark export button in the
        // header; its last segment, 1Y, ends where its light grey track ends.
        const auto oneYear = periodSwitchEnd(m_box->display().grab(), frame);
        QVERIFY2(oneYear, "no period switch left of the export button");
        QVERIFY(m_box->display().click(*oneYear - QPoint(12, 0)));

        // 1Y: twelve slots, so the active bar is narrower and further right.
        std::optional<QRect> year;
        QTRY_VERIFY_WITH_TIMEOUT((year = activeBar(frame)) && year->width() < sixMonths->width() * 3 / 4, 60000);
        QVERIFY(year->right() >= sixMonths->right() - 2);
        m_box->keepScreenshot("one-year");

        // Hover the first bar, the furthest left: its tooltip shows whole.
        // It is found on screen, on a row just above the bars' feet: a
        // position worked out from the active bar's painted width lands a
        // pixel or two of outline times eleven slots off, left of the plot.
        const auto found = leftmostBar(m_box->display().grab(), barsArea(frame), year->bottom() - 3);
        QVERIFY2(found, "no bar left of the active one");
        QVERIFY(found->x() < year->left());
        const QPoint firstBar = *found;
        QVERIFY(m_box->display().move(firstBar));
        QRect tip;
        // A busy app may miss a lone motion event: the pointer moves by a
        // pixel on each try, as a hand would.
        int nudge = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (!(tip = boxOf(m_box->display().grab(), barsArea(frame), ink)).isNull() && tip.right() < year->left())
                || (m_box->display().move(firstBar + QPoint((++nudge % 2), 0)) && false),
            10000);
        m_box->keepScreenshot("hover-first-bar");
        QVERIFY2(frame.contains(tip), qPrintable(QString("tooltip %1,%2 %3x%4 outside the window")
                                                     .arg(tip.x())
                                                     .arg(tip.y())
                                                     .arg(tip.width())
                                                     .arg(tip.height())));
        QVERIFY(tip.width() >= 40 && tip.height() >= 25);
        // With the pointer on a grey bar the current month turns grey.
        QTRY_VERIFY_WITH_TIMEOUT(!activeBar(frame) || activeBar(frame)->right() < year->left(), 60000);
    }

    void emptyHome()
    {
        m_box->launch({"-page", "Usage"});
        const auto window = m_box->display().waitForWindow("Tarnwick", 60000);
        QVERIFY(window);
        // Without usage the current month is an orange stub with its $0 tooltip.
        QVERIFY(m_box->display().waitForColour(barsArea(window->geometry), QColor(0xFF9A5C), 2, 60000));
        QVERIFY(m_box->display().waitForColour(barsArea(window->geometry), QColor(0x111111), 0, 60000));
        m_box->keepScreenshot("empty-home");
    }
};

QTEST_MAIN(TestUsageBlackBox)
#include "tst_usageblackbox.moc"
