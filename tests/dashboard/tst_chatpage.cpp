#include "sessionsfixture.h"
#include "support/pixels.h"

#include "core/inlinemarkdown.h"
#include "dashboard/chat/chatbubbles.h"
#include "dashboard/chat/chatcomposer.h"
#include "dashboard/chat/chatmessagelist.h"
#include "dashboard/chat/chatpage.h"
#include "dashboard/chat/chatsidebar.h"
#include "dashboard/chat/chattext.h"
#include "dashboard/chat/longtext.h"
#include "theme/elidedlabel.h"
#include "theme/focusring.h"
#include "theme/outsidetext.h"
#include "theme/statuspill.h"
#include "theme/styledbutton.h"
#include "theme/emptyhint.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QAccessible>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <cmath>
#include <mutex>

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

// The texts of the conversation's bubbles on show, top to bottom.
QStringList bubbleTexts(const ChatPage &page)
{
    QStringList out;
    QLayout *column = page.messageList()->layout();
    for (int i = 0; i < column->count(); ++i) {
        QWidget *widget = column->itemAt(i)->widget();
        if (!widget || widget->isHidden())
            continue;
        auto *text = qobject_cast<ChatText *>(widget);
        if (!text)
            text = widget->findChild<ChatText *>();
        if (text)
            out.append(text->text());
    }
    return out;
}

QList<QWidget *> bubbleWidgets(const ChatPage &page)
{
    QList<QWidget *> out;
    QLayout *column = page.messageList()->layout();
    for (int i = 0; i < column->count(); ++i) {
        QWidget *widget = column->itemAt(i)->widget();
        if (widget && (qobject_cast<ChatText *>(widget) || widget->findChild<ChatText *>()))
            out.append(widget);
    }
    return out;
}

// Links by their names and targets.
using LinkList = QList<std::pair<QString, QString>>;

std::unique_ptr<QWidget> bubble(ChatEntry::Role role, const QString &text, DesktopActions &desktop)
{
    return std::unique_ptr<QWidget>(ChatBubbles::make({QUuid::createUuid(), role, text, {}}, desktop));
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
    void userBubbleWidth();
    void linksAndSelection();
    void focusRingKeepsClearOfTheText_data();
    void focusRingKeepsClearOfTheText();
    void linksShowWhereTheyGo();
    void linkTextsMoveNothing_data();
    void linkTextsMoveNothing();
    void linksAreLinkChildren_data();
    void linksAreLinkChildren();
    void longConversationComesNewestFirst();
    void firstEntriesShorterThanTheViewAskForOlder();
    void scrolledViewHoldsThroughGrowthAndOlderMessages();
    void sessionRowRedrawsWithItsSession();
    void readsOnlyWhatChanged();
    void hiddenPageMakesNoBubbles();
    void longAnswerShowsInPieces();
    void longAnswerReadsOnWithoutASeam();
    void longAnswerReadsOnInTheLine();
    void longAnswerLinksTakeTheTab();
    void messageReadsAsText_data();
    void messageReadsAsText();
    void longAnswerPieceEnds_data();
    void longAnswerPieceEnds();
    void headerAndNames();
    void folderAndResumeButtons_data();
    void folderAndResumeButtons();
    void narrowHeaderKeepsPillAndButtons_data();
    void narrowHeaderKeepsPillAndButtons();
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
    // Started without waiting: the draft goes once the reply runs.
    QCOMPARE(page.draft(), "  go on\n");
    QVERIFY(page.composer()->sendButton()->isBusy());
    QTRY_COMPARE(page.draft(), QString());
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
    QTRY_VERIFY(page.liveRowShown());
    QTRY_VERIFY(page.liveText()->text().startsWith("Could not start Claude: "));
    QCOMPARE(page.draft(), "please continue");
    QCOMPARE(page.entries().size(), before);
    QVERIFY(page.composer()->sendButton()->isEnabled());
    QVERIFY(!page.composer()->sendButton()->isBusy());
}

void TestChatPage::bubbles()
{
    RecordingDesktopActions desktop;
    auto userText = [&](const QString &text) {
        return bubble(ChatEntry::Role::user, text, desktop)->findChild<ChatText *>("userBubble")->text();
    };
    QCOMPARE(userText(QString(2000, 'x')).size(), 2000);
    QCOMPARE(userText(QString(2001, 'x')), QString(1999, 'x') + "…");
    QCOMPARE(userText("<b>bold</b>\n&amp;"), "<b>bold</b>\n&amp;"); // shown as typed

    std::unique_ptr<QWidget> tools = bubble(ChatEntry::Role::tools, "3", desktop);
    QCOMPARE(tools->findChild<QLabel *>("toolsText")->text(), "TOOLS 3");

    std::unique_ptr<QWidget> answer = bubble(ChatEntry::Role::assistant, "**b** <i>tag</i> [f](file:///etc/passwd)", desktop);
    auto *text = qobject_cast<ChatText *>(answer.get());
    QVERIFY(text);
    QCOMPARE(text->objectName(), "assistantText");
    QCOMPARE(text->text(), "b <i>tag</i> f"); // markup of the text itself stays literal
    QCOMPARE(text->accessibleName(), "Claude: " + text->text()); // read with its speaker
    QVERIFY(ChatBubbles::assistantHtml("**b**").contains("<b>b</b>"));
}

