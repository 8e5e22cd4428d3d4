// Every dashboard page of the real application under its own X server, opened
// through the sidebar on an empty home and on a home with thousands of
// sessions: each shows, and the application keeps running.

#include "core/date.h"
#include "support/blackbox/accessibletree.h"
#include "support/blackbox/blackbox.h"
#include "theme/ds.h"

#include <QDateTime>
#include <QtTest>

#include <memory>

namespace {

const QString dashboard = QStringLiteral("Tarnwick");
constexpr int heavySessions = 3000;

QString iso(Date date)
{
    return date.toDateTime().toString(Qt::ISODateWithMs);
}

// Claude Code sessions over 400 days in 40 projects, a prompt and a reply each.
void writeHeavyHome(TestEnvironment &home)
{
    const Date now = Date::now();
    for (int i = 0; i < heavySessions; ++i) {
        const QString id = QStringLiteral("heavy-%1").arg(i);
        const QString folder = QStringLiteral("/src/project-%1").arg(i % 40);
        const Date at = now.addSeconds(-(i * 400.0 * 86400 / heavySessions) - 600);
        const QByteArray lines =
            QStringLiteral("{\"type\":\"user\",\"sessionId\":\"%1\",\"cwd\":\"%2\",\"timestamp\":\"%3\","
                           "\"message\":{\"role\":\"user\",\"content\":\"Task %1\"}}\n"
                           "{\"type\":\"assistant\",\"sessionId\":\"%1\",\"cwd\":\"%2\",\"timestamp\":\"%4\","
                           "\"message\":{\"id\":\"m-%1\",\"model\":\"claude-sonnet-4-5\",\"usage\":{\"input_tokens\":%5,"
                           "\"output_tokens\":%6,\"cache_read_input_tokens\":%7},"
                           "\"content\":[{\"type\":\"text\",\"text\":\"Done\"}]}}\n")
                .arg(id, folder, iso(at), iso(at.addSeconds(40)))
                .arg(1000 + i % 700)
                .arg(300 + i % 300)
                .arg(20000 + i % 9000)
                .toUtf8();
        home.writeHomeFile(".claude/projects/-" + QString(folder).replace('/', '-') + "/" + id + ".jsonl", lines);
    }
}

const QStringList pages{"Overview", "Usage",   "Sessions", "Board",   "Chat",    "Servers",
                        "Routes",   "Actions", "Views",    "Widgets", "Settings"};

} // namespace

class PagesBlackBoxTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<BlackBox> m_box;
    std::unique_ptr<AccessibleTree> m_tree;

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

    void everyPageOpens_data()
    {
        QTest::addColumn<bool>("heavy");
        QTest::newRow("empty home") << false;
        QTest::newRow("thousands of sessions") << true;
    }
    void everyPageOpens()
    {
        QFETCH(bool, heavy);
        if (heavy)
            writeHeavyHome(m_box->fixture());
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
        // The sidebar's rows, read through the accessibility bus from a first
        // run (which also indexes the home): they stay where they are.
        AppProcess &reader = m_box->launch({"-page", "Overview"}, m_tree->environment());
        QVERIFY(reader.waitForStarted());
        QVERIFY(m_tree->waitFor(dashboard, [](const AccessibleNode &n) { return n.name == "Settings"; }, 60000));
        QHash<QString, QRect> rows;
        for (const QString &page : pages) {
            const auto row = m_tree->leftmost(dashboard, page);
            QVERIFY2(row, qPrintable("no sidebar row " + page));
            rows.insert(page, row->extents);
        }
        reader.stop();
        QVERIFY(reader.waitForExit(60000));

        // Without a screen reader: a tree of thousands of table cells is not what this run measures.
        AppProcess &app = m_box->launch({"-page", "Overview"});
        QVERIFY(app.waitForStarted());
        QVERIFY(m_box->display().waitForWindow(dashboard, 60000));
        for (const QString &page : pages) {
            const QRect row = rows.value(page);
            QVERIFY(m_box->display().click(row.center()));
            // The chosen row's icon sits on a dark tile.
            const QRect icon(row.left(), row.top(), 40, row.height());
            QVERIFY2(m_box->display().waitForColour(icon, DS::ink(), 4, 60000), qPrintable(page + " was not chosen"));
            m_box->keepScreenshot(page);
            QVERIFY2(app.isRunning(), qPrintable(QStringLiteral("the application ended on %1 (%2, exit code %3)")
                                                     .arg(page, app.crashed() ? "crashed" : "quit")
                                                     .arg(app.exitCode())));
        }
        QVERIFY(!app.crashed());
    }
};

QTEST_MAIN(PagesBlackBoxTest)
#include "tst_pagesblackbox.moc"
