// The real application with its data folder on a full file system (a small
// tmpfs mounted there): an action added in the notch cannot be saved and the
// tab says so; once space is freed, quitting writes it, and actions.json holds
// it. Quitting while the disk is still full loses it, but says so on standard
// error and exits with a failure status. Mounting needs root: the test is
// skipped where mount is not permitted.
#include "core/savedaction.h"
#include "services/storage.h"
#include "support/blackbox/accessibletree.h"
#include "support/blackbox/blackbox.h"
#include "support/blackbox/notchwindow.h"

#include <QtTest>

#include <csignal>
#include <memory>

#include <unistd.h>

namespace {

const QByteArray notFirstLaunch = "[General]\nlaunchedBefore=true\n";
constexpr auto kMountSize = "size=256k";
constexpr int kExitMs = 60000;

// A tmpfs mounted on a folder while it lives.
class SmallMount
{
public:
    explicit SmallMount(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        if (::geteuid() != 0)
            return;
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", kMountSize, "tmpfs", folder});
        m_mounted = mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit
            && mount.exitCode() == 0;
    }
    ~SmallMount()
    {
        if (m_mounted)
            QProcess::execute("umount", {"-l", m_folder});
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

// Fills the folder's file system with one file, until no byte more fits.
bool fill(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qWarning() << "cannot fill" << path << file.errorString();
        return false;
    }
    const QByteArray block(4096, 'x');
    while (file.write(block) == block.size()) {
    }
    // What is left of a block, byte by byte.
    while (file.write("x", 1) == 1) {
    }
    file.close();
    return QFileInfo(path).size() > 0;
}

// The environment with the path standard error goes to (see the launch).
QProcessEnvironment withErrorsIn(QProcessEnvironment environment, const QString &path)
{
    environment.insert("ERRORS", path);
    return environment;
}

} // namespace

class FullDiskBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;
    AccessibleTree m_tree;

    std::optional<AccessibleNode> node(const std::function<bool(const AccessibleNode &)> &match) const
    {
        return m_tree.waitFor(NotchWindow::title, [&](const AccessibleNode &n) { return n.showing && match(n); });
    }
    bool saysCouldNotSave() const
    {
        return m_tree.visit(NotchWindow::title, [](const AccessibleNode &n) {
            return n.showing && (n.name.startsWith("Could not save") || n.text.startsWith("Could not save"));
        });
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
        ACCESSIBLETREE_START(m_tree, *m_box);
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", notFirstLaunch);
    }
    void cleanup() { m_box.reset(); }

    void actionAddedOnAFullDiskAtQuit_data()
    {
        QTest::addColumn<bool>("spaceFreed");
        QTest::newRow("space freed before the quit") << true;
        QTest::newRow("still full at the quit") << false;
    }
    void actionAddedOnAFullDiskAtQuit()
    {
        QFETCH(bool, spaceFreed);
        const QString data = Storage::dir();
        SmallMount mount(data);
        if (!mount.mounted())
            QSKIP("a tmpfs cannot be mounted here (needs root)");
        m_box->giveTheAppAPortOfItsOwn();
        const QString filler = data + "/filler";
        QVERIFY(fill(filler));

        XvfbDisplay &display = m_box->display();
        const QString errors = m_box->fixture().root() + "/stderr.txt";
        AppProcess &app = m_box->launchProgram("/bin/sh",
                                               {"-c", "exec \"$0\" \"$@\" 2>\"$ERRORS\"", BlackBox::appPath(),
                                                "-expandNotch", "YES", "-notchTab", "Actions"},
                                               withErrorsIn(m_tree.environment(), errors));
        QVERIFY(app.waitForStarted());
        QVERIFY(display.waitForWindow(NotchWindow::title, 60000));
        const auto name = node([](const AccessibleNode &n) { return n.name == "Action name"; });
        const auto command = node([](const AccessibleNode &n) { return n.name == "Command"; });
        const auto add = node([](const AccessibleNode &n) { return n.name == "Add action"; });
        QVERIFY(name && command && add);
        QVERIFY(display.click(name->extents.center()));
        QVERIFY(display.type("Ship it"));
        QVERIFY(display.click(command->extents.center()));
        QVERIFY(display.type("make ship"));
        QVERIFY(node([](const AccessibleNode &n) { return n.name == "Command" && n.text == "make ship"; }));
        QVERIFY(display.click(add->extents.center()));
        QVERIFY(node([](const AccessibleNode &n) { return n.name == "Ship it"; }));
        QVERIFY2(QTest::qWaitFor([&] { return saysCouldNotSave(); }, 60000), "no \"Could not save\" line");
        m_box->keepScreenshot("could-not-save");
        QVERIFY(!Storage::readBytes("actions.json").value_or(QByteArray()).contains("Ship it"));

        // Space comes back, or not; the app quits (as at logout) before anything else happens.
        if (spaceFreed)
            QVERIFY(QFile::remove(filler));
        QCOMPARE(::kill(pid_t(app.process().processId()), SIGTERM), 0);
        QVERIFY(app.waitForExit(kExitMs));
        QVERIFY(!app.crashed());
        QFile log(errors);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray said = log.readAll();
        const auto actions = Storage::load<QList<SavedAction>>("actions.json");
        const bool saved = actions && std::any_of(actions->cbegin(), actions->cend(), [](const SavedAction &action) {
            return action.name == "Ship it" && action.command == "make ship";
        });
        const QByteArray loss =
            "Tarnwick: could not save " + QFile::encodeName(Storage::filePath("actions.json")) + " at quit: ";
        if (spaceFreed) {
            QCOMPARE(app.exitCode(), 0);
            QVERIFY(saved);
            QVERIFY2(!said.contains(loss), said.constData());
        } else {
            QVERIFY(app.exitCode() != 0);
            QVERIFY(!saved);
            QVERIFY2(said.contains(loss + "no space left on device. Its last change is lost.\n"), said.constData());
        }
    }
};

QTEST_MAIN(FullDiskBlackBoxTest)
#include "tst_fulldiskblackbox.moc"
