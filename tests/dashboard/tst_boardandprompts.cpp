#include "sessionsfixture.h"

#include "dashboard/board/boardcard.h"
#include "dashboard/board/boardcolumn.h"
#include "dashboard/sessions/permissionrow.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/styledbutton.h"

#include <QJsonDocument>

namespace {

QJsonObject prompt(const QString &session, const QString &cwd, const QString &command)
{
    QJsonObject payload{{"session_id", session}, {"cwd", cwd}, {"tool_name", "Bash"},
                        {"hook_event_name", "PermissionRequest"}};
    payload.insert("tool_input", QJsonObject{{"command", command}});
    return payload;
}

} // namespace

class TestBoardAndPrompts : public QObject
{
    Q_OBJECT
private slots:
    void cardClicks();
    void emptyColumn();
    void permissionRowsAnswerOnce();
};

void TestBoardAndPrompts::cardClicks()
{
    SessionsFixture f;
    f.addClaude("c1", "/w/proj", 10, "Task", 1);
    f.refresh();
    int opened = 0;
    f.store->setOnOpenDashboard([&] { ++opened; });
    BoardCard card(*f.store, f.desktop);
    card.resize(300, card.sizeHint().height());
    card.setSession(f.store->sessions().first(), f.store->now());

    card.clickAt(card.terminalRect().center());
    QCOMPARE(f.desktop.calls, (QList<DesktopCall>{{"openInTerminal", {"", "/w/proj", "proj"}}}));
    QCOMPARE(f.store->selectedChatSession(), std::nullopt);

    card.clickAt(QPointF(20, card.height() - 10));
    QCOMPARE(f.store->selectedChatSession(), std::optional<QString>("c1"));
    QCOMPARE(f.store->dashPage(), DashPage::chat);
    QCOMPARE(opened, 1);

    // Any other agent does not open the chat.
    f.store->setSelectedChatSession(std::nullopt);
    f.store->setDashPage(DashPage::board);
    AgentSession other = f.store->sessions().first();
    other.agent = AgentKind::cursor;
    card.setSession(other, f.store->now());
    card.clickAt(QPointF(20, card.height() - 10));
    QCOMPARE(f.store->dashPage(), DashPage::board);
    QCOMPARE(opened, 1);
}

void TestBoardAndPrompts::emptyColumn()
{
    SessionsFixture f;
    f.refresh();
    BoardColumn column(*f.store, f.desktop, "Working", DS::green());
    column.setSessions({}, {}, f.store->now());
    QVERIFY(column.showsNothingHere());
    QCOMPARE(column.countText(), "0");
    f.addClaude("c1", "/w/proj", 10, "Task", 1);
    f.refresh();
    column.setSessions(f.store->sessions(), {0}, f.store->now());
    QVERIFY(!column.showsNothingHere());
    QCOMPARE(column.countText(), "1");
    QCOMPARE(column.cards().first()->session().id, "c1");
}

void TestBoardAndPrompts::permissionRowsAnswerOnce()
{
    SessionsFixture f;
    f.refresh();
    QList<std::optional<PermissionDecision>> replies;
    const QString longCommand = "git commit -m '" + QString(300, 'x') + "'";
    f.store->handlePermission(prompt("s1", "/w/web", longCommand),
                              [&](std::optional<PermissionDecision> d) { replies.append(d); });
    f.store->handlePermission(prompt("s2", "", "make"), [&](std::optional<PermissionDecision> d) { replies.append(d); });
    QCOMPARE(f.store->permissions().size(), 2);

    PermissionRow first(*f.store, f.store->permissions().at(0));
    PermissionRow second(*f.store, f.store->permissions().at(1));
    QCOMPARE(first.headline(), QString::fromUtf8("\u2068web\u2069 · \u2068Bash\u2069"));
    QCOMPARE(second.headline(), QString::fromUtf8("\u2068Bash\u2069"));
    first.resize(700, 80);
    first.show();
    QVERIFY(first.summary()->maximumLines() == 2);
    // The whole command, uncut and escaped, before the user allows it.
    QVERIFY(first.summary()->toolTip().contains(QString(300, 'x')));

    QTest::mouseClick(first.alwaysButton(), Qt::LeftButton);
    QTest::mouseClick(first.alwaysButton(), Qt::LeftButton);
    QTest::mouseClick(first.allowButton(), Qt::LeftButton);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(f.store->permissions().size(), 1);
    QCOMPARE(f.store->permissions().first().id, second.request().id);
    QCOMPARE(f.store->settings().alwaysAllowRules.size(), 1);
    QVERIFY(f.store->settings().alwaysAllowRules.first().startsWith("Bash|"));
    QVERIFY(f.store->settings().alwaysAllowRules.first().contains(QString(300, 'x')));

    QTest::mouseClick(second.denyButton(), Qt::LeftButton);
    QCOMPARE(replies.size(), 2);
    QCOMPARE(replies.last(), std::optional<PermissionDecision>(PermissionDecision::deny));
    QVERIFY(f.store->permissions().isEmpty());
}

QTEST_MAIN(TestBoardAndPrompts)
#include "tst_boardandprompts.moc"
