// The chat page of the real application under its own X server: a reply typed
// into the composer runs the agent's command line (a fake `claude` first on
// the login shell's PATH) in the session's folder, its output streams into the
// live row, and the conversation reloads from the transcript.

#include "support/blackbox/accessibletree.h"
#include "support/blackbox/blackbox.h"
#include "support/blackbox/waitinghook.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

const QString dashboard = QStringLiteral("Tarnwick");

QByteArray line(const QString &role, const QString &id, const QString &folder, const QString &text, int second)
{
    const QString at = QStringLiteral("2026-01-05T10:00:%1.000Z").arg(second, 2, 10, QLatin1Char('0'));
    if (role == QLatin1String("user"))
        return QStringLiteral("{\"type\":\"user\",\"sessionId\":\"%1\",\"cwd\":\"%2\",\"timestamp\":\"%3\","
                              "\"message\":{\"role\":\"user\",\"content\":\"%4\"}}\n")
            .arg(id, folder, at, text)
            .toUtf8();
    return QStringLiteral("{\"type\":\"assistant\",\"sessionId\":\"%1\",\"cwd\":\"%2\",\"timestamp\":\"%3\","
                          "\"message\":{\"id\":\"m-%5\",\"model\":\"claude-sonnet-4-5\",\"usage\":{\"input_tokens\":10,"
                          "\"output_tokens\":5},\"content\":[{\"type\":\"text\",\"text\":\"%4\"}]}}\n")
        .arg(id, folder, at, text)
        .arg(second)
        .toUtf8();
}

} // namespace

class ChatBlackBoxTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<BlackBox> m_box;
    std::unique_ptr<AccessibleTree> m_tree;

    // One Claude Code session in folder; returns its transcript's path.
    QString writeSession(const QString &id, const QString &folder)
    {
        const QByteArray lines = line("user", id, folder, "Fix the login form", 1)
            + line("assistant", id, folder, "The form is fixed.", 2);
        return m_box->fixture().writeHomeFile(".claude/projects/-" + QString(folder).replace('/', '-') + "/" + id
                                                  + ".jsonl",
                                              lines);
    }

    // A fake claude first on the login shell's PATH: it notes its arguments
    // and folder, prints a line, and once the test says so adds its answer to
    // the transcript.
    void installFakeClaude(const QString &transcript)
    {
        const QString home = m_box->fixture().home();
        const QByteArray answer = line("assistant", "chat-1", home + "/proj", "Reloaded answer", 9).trimmed();
        const QByteArray script = "#!/bin/sh\n"
                                  "printf '%s\\n' \"$@\" > \"$HOME/claude-args\"\n"
                                  "pwd > \"$HOME/claude-cwd\"\n"
                                  "echo 'Fake reply streaming'\n"
                                  "n=0\n"
                                  "while [ ! -e \"$HOME/release\" ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
                                  "printf '%s\\n' '" + answer + "' >> '" + transcript.toUtf8() + "'\n";
        const QString fake = m_box->fixture().writeHomeFile("bin/claude", script);
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Debian's /etc/profile resets PATH; the login files set it again.
        m_box->fixture().writeHomeFile(".profile", "export PATH=\"$HOME/bin:$PATH\"\n");
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
    }

    std::optional<AccessibleNode> composer()
    {
        return m_tree->waitFor(dashboard, [](const AccessibleNode &n) { return n.role == "text"; }, 60000);
    }

    bool shows(const QString &text, int timeoutMs = 20000)
    {
        return m_tree->waitFor(dashboard, [&](const AccessibleNode &n) { return n.name.contains(text); }, timeoutMs)
            .has_value();
    }

    bool reply(const QString &text)
    {
        const auto edit = composer();
        return edit && m_box->display().click(edit->extents.center()) && m_box->display().type(text)
            && m_box->display().key("Return");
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

    void replyRunsTheAgentAndReloads()
    {
        const QString home = m_box->fixture().home();
        QVERIFY(QDir().mkpath(home + "/proj"));
        const QString transcript = writeSession("chat-1", home + "/proj");
        installFakeClaude(transcript);
        m_box->launch({"-page", "Chat"}, m_tree->environment());
        QVERIFY2(shows("The form is fixed."), "the conversation did not load");

        QVERIFY(reply("hello there"));
        QVERIFY2(shows("Fake reply streaming"), "the output did not stream into the live row");
        m_box->keepScreenshot("streaming");
        QFile args(home + "/claude-args");
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readAll(), QByteArray("-p\n--resume\nchat-1\n--\nhello there\n"));
        QFile folder(home + "/claude-cwd");
        QVERIFY(folder.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(folder.readAll().trimmed()), QDir(home + "/proj").canonicalPath());

        m_box->fixture().writeHomeFile("release", "");
        QVERIFY2(shows("Reloaded answer"), "the transcript did not reload");
        m_box->keepScreenshot("reloaded");
    }

    // No terminal emulator and no browser on the PATH: "Resume in Terminal"
    // puts a notification on the bus that says why, and so does a link that
    // cannot open. By keyboard, Tab goes from a message through its links to
    // the reply field, and Shift+Tab from a message back to the header.
    void failuresAreToldAndTheKeyboardGoesRound()
    {
        const QString home = m_box->fixture().home();
        const QString folder = home + "/proj";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(home + "/no-programs"));
        m_box->fixture().writeHomeFile(".claude/projects/-" + QString(folder).replace('/', '-') + "/links-1.jsonl",
                                       line("user", "links-1", folder, "Where are the notes?", 1)
                                           + line("assistant", "links-1", folder,
                                                  "Read this first. See [the notes](https://notes.example/a) "
                                                  "and [the log](https://log.example/b).",
                                                  2));
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
        QProcessEnvironment environment = m_tree->environment();
        environment.insert("PATH", home + "/no-programs");
        environment.remove("TERMINAL");
        QVERIFY(m_tree->listen());
        m_box->launch({"-page", "Chat"}, environment);
        QVERIFY2(shows("Read this first."), "the conversation did not load");

        const auto resume = m_tree->waitFor(
            dashboard, [](const AccessibleNode &n) { return n.role == "push button" && n.name == "Resume in Terminal"; });
        QVERIFY(resume);
        QVERIFY(m_tree->doAction(*resume, "Press"));
        const auto told = m_tree->waitFor(dashboard, [](const AccessibleNode &n) {
            return n.role == "notification" && n.name.startsWith("Could not open a terminal window: no terminal emulator");
        });
        QVERIFY2(told, "no notification said why no terminal opened");
        QVERIFY2(m_tree->waitForEvent([](const AccessibleEvent &e) {
                     return e.role == "notification" && e.detail == "showing" && e.detail1 == 1;
                 }),
                 "the notification was not told");
        m_box->keepScreenshot("no-terminal");

        // Pressed again, the same failure is told again.
        m_tree->clearEvents();
        QVERIFY(m_tree->doAction(*resume, "Press"));
        QVERIFY2(m_tree->waitForEvent([](const AccessibleEvent &e) {
                     return e.role == "notification" && e.name.startsWith("Could not open a terminal window");
                 }),
                 "the repeated failure was not told");

        // The keyboard round: a click on the message's first words, then Tab, Tab, Tab.
        const auto message = m_tree->waitFor(
            dashboard, [](const AccessibleNode &n) { return n.name.startsWith("Claude: Read this first."); });
        QVERIFY(message);
        QVERIFY(m_box->display().click(QPoint(message->extents.left() + 6, message->extents.top() + 8)));
        // A focused link lies inside its focused message: the element sought holds the focus, whatever its parent does.
        const auto focusedNamed = [&](const std::function<bool(const QString &)> &match) {
            return m_tree->waitFor(dashboard, [&](const AccessibleNode &n) { return n.focused && match(n.name); }, 30000)
                .has_value();
        };
        QVERIFY2(focusedNamed([](const QString &name) { return name.startsWith("Claude: Read this first."); }),
                 "a click did not put the focus on the message");
        QVERIFY(m_box->display().key("Tab"));
        QVERIFY2(focusedNamed([](const QString &name) { return name == "the notes"; }), "Tab did not reach the first link");
        const auto link = m_tree->waitFor(dashboard, [](const AccessibleNode &n) { return n.focused && n.name == "the notes"; });
        QVERIFY(link);
        QCOMPARE(link->role, QString("link"));
        QCOMPARE(link->description, QString("https://notes.example/a"));
        m_box->keepScreenshot("link-focused");
        // Return follows it: no browser here, and the line says so.
        QVERIFY(m_box->display().key("Return"));
        QVERIFY2(m_tree->waitFor(dashboard, [](const AccessibleNode &n) {
                     return n.role == "notification" && n.name.startsWith("Could not open") && n.name.contains("notes.example");
                 }),
                 "a link that could not open was not told");
        QVERIFY(m_box->display().key("Tab"));
        QVERIFY2(focusedNamed([](const QString &name) { return name == "the log"; }), "Tab did not reach the second link");
        QVERIFY(m_box->display().key("Tab"));
        QVERIFY2(focusedNamed([](const QString &name) { return name == "Reply"; }), "Tab from the message's last link did not reach Reply");

        // The red line above it changed: where the message is now.
        const auto moved = m_tree->waitFor(
            dashboard, [](const AccessibleNode &n) { return n.name.startsWith("Claude: Read this first."); });
        QVERIFY(moved);
        QVERIFY(m_box->display().click(QPoint(moved->extents.left() + 6, moved->extents.top() + 8)));
        QVERIFY2(focusedNamed([](const QString &name) { return name.startsWith("Claude: Read this first."); }),
                 "a click did not put the focus on the message");
        QVERIFY(m_box->display().key("shift+Tab"));
        QVERIFY2(focusedNamed([](const QString &name) { return name == "Resume in Terminal"; }),
                 "Shift+Tab from the message did not reach Resume in Terminal");

        // The open conversation is the selected row of the list.
        QVERIFY2(m_tree->waitFor(dashboard, [](const AccessibleNode &n) {
                     return n.role == "push button" && n.name.startsWith("Where are the notes?") && n.selected;
                 }),
                 "the open conversation is not selected in the list");
    }

    // The session's folder is gone: the reply cannot start, and the text stays.
    void aReplyThatCannotStartKeepsTheDraft()
    {
        const QString home = m_box->fixture().home();
        const QString transcript = writeSession("chat-1", home + "/gone");
        installFakeClaude(transcript);
        m_box->launch({"-page", "Chat"}, m_tree->environment());
        QVERIFY2(shows("The form is fixed."), "the conversation did not load");

        QVERIFY(reply("keep me"));
        QVERIFY2(shows("Could not start"), "no start failure shown");
        const auto edit = composer();
        QVERIFY(edit);
        QCOMPARE(edit->text, QString("keep me"));
        QVERIFY(!QFile::exists(home + "/claude-args"));
        m_box->keepScreenshot("kept");
    }

    // An answer of 200 KB of "[`" opens while a permission prompt waits: the
    // prompt is answered at once all the same, and the answer shows.
    void aHostileAnswerLeavesPromptsAnswerable()
    {
        const quint16 port = freeHookPort();
        writeHookSettings(*m_box, port);
        const QString home = m_box->fixture().home();
        writeSession("calm-1", home + "/calm");
        const QString folder = home + "/pattern";
        const QByteArray hostile = QByteArray("[`").repeated(100'000);
        QByteArray lines = line("user", "odd-1", folder, "Print the pattern", 0)
            + line("assistant", "odd-1", folder, QString::fromLatin1(hostile), 0);
        m_box->fixture().writeHomeFile(".claude/projects/-" + QString(folder).replace('/', '-') + "/odd-1.jsonl",
                                       lines.replace("T10:00:", "T09:00:"));
        m_box->launch({"-page", "Chat"}, m_tree->environment());
        QVERIFY2(shows("The form is fixed."), "the newest conversation did not load");
        const QString token = waitForHookListener(*m_box, port);
        QVERIFY2(!token.isEmpty(), "the hook listener did not start");

        WaitingHook client(port, bashPrompt("make deploy"), token);
        QVERIFY2(m_box->display().waitForWindow("Tarnwick notch", 60000), "no notch panel opened");
        const QRect top(0, 0, m_box->display().screen().width, m_box->display().screen().height / 2);
        const auto allow = m_box->display().waitForColour(top, answerColour(DS::green()), kAnswerTolerance, 60000);
        QVERIFY2(allow, "no permission card showed");
        const QRect answers(top.left(), allow->y() + 6, top.width(), 20);
        const auto allowButton = m_box->display().waitForColour(answers, answerColour(DS::green()), kAnswerTolerance, 60000);
        QVERIFY(allowButton);

        const auto row = m_tree->waitFor(
            dashboard, [](const AccessibleNode &n) { return n.role == "push button" && n.name == "Print the pattern"; },
            60000);
        QVERIFY2(row, "no row for the session with the long answer");
        // Its left end: the notch panel lies over the rest of it.
        QVERIFY(m_box->display().click(QPoint(row->extents.left() + 10, row->extents.center().y())));
        QVERIFY(m_box->display().click(*allowButton + QPoint(24, 4)));
        QVERIFY2(QTest::qWaitFor([&] { return client.answered(); }, 60000), "the prompt was not answered");
        QVERIFY(client.body().contains("\"allow\""));

        // Read as shown: each "`[`" a code span of one bracket.
        QVERIFY2(shows("[[[[[[[["), "the long answer did not show");
        m_box->keepScreenshot("hostile-answer");
    }
};

QTEST_MAIN(ChatBlackBoxTest)
#include "tst_chatblackbox.moc"
