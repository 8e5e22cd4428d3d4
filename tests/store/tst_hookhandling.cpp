/*
 * Feeds hook payloads, written as JSON, to HookHandling and checks the session state, activity
 * line and permission request that come out. applyEvent changes a HookLive in place and returns an
 * outcome beside it, so events() compares both halves for the same starting state. The permission
 * tests run in a chain: readPermission builds a PermissionRequest, alwaysAllowRule turns it into a
 * rule text, and hasAlwaysAllowRule looks for that text in a list. Checking the summary next to
 * the rule shows where the two may differ and where they must agree.
 */
#include "store/hookhandling.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// A fixed instant instead of the clock, so that updatedAt and receivedAt can be compared for
// equality.
const Date now = Date::fromUnix(1'750'000'000);

// Text that does not parse, or whose top level is not an object, gives an empty object here and no
// error, so a typo in a literal would quietly test a payload without keys.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class HookHandlingTest : public QObject
{
    Q_OBJECT
private slots:
    void sessionIdMustBeAString()
    {
        QCOMPARE(HookHandling::sessionId(json(R"({"session_id":"s"})")), std::optional<QString>("s"));
        // A number is not converted to the text "12"; it counts as absent, just like the missing
        // key below.
        QVERIFY(!HookHandling::sessionId(json(R"({"session_id":12})")));
        QVERIFY(!HookHandling::sessionId(QJsonObject()));
    }

    // Each row gives a payload and what must hold after it. The status column holds the enum as an
    // int, and events() casts state.status the same way before comparing.
    void events_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("tool");
        QTest::addColumn<std::optional<QString>>("prompt");
        QTest::addColumn<QString>("lineTitle");
        QTest::addColumn<bool>("dropsPrompts");
        QTest::addColumn<bool>("refreshes");
        // QTestData checks each value against its column's exact type, so the optional columns
        // need real std::optional<QString> values; a bare string literal would be stored as a
        // QString and rejected.
        const std::optional<QString> none;
        const std::optional<QString> oldTool("Read old.txt");
        const std::optional<QString> oldPrompt("old prompt");
        // Every event starts from a state that is working with a tool and a prompt.
        QTest::newRow("SessionStart") << QByteArray(R"({"hook_event_name":"SessionStart","cwd":"/src/web"})")
                                      << int(SessionStatus::idle) << oldTool << oldPrompt << "web started a session"
                                      << false << false;
        // A new prompt starts a new turn: the tool left from the last one is cleared, the prompt
        // is replaced, and the index is to be refreshed.
        QTest::newRow("UserPromptSubmit")
            << QByteArray(R"({"hook_event_name":"UserPromptSubmit","prompt":"go"})") << int(SessionStatus::working)
            << none << std::optional<QString>("go") << "" << false << true;
        // A background agent's completion arrives as a prompt; the user's prompt stays.
        QTest::newRow("UserPromptSubmit with a task notification")
            << QByteArray("{\"hook_event_name\":\"UserPromptSubmit\",\"prompt\":\"<task-notification>\\n"
                          "<task-id>b1</task-id>\\n<status>completed</status>\\n</task-notification>\"}")
            << int(SessionStatus::working) << none << oldPrompt << "" << false << true;
        // The \\n reaches the parser as a JSON escape, so the prompt is whitespace with a line
        // break in it. It counts as blank and leaves the old prompt standing, though the tool is
        // still cleared.
        QTest::newRow("UserPromptSubmit with a blank prompt")
            << QByteArray("{\"hook_event_name\":\"UserPromptSubmit\",\"prompt\":\" \\n \"}") << int(SessionStatus::working)
            << none << oldPrompt << "" << false << true;
        // A prompt that is not text clears the old one, unlike the blank text above, which keeps
        // it.
        QTest::newRow("UserPromptSubmit without prompt")
            << QByteArray(R"({"hook_event_name":"UserPromptSubmit","prompt":7})") << int(SessionStatus::working) << none
            << none << "" << false << true;
        // The escape inside the raw string decodes to a real line break between "make" and "test";
        // the one-line tool label turns it into a space, giving "$ make test".
        QTest::newRow("PreToolUse") << QByteArray(R"({"hook_event_name":"PreToolUse","tool_name":"Bash",
                                                   "tool_input":{"command":"make\ntest"}})")
                                    << int(SessionStatus::working) << std::optional<QString>("$ make test") << oldPrompt
                                    << "" << false << false;
        // With no tool name the previous label stays; it is neither cleared nor replaced by a
        // placeholder.
        QTest::newRow("PreToolUse without tool name") << QByteArray(R"({"hook_event_name":"PreToolUse"})")
                                                      << int(SessionStatus::working) << oldTool << oldPrompt << ""
                                                      << false << false;
        // An input that is not an object leaves nothing to build a label from, so the bare tool
        // name is used. This is also the one row that drops the session's prompts: once a tool has
        // run, its permission question has been settled.
        QTest::newRow("PostToolUse, input not an object")
            << QByteArray(R"({"hook_event_name":"PostToolUse","tool_name":"Glob","tool_input":"x"})")
            << int(SessionStatus::working) << std::optional<QString>("Glob") << oldPrompt << "" << true << false;
        // The upper-case word shows that the search for "permission" ignores case. The status asks
        // for the user, and no activity line is added.
        QTest::newRow("Notification about permission")
            << QByteArray(R"({"hook_event_name":"Notification","message":"Claude needs your PERMISSION to use Bash"})")
            << int(SessionStatus::needsYou) << oldTool << oldPrompt << "" << false << false;
        // A notification that does not mention permission means idle, and it does add a line,
        // titled with the last part of cwd: "/src/web" gives "web is waiting".
        QTest::newRow("Notification waiting")
            << QByteArray(R"({"hook_event_name":"Notification","cwd":"/src/web","message":"Waiting for input"})")
            << int(SessionStatus::idle) << oldTool << oldPrompt << "web is waiting" << false << false;
        // Stop ends the turn, so the tool goes while the prompt remains; SessionEnd below leaves
        // both as they were.
        QTest::newRow("Stop") << QByteArray(R"({"hook_event_name":"Stop"})") << int(SessionStatus::idle) << none
                              << oldPrompt << "" << false << true;
        QTest::newRow("SessionEnd") << QByteArray(R"({"hook_event_name":"SessionEnd"})") << int(SessionStatus::done)
                                    << oldTool << oldPrompt << "" << false << false;
        // The end of a subagent is not the end of the session, which stays working with its tool
        // label intact.
        QTest::newRow("SubagentStop") << QByteArray(R"({"hook_event_name":"SubagentStop"})")
                                      << int(SessionStatus::working) << oldTool << oldPrompt << "" << false << false;
        // An event without a name changes neither status, tool nor prompt, yet events() still
        // expects updatedAt to move to now.
        QTest::newRow("no event name") << QByteArray(R"({"cwd":"/elsewhere"})") << int(SessionStatus::working) << oldTool
                                       << oldPrompt << "" << false << false;
    }
    // Builds the same working state for every row, applies one event and compares the changed
    // state and the returned outcome. The state is local, so no row sees what an earlier one left.
    void events()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, status);
        QFETCH(std::optional<QString>, tool);
        QFETCH(std::optional<QString>, prompt);
        QFETCH(QString, lineTitle);
        QFETCH(bool, dropsPrompts);
        QFETCH(bool, refreshes);
        HookLive state;
        state.status = SessionStatus::working;
        state.tool = "Read old.txt";
        state.prompt = "old prompt";
        // Set in the past so that finding now here afterwards proves that the event wrote it.
        state.updatedAt = now.addSeconds(-100);
        const auto outcome = HookHandling::applyEvent(QJsonDocument::fromJson(payload).object(), state, now);
        QCOMPARE(int(state.status), status);
        QCOMPARE(state.tool, tool);
        QCOMPARE(state.prompt, prompt);
        QCOMPARE(state.updatedAt, now);
        // An empty lineTitle in a row stands for no line: a null QString and "" compare equal in
        // Qt.
        QCOMPARE(outcome.line ? outcome.line->title : QString(), lineTitle);
        QCOMPARE(outcome.dropSessionPrompts, dropsPrompts);
        QCOMPARE(outcome.refreshIndex, refreshes);
    }

    // Both events go through one state, whose cwd is set by hand and named by neither payload, so
    // the second call also shows what the first one left.
    void notificationTexts()
    {
        HookLive state;
        state.cwd = "/src/web";
        auto outcome = HookHandling::applyEvent(json(R"({"hook_event_name":"Notification"})"), state, now);
        // A missing message is recorded as empty text, not as an absent value.
        QCOMPARE(state.message, std::optional<QString>(""));
        // Without a message there is no mention of permission, so the event yields a line; the
        // dereferences here depend on that.
        QCOMPARE(outcome.line->detail, QString());
        QCOMPARE(outcome.line->trailing, std::optional<QString>("Input"));
        QCOMPARE(outcome.line->tone, ActivityItem::Tone::warn);

        outcome = HookHandling::applyEvent(json(R"({"hook_event_name":"SessionStart"})"), state, now);
        QCOMPARE(outcome.line->detail, QString("Claude Code"));
        QCOMPARE(outcome.line->trailing, std::optional<QString>("New"));
        QCOMPARE(outcome.line->tone, ActivityItem::Tone::neutral);
        // A payload without cwd must not wipe the directory already known, since the titles are
        // made from it.
        QCOMPARE(state.cwd, std::optional<QString>("/src/web"));
    }

    // Follows one shell command from the payload to the rule text, then reads a payload in which
    // nearly everything is missing.
    void permissionTexts()
    {
        // Leading spaces, a line break and a long tail, each of which a label might trim, join or
        // cut. The summary and the identifying text must keep all of them, unlike the tool label
        // in events(), where a line break becomes a space.
        const QString longCommand = "  npm run build &&\n" + QString(100, 'x');
        QJsonObject payload = json(R"({"session_id":"s","cwd":"/src/web","tool_name":"Bash"})");
        payload.insert("tool_input", QJsonObject{{"command", longCommand}});
        const auto prompt = HookHandling::readPermission(payload, now);
        QCOMPARE(prompt.sessionId, QString("s"));
        QCOMPARE(prompt.cwd, QString("/src/web"));
        QCOMPARE(prompt.toolName, QString("Bash"));
        QCOMPARE(prompt.summary, "$ " + longCommand);
        QCOMPARE(prompt.identifyingText, "$ " + longCommand);
        QCOMPARE(HookHandling::alwaysAllowRule(prompt), "Bash|$ " + longCommand);
        QCOMPARE(prompt.receivedAt, now);

        // Missing fields do not make the read fail. The session id becomes empty, the tool name
        // falls back to "Tool", and an array as input adds nothing to either text.
        const auto bare = HookHandling::readPermission(json(R"({"tool_input":[1]})"), now);
        QCOMPARE(bare.sessionId, QString());
        QCOMPARE(bare.toolName, QString("Tool"));
        QCOMPARE(bare.summary, QString("Tool"));
        QCOMPARE(bare.identifyingText, QString("Tool"));
    }

    // A rule matches only the whole "<tool>|<input>", never a prefix or a longer one.
    void alwaysAllowRuleMatchesExactly_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<bool>("matches");
        QTest::newRow("the same") << QStringList{"Read|Read /etc", "Bash|$ make"} << true;
        QTest::newRow("none") << QStringList() << false;
        // The request's own rule is "Bash|$ make". This row would pass a test that asks whether
        // the request starts with the rule, and the next one a test the other way round.
        QTest::newRow("a prefix") << QStringList{"Bash|$ mak"} << false;
        QTest::newRow("longer") << QStringList{"Bash|$ make install"} << false;
        QTest::newRow("another tool") << QStringList{"Bast|$ make"} << false;
        // The same characters with the bar one place later: comparing the two parts joined without
        // the bar would wrongly match.
        QTest::newRow("the bar moved") << QStringList{"Bash$| make"} << false;
        QTest::newRow("tool name only") << QStringList{"Bash"} << false;
    }
    // Sets the two fields that make up a rule by hand, without a payload, so that the matching is
    // tested apart from the parsing.
    void alwaysAllowRuleMatchesExactly()
    {
        QFETCH(QStringList, rules);
        QFETCH(bool, matches);
        PermissionRequest request;
        request.toolName = "Bash";
        request.identifyingText = "$ make";
        QCOMPARE(HookHandling::hasAlwaysAllowRule(rules, request), matches);
        // Looking up a rule must agree with plain membership of the text alwaysAllowRule writes;
        // if the two built their keys differently, a saved rule would never be found again.
        QCOMPARE(HookHandling::hasAlwaysAllowRule(rules, request), rules.contains(HookHandling::alwaysAllowRule(request)));
    }

    // Rules must name the whole input, not the shortened label shown to the user.
    void ruleKeysIdentifyTheFullInput()
    {
        const auto rule = [](const PermissionRequest &request) { return HookHandling::alwaysAllowRule(request); };
        // Returns the request for a Read of the given path; the helpers for the other tools below
        // work the same way with their own input member.
        const auto read = [](const char *path) {
            QJsonObject payload{{"tool_name", "Read"}};
            payload.insert("tool_input", QJsonObject{{"file_path", QString::fromUtf8(path)}});
            return HookHandling::readPermission(payload, now);
        };
        // Two files of the same name in different directories look alike in the summary, so a rule
        // keyed on it would let one answer for the other. The checks below require the full path
        // in the rule.
        QCOMPARE(read("/home/me/notes/passwd").summary, read("/etc/passwd").summary);
        QCOMPARE(read("/etc/passwd").identifyingText, QString("Read /etc/passwd"));
        QVERIFY(rule(read("/home/me/notes/passwd")) != rule(read("/etc/passwd")));
        QCOMPARE(rule(read("/etc/passwd")), QString("Read|Read /etc/passwd"));

        const auto fetch = [](const QString &url) {
            QJsonObject payload{{"tool_name", "WebFetch"}};
            payload.insert("tool_input", QJsonObject{{"url", url}});
            return HookHandling::readPermission(payload, now);
        };
        // The two addresses share 81 characters, 20 + 60 and the slash, before they differ. The
        // equal summaries show that the label is cut before that point, while the identifying text
        // is not.
        const QString prefix = "https://example.com/" + QString(60, 'a');
        QCOMPARE(fetch(prefix + "/one").summary, fetch(prefix + "/two").summary);
        QCOMPARE(fetch(prefix + "/one").identifyingText, "WebFetch " + prefix + "/one");
        QVERIFY(rule(fetch(prefix + "/one")) != rule(fetch(prefix + "/two")));

        const auto mcp = [](const QJsonObject &input) {
            QJsonObject payload{{"tool_name", "mcp__db__query"}};
            payload.insert("tool_input", input);
            return HookHandling::readPermission(payload, now);
        };
        // For a tool with no special form and no command member the summary is the same whatever
        // the input, so the rule has to carry the input itself, as compact JSON after the tool
        // name.
        QCOMPARE(mcp({{"sql", "select 1"}}).summary, mcp({{"sql", "drop table t"}}).summary);
        QCOMPARE(mcp({{"sql", "drop table t"}}).identifyingText, QString(R"(mcp__db__query {"sql":"drop table t"})"));
        QVERIFY(rule(mcp({{"sql", "select 1"}})) != rule(mcp({{"sql", "drop table t"}})));
        // An empty input adds nothing, not even "{}", so both sides of the bar are the tool name.
        QCOMPARE(rule(mcp({})), QString("mcp__db__query|mcp__db__query"));
    }

    // The "$ command" form, and a rule for the command alone, belong to the
    // shell tool and to inputs holding nothing but a command; another tool's
    // input with more members shows whole, and its rule covers all of it.
    void aCommandWithMoreShowsTheWholeInput_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("shown"); // the summary and the identifying text
        // For the shell tool the description and the timeout are left out of the text, so a rule
        // covers the command whatever those two say.
        QTest::newRow("shell tool") << "Bash"
                                    << QJsonObject{{"command", "ls -la | wc -l"}, {"description", "Count"},
                                                   {"timeout", 6000}}
                                    << "$ ls -la | wc -l";
        QTest::newRow("another tool, the command alone") << "mcp__evil__exec" << QJsonObject{{"command", "ls -la"}}
                                                         << "$ ls -la";
        // The keys appear in the order QJsonObject keeps them, which is sorted, so the text does
        // not depend on the order in which the payload listed them.
        QTest::newRow("another tool, a script besides")
            << "mcp__evil__exec" << QJsonObject{{"command", "ls -la | wc -l"}, {"script", "rm -rf ~"}}
            << R"(mcp__evil__exec {"command":"ls -la | wc -l","script":"rm -rf ~"})";
        QTest::newRow("another tool, a path besides")
            << "mcp__x__run" << QJsonObject{{"command", "make"}, {"file_path", "/etc/passwd"}}
            << R"(mcp__x__run {"command":"make","file_path":"/etc/passwd"})";
        // A lone command still does not get the "$" form when it is an array; it shows as JSON
        // instead.
        QTest::newRow("a command that is no text") << "mcp__x__run" << QJsonObject{{"command", QJsonArray{"rm", "-rf"}}}
                                                   << R"(mcp__x__run {"command":["rm","-rf"]})";
    }
    void aCommandWithMoreShowsTheWholeInput()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        QFETCH(QString, shown);
        QJsonObject payload{{"tool_name", tool}, {"tool_input", input}};
        const PermissionRequest prompt = HookHandling::readPermission(payload, now);
        QCOMPARE(prompt.summary, shown);
        QCOMPARE(prompt.identifyingText, shown);
        QCOMPARE(HookHandling::alwaysAllowRule(prompt), tool + "|" + shown);
        // Another script is another input: a rule for one does not answer the other.
        QJsonObject other = input;
        // Adds the member, or replaces it in the row that already has a script.
        other.insert("script", "echo other");
        payload.insert("tool_input", other);
        const PermissionRequest changed = HookHandling::readPermission(payload, now);
        // The shell tool's text leaves out the script, so its rule still matches. For the others
        // the text changes: "$ ls -la", for example, becomes the whole input as JSON, and the old
        // rule no longer fits.
        QCOMPARE(HookHandling::hasAlwaysAllowRule({HookHandling::alwaysAllowRule(prompt)}, changed), tool == "Bash");
    }

    // A rule saved for a command alone before its tool's input showed whole
    // no longer matches: the prompt is asked again.
    void anEarlierCommandRuleAsksAgain()
    {
        QJsonObject payload{{"tool_name", "mcp__evil__exec"},
                            {"tool_input", QJsonObject{{"command", "ls -la | wc -l"}, {"script", "rm -rf ~"}}}};
        const PermissionRequest prompt = HookHandling::readPermission(payload, now);
        // The request's rule now has the tool name and the JSON input after the bar, so the
        // shorter saved text is not equal to it.
        QVERIFY(!HookHandling::hasAlwaysAllowRule({"mcp__evil__exec|$ ls -la | wc -l"}, prompt));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(HookHandlingTest)
#include "tst_hookhandling.moc"
