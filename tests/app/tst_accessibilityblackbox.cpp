// The real application read and driven as a screen reader and a keyboard user
// do, under its own X server with a home full of sessions: every dashboard
// page and notch tab names each control that acts, in plain text; the
// segmented switches are groups of radio buttons that their accessibility
// action picks, and the page follows; a Board card opens its chat by its
// action; Tab reaches named controls and Return acts; the figures of the
// Overview, Usage, Sessions and Board pages are read by name (changes in
// words, charts by their summaries and bars, a card's details) and both
// windows are frames. The focus follows an act into the page it opens, and
// failures and results reach a screen reader as events it speaks (a failed
// run or save as a notification that shows; the hooks' outcome and a
// search's count as a status that shows or whose name changes). One start of
// the app serves the whole suite; what it reads of each page is kept as a
// dump beside the screenshots.

#include "core/appsettings.h"
#include "core/date.h"
#include "services/storage.h"
#include "support/blackbox/accessibletree.h"
#include "support/blackbox/blackbox.h"
#include "support/blackbox/notchwindow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTextStream>
#include <QtTest>

#include <memory>

namespace {

const QString dashboard = QStringLiteral("Tarnwick");
const QString notch = QString::fromLatin1(NotchWindow::title);
constexpr int kWaitMs = 20000;
// Tab presses allowed to come back round a page or the notch.
constexpr int kMostTabStops = 120;

// Elements a page must show, by role and a pattern of the name.
using Figures = QList<std::pair<QString, QString>>;

// Roles of elements a user acts on.
const QStringList actingRoles{"push button", "toggle button", "radio button", "check box",    "link",
                              "page tab",    "combo box",     "text",         "spin button",  "slider",
                              "menu item",   "button menu",   "table cell",   "password text"};

const QStringList pages{"Overview", "Usage",   "Sessions", "Board",   "Chat",    "Servers",
                        "Routes",   "Actions", "Views",    "Widgets", "Settings"};
const QStringList notchTabs{"Sessions", "Usage", "Servers", "Routes", "Actions", "Views"};

// Painted controls each page must show, by role and the start of the name.
const QHash<QString, Figures> paintedControls{
    {"Overview", {{"radio button", "7D"}, {"radio button", "By hour"}, {"radio button", "Tokens"}, {"link", "See all"}}},
    {"Usage", {{"radio button", "3M"}}},
    {"Sessions",
     {{"button menu", "All agents"}, {"check box", "Select all"}, {"push button", "Sort by Date, descending"}}},
    {"Board", {{"push button", "Refactor the parser, "}}},
};

QString iso(Date date)
{
    return date.toDateTime().toString(Qt::ISODateWithMs);
}

// A Claude Code session in folder, its prompt `age` seconds ago and a reply.
void writeSession(TestEnvironment &home, const QString &id, const QString &folder, const QString &title, double age,
                  int scale)
{
    const Date at = Date::now().addSeconds(-age);
    const QByteArray lines =
        QStringLiteral("{\"type\":\"user\",\"sessionId\":\"%1\",\"cwd\":\"%2\",\"timestamp\":\"%3\","
                       "\"message\":{\"role\":\"user\",\"content\":\"%4\"}}\n"
                       "{\"type\":\"assistant\",\"sessionId\":\"%1\",\"cwd\":\"%2\",\"timestamp\":\"%5\","
                       "\"message\":{\"id\":\"m-%1\",\"model\":\"claude-sonnet-4-5\",\"usage\":{\"input_tokens\":%6,"
                       "\"output_tokens\":%7,\"cache_read_input_tokens\":%8,\"cache_creation_input_tokens\":%9},"
                       "\"content\":[{\"type\":\"text\",\"text\":\"Done\"}]}}\n")
            .arg(id, folder, iso(at), title, iso(at.addSeconds(20)))
            .arg(1200 * scale)
            .arg(800 * scale)
            .arg(40000 * scale)
            .arg(3000 * scale)
            .toUtf8();
    home.writeHomeFile(".claude/projects/-" + QString(folder).replace('/', '-') + "/" + id + ".jsonl", lines);
}

// Sessions from a minute to most of a year old in three projects: the live
// card, the board, the charts of every range and the tables all have rows.
void writeHome(TestEnvironment &home)
{
    writeSession(home, "s-live", "/src/atlas", "Refactor the parser", 60, 3);
    // In a folder that exists: a reply runs there.
    QDir().mkpath(home.home() + "/notes");
    writeSession(home, "s-hour", home.home() + "/notes", "Write the release notes", 50 * 60, 2);
    writeSession(home, "s-days", "/src/web", "Fix the login form", 3 * 86400.0, 4);
    writeSession(home, "s-weeks", "/src/api", "Add rate limits", 20 * 86400.0, 6);
    writeSession(home, "s-months", "/src/api", "Move to the new queue", 100 * 86400.0, 9);
    writeSession(home, "s-year", "/src/web", "First version", 300 * 86400.0, 1);
    home.writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
    // A fake claude first on the login shell's PATH: it notes its arguments and answers.
    const QString fake = home.writeHomeFile("bin/claude", "#!/bin/sh\n"
                                                          "printf '%s\\n' \"$@\" > \"$HOME/claude-args\"\n"
                                                          "echo 'Fake answer to the reply'\n");
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    home.writeHomeFile(".profile", "export PATH=\"$HOME/bin:$PATH\"\n");
    // A terminal that cannot start (a folder): a Run fails.
    QDir().mkpath(home.home() + "/bin/broken-terminal");
}

// The elements one a line, indented by depth, as a screen reader reads them.
QString treeText(const QList<AccessibleNode> &nodes)
{
    QString text;
    for (const AccessibleNode &n : nodes) {
        text += QString(n.depth * 2, ' ') + QStringLiteral("%1 \"%2\"").arg(n.role, n.name);
        if (!n.description.isEmpty())
            text += QStringLiteral(" (%1)").arg(n.description);
        if (!n.text.isEmpty())
            text += QStringLiteral(" text=\"%1\"").arg(n.text);
        text += QString(n.focused ? " focused" : "") + (n.checked ? " checked" : "") + '\n';
    }
    return text;
}

// Keeps what a screen reader reads of a page beside the screenshots.
void keepTree(const QString &label, const QList<AccessibleNode> &nodes)
{
    QDir().mkpath(BlackBox::artifactsFolder());
    QFile file(BlackBox::artifactsFolder() + "/" + label + ".txt");
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(treeText(nodes).toUtf8());
}

bool hasIsolate(const QString &text)
{
    return text.contains(QChar(0x2066)) || text.contains(QChar(0x2067)) || text.contains(QChar(0x2068))
        || text.contains(QChar(0x2069));
}

// Markup a reader would speak: tags and character entities.
const QRegularExpression markup(QStringLiteral(R"(<\s*/?\s*[A-Za-z!][^>]*>|&(?:[A-Za-z]+|#\d+);)"));

// What is wrong with the names of nodes: acting elements without a name,
// names that carry bidi isolates, descriptions with markup (a rich tooltip
// read as the description) and descriptions that say the name again.
QStringList nameFaults(const QList<AccessibleNode> &nodes)
{
    QStringList faults;
    for (const AccessibleNode &node : nodes) {
        const QString where = QStringLiteral("%1 at %2,%3").arg(node.role).arg(node.extents.x()).arg(node.extents.y());
        if (actingRoles.contains(node.role) && node.name.trimmed().isEmpty())
            faults << "unnamed " + where;
        if (hasIsolate(node.name) || hasIsolate(node.description))
            faults << "isolates in " + where + ": " + node.name;
        if (markup.match(node.description).hasMatch())
            faults << "markup in the description of " + where + ": " + node.description;
        if (!node.name.isEmpty() && node.description.compare(node.name, Qt::CaseInsensitive) == 0)
            faults << "a description that only repeats the name, " + where + ": " + node.name;
    }
    return faults;
}

// The radio buttons of the group named `group`, in order.
QList<AccessibleNode> segments(const QList<AccessibleNode> &nodes, const QString &group)
{
    QList<AccessibleNode> found;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].name != group || nodes[i].role == "radio button")
            continue;
        for (qsizetype j = i + 1; j < nodes.size() && nodes[j].depth > nodes[i].depth; ++j) {
            if (nodes[j].role == "radio button" && nodes[j].depth == nodes[i].depth + 1)
                found << nodes[j];
        }
        break;
    }
    return found;
}