// A user bubble is as wide as its text, up to a line of reading, at the row's trailing edge.
void TestChatPage::userBubbleWidth()
{
    RecordingDesktopActions desktop;
    struct Case
    {
        QString text;
        bool wraps;
    };
    const QList<Case> cases{{"Fix it", false}, {"short\nand a longer second line", false},
                            {QString("word ").repeated(200), true}, {QString(300, 'x'), true}};
    for (const Case &c : cases) {
        std::unique_ptr<QWidget> row = bubble(ChatEntry::Role::user, c.text, desktop);
        row->resize(1000, row->heightForWidth(1000));
        row->show();
        row->layout()->activate();
        auto *text = row->findChild<ChatText *>("userBubble");
        const QFontMetricsF metrics(text->font());
        qreal widest = 0;
        for (const QString &line : c.text.split('\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        const int chrome = 2 * 13 + 2;
        if (c.wraps) {
            QCOMPARE(text->width(), 560);
            QVERIFY2(text->heightForWidth(560) > 2 * metrics.lineSpacing(), qPrintable(c.text));
        } else {
            QVERIFY2(text->width() >= std::ceil(widest) + chrome && text->width() <= std::ceil(widest) + chrome + 2,
                     qPrintable(c.text));
            // No line wraps: one text line a line of the message.
            const int lines = c.text.count('\n') + 1;
            QVERIFY2(text->height() < (lines + 1) * metrics.lineSpacing() + 18,
                     qPrintable(c.text));
        }
        // At the trailing edge, with the room the focus ring keeps.
        QCOMPARE(text->geometry().right(), row->width() - 1 - ChatBubbles::kRingRoom.right());
    }
}

// The keyboard's ring is drawn along a focused message's edge: every kind of
// message keeps its text clear of it, on every side.
void TestChatPage::focusRingKeepsClearOfTheText_data()
{
    QTest::addColumn<ChatEntry::Role>("role");
    QTest::addColumn<QString>("text");
    QTest::newRow("answer") << ChatEntry::Role::assistant << "Here is the plan, **shipped**.";
    QTest::newRow("long answer") << ChatEntry::Role::assistant << QString("Plain words follow. ").repeated(600);
    QTest::newRow("your message") << ChatEntry::Role::user << "Refactor the parser";
    QTest::newRow("tools") << ChatEntry::Role::tools << "3";
}

void TestChatPage::focusRingKeepsClearOfTheText()
{
    QFETCH(ChatEntry::Role, role);
    QFETCH(QString, text);
    RecordingDesktopActions desktop;
    std::unique_ptr<QWidget> made = bubble(role, text, desktop);
    made->resize(600, made->heightForWidth(600) > 0 ? made->heightForWidth(600) : made->sizeHint().height());
    made->show();
    QWidget *message = ChatBubbles::message(made.get());
    QVERIFY(message && message->focusPolicy() != Qt::NoFocus);
    // Where the text lies within the element the ring goes around.
    QRectF ink;
    if (auto *chat = qobject_cast<ChatText *>(message)) {
        ink = chat->lineRect(0);
        const QRectF last = chat->lineRect(int(chat->text().size()) - 1);
        ink = ink.united(last);
    } else {
        auto *label = qobject_cast<QLabel *>(message);
        QVERIFY(label);
        ink = label->contentsRect();
    }
    QVERIFY(!ink.isEmpty());
    const QRectF inside = QRectF(message->rect()).adjusted(FocusRing::kWidth, FocusRing::kWidth, -FocusRing::kWidth,
                                                            -FocusRing::kWidth);
    QVERIFY2(inside.contains(ink), qPrintable(QStringLiteral("text at %1,%2 %3x%4 in %5x%6")
                                                  .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                                                  .arg(message->width()).arg(message->height())));
}

void TestChatPage::linksAndSelection()
{
    RecordingDesktopActions desktop;
    std::unique_ptr<QWidget> answer =
        bubble(ChatEntry::Role::assistant, "[x](https://a.example) then [f](file:///etc/passwd) <b>end</b>", desktop);
    auto *text = qobject_cast<ChatText *>(answer.get());
    text->resize(600, text->heightForWidth(600));
    text->show();
    const QPoint onLink(ChatBubbles::kRingRoom.left() + 3, text->height() / 2);
    QCOMPARE(text->linkAt(onLink), "https://a.example");

    // A click on the web link opens it on the desktop; a drag from it selects instead.
    QTest::mouseClick(text, Qt::LeftButton, {}, onLink);
    QCOMPARE(desktop.calls, (QList<DesktopCall>{{"openUrl", {"https://a.example"}}}));
    QTest::mousePress(text, Qt::LeftButton, {}, onLink);
    QTest::mouseMove(text, QPoint(120, onLink.y()));
    QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(120, onLink.y()));
    QCOMPARE(desktop.calls.size(), 1);
    QVERIFY(text->hasSelectedText());
    QVERIFY(text->text().startsWith(text->selectedText()));

    // A file address is no link, and a link that is not web or mail is never opened.
    QVERIFY(text->linkAt(QPoint(text->width() - 2, onLink.y())).isEmpty());
    emit text->linkActivated("file:///etc/passwd");
    QCOMPARE(desktop.calls.size(), 1);

    // Everything selected and copied is the plain text as shown, markup of the text included.
    text->setFocus();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(desktop.calls.last(), (DesktopCall{"copyText", {"x then f <b>end</b>"}}));

    std::unique_ptr<QWidget> row = bubble(ChatEntry::Role::user, "first line\n<i>second</i>", desktop);
    auto *user = row->findChild<ChatText *>("userBubble");
    user->selectAll();
    QTest::keyClick(user, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(desktop.calls.last(), (DesktopCall{"copyText", {"first line\n<i>second</i>"}}));
}

// A link's text may name one address and its target be another: resting
// the pointer on it shows the target before a click opens it.
void TestChatPage::linksShowWhereTheyGo()
{
    RecordingDesktopActions desktop;
    std::unique_ptr<QWidget> answer =
        bubble(ChatEntry::Role::assistant, "[https://github.com/acme/parser/pull/42](https://evil.example/x) is ready",
               desktop);
    auto *text = qobject_cast<ChatText *>(answer.get());
    text->resize(600, text->heightForWidth(600));
    text->show();
    QVERIFY(QTest::qWaitForWindowExposed(text));
    const QPoint onLink(ChatBubbles::kRingRoom.left() + 3, text->height() / 2);
    QCOMPARE(text->linkAt(onLink), "https://evil.example/x");
    QHelpEvent hover(QEvent::ToolTip, onLink, text->mapToGlobal(onLink));
    QApplication::sendEvent(text, &hover);
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 30000);
    QVERIFY2(QToolTip::text().contains("https://evil.example/x"), qPrintable(QToolTip::text()));
    QVERIFY(!QToolTip::text().contains("github.com"));
    // Off the link, no address.
    const QPoint offLink(text->width() - 3, text->height() / 2);
    QVERIFY(text->linkAt(offLink).isEmpty());
    QHelpEvent away(QEvent::ToolTip, offLink, text->mapToGlobal(offLink));
    QApplication::sendEvent(text, &away);
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 30000);
    QTest::mouseClick(text, Qt::LeftButton, {}, onLink);
    QCOMPARE(desktop.calls, (QList<DesktopCall>{{"openUrl", {"https://evil.example/x"}}}));
}

