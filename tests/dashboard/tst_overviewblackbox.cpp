// The overview page of the real application under its own X server, in a zone
// half an hour off the hour, read back through its accessible names: the month
// tiles and the range metrics say what the analytics give for the same home.

#include "store/appstore.h"
#include "store/overviewfigures.h"
#include "support/blackbox/accessibletree.h"
#include "support/blackbox/blackbox.h"

#include <QDateTime>
#include <QtTest>

#include <memory>

namespace {

const QString dashboard = QStringLiteral("Tarnwick");
const QByteArray zoneName = "Asia/Kolkata";

QString iso(Date date)
{
    return date.toDateTime().toString(Qt::ISODateWithMs);
}

// A Claude Code session in folder, its prompt `age` seconds ago and two
// replies after it, each with its tokens.
void writeSession(TestEnvironment &home, const QString &id, const QString &folder, double age, int scale)
{
    const Date at = Date::now().addSeconds(-age);
    QByteArray lines = QStringLiteral("{\"type\":\"user\",\"sessionId\":\"%1\",\"cwd\":\"%2\",\"timestamp\":\"%3\","
                                      "\"message\":{\"role\":\"user\",\"content\":\"Work on %1\"}}\n")
                           .arg(id, folder, iso(at))
                           .toUtf8();
    for (int reply = 0; reply < 2; ++reply) {
        lines += QStringLiteral("{\"type\":\"assistant\",\"sessionId\":\"%1\",\"cwd\":\"%2\",\"timestamp\":\"%3\","
                                "\"message\":{\"id\":\"m-%1-%4\",\"model\":\"claude-sonnet-4-5\",\"usage\":{"
                                "\"input_tokens\":%5,\"output_tokens\":%6,\"cache_read_input_tokens\":%7,"
                                "\"cache_creation_input_tokens\":%8},\"content\":[{\"type\":\"text\",\"text\":\"Done %4\"}]}}\n")
                     .arg(id, folder, iso(at.addSeconds(30 + reply)))
                     .arg(reply)
                     .arg(1200 * scale)
                     .arg(800 * scale)
                     .arg(40000 * scale)
                     .arg(3000 * scale)
                     .toUtf8();
    }
    home.writeHomeFile(".claude/projects/-" + QString(folder).replace('/', '-') + "/" + id + ".jsonl", lines);
}

// The texts of the tiles and the metrics in the order the page shows them.
struct Expected
{
    QStringList tiles;
    QStringList metrics;
};

Expected expected(AppStore &store, TimeRange range)
{
    using namespace OverviewFigures;
    const Date now = store.now();
    const QTimeZone &zone = store.zone();
    const QList<UsageBucket> &buckets = store.buckets();
    MonthInputs month;
    month.month = Analytics::monthTotals(buckets, now, zone);
    month.sessionsThisMonth = Analytics::sessionsThisMonth(store.sessions(), now, zone);
    month.fiveHourPercent = store.claudeFiveHour().percent;
    month.now = now;
    const Tiles t = tiles(month, store.settings(), zone);
    const Metrics m =
        metrics(buckets, store.sessions(), range, Analytics::monthForecast(buckets, now, zone), now, zone);
    Expected result;
    for (const Tile *tile : {&t.spend, &t.tokens, &t.sessions, &t.claudeFiveHour})
        result.tiles << tile->value << tile->sub << tile->left << tile->right;
    for (const Metric *metric : {&m.tokens, &m.cacheHit, &m.sessions, &m.avgCost, &m.forecast})
        result.metrics << metric->value << metric->sub;
    return result;
}

// Whether names holds wanted in order (other names may come between).
bool inOrder(const QStringList &names, const QStringList &wanted, QString *missing)
{
    qsizetype from = 0;
    for (const QString &name : wanted) {
        from = names.indexOf(name, from);
        if (from < 0) {
            *missing = name;
            return false;
        }
        ++from;
    }
    return true;
}

QStringList names(const QList<AccessibleNode> &nodes)
{
    QStringList result;
    for (const AccessibleNode &node : nodes)
        result << node.name;
    return result;
}

} // namespace

class OverviewBlackBoxTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<BlackBox> m_box;
    std::unique_ptr<AccessibleTree> m_tree;

    // Polls the page until its names hold wanted in order.
    bool showsInOrder(const QStringList &wanted, QString *missing)
    {
        QDeadlineTimer deadline(60000);
        do {
            if (inOrder(names(m_tree->nodes(dashboard)), wanted, missing))
                return true;
            QTest::qWait(200);
        } while (!deadline.hasExpired());
        return false;
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
        m_tree = std::make_unique<AccessibleTree>();
        ACCESSIBLETREE_START(*m_tree, *m_box);
    }
    void cleanup()
    {
        m_box.reset();
        m_tree.reset();
    }

    void tilesAndMetricsSayWhatTheAnalyticsGive()
    {
        TestEnvironment &home = m_box->fixture();
        // Today, this week, this month (or the last), and long ago: the ranges
        // hold different sessions, the month tiles only the recent ones.
        writeSession(home, "s-now", "/src/web", 1800, 3);
        writeSession(home, "s-days", "/src/web", 3 * 86400.0, 2);
        writeSession(home, "s-weeks", "/src/api", 20 * 86400.0, 5);
        writeSession(home, "s-months", "/src/api", 100 * 86400.0, 7);
        writeSession(home, "s-year", "/src/old", 300 * 86400.0, 1);
        home.writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");

        QProcessEnvironment environment = m_tree->environment();
        environment.insert("TZ", QString::fromLatin1(zoneName));
        m_box->launch({"-page", "Overview"}, environment);
        QVERIFY(m_box->display().waitForWindow(dashboard, 60000));

        // The same home read here, with the same zone.
        AppStoreEnvironment storeEnvironment = AppStoreEnvironment::system();
        storeEnvironment.zone = QTimeZone(zoneName);
        AppStore store(storeEnvironment);
        bool indexed = false;
        store.refreshIndex(true, [&] { indexed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(indexed, 60000);
        QCOMPARE(store.sessions().size(), 5);

        const Expected fourWeeks = expected(store, TimeRange::w4);
        QString missing;
        QVERIFY2(showsInOrder(fourWeeks.tiles + fourWeeks.metrics, &missing), qPrintable("not shown: " + missing));
        m_box->keepScreenshot("four-weeks");

        // The range picker sits between the bell and Export; 1Y is its last segment.
        const QList<AccessibleNode> nodes = m_tree->nodes(dashboard);
        const auto find = [&](const QString &name) {
            return std::find_if(nodes.cbegin(), nodes.cend(), [&](const AccessibleNode &n) { return n.name == name; });
        };
        const auto bell = find("Notifications");
        const auto exportButton = find("Export");
        QVERIFY(bell != nodes.cend() && exportButton != nodes.cend());
        const auto picker = std::find_if(nodes.cbegin(), nodes.cend(), [&](const AccessibleNode &n) {
            return n.extents.left() > bell->extents.right() && n.extents.right() < exportButton->extents.left()
                && qAbs(n.extents.center().y() - bell->extents.center().y()) < 8 && n.extents.width() > 60;
        });
        QVERIFY2(picker != nodes.cend(), "no range picker between the bell and Export");
        QVERIFY(m_box->display().click(
            QPoint(picker->extents.right() - picker->extents.width() / 6, picker->extents.center().y())));

        const Expected year = expected(store, TimeRange::y1);
        QVERIFY(year.metrics != fourWeeks.metrics);
        QCOMPARE(year.tiles, fourWeeks.tiles);
        QVERIFY2(showsInOrder(year.tiles + year.metrics, &missing), qPrintable("not shown after 1Y: " + missing));
        m_box->keepScreenshot("one-year");
    }

    // With nothing changed on disk, the ages on the page still move: read
    // again two minutes later, they say two minutes more.
    void agesMoveWithNothingChanged()
    {
        TestEnvironment &home = m_box->fixture();
        writeSession(home, "s-recent", "/src/web", 180, 1); // replies two and a half minutes ago
        home.writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
        m_box->launch({"-page", "Overview"}, m_tree->environment());
        QVERIFY(m_box->display().waitForWindow(dashboard, 20000));

        const auto ages = [&] {
            QStringList shown;
            for (const QString &name : names(m_tree->nodes(dashboard))) {
                if (name.endsWith(QLatin1String(" ago")))
                    shown << name;
            }
            return shown;
        };
        const auto showing = [&](const QString &age, int timeoutMs) {
            QDeadlineTimer deadline(timeoutMs);
            do {
                if (ages().join('\n').contains(age))
                    return true;
                QTest::qWait(1000);
            } while (!deadline.hasExpired());
            return false;
        };
        QVERIFY2(showing("2 minutes ago", 30000), qPrintable(ages().join(" | ")));
        m_box->keepScreenshot("ages-before");
        // Four minutes ago two minutes later; a generous wait past that.
        QVERIFY2(showing("4 minutes ago", 4 * 60 * 1000), qPrintable(ages().join(" | ")));
        QVERIFY(!ages().join('\n').contains("2 minutes ago"));
        m_box->keepScreenshot("ages-after");
    }
};

QTEST_MAIN(OverviewBlackBoxTest)
#include "tst_overviewblackbox.moc"
