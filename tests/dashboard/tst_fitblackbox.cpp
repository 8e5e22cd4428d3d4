// Every dashboard page of the real application, at the window's minimum size
// and at a large one, in English and in German, read through the
// accessibility tree as a screen reader sees it: every control and status
// text lies wholly inside the window (across; pages scroll down), none is cut
// to "…", and the controls a page is for are there.

#include "core/date.h"
#include "support/blackbox/accessibletree.h"
#include "support/blackbox/blackbox.h"
#include "theme/ds.h"

#include <QDateTime>
#include <QtTest>

#include <memory>

namespace {

const QString dashboard = QStringLiteral("Tarnwick");
constexpr int kUserCardHalf = 29; // half the sidebar's user card: a 38 px monogram and 10 px around it

QString iso(Date date)
{
    return date.toDateTime().toString(Qt::ISODateWithMs);
}

// Claude Code sessions over 300 days in projects with long names, each with
// large token counts, so figures and captions run long.
void writeHome(TestEnvironment &home)
{
    const Date now = Date::now();
    for (int i = 0; i < 240; ++i) {
        const QString id = QStringLiteral("fit-%1").arg(i);
        const QString folder = QStringLiteral("/src/a-project-with-a-rather-long-name-%1").arg(i % 12);
        const Date at = now.addSeconds(-(i * 300.0 * 86400 / 240) - 900);
        const QByteArray lines =
            QStringLiteral("{\"type\":\"user\",\"sessionId\":\"%1\",\"cwd\":\"%2\",\"timestamp\":\"%3\","
                           "\"message\":{\"role\":\"user\",\"content\":\"Task %1\"}}\n"
                           "{\"type\":\"assistant\",\"sessionId\":\"%1\",\"cwd\":\"%2\",\"timestamp\":\"%4\","
                           "\"message\":{\"id\":\"m-%1\",\"model\":\"claude-opus-4-1\",\"usage\":{\"input_tokens\":%5,"
                           "\"output_tokens\":%6,\"cache_read_input_tokens\":%7,\"cache_creation_input_tokens\":%8},"
                           "\"content\":[{\"type\":\"text\",\"text\":\"Done\"}]}}\n")
                .arg(id, folder, iso(at), iso(at.addSeconds(40)))
                .arg(90000 + i * 1000)
                .arg(40000 + i * 300)
                .arg(9000000 + i * 90000)
                .arg(300000 + i * 1000)
                .toUtf8();
        home.writeHomeFile(".claude/projects/-" + QString(folder).replace('/', '-') + "/" + id + ".jsonl", lines);
    }
}

const QStringList pages{"Overview", "Usage",   "Sessions", "Board",   "Chat",    "Servers",
                        "Routes",   "Actions", "Views",    "Widgets", "Settings"};

// The controls each page is for, by accessible name: they must be on it.
const QHash<QString, QStringList> requiredControls{
    {"Overview", {"Search", "Notifications", "Time range", "Export"}},
    {"Usage", {"Search", "Notifications", "Time range", "Export", "Recent sessions"}},
    // The table's columns share its width, Status and Action (with the row
    // menu) the last of them: inside the window when the table is.
    {"Sessions", {"Search", "Notifications", "All agents", "Export", "All sessions"}},
    {"Actions", {"Search", "Choose a folder", "Add"}},
    {"Settings",
     {"Search", "Monthly budget ($)", "Monthly token target", "Monthly session target", "Limit warning (%)",
      "Claude 5h token limit (0 = auto)", "Claude weekly token limit (0 = auto)", "Launch at login"}},
};

// Roles of what a user reads or works: controls and status texts.
const QStringList checkedRoles{"push button", "toggle button", "check box",     "radio button", "combo box",
                               "text",        "spin button",   "column header", "label",        "page tab",
                               "table"};

// What is wrong with the page as the tree shows it, in window: controls
// reaching past its left or right edge, texts cut, required controls missing.
QStringList faults(const QList<AccessibleNode> &nodes, const QRect &window, const QStringList &required,
                   bool checkCuts)
{
    QStringList found;
    QStringList seen;
    for (const AccessibleNode &node : nodes) {
        if (!node.showing || node.extents.width() <= 0 || node.extents.height() <= 0)
            continue;
        // A text cut to fit says so: its description is what shows, the
        // start of its name and "…" (a field's placeholder is no such text).
        const QString &shown = node.description;
        if (checkCuts && shown.endsWith(QChar(0x2026)) && shown != node.name && node.name.startsWith(shown.chopped(1)))
            found << QStringLiteral("%1 \"%2\" is cut to \"%3\"").arg(node.role, node.name, shown);
        if (!checkedRoles.contains(node.role) && !required.contains(node.name))
            continue;
        seen << node.name;
        if (node.extents.left() < window.left() || node.extents.right() > window.right())
            found << QStringLiteral("%1 \"%2\" at %3..%4 (window %5..%6)")
                         .arg(node.role, node.name)
                         .arg(node.extents.left())
                         .arg(node.extents.right())
                         .arg(window.left())
                         .arg(window.right());
    }
    for (const QString &name : required)
        if (!seen.contains(name))
            found << QStringLiteral("no \"%1\"").arg(name);
    return found;
}

} // namespace

class FitBlackBoxTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<BlackBox> m_box;
    std::unique_ptr<AccessibleTree> m_tree;

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>(XvfbScreen{2000, 1300, 24});
        BLACKBOX_START(*m_box);
        m_tree = std::make_unique<AccessibleTree>();
        ACCESSIBLETREE_START(*m_tree, *m_box);
    }
    void cleanup()
    {
        m_box.reset();
        m_tree.reset();
    }

    void everyPageFits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("locale");
        for (const QSize size : {QSize(1080, 700), QSize(1920, 1200)})
            for (const char *locale : {"en_US", "de_DE"})
                QTest::addRow("%dx%d %s", size.width(), size.height(), locale) << size << QString(locale);
    }
    void everyPageFits()
    {
        QFETCH(QSize, size);
        QFETCH(QString, locale);
        writeHome(m_box->fixture());
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
        QProcessEnvironment environment = m_tree->environment();
        environment.insert("LANG", locale + ".UTF-8");
        environment.insert("LC_ALL", locale + ".UTF-8");
        AppProcess &app = m_box->launch({"-page", "Overview"}, environment);
        QVERIFY(app.waitForStarted());
        const auto window = m_box->display().waitForWindow(dashboard, 60000);
        QVERIFY(window);
        QVERIFY(m_box->display().place(window->id, QRect(QPoint(0, 0), size)));
        QRect frame;
        QDeadlineTimer sized(10000);
        do {
            if (const auto now = m_box->display().findWindow(dashboard))
                frame = now->geometry;
            if (frame.size() == size)
                break;
            QTest::qWait(100);
        } while (!sized.hasExpired());
        QCOMPARE(frame.size(), size);
        // Indexing done: the sidebar's last row is there.
        QVERIFY(m_tree->waitFor(dashboard, [](const AccessibleNode &n) { return n.name == "Settings"; }, 60000));

        const QString label = QStringLiteral("%1x%2-%3").arg(size.width()).arg(size.height()).arg(locale);
        for (const QString &page : pages) {
            // Every row keeps its full height; in a low window the list
            // scrolls (by the wheel) to bring a row whole into sight above
            // the user card.
            auto row = m_tree->leftmost(dashboard, page);
            QVERIFY2(row, qPrintable("no sidebar row " + page));
            const auto more = m_tree->leftmost(dashboard, "More");
            QVERIFY2(more, "no user card menu");
            const int cardTop = more->extents.center().y() - kUserCardHalf;
            QCOMPARE(row->extents.height(), 42);
            for (int turn = 0; turn < 30 && row->extents.bottom() >= cardTop; ++turn) {
                QVERIFY(m_box->display().click(QPoint(row->extents.center().x(), cardTop - 60), 5));
                QTest::qWait(100);
                row = m_tree->leftmost(dashboard, page);
                QVERIFY(row);
            }
            QVERIFY2(row->extents.top() >= frame.top() && row->extents.bottom() < cardTop,
                     qPrintable(QStringLiteral("%1 row at %2..%3, user card from %4")
                                    .arg(page)
                                    .arg(row->extents.top())
                                    .arg(row->extents.bottom())
                                    .arg(cardTop)));
            QVERIFY(m_box->display().click(row->extents.center()));
            const QRect icon(row->extents.left(), row->extents.top(), 40, row->extents.height());
            QVERIFY2(m_box->display().waitForColour(icon, DS::ink(), 4, 60000), qPrintable(page + " was not chosen"));

            // Polled: the page lays out and fills in after it is shown.
            QStringList found;
            QDeadlineTimer deadline(60000);
            do {
                // The chat's rows and header are checked for cut texts by the chat's own tests.
                found = faults(m_tree->nodes(dashboard), frame, requiredControls.value(page), page != "Chat");
                if (found.isEmpty())
                    break;
                QTest::qWait(300);
            } while (!deadline.hasExpired());
            m_box->keepScreenshot(page + "-" + label);
            QVERIFY2(found.isEmpty(), qPrintable(page + " at " + label + ":\n  " + found.join("\n  ")));
        }
        QVERIFY(app.isRunning());
    }
};

QTEST_MAIN(FitBlackBoxTest)
#include "tst_fitblackbox.moc"
