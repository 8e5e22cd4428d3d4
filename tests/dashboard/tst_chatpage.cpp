#include "sessionsfixture.h"

#include "core/inlinemarkdown.h"
#include "dashboard/chat/chatbubbles.h"
#include "dashboard/chat/chatcomposer.h"
#include "dashboard/chat/chatpage.h"
#include "dashboard/chat/chatsidebar.h"
#include "theme/emptyhint.h"

#include <QLabel>
#include <QSignalSpy>

namespace {

// A login shell stand-in: prints the command it was asked to run and the
// session and reply the store hands it beside the command.
QString echoShell(const TestEnvironment &env)
{
    const QString path = env.home() + "/fake-shell";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\nprintf '%s | %s | %s' \"$2\" \"$TARNWICK_SESSION\" \"$TARNWICK_REPLY\"\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

QStringList texts(const QList<ChatEntry> &entries)
{
    QStringList out;
    for (const ChatEntry &e : entries)
        out.append(e.text);
    return out;
}

} // namespace

class TestChatPage : public QObject
{
    Q_OBJECT
private slots:
    void noSessionsShowsHint();
    void defaultSelectionAndQuickSwitch();
    void sendEchoesAndStreams();
    void failedStartKeepsDraft();
    void bubbles();
};

void TestChatPage::noSessionsShowsHint()
{
    SessionsFixture f;
    f.refresh();
    ChatPage page(*f.store, f.desktop);
    page.resize(1000, 700);
    page.show();
    QVERIFY(page.showsEmptyHint());
    QCOMPARE(f.store->selectedChatSession(), std::nullopt);
    QVERIFY(!page.loading());
    QCOMPARE(page.sidebar()->activeText(), QString());
}

void TestChatPage::defaultSelectionAndQuickSwitch()
{
    SessionsFixture f;
    f.addClaude("a", "/w/alpha", 10, "Alpha task", 1);
    f.addClaude("b", "/w/beta", 20, "Beta task", 2);
    f.refresh();
    ChatPage page(*f.store, f.desktop);
    QSignalSpy loaded(&page, &ChatPage::entriesLoaded);
    page.resize(1000, 700);
    page.show();
    // Nothing selected: the first listed session is chosen and read.
    QCOMPARE(f.store->selectedChatSession(), std::optional<QString>("a"));
    QVERIFY(page.loading());
    QTRY_VERIFY(!page.loading());
    QCOMPARE(texts(page.entries()), (QStringList{"Alpha task", "Reply 0"}));
    QCOMPARE(page.sidebar()->rows().size(), 2);

    // A then B in quick succession ends on B whatever order the reads finish in.
    loaded.clear();
    f.store->setSelectedChatSession(QString("a"));
    page.load();
    f.store->setSelectedChatSession(QString("b"));
    page.load();
    QTRY_VERIFY(!page.loading());
    QTest::qWait(50);
    QCOMPARE(texts(page.entries()), (QStringList{"Beta task", "Reply 0", "Reply 1"}));
    QVERIFY(!page.spinnerShown());
    QVERIFY(page.sidebar()->rows().at(1)->isSelected());

    // A selection that names no session empties the conversation and stops the indicator.
    f.store->setSelectedChatSession(QString("gone"));
    QTRY_VERIFY(page.showsEmptyHint());
    QTRY_VERIFY(page.entries().isEmpty());
    QVERIFY(!page.loading());
}

void TestChatPage::sendEchoesAndStreams()
{
    SessionsFixture f;
    f.addClaude("s1", f.env.home(), 10, "Task", 1);
    AppStoreEnvironment e = f.environment();
    e.shell = echoShell(f.env);
    f.store = std::make_unique<AppStore>(e);
    f.refresh();
    ChatPage page(*f.store, f.desktop);
    page.resize(1000, 700);
    page.show();
    QTRY_VERIFY(!page.loading());
    const qsizetype before = page.entries().size();

    page.setDraft("   \n");
    QVERIFY(!page.composer()->sendButton()->isEnabled());
    page.send();
    QCOMPARE(page.entries().size(), before);
    QCOMPARE(page.draft(), "   \n");

    page.setDraft("  go on\n");
    QVERIFY(page.composer()->sendButton()->isEnabled());
    QTest::keyClick(page.composer()->edit(), Qt::Key_Return);
    QCOMPARE(page.draft(), QString());
    QCOMPARE(page.entries().last().text, "go on");
    QCOMPARE(page.entries().last().role, ChatEntry::Role::user);
    QVERIFY(page.liveRowShown());
    QTRY_COMPARE(page.liveText()->text(), "claude -p --resume \"$TARNWICK_SESSION\" -- \"$TARNWICK_REPLY\" | s1 | go on");
    QTRY_VERIFY(!f.store->chatBusy().contains("s1"));
}

void TestChatPage::failedStartKeepsDraft()
{
    SessionsFixture f;
    f.addClaude("s1", "/w/x", 10, "Task", 1);
    AppStoreEnvironment e = f.environment();
    e.shell = f.env.home() + "/no-such-shell";
    f.store = std::make_unique<AppStore>(e);
    f.refresh();
    ChatPage page(*f.store, f.desktop);
    page.resize(1000, 700);
    page.show();
    QTRY_VERIFY(!page.loading());
    const qsizetype before = page.entries().size();
    page.setDraft("please continue");
    page.send();
    QCOMPARE(page.draft(), "please continue");
    QCOMPARE(page.entries().size(), before);
    QTRY_VERIFY(page.liveRowShown());
    QVERIFY(page.liveText()->text().startsWith("Could not start Claude: "));
    QVERIFY(page.composer()->sendButton()->isEnabled());
    QVERIFY(!page.composer()->sendButton()->isBusy());
}

void TestChatPage::bubbles()
{
    RecordingDesktopActions desktop;
    auto userText = [&](const QString &text) {
        std::unique_ptr<QWidget> bubble(ChatBubbles::make({QUuid::createUuid(), ChatEntry::Role::user, text, {}}, desktop));
        return bubble->findChild<QLabel *>()->text();
    };
    QCOMPARE(userText(QString(2000, 'x')).size(), 2000);
    QCOMPARE(userText(QString(2001, 'x')), QString(1999, 'x') + "…");
    QCOMPARE(userText("<b>bold</b>"), "<b>bold</b>"); // shown as typed: a plain-text label

    std::unique_ptr<QWidget> tools(ChatBubbles::make({QUuid::createUuid(), ChatEntry::Role::tools, "3", {}}, desktop));
    QCOMPARE(tools->findChild<QLabel *>()->text(), "TOOLS 3");

    std::unique_ptr<QWidget> answer(ChatBubbles::make(
        {QUuid::createUuid(), ChatEntry::Role::assistant, "**b** [x](https://a.example) [f](file:///etc/passwd)", {}},
        desktop));
    auto *label = qobject_cast<QLabel *>(answer.get());
    QVERIFY(label);
    QVERIFY(label->text().contains("<b>b</b>"));
    QVERIFY(!label->text().contains("file:"));
    QVERIFY(!label->openExternalLinks());
    emit label->linkActivated("https://a.example");
    emit label->linkActivated("file:///etc/passwd");
    QCOMPARE(desktop.calls.size(), 1);
    QCOMPARE(desktop.calls.first().action, "openUrl");
}

QTEST_MAIN(TestChatPage)
#include "tst_chatpage.moc"