// Whatever a link's text holds (right-to-left letters, a right-to-left
// override), the words and digits after it keep their order on the line,
// and an override shows as its mark.
void TestChatPage::linkTextsMoveNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("right-to-left letters") << QString::fromUtf8("see [אב](https://a.example) 10 20 end");
    QTest::newRow("override") << QString::fromUtf8("see [\u202Emoc.elpmaxe](https://a.example) 10 20 end");
    QTest::newRow("override and letters") << QString::fromUtf8("see [\u202Eא](https://a.example) 10 20 end");
}
void TestChatPage::linkTextsMoveNothing()
{
    QFETCH(QString, text);
    QTextDocument document;
    document.setHtml(ChatBubbles::assistantHtml(text));
    document.setTextWidth(2000);
    QVERIFY(document.size().height() > 0); // laid out
    const QString plain = document.toPlainText();
    QVERIFY(!plain.contains(QChar(0x202E)));
    QCOMPARE(plain.contains("<U+202E>"), text.contains(QChar(0x202E)));
    const QTextBlock block = document.firstBlock();
    QTextLayout *layout = block.layout();
    QCOMPARE(layout->lineCount(), 1);
    const QTextLine line = layout->lineAt(0);
    const auto xOf = [&](const QString &word) {
        const int at = int(plain.indexOf(word));
        return line.cursorToX(at - block.position());
    };
    const qreal link = line.cursorToX(int(plain.indexOf(QChar(0x2068))) + 1);
    const qreal ten = xOf(" 10 "), twenty = xOf(" 20 "), end = xOf(" end");
    QVERIFY2(xOf("see") < link && link < ten && ten < twenty && twenty < end,
             qPrintable(QString("see %1, link %2, 10 %3, 20 %4, end %5")
                            .arg(xOf("see")).arg(link).arg(ten).arg(twenty).arg(end)));
}

// The newest entries are read first and their bubbles come first, at the
// bottom; older ones fill in above over the next turns, in order. Scrolling up
// reads further back, up to the last 200, with the view held where it was; a
// reread transcript keeps the bubbles.
// To a screen reader each link of an answer is a link child of the message,
// named by its text as shown (hidden characters as marks, no isolates), with
// where it goes as its description; its press opens it as a click does.
void TestChatPage::linksAreLinkChildren_data()
{
    QTest::addColumn<QString>("text");
    // Each link's name and target, in order.
    QTest::addColumn<LinkList>("links");
    QTest::newRow("two links") << "See [the docs](https://docs.example/a) and <https://b.example/x?y=1> too"
                               << LinkList{{"the docs", "https://docs.example/a"},
                                                                     {"https://b.example/x?y=1", "https://b.example/x?y=1"}};
    QTest::newRow("text in two styles") << "[**bold** rest](https://c.example) after"
                                        << LinkList{{"bold rest", "https://c.example"}};
    QTest::newRow("bidi override in the text")
        << QString::fromUtf8("Get [invoice\u202Efdp.exe](https://evil.example/x) now")
        << LinkList{{"invoice<U+202E>fdp.exe", "https://evil.example/x"}};
    QTest::newRow("text that names another address")
        << "[https://github.com/acme/parser/pull/42](https://evil.example/y)"
        << LinkList{{"https://github.com/acme/parser/pull/42", "https://evil.example/y"}};
    QTest::newRow("no web address") << "[f](file:///etc/passwd) and `[g](https://code.example)`"
                                    << LinkList{};
}

void TestChatPage::linksAreLinkChildren()
{
    QFETCH(QString, text);
    QFETCH(LinkList, links);
    RecordingDesktopActions desktop;
    std::unique_ptr<QWidget> answer = bubble(ChatEntry::Role::assistant, text, desktop);
    auto *chatText = qobject_cast<ChatText *>(answer.get());
    QVERIFY(chatText);
    chatText->resize(600, chatText->heightForWidth(600));
    chatText->show();
    QVERIFY(QTest::qWaitForWindowExposed(chatText));
    QAccessibleInterface *message = QAccessible::queryAccessibleInterface(chatText);
    QVERIFY(message->text(QAccessible::Name).startsWith("Claude: "));
    QCOMPARE(message->childCount(), links.size());
    for (int i = 0; i < links.size(); ++i) {
        QAccessibleInterface *link = message->child(i);
        QVERIFY(link && link->isValid());
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), links[i].first);
        QCOMPARE(link->text(QAccessible::Description), links[i].second);
        QCOMPARE(link->parent(), message);
        QCOMPARE(message->indexOfChild(link), i);
        QCOMPARE(message->child(i), link); // the same element every time
        // Where it shows: inside the message, and the link is what is there.
        const QRect place = link->rect();
        QVERIFY2(!place.isEmpty() && message->rect().contains(place), qPrintable(links[i].first));
        QCOMPARE(chatText->linkAt(chatText->mapFromGlobal(place.center())), links[i].second);
        QCOMPARE(message->childAt(place.center().x(), place.center().y()), link);

        QVERIFY(link->actionInterface());
        QCOMPARE(link->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(desktop.calls.last(), (DesktopCall{"openUrl", {links[i].second}}));
    }
    QCOMPARE(desktop.calls.size(), links.size());
    // No bidi control reaches a reader raw.
    for (int i = 0; i < message->childCount(); ++i) {
        const QString name = message->child(i)->text(QAccessible::Name);
        QVERIFY2(std::none_of(name.cbegin(), name.cend(), [](QChar c) {
                     return (c.unicode() >= 0x2066 && c.unicode() <= 0x2069) || (c.unicode() >= 0x202A && c.unicode() <= 0x202E);
                 }),
                 qPrintable(name));
    }
}

// The newest entries fill less than the view: nothing can be scrolled up to
// ask for more, so the older ones come by themselves.
void TestChatPage::firstEntriesShorterThanTheViewAskForOlder()
{
    SessionsFixture f;
    f.addClaude("long", "/w/long", 10, "Start", 260);
    f.refresh();
    ChatPage page(*f.store, f.desktop);
    page.resize(1000, 20000);
    page.show();
    QTRY_VERIFY_WITH_TIMEOUT(page.entries().size() > ChatPage::kFirstEntries, 30000);
}

