#include "core/appsettings.h"
#include "services/storage.h"
#include "support/storefixture.h"
#include "support/blackbox/blackbox.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

// Claude's colour (#E8784A) at 10 % on the white card: the fill of its tiles' squares.
const QColor claudeSquare(253, 241, 237);
constexpr int kTolerance = 4;
constexpr int kMinimumRun = 20;

// The centres of the runs of colour at least kMinimumRun wide on row y.
QList<QPoint> runsOnRow(const QImage &image, int y, const QColor &colour)
{
    QList<QPoint> centres;
    int start = -1;
    for (int x = 0; x <= image.width(); ++x) {
        const bool inside = x < image.width() && findColour(image, QRect(x, y, 1, 1), colour, kTolerance);
        if (inside && start < 0)
            start = x;
        if (!inside && start >= 0) {
            if (x - start >= kMinimumRun)
                centres.append(QPoint((start + x) / 2, y));
            start = -1;
        }
    }
    return centres;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The Routes page of the real app on a home with Claude Code's and Codex's
// folders: the tiles show, and a file's tile opens its folder in the file
// manager instead of the file.
class RoutesBlackBoxTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<BlackBox> m_box;

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
    }
    void cleanup() { m_box.reset(); }

    void fileTileOpensItsFolder()
    {
        AppSettings settings;
        settings.hookPort = m_box->hookPort();
        QVERIFY(Storage::save(settings, QStringLiteral("settings.json")));
        TestEnvironment &home = m_box->fixture();
        for (const char *folder : {".claude/skills", ".claude/agents", ".claude/commands", ".claude/plugins",
                                   ".codex/skills", ".codex/sessions"})
            QVERIFY(QDir().mkpath(home.home() + "/" + folder));
        home.writeHomeFile(".claude/CLAUDE.md", "# Rules\n");
        home.writeHomeFile(".claude/settings.json", "{\"mcpServers\": {\"docs\": {}, \"db\": {}}}");
        home.writeHomeFile(".codex/config.toml", "[mcp_servers.search]\ncommand = \"x\"\n");

        // Without a session bus the file manager is reached through xdg-open.
        const QString opened = home.root() + "/xdg-open.log";
        const QString fakeOpener = home.writeHomeFile(
            "bin/xdg-open", QString("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(opened).toUtf8());
        QFile::setPermissions(fakeOpener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment;
        environment.insert("PATH", home.home() + "/bin:" + qEnvironmentVariable("PATH"));

        m_box->launch({"-page", "Routes"}, environment);
        const auto window = m_box->display().waitForWindow("Tarnwick", 60000);
        QVERIFY(window);
        const auto square = m_box->display().waitForColour(window->geometry, claudeSquare, kTolerance, 60000);
        QVERIFY(square);
        const QList<QPoint> tiles = runsOnRow(m_box->display().grab(), square->y() + 4, claudeSquare);
        m_box->keepScreenshot("routes");
        QCOMPARE(tiles.size(), 6); // Skills, Agents, Commands, Rules, Plugins, Config

        QVERIFY(m_box->display().click(tiles.at(3)));
        QTRY_VERIFY_WITH_TIMEOUT(!readFile(opened).isEmpty(), 60000);
        QCOMPARE(readFile(opened), (home.home() + "/.claude\n").toUtf8());
    }
};

QTEST_MAIN(RoutesBlackBoxTest)
#include "tst_routesblackbox.moc"