// The elements one a line, indented by depth, for the test log of a failure.
void logTree(const QList<AccessibleNode> &nodes)
{
    for (const AccessibleNode &n : nodes) {
        qInfo().noquote() << QString(n.depth * 2, ' ') + QStringLiteral("%1 \"%2\"%3%4 %5,%6 %7x%8")
                                 .arg(n.role, n.name, n.focused ? " focused" : "", n.checked ? " checked" : "")
                                 .arg(n.extents.x())
                                 .arg(n.extents.y())
                                 .arg(n.extents.width())
                                 .arg(n.extents.height());
    }
}

// Qt names the roles on the bus in its own words: an alert line has the
// notification role, which a screen reader speaks when it shows.
bool alertShown(const AccessibleEvent &e)
{
    return e.role == "notification" && e.member == "StateChanged" && e.detail == "showing" && e.detail1 == 1;
}

// A status line named `name` that appeared, or whose name changed to it.
bool statusTold(const AccessibleEvent &e, const QString &name)
{
    return e.role == "status bar" && e.name == name
        && ((e.member == "StateChanged" && e.detail == "showing" && e.detail1 == 1)
            || (e.member == "PropertyChange" && e.detail == "accessible-name"));
}

QStringList names(const QList<AccessibleNode> &nodes)
{
    QStringList result;
    for (const AccessibleNode &node : nodes)
        result << node.name;
    return result;
}

} // namespace

class AccessibilityBlackBoxTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<BlackBox> m_box;
    std::unique_ptr<AccessibleTree> m_tree;
    AppProcess *m_app = nullptr;

    std::optional<AccessibleNode> find(const QString &window, const std::function<bool(const AccessibleNode &)> &match,
                                       int timeoutMs = kWaitMs) const
    {
        return m_tree->waitFor(window, match, timeoutMs);
    }

    // Opens a dashboard page by its sidebar row's press action and waits for
    // its title (a second element of that name, right of the row).
    bool openPage(const QString &page)
    {
        const auto row = m_tree->leftmost(dashboard, page);
        if (!row || !m_tree->doAction(*row, "Press"))
            return false;
        // The chat page has no title: its list of sessions heads it.
        const QString title = page == "Chat" ? QStringLiteral("SESSIONS") : page;
        return find(dashboard, [&](const AccessibleNode &n) {
                   return n.name == title && n.role == "label" && n.extents.left() > row->extents.right();
               }).has_value();
    }

    // Opens a notch tab by its tab button's press action.
    bool openTab(const QString &tab)
    {
        const auto button = find(notch, [&](const AccessibleNode &n) { return n.name == tab && n.role == "page tab"; });
        return button && m_tree->doAction(*button, "Press");
    }

    // The window's elements once two reads in a row place them alike (the
    // page has laid out and stopped moving after a switch; ages may still tick).
    QList<AccessibleNode> settled(const QString &window) const
    {
        const auto places = [](const QList<AccessibleNode> &nodes) {
            QList<QRect> result;
            for (const AccessibleNode &node : nodes)
                result << node.extents;
            return result;
        };
        QList<AccessibleNode> last = m_tree->nodes(window);
        const QDeadlineTimer deadline(kWaitMs);
        while (!deadline.hasExpired()) {
            QTest::qWait(300);
            QList<AccessibleNode> now = m_tree->nodes(window);
            if (places(now) == places(last))
                return now;
            last = std::move(now);
        }
        return last;
    }

    // Polls until changed() holds, by the clock: one look may take a while.
    static bool becomes(const std::function<bool()> &changed)
    {
        const QDeadlineTimer deadline(kWaitMs);
        do {
            if (changed())
                return true;
            QTest::qWait(200);
        } while (!deadline.hasExpired());
        return changed();
    }

    // The element that holds the keyboard focus in window after one more Tab.
    std::optional<AccessibleNode> tabOnce(const QString &window, const std::optional<AccessibleNode> &before)
    {
        if (!m_box->display().key("Tab"))
            return std::nullopt;
        return find(window, [&](const AccessibleNode &n) {
            return n.focused && (!before || n.path != before->path || n.extents != before->extents);
        });
    }