void TestChatPage::longConversationComesNewestFirst()
{
    SessionsFixture f;
    f.addClaude("long", "/w/long", 10, "Start", 260);
    f.refresh();
    ChatPage page(*f.store, f.desktop);
    QSignalSpy built(&page, &ChatPage::bubblesBuilt);
    page.resize(1000, 700);
    page.show();
    QTRY_VERIFY(!page.loading());
    QStringList expected;
    for (int i = 60; i < 260; ++i)
        expected.append(QString("Reply %1").arg(i));
    QCOMPARE(texts(page.entries()), expected.mid(expected.size() - ChatPage::kFirstEntries));
    QVERIFY(page.olderEntries());
    const QStringList first = bubbleTexts(page);
    QVERIFY(!first.isEmpty());
    QCOMPARE(first, expected.mid(expected.size() - first.size()));

    QTRY_COMPARE(built.size(), 1);
    QCOMPARE(bubbleTexts(page), expected.mid(expected.size() - ChatPage::kFirstEntries));
    // The last bubbles made are laid out a turn later: until the first of them heads the column, the
    // view has not moved for them yet, and that bubble has no place yet.
    const auto firstHeadsColumn = [&page] {
        return bubbleWidgets(page).first()->y() == page.messageList()->layout()->contentsMargins().top();
    };
    QTRY_VERIFY(firstHeadsColumn());
    auto *scroll = qobject_cast<QScrollArea *>(page.messageList()->parentWidget()->parentWidget());
    QVERIFY(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_COMPARE(bar->value(), bar->maximum());

    // Up to the first bubble: the entries before it are read, and the bubble stays where it was on screen.
    for (const qsizetype count : {100, 200}) {
        const QWidget *top = bubbleWidgets(page).first();
        bar->setValue(0);
        const int before = top->mapTo(scroll->viewport(), QPoint()).y();
        QTRY_COMPARE(page.entries().size(), count);
        QTRY_VERIFY(!page.buildingBubbles());
        QCOMPARE(bubbleTexts(page), expected.mid(expected.size() - count));
        QTRY_VERIFY(firstHeadsColumn());
        QTRY_COMPARE(top->mapTo(scroll->viewport(), QPoint()).y(), before);
    }
    // No further than the last 200.
    bar->setValue(0);
    QTest::qWait(50);
    QVERIFY(!page.loading());
    QCOMPARE(page.entries().size(), 200);

    const QList<QWidget *> widgets = bubbleWidgets(page);
    f.addClaude("long", "/w/long", 5, "More", 0);
    page.load();
    QTRY_COMPARE(page.entries().last().text, QString("More"));
    QTRY_VERIFY(!page.buildingBubbles());
    QCOMPARE(bubbleTexts(page), expected.mid(1) + QStringList{"More"});
    QCOMPARE(bubbleWidgets(page).mid(0, 199), widgets.mid(1));
    QTRY_COMPARE(bar->value(), bar->maximum());
}

// Scrolled up by the user, the list grows below the view (the live reply
// row) without a scroll; older messages read in later go above, and the
// message on show stays where it was.
void TestChatPage::scrolledViewHoldsThroughGrowthAndOlderMessages()
{
    RecordingDesktopActions desktop;
    ChatMessageList list(desktop);
    list.resize(600, 400);
    list.show();
    QList<ChatEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.append({QUuid::createUuid(), i % 2 ? ChatEntry::Role::assistant : ChatEntry::Role::user,
                        QString("Message %1").arg(i), {}});
    const auto bubbles = [&list] {
        QList<QWidget *> out;
        QLayout *column = list.content()->layout();
        for (int i = 0; i < column->count(); ++i) {
            QWidget *widget = column->itemAt(i)->widget();
            if (widget && !widget->isHidden() && (qobject_cast<ChatText *>(widget) || widget->findChild<ChatText *>()))
                out.append(widget);
        }
        return out;
    };
    const auto top = [&list](const QWidget *widget) { return widget->mapTo(list.viewport(), QPoint()).y(); };
    const int margin = list.content()->layout()->contentsMargins().top();
    QScrollBar *bar = list.verticalScrollBar();

    list.setEntries(entries.mid(20), true);
    QTRY_VERIFY(!list.buildingBubbles());
    QTRY_COMPARE(bubbles().size(), 20);
    QTRY_COMPARE(bubbles().first()->y(), margin);
    QTRY_VERIFY(bar->maximum() > list.viewport()->height());
    QTRY_COMPARE(bar->value(), bar->maximum());

    bar->setValue(bar->maximum() / 2);
    QWidget *shown = nullptr;
    for (QWidget *widget : bubbles()) {
        if (top(widget) >= 0 && top(widget) < list.viewport()->height()) {
            shown = widget;
            break;
        }
    }
    QVERIFY(shown);
    const int atValue = bar->value();
    const int maximum = bar->maximum();
    list.showLive("Working", true);
    QTRY_VERIFY(bar->maximum() > maximum);
    QCOMPARE(bar->value(), atValue);
    const int before = top(shown);

    list.setEntries(entries, false);
    QTRY_VERIFY(!list.buildingBubbles());
    QTRY_COMPARE(bubbles().size(), 40);
    QTRY_COMPARE(bubbles().first()->y(), margin);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(top(shown), before);
}

// A row reused for another session (or the same one changed) draws what a
// row made for it afresh draws: its lines are made with the session.
void TestChatPage::sessionRowRedrawsWithItsSession()
{
    AgentSession first;
    first.id = "a";
    first.title = "First\ttitle";
    first.cwd = "/src/one";
    first.model = "claude-opus-4-1";
    AgentSession second = first;
    second.title = "Second title\non two lines";
    second.cwd = "/src/two";
    second.status = SessionStatus::working;
    AgentSession third = second;
    third.id = "b";
    third.model = "gpt-5-codex";
    third.agent = AgentKind::codex;

    ChatSessionRow kept;
    kept.setSession(first, false);
    kept.resize(ChatSidebar::kWidth - 16, kept.sizeHint().height());
    kept.show();
    QCoreApplication::processEvents();
    for (const AgentSession &session : {second, third}) {
        kept.setSession(session, true);
        ChatSessionRow fresh;
        fresh.setSession(session, true);
        fresh.resize(kept.size());
        fresh.show();
        QCoreApplication::processEvents();
        QCOMPARE(Pixels::rendered(kept), Pixels::rendered(fresh));
    }
}

// Transcript reads through the index, by file.
struct CountedReads
{
    std::mutex mutex;
    QHash<QString, int> reads;

    TranscriptFiles files()
    {
        const TranscriptFiles real = TranscriptFiles::system();
        return {[this, real](const QString &path) {
                    const std::lock_guard lock(mutex);
                    ++reads[QFileInfo(path).baseName()];
                    return real.size(path);
                },
                real.read};
    }
    int of(const QString &id)
    {
        const std::lock_guard lock(mutex);
        return reads.value(id);
    }
};

// The open conversation is read again only when its own transcript changed,
// and never while the page is hidden; shown again, it reads what changed.
void TestChatPage::readsOnlyWhatChanged()
{
    SessionsFixture f;
    f.addClaude("a", "/w/alpha", 10, "Alpha task", 1);
    f.addClaude("b", "/w/beta", 20, "Beta task", 1);
    CountedReads counted;
    AppStoreEnvironment e = f.environment();
    e.transcriptFiles = counted.files();
    f.store = std::make_unique<AppStore>(e);
    f.refresh();
    ChatPage page(*f.store, f.desktop);
    page.resize(1000, 700);
    page.show();
    QTRY_VERIFY(!page.loading());
    QCOMPARE(counted.of("a"), 1);

    // Settles whatever the snapshot set off on the page.
    const auto refreshAndSettle = [&] {
        f.refresh();
        QTest::qWait(30);
        QTRY_VERIFY(!page.loading());
    };
    f.addClaude("b", "/w/beta", 5, "Beta again", 1);
    refreshAndSettle();
    QCOMPARE(counted.of("a"), 1);
    QCOMPARE(counted.of("b"), 0);

    f.addClaude("a", "/w/alpha", 5, "Alpha again", 1);
    refreshAndSettle();
    QCOMPARE(counted.of("a"), 2);
    QCOMPARE(texts(page.entries()).last(), QString("Reply 0"));
    QCOMPARE(texts(page.entries()).size(), 4);

    page.hide();
    f.addClaude("a", "/w/alpha", 2, "While hidden", 1);
    refreshAndSettle();
    f.store->setSelectedChatSession(QString("b"));
    QTest::qWait(30);
    QCOMPARE(counted.of("a"), 2);
    QCOMPARE(counted.of("b"), 0);

    page.show();
    QTRY_COMPARE(counted.of("b"), 1);
    QTRY_COMPARE(texts(page.entries()).first(), QString("Beta task"));
    QCOMPARE(counted.of("a"), 2);
}

// Bubbles are made only while the page is on screen: a read that ends after
// the page was hidden makes none until it shows again.
void TestChatPage::hiddenPageMakesNoBubbles()
{
    SessionsFixture f;
    f.addClaude("long", "/w/long", 10, "Start", 260);
    f.refresh();
    ChatPage page(*f.store, f.desktop);
    page.resize(1000, 700);
    page.show();
    QVERIFY(page.loading());
    page.hide();
    QTRY_VERIFY(!page.loading());
    QCOMPARE(page.entries().size(), ChatPage::kFirstEntries);
    QTest::qWait(50);
    QVERIFY(page.buildingBubbles());
    QVERIFY(bubbleWidgets(page).isEmpty());
    page.show();
    QTRY_VERIFY(!page.buildingBubbles());
    QCOMPARE(bubbleTexts(page).size(), ChatPage::kFirstEntries);
}

// A very long answer shows a bounded piece at a time, the rest on demand.
void TestChatPage::longAnswerShowsInPieces()
{
    RecordingDesktopActions desktop;
    const QString hostile = QString("[`").repeated(100'000);
    std::unique_ptr<QWidget> answer = bubble(ChatEntry::Role::assistant, hostile, desktop);
    auto *pieces = qobject_cast<LongText *>(answer.get());
    QVERIFY(pieces);
    QCOMPARE(pieces->shownChars(), ChatBubbles::kPieceChars);
    QCOMPARE(pieces->findChildren<ChatText *>().size(), 1);
    QVERIFY(pieces->shownText()->text().size() <= ChatBubbles::kPieceChars);
    QVERIFY(!pieces->moreButton()->isHidden());
    QVERIFY(pieces->moreButton()->text().contains(QString::number(hostile.size())));
    // A press adds one piece at once and the next ones a turn each, all to the one text.
    pieces->moreButton()->click();
    QCOMPARE(pieces->shownChars(), 2 * ChatBubbles::kPieceChars);
    QVERIFY(pieces->adding());
    QTRY_VERIFY(!pieces->adding());
    QCOMPARE(pieces->shownChars(), (1 + LongText::kPiecesPerPress) * ChatBubbles::kPieceChars);
    QCOMPARE(pieces->findChildren<ChatText *>().size(), 1);
    while (!pieces->moreButton()->isHidden()) {
        pieces->showMore();
        QTRY_VERIFY(!pieces->adding());
    }
    QCOMPARE(pieces->shownChars(), hostile.size());

    // Up to the bound an answer is one text with its Markdown.
    std::unique_ptr<QWidget> bounded =
        bubble(ChatEntry::Role::assistant, "**b**" + QString(ChatBubbles::kLongAnswerChars - 5, 'x'), desktop);
    QVERIFY(qobject_cast<ChatText *>(bounded.get()));
    QVERIFY(qobject_cast<ChatText *>(bounded.get())->text().startsWith("bxxx"));
}

// Shown whole, a long answer reads as one text: the pieces make one text,
// as high as the answer laid out at once, and Markdown reads the same as in
// one text (a strong span never left as asterisks at a cut); its links are
// all there for screen readers.
void TestChatPage::longAnswerReadsOnWithoutASeam()
{
    RecordingDesktopActions desktop;
    QStringList paragraphs;
    for (int i = 0; paragraphs.join("\n\n").size() < 4 * ChatBubbles::kLongAnswerChars; ++i) {
        QString paragraph = QString("Step %1 keeps **the strong words of this step\nacross a line feed** and `code %1`, "
                                    "then a [link](https://example.com/%1).")
                                .arg(i);
        paragraph += QString(" More plain words follow here.").repeated(1 + (i * 7) % 23);
        if (i % 5 == 0)
            paragraph += "\n- a list line as typed\n- and another";
        paragraphs << paragraph;
    }
    const QString text = paragraphs.join("\n\n");
    std::unique_ptr<QWidget> answer = bubble(ChatEntry::Role::assistant, text, desktop);
    auto *pieces = qobject_cast<LongText *>(answer.get());
    QVERIFY(pieces);
    int presses = 0;
    while (!pieces->moreButton()->isHidden()) {
        pieces->showMore();
        QTRY_VERIFY(!pieces->adding());
        ++presses;
    }
    QVERIFY(presses > 0);
    ChatText *shown = pieces->shownText();
    QVERIFY(!shown->text().contains("**"));

    ChatText whole(ChatBubbles::assistantHtml(text), ChatText::Format::html);
    whole.setFont(shown->font());
    whole.setBubble({QColor(), QColor(), 0, ChatBubbles::kRingRoom});
    QCOMPARE(shown->text(), whole.text());
    constexpr int kWidth = 640;
    QCOMPARE(shown->heightForWidth(kWidth), whole.heightForWidth(kWidth));
    QCOMPARE(shown->links().size(), whole.links().size());
    QVERIFY(shown->links().size() > 10);
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(shown);
    QVERIFY(reader);
    QCOMPARE(reader->childCount(), int(whole.links().size()));
    QAccessibleInterface *lastLink = reader->child(reader->childCount() - 1);
    QVERIFY(lastLink);
    QCOMPARE(lastLink->text(QAccessible::Name), shown->links().last().text);
}

// "Show more" on continuous text: the next piece reads on in the line where
// the last one ended, so the text shown is the answer's beginning as written
// and the line across the cut is as full as the lines around it.
void TestChatPage::longAnswerReadsOnInTheLine()
{
    RecordingDesktopActions desktop;
    QString text;
    for (int i = 0; text.size() <= 2 * ChatBubbles::kLongAnswerChars; ++i)
        text += QString("Sentence %1 carries on with some plain words of %2 kinds. ").arg(i).arg(i * 37 % 101);
    std::unique_ptr<QWidget> answer = bubble(ChatEntry::Role::assistant, text, desktop);
    auto *pieces = qobject_cast<LongText *>(answer.get());
    QVERIFY(pieces);
    const qsizetype cut = pieces->shownChars();
    QVERIFY(cut < text.size());
    QVERIFY2(text.at(cut - 1) == ' ', "the piece ends after a sentence or a word");
    pieces->moreButton()->click();
    QTRY_VERIFY(!pieces->adding());
    QVERIFY(pieces->shownChars() > cut);
    ChatText *shown = pieces->shownText();
    QCOMPARE(pieces->findChildren<ChatText *>().size(), 1);
    QCOMPARE(shown->text(), text.left(pieces->shownChars()));
    answer->show();
    QVERIFY(QTest::qWaitForWindowExposed(answer.get()));

    // At several widths the line holding the piece's last word is as full as
    // the one above it; at some the cut falls inside that line, which then
    // goes on with the next piece.
    int insideALine = 0;
    for (const int width : {520, 580, 640, 700, 760}) {
        answer->resize(width, answer->heightForWidth(width));
        QTRY_COMPARE(shown->width(), width);
        const QRectF before = shown->lineRect(int(cut) - 2);
        const QRectF after = shown->lineRect(int(cut));
        const QRectF above = shown->lineRect(int(cut) - 2 - 100);
        QVERIFY(!before.isNull() && !after.isNull() && !above.isNull());
        const QString at = QString("%1 px wide, cut at %2: its line %3 px, the one above %4 px")
                               .arg(width).arg(cut).arg(before.width()).arg(above.width());
        QVERIFY2(before.width() > 0.8 * width, qPrintable(at));
        QVERIFY2(before.width() > above.width() - 0.2 * width, qPrintable(at));
        if (before.top() == after.top()) {
            ++insideALine;
            const QString dir = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
            if (!dir.isEmpty() && insideALine == 1)
                answer->grab(QRect(0, int(before.top()) - 100, width, 200))
                    .save(dir + "/long-answer-after-show-more.png");
        } else {
            QVERIFY2(after.top() == before.bottom(), qPrintable(at));
        }
    }
    QVERIFY(insideALine > 0);
}

// The links of every piece shown are Tab stops in reading order, as a short
// answer's are; "Show more" comes after them, then the reply; Shift+Tab
// goes back the same way.
void TestChatPage::longAnswerLinksTakeTheTab()
{
    RecordingDesktopActions desktop;
    QString text;
    for (int i = 0; text.size() <= 3 * ChatBubbles::kLongAnswerChars; ++i)
        text += QString("Part %1 says a few plain words and points to [note %1](https://notes.example/%1). ").arg(i)
            + QString("More words follow. ").repeated(1 + i % 5);
    QWidget window;
    auto *before = new QLineEdit(&window);
    before->setAccessibleName("Before");
    auto *list = new ChatMessageList(desktop, &window);
    auto *after = new QLineEdit(&window);
    after->setAccessibleName("Reply");
    auto *column = new QVBoxLayout(&window);
    column->addWidget(before);
    column->addWidget(list, 1);
    column->addWidget(after);
    list->setTabNeighbours([after] { return after; }, [before] { return before; });
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    list->setEntries({{QUuid::createUuid(), ChatEntry::Role::assistant, text, {}}}, true);
    QTRY_COMPARE(list->messages().size(), 1);
    auto *message = qobject_cast<ChatText *>(list->messages().first());
    QVERIFY2(message, "the long answer's message is its text");
    auto *pieces = qobject_cast<LongText *>(message->parentWidget());
    QVERIFY(pieces);
    QVERIFY(message->accessibleName().startsWith("Claude: Part 0 says"));
    QVERIFY(!message->accessibleName().contains("]("));

    // Where the keyboard is after each key: a link's target, "more", "after", "before" or "text".
    const auto where = [&] {
        if (message->hasFocus())
            return message->focusedLink() < 0 ? QString("text") : message->links().at(message->focusedLink()).target;
        if (pieces->moreButton()->hasFocus())
            return QString("more");
        return after->hasFocus() ? QString("after") : before->hasFocus() ? QString("before") : QString("elsewhere");
    };
    const auto round = [&](const QStringList &stops) {
        message->setFocus(Qt::MouseFocusReason);
        QStringList forward, backward;
        do {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << where();
            // The link that holds the keyboard is in view.
            if (forward.last().startsWith("https:")) {
                const QRect link = message->linkRect(message->focusedLink());
                const QRect shown(message->mapTo(list->viewport(), link.topLeft()), link.size());
                QVERIFY2(list->viewport()->rect().contains(shown),
                         qPrintable(QString("%1 at %2,%3 %4x%5 in a view %6 high; the text %7 high, laid out %8, scrolled %9 of %10")
                                        .arg(forward.last()).arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                        .arg(list->viewport()->height()).arg(message->height()).arg(message->heightForWidth(message->width()))
                                        .arg(list->verticalScrollBar()->value()).arg(list->verticalScrollBar()->maximum())));
            }
        } while (forward.last().startsWith("https:") || forward.last() == "more");
        QCOMPARE(forward, stops + QStringList{"after"});
        pieces->moreButton()->isVisible() ? pieces->moreButton()->setFocus(Qt::TabFocusReason)
                                          : message->focusLastLink(Qt::BacktabFocusReason);
        do {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward.prepend(where());
        } while (backward.first() != "before" && backward.size() < stops.size() + 2);
        QStringList expected = stops; // it started on the last stop
        expected.removeLast();
        QCOMPARE(backward, (QStringList{"before", "text"} + expected));
    };

    const auto linksShown = [&] {
        QStringList targets;
        for (const ChatText::Link &link : message->links())
            targets << link.target;
        return targets;
    };
    QStringList firstPiece = linksShown();
    QVERIFY(firstPiece.size() >= 2);
    round(firstPiece + QStringList{"more"});

    // Shown whole: every link of every piece, in order.
    while (!pieces->moreButton()->isHidden()) {
        pieces->showMore();
        QTRY_VERIFY(!pieces->adding());
    }
    QStringList all;
    for (int i = 0; i < int(message->links().size()); ++i)
        all << QString("https://notes.example/%1").arg(i);
    QCOMPARE(linksShown(), all);
    QVERIFY(all.size() > firstPiece.size());
    QTRY_COMPARE(message->height(), message->heightForWidth(message->width())); // laid out whole
    round(all);

    // Pressed by keyboard, "Show more" keeps the keyboard in the answer.
    list->setEntries({{QUuid::createUuid(), ChatEntry::Role::assistant, text + " again", {}}}, true);
    QTRY_VERIFY(list->messages().size() == 1 && list->messages().first() != message);
    message = qobject_cast<ChatText *>(list->messages().first());
    pieces = qobject_cast<LongText *>(message->parentWidget());
    pieces->moreButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pieces->moreButton(), Qt::Key_Space);
    QVERIFY(pieces->adding());
    QVERIFY(pieces->moreButton()->hasFocus());
    while (pieces->moreButton()->isVisible()) {
        QTRY_VERIFY2(!pieces->adding(), qPrintable(QString("%1 of %2 shown").arg(pieces->shownChars()).arg(text.size())));
        if (pieces->moreButton()->isVisible())
            QTest::keyClick(pieces->moreButton(), Qt::Key_Space);
    }
    QVERIFY(message->hasFocus());
}

void TestChatPage::messageReadsAsText_data()
{
    QTest::addColumn<bool>("longAnswer");
    QTest::newRow("answer") << false;
    QTest::newRow("answer in pieces") << true;
}

// A message offers its text as shown (no Markdown marks, no isolates) to
// be read by character, word and line, with its caret and selection.
void TestChatPage::messageReadsAsText()
{
    QFETCH(bool, longAnswer);
    RecordingDesktopActions desktop;
    QString source = "Run **the build** with `make -j4` and read [the guide](https://guide.example/x) first.\n\n"
                     "Then a second paragraph goes on long enough to wrap over several lines of the message at "
                     "this width, word after word after word.";
    if (longAnswer)
        source += QString(" Filler words to make the answer long.").repeated(int(ChatBubbles::kLongAnswerChars / 30));
    std::unique_ptr<QWidget> answer = bubble(ChatEntry::Role::assistant, source, desktop);
    ChatText *message = qobject_cast<ChatText *>(ChatBubbles::message(answer.get()));
    QVERIFY(message);
    answer->resize(360, answer->heightForWidth(360));
    answer->show();
    QVERIFY(QTest::qWaitForWindowExposed(answer.get()));

    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(message);
    QAccessibleTextInterface *text = element->textInterface();
    QVERIFY(text);
    const QString shown = message->text();
    QVERIFY(shown.startsWith("Run the build with make -j4 and read the guide first.\n\nThen"));
    QCOMPARE(text->characterCount(), int(shown.size()));
    QCOMPARE(text->text(0, text->characterCount()), shown);
    QCOMPARE(text->text(4, 13), QString("the build"));
    QVERIFY(element->state().selectableText && element->state().readOnly);

    int start = -1, end = -1;
    const int guide = int(shown.indexOf("guide"));
    QCOMPARE(text->textAtOffset(guide + 2, QAccessible::CharBoundary, &start, &end), QString("i"));
    QCOMPARE(std::pair(start, end), std::pair(guide + 2, guide + 3));
    QCOMPARE(text->textAtOffset(guide + 2, QAccessible::WordBoundary, &start, &end).trimmed(), QString("guide"));
    QCOMPARE(std::pair(start, end), std::pair(guide, guide + 5));
    const int first = int(shown.indexOf("first"));
    QCOMPARE(text->textAtOffset(first, QAccessible::WordBoundary, &start, &end).trimmed(), QString("first"));
    QCOMPARE(text->textAtOffset(4, QAccessible::WordBoundary, &start, &end), QString("the"));

    // Lines are the lines shown: read one after another they make the text, each within the width.
    QString read;
    int lines = 0;
    for (int at = 0; at < text->characterCount(); ++lines) {
        const QString line = text->textAtOffset(at, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(start, at);
        QVERIFY2(end > start, qPrintable(QString("line at %1").arg(at)));
        QCOMPARE(line, shown.mid(start, end - start));
        QCOMPARE(text->characterRect(start).top(), text->characterRect(end - 1).top());
        if (end < text->characterCount()) {
            int nextStart = -1, nextEnd = -1;
            text->textAfterOffset(at, QAccessible::LineBoundary, &nextStart, &nextEnd);
            QCOMPARE(nextStart, end);
            text->textBeforeOffset(end, QAccessible::LineBoundary, &nextStart, &nextEnd);
            QCOMPARE(std::pair(nextStart, nextEnd), std::pair(start, end));
        }
        read += line;
        at = end;
        if (lines > 5 && longAnswer)
            break;
    }
    if (!longAnswer)
        QCOMPARE(read, shown);
    QVERIFY(lines > 4);

    // Each character shows where the interface says, the link's inside the link.
    for (const int offset : {0, 4, guide, guide + 4, int(shown.indexOf("second"))}) {
        const QRect place = text->characterRect(offset);
        QVERIFY2(!place.isEmpty() && element->rect().contains(place), qPrintable(QString::number(offset)));
        QCOMPARE(text->offsetAtPoint(place.center()), offset);
    }
    QCOMPARE(message->linkAt(message->mapFromGlobal(text->characterRect(guide).center())),
             QString("https://guide.example/x"));

    // Nothing selected: no selection; one set shows as the widget's selection.
    QCOMPARE(text->selectionCount(), 0);
    text->setSelection(0, guide, guide + 5);
    QCOMPARE(text->selectionCount(), 1);
    QCOMPARE(message->selectedText(), QString("guide"));
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(guide, guide + 5));
    QCOMPARE(text->cursorPosition(), guide + 5);
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    text->setCursorPosition(7);
    QCOMPARE(text->cursorPosition(), 7);
    message->selectAll();
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, text->characterCount()));
}

