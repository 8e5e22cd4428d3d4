// The Actions, Views and Widgets pages of the real application under Xvfb,
// driven from outside: a saved action runs in the terminal, the workspace
// composer shows on its black card, a saved workspace opens its terminals on
// their tiles, and "Pin to desktop" opens a widget.
// Screenshots of each page are kept, with data and empty.
#include "core/appsettings.h"
#include "core/savedaction.h"
#include "core/widgetspec.h"
#include "core/workspace.h"
#include "platform/terminallauncher.h"
#include "services/storage.h"
#include "services/tiling.h"
#include "support/blackbox/accessibletree.h"
#include "support/blackbox/blackbox.h"

#include <QFile>
#include <QTcpServer>
#include <QtTest>

namespace {
const QColor kInk(0x111111); // dark buttons
constexpr int kButtonRun = 30;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

class WorkspacePagesBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;

    // The dashboard's window, opened on page.
    std::optional<XWindow> openPage(const QString &page, const QProcessEnvironment &environment = {})
    {
        AppProcess &app = m_box->launch({"-page", page}, environment);
        if (!app.waitForStarted())
            return std::nullopt;
        return m_box->display().waitForWindow("Tarnwick", 60000);
    }
    // The dark buttons on the page, top to bottom (the sidebar's selected icon excluded).
    QList<QPoint> darkButtons(const QRect &window) const
    {
        const QRect page(window.left() + window.width() / 4, window.top(), window.width() * 3 / 4, window.height());
        return findSolidRuns(m_box->display().grab(), page, kInk, kButtonRun);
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

    void actionsRunInTheTerminal()
    {
        SavedAction action;
        action.name = "Say <b>hi</b> & go";
        action.command = "echo ran-from-the-page";
        action.directory = "~";
        QVERIFY(Storage::save(QList<SavedAction>{action}, "actions.json"));
        // A terminal that keeps the launcher script it is given, so the test can read it.
        const QString terminal = m_box->fixture().writeHomeFile(
            "bin/fake-terminal", "#!/bin/sh\nfor last; do :; done\ncp \"$last\" \"$HOME/launched.sh\"\n");
        QVERIFY(QFile::setPermissions(terminal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment;
        environment.insert("TERMINAL", terminal);

        const auto window = openPage("Actions", environment);
        QVERIFY(window);
        // "Add" in the form, then the action's "Run".
        QList<QPoint> buttons;
        QTRY_VERIFY_WITH_TIMEOUT((buttons = darkButtons(window->geometry)).size() == 2, 60000);
        m_box->keepScreenshot("with-an-action");
        QVERIFY(m_box->display().click(buttons[1]));
        const QString launched = m_box->fixture().home() + "/launched.sh";
        QTRY_VERIFY_WITH_TIMEOUT(readFile(launched).contains("echo ran-from-the-page"), 60000);
    }

    void actionsEmpty()
    {
        QVERIFY(Storage::save(QList<SavedAction>(), "actions.json"));
        const auto window = openPage("Actions");
        QVERIFY(window);
        QList<QPoint> buttons;
        QTRY_VERIFY_WITH_TIMEOUT((buttons = darkButtons(window->geometry)).size() == 1, 60000); // only "Add"
        m_box->keepScreenshot("empty");
    }

    void viewsShowTheComposerOnBlack()
    {
        Workspace workspace;
        workspace.name = "Web + API";
        workspace.windows = {ViewWindow{QUuid::createUuid(), AgentKind::claude, "~/code/web"},
                             ViewWindow{QUuid::createUuid(), AgentKind::codex, "~/code/api"}};
        QVERIFY(Storage::save(QList<Workspace>{workspace}, "views.json"));
        const auto window = openPage("Views");
        QVERIFY(window);
        const QRect page(window->geometry.left() + window->geometry.width() / 4, window->geometry.top(),
                         window->geometry.width() * 3 / 4, window->geometry.height());
        QTRY_VERIFY_WITH_TIMEOUT(!findSolidRuns(m_box->display().grab(), page, Qt::black, 400).isEmpty(), 60000);
        m_box->keepScreenshot("with-a-view");
    }

    // A saved two-window workspace opened from the page starts one terminal
    // per window, each placed on its tile of the screen.
    void viewsOpenTiledInTheTerminal()
    {
        AccessibleTree tree;
        ACCESSIBLETREE_START(tree, *m_box);

        Workspace workspace;
        workspace.name = "Pair";
        workspace.layout = ViewLayout::sideBySide;
        workspace.windows = {ViewWindow{QUuid::createUuid(), AgentKind::claude, "~"},
                             ViewWindow{QUuid::createUuid(), AgentKind::codex, "~"}};
        QVERIFY(Storage::save(QList<Workspace>{workspace}, "views.json"));
        // Named xterm, so it is handed a geometry; it notes its arguments, one line a window.
        const QString terminal = m_box->fixture().writeHomeFile(
            "bin/xterm", "#!/bin/sh\necho \"$@\" >> \"$HOME/terminals.txt\"\n");
        QVERIFY(QFile::setPermissions(terminal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = tree.environment();
        environment.insert("TERMINAL", terminal);

        const auto window = openPage("Views", environment);
        QVERIFY(window);
        const auto name = tree.waitFor("Tarnwick", [](const AccessibleNode &n) { return n.name == "Pair" && n.showing; });
        QVERIFY2(name, "the saved workspace's card is not on screen");
        // The card's open button: the right-most button on the card's row.
        std::optional<AccessibleNode> open;
        tree.visit("Tarnwick", [&](const AccessibleNode &n) {
            if (n.role == "push button" && n.showing && qAbs(n.extents.center().y() - name->extents.center().y()) < 24
                && (!open || n.extents.x() > open->extents.x()))
                open = n;
            return false;
        });
        QVERIFY2(open, "no open button beside the saved workspace");
        m_box->keepScreenshot("views-before-open");
        QVERIFY(m_box->display().click(open->extents.center()));

        const QString record = m_box->fixture().home() + "/terminals.txt";
        QTRY_COMPARE_WITH_TIMEOUT(readFile(record).count('\n'), 2, 60000);
        const QRect screen(0, 0, m_box->display().screen().width, m_box->display().screen().height);
        const QList<QRect> tiles = Tiling::frames(ViewLayout::sideBySide, 2, screen, screen);
        const QList<QByteArray> lines = readFile(record).trimmed().split('\n');
        for (int i = 0; i < 2; ++i) {
            const QStringList expected = Terminals::arguments(Terminals::Kind::xterm, "script", tiles[i]);
            const QByteArray geometry = "-geometry " + expected.at(expected.indexOf("-geometry") + 1).toUtf8() + " -e ";
            QVERIFY2(lines.value(i).startsWith(geometry), lines.value(i).constData());
        }
    }

    void pinToDesktopOpensAWidget()
    {
        const auto window = openPage("Widgets");
        QVERIFY(window);
        // One "Pin to desktop" per widget kind; nothing pinned yet.
        QList<QPoint> buttons;
        QTRY_VERIFY_WITH_TIMEOUT((buttons = darkButtons(window->geometry)).size() == 3, 60000);
        m_box->keepScreenshot("empty");
        QVERIFY(!m_box->display().windowShown("Tarnwick widget"));

        QVERIFY(m_box->display().click(buttons[1])); // "Active usage"
        QVERIFY(m_box->display().waitForWindow("Tarnwick widget", 60000));
        std::optional<QList<WidgetSpec>> saved;
        QTRY_VERIFY_WITH_TIMEOUT((saved = Storage::load<QList<WidgetSpec>>("widgets.json")) && saved->size() == 1,
                                 5000);
        QCOMPARE(saved->first().kind, WidgetKind::usage);
        // The "Pinned" list below the cards shows its row (symbol and title in ink).
        const QRect below(buttons[0].x() - 20, buttons[0].y() + 40, buttons[2].x() - buttons[0].x(), 120);
        QVERIFY(m_box->display().waitForColour(below, kInk, 8, 60000));
        m_box->keepScreenshot("pinned");
    }
};

QTEST_MAIN(WorkspacePagesBlackBoxTest)
#include "tst_widgetspageblackbox.moc"