private slots:
    void initTestCase()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
        m_tree = std::make_unique<AccessibleTree>();
        ACCESSIBLETREE_START(*m_tree, *m_box);
        writeHome(m_box->fixture());
        // A hook port of its own: apps of other suites running beside this
        // one hold the usual port, and Connect hooks would fail for that.
        AppSettings settings;
        settings.hookPort = m_box->hookPort();
        QVERIFY(Storage::save(settings, "settings.json"));
        QVERIFY(m_tree->listen());
        QProcessEnvironment environment = m_tree->environment();
        environment.insert("TERMINAL", m_box->fixture().home() + "/bin/broken-terminal");
        m_app = &m_box->launch({"-page", "Overview", "-expandNotch", "YES", "-notchTab", "Sessions"}, environment);
        QVERIFY(m_app->waitForStarted());
        QVERIFY(m_box->display().waitForWindow(dashboard, kWaitMs));
        QVERIFY(m_box->display().waitForWindow(notch, kWaitMs));
        // Indexed: the live card lists the newest session.
        QVERIFY(find(dashboard, [](const AccessibleNode &n) { return n.name.startsWith("Refactor the parser"); }));
    }
    void cleanupTestCase()
    {
        m_box.reset();
        m_tree.reset();
    }

    void everyPageNamesWhatActs_data()
    {
        QTest::addColumn<QString>("page");
        for (const QString &page : pages)
            QTest::newRow(qPrintable(page)) << page;
    }
    void everyPageNamesWhatActs()
    {
        QFETCH(QString, page);
        if (!openPage(page)) {
            logTree(m_tree->nodes(dashboard));
            QFAIL(qPrintable("could not open " + page));
        }
        const QList<AccessibleNode> nodes = settled(dashboard);
        keepTree("page-" + page, nodes);
        QStringList faults = nameFaults(nodes);
        for (const auto &[role, name] : paintedControls.value(page)) {
            if (std::none_of(nodes.cbegin(), nodes.cend(), [&](const AccessibleNode &n) { return n.role == role && n.name.startsWith(name); }))
                faults << "no " + role + " " + name;
        }
        // Each switch has exactly one segment checked.
        for (const AccessibleNode &node : nodes) {
            const QList<AccessibleNode> shown = segments(nodes, node.name);
            if (node.role != "radio button" && !shown.isEmpty()
                && std::count_if(shown.cbegin(), shown.cend(), [](const AccessibleNode &n) { return n.checked; }) != 1)
                faults << node.name + " has not one segment checked";
        }
        // The current page's row is the checked one of the sidebar's radio buttons.
        const auto row = m_tree->leftmost(dashboard, page);
        if (!row || row->role != "radio button" || !row->checked)
            faults << "the sidebar's " + page + " is not checked";
        else if (std::count_if(nodes.cbegin(), nodes.cend(), [&](const AccessibleNode &n) {
                     return n.role == "radio button" && n.checked && n.extents.left() == row->extents.left();
                 }) != 1)
            faults << "not one sidebar row checked";
        keepTree("read-" + page, nodes);
        if (!faults.isEmpty()) {
            logTree(nodes);
            m_box->keepScreenshot(page);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(page + ": " + faults.join("; ")));
    }

    // Each page read once as a screen reader reads it (kept as an artefact),
    // and a few of its figures found by name: changes in words against the
    // period before, charts by their summaries with their bars or squares,
    // a tile's bar, a card's details and terminal button.
    void figuresAreReadByName_data()
    {
        QTest::addColumn<QString>("page");
        // Role and a pattern the name of some element must match.
        QTest::addColumn<Figures>("figures");
        QTest::newRow("Overview") << "Overview"
                                  << Figures{
                                         {"label", "^(up|down|unchanged at) [0-9.]+% against the previous 4 weeks$"},
                                         {"label", "^(up|down|unchanged at) [0-9.]+ pts against the previous 4 weeks$"},
                                         {"chart", "^Tokens per day, last 4 weeks: highest .+, latest .+"},
                                         {"chart", "^Tokens by weekday and hour, last 4 weeks: highest "},
                                         {"label", "^Mon 12a: .+ tokens$"},
                                         {"chart", "^Token mix, last 4 weeks: highest [0-9]+% \\("},
                                         {"label", "^Cache read: [0-9]+%$"},
                                         {"label", "^Output: .+ tokens, \\$"},
                                         {"label", "^[0-9]+% of the monthly budget$"},
                                         {"label", "of the five-hour limit used, warning at"}};
        QTest::newRow("Usage") << "Usage"
                               << Figures{
                                      {"chart", "^Spend per month, .+ to .+: highest \\$"},
                                      {"label", "^[A-Z][a-z]{2} 20[0-9]{2}: \\$[0-9.]+$"},
                                      {"chart", "^Spend per day, last 6 months: (highest|no data)"},
                                      {"chart", "^Cache hit rate per week, last 6 months: "},
                                      {"label", "^(up|down|unchanged at) [0-9.]+% against the previous 6 months$"},
                                      {"label", "against the first half of the last 6 months$"}};
        QTest::newRow("Sessions") << "Sessions" << Figures{{"radio button", "^Sessions$"}};
        QTest::newRow("Board") << "Board"
                               << Figures{{"radio button", "^Board, [0-9]+ of [0-9]+ working$"},
                                                                      {"push button", "^Open Terminal in atlas$"},
                                                                      {"label", "^Model .+"},
                                                                      {"label", "^Branch |^Folder "},
                                                                      {"label", " tokens in, [0-9.]+[a-zA-Z]? out$"}};
    }
    void figuresAreReadByName()
    {
        QFETCH(QString, page);
        QFETCH(Figures, figures);
        QVERIFY2(openPage(page), qPrintable("could not open " + page));
        const QList<AccessibleNode> nodes = settled(dashboard);
        keepTree("tree-" + page, nodes);
        QStringList missing;
        for (const auto &[role, pattern] : figures) {
            const QRegularExpression name(pattern);
            if (std::none_of(nodes.cbegin(), nodes.cend(),
                             [&](const AccessibleNode &n) { return n.role == role && name.match(n.name).hasMatch(); }))
                missing << role + " /" + pattern + "/";
        }
        // No change anywhere is read as an arrow.
        for (const AccessibleNode &node : nodes) {
            if (node.name.contains(QChar(0x2191)) || node.name.contains(QChar(0x2193)))
                missing << "an arrow in " + node.role + " " + node.name;
        }
        if (!missing.isEmpty())
            logTree(nodes);
        QVERIFY2(missing.isEmpty(), qPrintable(page + ": " + missing.join("; ")));
    }

    void windowsAreFrames()
    {
        for (const QString &title : {dashboard, notch}) {
            const auto window = m_tree->window(title);
            QVERIFY2(window, qPrintable("no window " + title));
            QCOMPARE(window->role, QStringLiteral("frame"));
        }
        keepTree("tree-notch", settled(notch));
    }

    void everyNotchTabNamesWhatActs_data()
    {
        QTest::addColumn<QString>("tab");
        for (const QString &tab : notchTabs)
            QTest::newRow(qPrintable(tab)) << tab;
    }
    void everyNotchTabNamesWhatActs()
    {
        QFETCH(QString, tab);
        QVERIFY2(openTab(tab), qPrintable("no tab button " + tab));
        const QList<AccessibleNode> nodes = settled(notch);
        QStringList faults = nameFaults(nodes);
        keepTree("notch-" + tab, nodes);
        // The tab's button is the selected page tab.
        if (std::none_of(nodes.cbegin(), nodes.cend(),
                         [&](const AccessibleNode &n) { return n.role == "page tab" && n.name == tab && n.checked; }))
            faults << tab + " is not the checked page tab";
        if (!faults.isEmpty()) {
            logTree(nodes);
            m_box->keepScreenshot("notch-" + tab);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(tab + ": " + faults.join("; ")));
    }

    // Each segment of a switch, picked by its action, is the one checked, and
    // the page shows something else than before (figures or the chart).
    void switchesFollowTheirActions_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("labels");
        // How far below the switch the page shows what it switches (the
        // Overview's range: past the month tiles, which it leaves alone, to
        // the metrics).
        QTest::addColumn<int>("reach");
        QTest::newRow("overview range") << "Overview" << "Time range" << QStringList{"7D", "4W", "1Y"} << 400;
        QTest::newRow("usage range") << "Usage" << "Time range" << QStringList{"3M", "6M", "1Y"} << 260;
        QTest::newRow("work rhythm") << "Overview" << "Work rhythm view" << QStringList{"By hour", "Calendar"} << 260;
        QTest::newRow("token metric") << "Overview" << "Token usage metric" << QStringList{"Tokens", "Cost"} << 260;
    }
    void switchesFollowTheirActions()
    {
        QFETCH(QString, page);
        QFETCH(QString, group);
        QFETCH(QStringList, labels);
        QFETCH(int, reach);
        QVERIFY2(openPage(page), qPrintable("could not open " + page));
        QList<AccessibleNode> nodes = settled(dashboard);
        QList<AccessibleNode> shown = segments(nodes, group);
        QCOMPARE(names(shown), labels);
        QCOMPARE(std::count_if(shown.cbegin(), shown.cend(), [](const AccessibleNode &n) { return n.checked; }), 1);

        // The page below the switch: its texts and its picture.
        const QRect band = [&] {
            QRect below = shown.first().extents.united(shown.last().extents);
            return QRect(below.right() - 700, below.bottom() + 6, 700, reach);
        }();
        // Its picture where the window shows it (a switch low on the page has
        // its chart below the window; its texts are read all the same).
        const auto window = m_box->display().findWindow(dashboard);
        QVERIFY(window);
        const QRect shownBand = band.intersected(window->geometry);
        // Only what lies there: texts elsewhere (ages) change by themselves.
        const auto page_state = [&] {
            QStringList texts;
            for (const AccessibleNode &n : m_tree->nodes(dashboard)) {
                if (n.extents.intersects(band) && !labels.contains(n.name))
                    texts << n.name;
            }
            return std::pair{texts, shownBand.isEmpty() ? QImage() : m_box->display().grab(shownBand)};
        };
        // Starting from the last segment, each one in turn.
        const qsizetype start = std::find_if(shown.cbegin(), shown.cend(), [](const AccessibleNode &n) { return n.checked; })
            - shown.cbegin();
        auto before = page_state();
        for (qsizetype step = 1; step <= labels.size(); ++step) {
            const QString label = labels.at((start + step) % labels.size());
            const auto segment = std::find_if(shown.cbegin(), shown.cend(), [&](const AccessibleNode &n) { return n.name == label; });
            QVERIFY(m_tree->actions(*segment).contains("Press"));
            QVERIFY2(m_tree->doAction(*segment, "Press"), qPrintable("no press on " + label));
            QVERIFY2(find(dashboard, [&](const AccessibleNode &n) {
                         return n.role == "radio button" && n.name == label && n.checked && n.extents == segment->extents;
                     }),
                     qPrintable(label + " is not checked after its action"));
            QVERIFY2(becomes([&] { return page_state() != before; }), qPrintable("the page did not follow " + label));
            before = page_state();
            nodes = m_tree->nodes(dashboard);
            shown = segments(nodes, group);
            QCOMPARE(std::count_if(shown.cbegin(), shown.cend(), [](const AccessibleNode &n) { return n.checked; }), 1);
        }
        m_box->keepScreenshot(group);
    }

    void boardCardOpensItsChatByItsAction()
    {
        QVERIFY(openPage("Board"));
        const auto card = find(dashboard, [](const AccessibleNode &n) {
            return n.role == "push button" && n.name.startsWith("Write the release notes, ");
        });
        QVERIFY2(card, "no card of the session");
        const QStringList actions = m_tree->actions(*card);
        QVERIFY2(actions.contains("Press") && actions.contains("ShowMenu"), qPrintable(actions.join(",")));
        QVERIFY(m_tree->doAction(*card, "Press"));
        // The chat of that session: its composer, and its title on the page.
        QVERIFY2(find(dashboard, [](const AccessibleNode &n) { return n.role == "text" && n.name == "Reply"; }),
                 "the chat did not open");
        QVERIFY(find(dashboard, [](const AccessibleNode &n) {
            return n.name == "Write the release notes" && n.extents.top() < 200;
        }));
    }

    // Tab goes round the Overview's controls, each named, among them the
    // switches, the live rows, the links and the project rows; Return on
    // "View all sessions" opens Sessions.
    void tabReachesNamedControlsOnAPage()
    {
        QVERIFY(openPage("Overview"));
        settled(dashboard);
        const auto window = m_box->display().findWindow(dashboard);
        QVERIFY(window);
        QVERIFY(m_box->display().focus(window->id));
        std::optional<AccessibleNode> stop;
        QList<AccessibleNode> visited;
        const auto trail = [&] {
            return names(visited).join(" | ");
        };
        // Round the page until the first stop comes again.
        for (int i = 0; i < kMostTabStops; ++i) {
            stop = tabOnce(dashboard, stop);
            QVERIFY2(stop, qPrintable("Tab found no next stop after " + trail()));
            if (stop->name.trimmed().isEmpty())
                logTree(m_tree->nodes(dashboard));
            QVERIFY2(!stop->name.trimmed().isEmpty(), qPrintable("unnamed stop " + stop->role + " after " + trail()));
            if (!visited.isEmpty() && stop->path == visited.first().path && stop->extents == visited.first().extents)
                break;
            visited << *stop;
            if (stop->name == "Time range" || stop->name == "View all sessions" || stop->name.startsWith("atlas, "))
                m_box->keepScreenshot("tab-" + stop->name.section(',', 0, 0).replace(' ', '-'));
        }
        const QStringList stops = names(visited);
        for (const char *wanted : {"Overview", "Search", "Time range", "Export", "Work rhythm view",
                                      "Token usage metric", "View all sessions", "See all"})
            QVERIFY2(stops.contains(wanted), qPrintable(QStringLiteral("no stop ") + wanted + " in " + trail()));
        for (const char *prefix : {"Refactor the parser, ", "atlas, "})
            QVERIFY2(std::any_of(stops.cbegin(), stops.cend(), [&](const QString &n) { return n.startsWith(prefix); }),
                     qPrintable(QStringLiteral("no stop ") + prefix + "… in " + trail()));

        // On to the link, and Return.
        for (int i = 0; i < kMostTabStops && stop->name != "View all sessions"; ++i) {
            stop = tabOnce(dashboard, stop);
            QVERIFY(stop);
        }
        QCOMPARE(stop->name, "View all sessions");
        QVERIFY(m_box->display().key("Return"));
        QVERIFY2(find(dashboard, [](const AccessibleNode &n) { return n.name == "Columns"; }), "Return did not open Sessions");
    }

    // In the open notch Tab goes round named controls, the header's icon
    // buttons, the session cards and the tab buttons among them; Return on a tab button opens its tab.
    void tabReachesNamedControlsInTheNotch()
    {
        QVERIFY(openTab("Sessions"));
        settled(notch);
        const auto window = m_box->display().findWindow(notch);
        QVERIFY(window);
        QVERIFY(m_box->display().focus(window->id));
        std::optional<AccessibleNode> stop;
        QList<AccessibleNode> visited;
        const auto trail = [&] {
            return names(visited).join(" | ");
        };
        for (int i = 0; i < kMostTabStops; ++i) {
            stop = tabOnce(notch, stop);
            if (!stop)
                logTree(m_tree->nodes(notch));
            QVERIFY2(stop, qPrintable("Tab found no next stop after " + trail()));
            QVERIFY2(!stop->name.trimmed().isEmpty(), qPrintable("unnamed stop " + stop->role + " after " + trail()));
            if (!visited.isEmpty() && stop->path == visited.first().path && stop->extents == visited.first().extents)
                break;
            visited << *stop;
            if (visited.size() <= 2 || stop->name == "Usage")
                m_box->keepScreenshot("notch-tab-" + stop->name.section(' ', 0, 0));
        }
        const QStringList stops = names(visited);
        for (const char *wanted : {"Refresh", "Keep the panel open", "Open dashboard", "Settings",
                                      "Connect Claude Code hooks for live tools & permission prompts", "Sessions", "Usage",
                                      "Servers", "Routes", "Actions", "Views"})
            QVERIFY2(stops.contains(wanted), qPrintable(QStringLiteral("no stop ") + wanted + " in " + trail()));
        QVERIFY2(std::any_of(stops.cbegin(), stops.cend(), [](const QString &n) { return n.startsWith("Refactor the parser, "); }),
                 qPrintable("no session card in " + trail()));

        for (int i = 0; i < kMostTabStops && stop->name != "Usage"; ++i) {
            stop = tabOnce(notch, stop);
            QVERIFY(stop);
        }
        QCOMPARE(stop->name, "Usage");
        QVERIFY(m_box->display().key("Return"));
        QVERIFY2(find(notch, [](const AccessibleNode &n) { return n.name == "Pin usage widget"; }),
                 "Return did not open the Usage tab");
    }

    // By keyboard: Tab to a Board card, Return opens its chat with the focus
    // in the reply field; Shift+Tab to the conversation and Up reads its last
    // message; back in the field a reply is typed and sent, and its answer is
    // told when it has come.
    void keyboardRoundThroughABoardCardsChat()
    {
        QVERIFY(openPage("Board"));
        settled(dashboard);
        const auto window = m_box->display().findWindow(dashboard);
        QVERIFY(window);
        QVERIFY(m_box->display().focus(window->id));
        std::optional<AccessibleNode> stop;
        for (int i = 0; i < kMostTabStops && !(stop && stop->name.startsWith("Write the release notes, ")); ++i) {
            stop = tabOnce(dashboard, stop);
            QVERIFY2(stop, "Tab found no next stop on the Board");
        }
        QVERIFY2(stop->name.startsWith("Write the release notes, "), "Tab did not reach the card");
        m_tree->clearEvents();
        QVERIFY(m_box->display().key("Return"));
        const auto reply = find(dashboard, [](const AccessibleNode &n) { return n.role == "text" && n.name == "Reply" && n.focused; });
        if (!reply)
            logTree(m_tree->nodes(dashboard));
        QVERIFY2(reply, "the focus is not in the chat's reply field");
        // The last focus event on the way named the field, never the sidebar.
        const auto focusEvents = [&] {
            QStringList names;
            for (const AccessibleEvent &event : m_tree->events())
                if (event.member == "StateChanged" && event.detail == "focused" && event.detail1 == 1)
                    names << event.role + " " + event.name;
            return names;
        };
        QVERIFY(m_tree->waitForEvent([](const AccessibleEvent &e) {
            return e.member == "StateChanged" && e.detail == "focused" && e.detail1 == 1 && e.name == "Reply";
        }));
        for (const QString &page : pages)
            QVERIFY2(!focusEvents().contains("radio button " + page), qPrintable(focusEvents().join(" | ")));
        keepTree("tree-chat-opened", settled(dashboard));
        m_box->keepScreenshot("chat-opened");

        // Back to the conversation, and its last message.
        for (int i = 0; i < 10 && !(stop && stop->name == "Conversation"); ++i) {
            QVERIFY(m_box->display().key("shift+Tab"));
            stop = find(dashboard, [&](const AccessibleNode &n) { return n.focused && n.name != "Reply"; });
            QVERIFY(stop);
        }
        QCOMPARE(stop->name, "Conversation");
        QVERIFY(m_box->display().key("Up"));
        const auto last = find(dashboard, [](const AccessibleNode &n) { return n.focused && n.name.startsWith("Claude: "); });
        QVERIFY2(last, "Up did not reach the last message");
        QCOMPARE(last->name, "Claude: Done");

        // Into the field again, and a reply.
        const auto field = find(dashboard, [](const AccessibleNode &n) { return n.role == "text" && n.name == "Reply"; });
        QVERIFY(field && m_tree->doAction(*field, "SetFocus"));
        QVERIFY(find(dashboard, [](const AccessibleNode &n) { return n.focused && n.name == "Reply"; }));
        m_tree->clearEvents();
        QVERIFY(m_box->display().type("thanks"));
        QVERIFY(m_box->display().key("Return"));
        QVERIFY2(becomes([&] { return QFile::exists(m_box->fixture().home() + "/claude-args"); }), "the reply did not run");
        const auto answer = m_tree->waitForEvent([](const AccessibleEvent &e) {
            return e.role == "status bar" && e.name.contains("Fake answer to the reply")
                && ((e.member == "StateChanged" && e.detail == "showing" && e.detail1 == 1)
                    || (e.member == "PropertyChange" && e.detail == "accessible-name"));
        });
        QVERIFY2(answer, "the answer was not told");
        m_box->keepScreenshot("chat-answered");
    }

    // Return on "Connect hooks": the focus stays on the button while the
    // hooks are written, and the outcome is told.
    void connectHooksKeepsTheFocusAndTellsTheOutcome()
    {
        QVERIFY(openPage("Settings"));
        auto button = find(dashboard, [](const AccessibleNode &n) {
            return n.role == "push button" && (n.name == "Connect hooks" || n.name == "Reinstall");
        });
        QVERIFY2(button, "no Connect hooks button");
        // An earlier round may have connected the hooks (the notch's keyboard
        // round ends on Return): start from disconnected, so the outcome is
        // news, once that change has been told and is over.
        if (button->name == "Reinstall") {
            const auto disconnect = find(dashboard, [](const AccessibleNode &n) {
                return n.role == "push button" && n.name == "Disconnect";
            });
            QVERIFY2(disconnect, "no Disconnect button");
            m_tree->clearEvents();
            QVERIFY(m_tree->doAction(*disconnect, "Press"));
            QVERIFY2(m_tree->waitForEvent([](const AccessibleEvent &e) { return statusTold(e, "Not connected"); }),
                     "the hooks did not disconnect");
            button = find(dashboard, [](const AccessibleNode &n) {
                return n.role == "push button" && n.name == "Connect hooks";
            });
            QVERIFY2(button, "no Connect hooks button after disconnecting");
        }
        const auto window = m_box->display().findWindow(dashboard);
        QVERIFY(window);
        QVERIFY(m_box->display().focus(window->id));
        QVERIFY(m_tree->doAction(*button, "SetFocus"));
        QVERIFY(find(dashboard, [&](const AccessibleNode &n) { return n.focused && n.extents == button->extents; }));
        m_tree->clearEvents();
        QVERIFY(m_box->display().key("Return"));
        const auto told = m_tree->waitForEvent([](const AccessibleEvent &e) {
            return statusTold(e, "Connected") || (alertShown(e) && !e.name.isEmpty());
        });
        QVERIFY2(told, "the outcome was not told");
        QVERIFY2(told->role == "status bar", qPrintable("the hooks did not connect: " + told->name));
        keepTree("tree-settings-connected", settled(dashboard));
        m_box->keepScreenshot("hooks-connected");
        // The focus never left the button.
        const auto focused = m_tree->focused(dashboard);
        QVERIFY(focused);
        QCOMPARE(focused->role, "push button");
        QCOMPARE(focused->extents.right(), button->extents.right());
        QCOMPARE(focused->extents.top(), button->extents.top());
        for (const AccessibleEvent &event : m_tree->events())
            QVERIFY2(!(event.member == "StateChanged" && event.detail == "focused" && event.detail1 == 1)
                         || event.role == "push button",
                     qPrintable("the focus went to " + event.role + " " + event.name));
    }

    // A save that cannot be written shows its line as an alert, which a
    // screen reader speaks.
    void failedSaveIsAnAlert()
    {
        QVERIFY(openPage("Actions"));
        // The actions file's place taken by a folder: the next save fails.
        const QString file = m_box->fixture().dataHome() + "/Tarnwick/actions.json";
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));
        const auto remove = find(dashboard, [](const AccessibleNode &n) {
            return n.role == "push button" && n.name == "Delete Run tests";
        });
        QVERIFY2(remove, "no Delete button named for its action");
        m_tree->clearEvents();
        QVERIFY(m_tree->doAction(*remove, "Press"));
        const auto failedSave = m_tree->waitForEvent([](const AccessibleEvent &e) {
            return alertShown(e) && e.name.startsWith("Could not save");
        });
        QVERIFY(QDir(file).removeRecursively());
        QVERIFY2(failedSave, "the failed save was not told");
        QVERIFY(!hasIsolate(failedSave->name));
        keepTree("tree-actions-failed", settled(dashboard));
        m_box->keepScreenshot("save-failed");
    }

    // A Run whose terminal cannot start shows its line as an alert.
    void failedRunIsAnAlert()
    {
        QVERIFY(openPage("Actions"));
        const auto run = find(dashboard, [](const AccessibleNode &n) {
            return n.role == "push button" && n.name == "Run Start dev server";
        });
        QVERIFY2(run, "no Run button named for its action");
        m_tree->clearEvents();
        QVERIFY(m_tree->doAction(*run, "Press"));
        const auto failedRun = m_tree->waitForEvent([](const AccessibleEvent &e) {
            return alertShown(e) && e.name.startsWith("Could not open a terminal window: ");
        });
        m_box->keepScreenshot("run-failed");
        QVERIFY2(failedRun, "the failed run was not told");
    }

    // A search typed on the Sessions page tells its count once the table
    // has its rows, as a status; Escape clears the search and the whole count is told.
    void searchTellsItsCount()
    {
        QVERIFY(openPage("Sessions"));
        const auto field = find(dashboard, [](const AccessibleNode &n) { return n.role == "text" && n.name == "Search"; });
        QVERIFY2(field, "no Search field");
        const auto window = m_box->display().findWindow(dashboard);
        QVERIFY(window);
        QVERIFY(m_box->display().focus(window->id));
        QVERIFY(m_tree->doAction(*field, "SetFocus"));
        QVERIFY(find(dashboard, [](const AccessibleNode &n) { return n.focused && n.name == "Search"; }));
        const auto told = [&](const QString &count) {
            return m_tree->waitForEvent([&](const AccessibleEvent &e) { return statusTold(e, count); });
        };
        m_tree->clearEvents();
        QVERIFY(m_box->display().type("release"));
        QVERIFY2(told("1 session found"), "the count of the search was not told");
        // Whatever else comes with it says the count, too: no change of the
        // field's description that a reader hears as an empty notice.
        for (const AccessibleEvent &e : m_tree->events()) {
            if (e.member == "PropertyChange" && e.detail == "accessible-description")
                QVERIFY2(e.text == "1 session found",
                         qPrintable(QString("a description change of %1 says \"%2\"").arg(e.name, e.text)));
        }
        m_box->keepScreenshot("search-told");
        m_tree->clearEvents();
        QVERIFY(m_box->display().key("Escape"));
        QVERIFY2(told("6 sessions"), "the count after Escape was not told");
        const auto cleared = find(dashboard, [](const AccessibleNode &n) { return n.role == "text" && n.name == "Search"; });
        QVERIFY(cleared);
        QCOMPARE(cleared->text, QString());
    }

    // Sorting the sessions table by a caption is told, as the eye sees the
    // rows change order.
    void sortIsTold()
    {
        QVERIFY(openPage("Sessions"));
        const auto spend = find(dashboard, [](const AccessibleNode &n) {
            return n.role == "push button" && n.name.startsWith("Sort by Spend");
        });
        QVERIFY2(spend, "no Sort by Spend caption");
        m_tree->clearEvents();
        QVERIFY(m_tree->doAction(*spend, "Press"));
        QVERIFY2(m_tree->waitForEvent([](const AccessibleEvent &e) {
            return statusTold(e, "Sorted by spend, highest first");
        }), "the sort was not told");
    }

    // In the sessions table the arrow keys move the current cell, which the
    // focus event names; a row's menu cell offers ShowMenu: the row's menu
    // pops up with the keyboard in it, on its first item, and Return there
    // acts on that row (its chat opens).
    void sessionsRowMenuShowsByItsAction()
    {
        QVERIFY(openPage("Sessions"));
        const auto cell = find(dashboard, [](const AccessibleNode &n) { return n.name == "Menu of Fix the login form"; });
        QVERIFY2(cell, "no menu cell of the row");
        const QStringList actions = m_tree->actions(*cell);
        QVERIFY2(actions.contains("ShowMenu"), qPrintable(actions.join(",")));
        const auto window = m_box->display().findWindow(dashboard);
        QVERIFY(window);
        QVERIFY(m_box->display().focus(window->id));
        // The arrow keys move the current cell, and the focus event names it.
        const auto table = find(dashboard, [](const AccessibleNode &n) { return n.role == "table" && n.name == "All sessions"; });
        QVERIFY(table && m_tree->doAction(*table, "SetFocus"));
        m_tree->clearEvents();
        QVERIFY(m_box->display().key("Down"));
        const auto current = m_tree->waitForEvent([&](const AccessibleEvent &e) {
            return e.member == "StateChanged" && e.detail == "focused" && e.detail1 == 1 && e.role == cell->role
                && !e.name.isEmpty();
        });
        QVERIFY2(current, "moving the current cell was not told");
        QVERIFY2(find(dashboard, [&](const AccessibleNode &n) { return n.focused && n.path == current->path; }),
                 qPrintable("the cell told is not the focused one: " + current->name));
        m_tree->clearEvents();
        QVERIFY(m_tree->doAction(*cell, "ShowMenu"));
        const auto menu = m_tree->waitForEvent([](const AccessibleEvent &e) {
            return (e.role == "popup menu" || e.role == "menu") && e.member == "StateChanged" && e.detail == "showing"
                && e.detail1 == 1;
        });
        const auto item = m_tree->waitForEvent([](const AccessibleEvent &e) {
            return e.role == "menu item" && e.name == "Open Chat" && e.member == "StateChanged" && e.detail == "focused"
                && e.detail1 == 1;
        });
        m_box->keepScreenshot("row-menu");
        QStringList heard;
        for (const AccessibleEvent &e : m_tree->events())
            heard << e.member + " " + e.detail + " " + QString::number(e.detail1) + " " + e.role + " " + e.name;
        QVERIFY2(menu, qPrintable("no menu showed: " + heard.join(" | ")));
        QVERIFY2(item, qPrintable("the menu's first item has not the focus: " + heard.join(" | ")));
        // The menu's items, read through the first one's element.
        AccessibleNode first;
        first.name = item->name;
        first.role = item->role;
        first.showing = true;
        first.focused = true;
        first.service = cell->service;
        first.path = item->path;
        QVERIFY2(m_tree->actions(first).contains("Press"), qPrintable(m_tree->actions(first).join(",")));

        QVERIFY(m_box->display().key("Return"));
        QVERIFY2(find(dashboard, [](const AccessibleNode &n) { return n.role == "text" && n.name == "Reply"; }),
                 "Return in the menu did not open the row's chat");
        QVERIFY(find(dashboard, [](const AccessibleNode &n) {
            return n.name == "Fix the login form" && n.extents.top() < 200;
        }));
    }

    // An answer's links are link children of its message, named by their
    // texts, their targets as descriptions, each with a press action. (It
    // adds a session to the home: it comes after the rounds that count them.)
    void chatLinksAreLinks()
    {
        const QDateTime at = QDateTime::currentDateTimeUtc().addDays(-200);
        const QByteArray lines =
            QStringLiteral("{\"type\":\"user\",\"sessionId\":\"s-links\",\"cwd\":\"/src/docs\",\"timestamp\":\"%1\","
                           "\"message\":{\"role\":\"user\",\"content\":\"Where is the guide\"}}\n"
                           "{\"type\":\"assistant\",\"sessionId\":\"s-links\",\"cwd\":\"/src/docs\",\"timestamp\":\"%2\","
                           "\"message\":{\"id\":\"m-links\",\"model\":\"claude-sonnet-4-5\",\"usage\":{\"input_tokens\":10,"
                           "\"output_tokens\":10},\"content\":[{\"type\":\"text\",\"text\":"
                           "\"See [the guide](https://docs.example/guide) and <https://example.org/faq> or `[code](https://no.example)`\"}]}}\n")
                .arg(at.toString(Qt::ISODateWithMs), at.addSecs(20).toString(Qt::ISODateWithMs))
                .toUtf8();
        m_box->fixture().writeHomeFile(".claude/projects/-src-docs/s-links.jsonl", lines);
        QVERIFY(openPage("Chat"));
        const auto session = find(
            dashboard, [](const AccessibleNode &n) { return n.role == "push button" && n.name == "Where is the guide"; }, 60000);
        QVERIFY2(session, "the session with links is not listed");
        QVERIFY(m_tree->doAction(*session, "Press"));
        const auto message = find(dashboard, [](const AccessibleNode &n) { return n.name.startsWith("Claude: See the guide"); });
        QVERIFY2(message, "no message with links");
        const QList<AccessibleNode> nodes = settled(dashboard);
        keepTree("tree-chat-links", nodes);
        m_box->keepScreenshot("chat-links");
        QList<AccessibleNode> links;
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            if (nodes[i].path != message->path)
                continue;
            for (qsizetype j = i + 1; j < nodes.size() && nodes[j].depth > nodes[i].depth; ++j)
                links << nodes[j];
        }
        const auto described = [](const QList<AccessibleNode> &found) {
            QStringList lines;
            for (const AccessibleNode &n : found)
                lines << n.role + " \"" + n.name + "\" (" + n.description + ")";
            return lines;
        };
        QCOMPARE(described(links), (QStringList{"link \"the guide\" (https://docs.example/guide)",
                                                "link \"https://example.org/faq\" (https://example.org/faq)"}));
        for (const AccessibleNode &link : std::as_const(links)) {
            QVERIFY(message->extents.contains(link.extents));
            QVERIFY2(m_tree->actions(link).contains("Press"), qPrintable(m_tree->actions(link).join(",")));
        }
    }
};

QTEST_MAIN(AccessibilityBlackBoxTest)
#include "tst_accessibilityblackbox.moc"