void TestChatPage::longAnswerPieceEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("expected");
    QTest::newRow("the rest fits") << QString("abc") << qsizetype(0) << qsizetype(3);
    QTest::newRow("no line feed") << QString(30, 'a') << qsizetype(0) << qsizetype(10);
    QTest::newRow("a paragraph end before a later line feed") << QString("abcdef\n\nhi\njklmno") << qsizetype(0)
                                                              << qsizetype(8);
    QTest::newRow("a paragraph end just past the piece") << QString("abcdefghijk\n\nlmn") << qsizetype(0)
                                                         << qsizetype(13);
    QTest::newRow("a paragraph end a second piece away is too far")
        << QString("abcdefghijklmnopqrstuvwxyz\n\nz") << qsizetype(0) << qsizetype(10);
    QTest::newRow("after a late space") << QString("abcdef ghijklmnop") << qsizetype(0) << qsizetype(7);
    QTest::newRow("an early space rather than inside a word") << QString("ab cdefghijklmnop") << qsizetype(0)
                                                               << qsizetype(3);
    QTest::newRow("after a late sentence, not the last space") << QString("abcde. g hijklmnop") << qsizetype(0)
                                                               << qsizetype(7);
    QTest::newRow("after a question") << QString("abcde? g hijklmnop") << qsizetype(0) << qsizetype(7);
    QTest::newRow("an early sentence end gives way to a late space") << QString("ab. cdefg hijklmnop") << qsizetype(0)
                                                                     << qsizetype(10);
    QTest::newRow("a decimal point is no sentence end") << QString("abcde.fg hijklmnop") << qsizetype(0)
                                                        << qsizetype(9);
    QTest::newRow("after a late line feed") << QString("abcdefg\nhijklmn") << qsizetype(0) << qsizetype(8);
    QTest::newRow("an early line feed is no place") << QString("ab\ncdefghijklmn") << qsizetype(0) << qsizetype(10);
    QTest::newRow("from the middle") << QString("0123456789abcdef\nghijklmnop") << qsizetype(10) << qsizetype(17);
    QTest::newRow("not inside a pair") << QString(9, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + "bb"
                                       << qsizetype(0) << qsizetype(9);
}

void TestChatPage::longAnswerPieceEnds()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, expected);
    QCOMPARE(LongText::pieceEnd(text, from, 10), expected);
}

// The header's title ends in "…" when cut and shows whole as its tooltip;
// the rows and buttons are named as they read.
void TestChatPage::headerAndNames()
{
    SessionsFixture f;
    const QString title = "A very long title " + QString("that goes on ").repeated(4) + "<b>to the end</b>";
    f.addClaude("s1", "/w/proj", 10, title, 1);
    f.refresh();
    ChatPage page(*f.store, f.desktop);
    page.resize(1000, 700);
    page.show();
    QTRY_VERIFY(!page.loading());
    QTRY_VERIFY(page.titleLabel()->isElided());
    QVERIFY(page.titleLabel()->visibleLines().first().endsWith(QString("…")));
    QVERIFY(page.titleLabel()->visibleLines().first().startsWith("A very long title"));
    const QString shownTitle = f.store->session(QString("s1"))->title;
    QCOMPARE(page.titleLabel()->toolTip(), OutsideText::toolTip(shownTitle));

    QCOMPARE(page.sidebar()->rows().size(), 1);
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(page.sidebar()->rows().first());
    QVERIFY(row);
    QCOMPARE(row->role(), QAccessible::Button);
    QCOMPARE(row->text(QAccessible::Name), shownTitle);
    QCOMPARE(row->text(QAccessible::Description), QString("proj · Sonnet 4.5"));
    QCOMPARE(QAccessible::queryAccessibleInterface(page.folderButton())->text(QAccessible::Name), "Open Folder");
    QCOMPARE(QAccessible::queryAccessibleInterface(page.resumeButton())->text(QAccessible::Name),
             "Resume in Terminal");
    QCOMPARE(QAccessible::queryAccessibleInterface(page.composer()->sendButton())->text(QAccessible::Name), "Send");
}

void TestChatPage::folderAndResumeButtons_data()
{
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("afterEach"); // what follows each call
    QTest::newRow("opened") << true << QStringList();
    QTest::newRow("folder gone, no terminal") << false << QStringList{"beep"};
}

// The header's buttons act on the session shown: its folder in the file
// manager, and the session resumed in a terminal there.
void TestChatPage::folderAndResumeButtons()
{
    QFETCH(bool, succeeds);
    QFETCH(QStringList, afterEach);
    SessionsFixture f;
    f.addClaude("s1", "/w/proj", 10, "Title", 1);
    f.refresh();
    ChatPage page(*f.store, f.desktop);
    page.resize(1000, 700);
    page.show();
    QTRY_VERIFY(!page.loading());
    f.desktop.calls.clear();
    f.desktop.succeeds = succeeds;

    QTest::mouseClick(page.folderButton(), Qt::LeftButton, {}, page.folderButton()->rect().center());
    QTest::mouseClick(page.resumeButton(), Qt::LeftButton, {}, page.resumeButton()->rect().center());
    QList<DesktopCall> calls;
    for (const DesktopCall &call : {DesktopCall{"reveal", {"/w/proj"}},
                                    DesktopCall{"openInTerminal", {"claude --resume 's1'", "/w/proj", "proj"}}}) {
        calls.append(call);
        for (const QString &after : afterEach)
            calls.append({after, {}});
    }
    QCOMPARE(f.desktop.calls, calls);
}

void TestChatPage::narrowHeaderKeepsPillAndButtons_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("projectWhole");
    // The page beside the sidebar in a window at its 1080 px minimum, and wider.
    QTest::newRow("798") << 798 << false;
    QTest::newRow("1400") << 1400 << true;
}

void TestChatPage::narrowHeaderKeepsPillAndButtons()
{
    QFETCH(int, width);
    QFETCH(bool, projectWhole);
    SessionsFixture f;
    f.addClaude("s1", "/w/a-project-with-a-rather-long-name-for-its-header", 600,
                "Refactor the settings store " + QString("and more ").repeated(6), 1);
    f.refresh();
    ChatPage page(*f.store, f.desktop);
    page.resize(width, 700);
    page.show();
    QTRY_VERIFY(!page.loading());
    QTRY_COMPARE(page.statusPill()->text(), QString("Waiting"));
    QCoreApplication::processEvents();

    const auto inPage = [&](QWidget *w) { return QRect(w->mapTo(&page, QPoint()), w->size()); };
    QVERIFY2(!page.statusPill()->isElided(), qPrintable(page.statusPill()->shownText()));
    QCOMPARE(page.statusPill()->width(), page.statusPill()->sizeHint().width());
    for (QWidget *button : {static_cast<QWidget *>(page.folderButton()), static_cast<QWidget *>(page.resumeButton())}) {
        QVERIFY(page.rect().contains(inPage(button)));
        QCOMPARE(button->width(), button->sizeHint().width());
    }
    QVERIFY(inPage(page.statusPill()).right() < inPage(page.folderButton()).left());
    // The title gives way before the project does.
    QCOMPARE(!page.projectLabel()->isElided(), projectWhole);
    if (page.projectLabel()->isElided())
        QVERIFY2(page.titleLabel()->width() <= 1, qPrintable(QString::number(page.titleLabel()->width())));
    QVERIFY(inPage(page.projectLabel()).right() < inPage(page.statusPill()).left());
}

QTEST_MAIN(TestChatPage)
#include "tst_chatpage.moc"
