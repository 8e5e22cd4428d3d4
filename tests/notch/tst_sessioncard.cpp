/*
 * Builds one session card per case from a small AgentSession and checks what it puts on screen:
 * the texts of its rows, their geometry, their colours, and what clicks do to the store and the
 * desktop. baseSession() gives the starting session, a case changes it before the card is
 * constructed, and shown() and colorOf() read labels back by object name. The store and the
 * desktop come from ViewFixture and are set up around every test, so clicks can be checked through
 * desktop.calls and the store's state. The last test leaves cards aside and checks
 * SessionTexts::visibleMarks() alone.
 */
#include "core/format.h"
#include "notch/activitydots.h"
#include "notch/notchscroll.h"
#include "notch/sessions/sessioncard.h"
#include "store/sessiontexts.h"
#include "support/viewfixture.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/errorline.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollBar>

namespace {

// Leaves branch, model, cost, line counts, prompt and message unset. The cases that expect
// "<hidden>" or a fallback text count on that, so a field given a value here changes their
// results.
AgentSession baseSession()
{
    AgentSession session;
    session.id = QStringLiteral("s-1");
    session.agent = AgentKind::claude;
    session.title = QStringLiteral("Fix the parser");
    // The last folder of this path is what the place row falls back to and what the terminal call
    // carries, so "north star" in the expectations below changes with it.
    session.cwd = QStringLiteral("/src/north star");
    session.status = SessionStatus::idle;
    return session;
}

// Asks isVisibleTo(&card) instead of isVisible(), because several tests never show the card and
// isVisible() would then be false for every label. A name that fits neither label type gives
// "<missing>", so a renamed label fails differently from a hidden one.
QString shown(const SessionCard &card, const char *name)
{
    if (auto *label = card.findChild<QLabel *>(name))
        return label->isVisibleTo(&card) ? label->text() : QStringLiteral("<hidden>");
    if (auto *label = card.findChild<ElidedLabel *>(name)) {
        // A row's label may sit in a hidden row.
        return label->isVisibleTo(&card) ? label->text() : QStringLiteral("<hidden>");
    }
    return QStringLiteral("<missing>");
}

// Reads the WindowText role, the one a QLabel draws plain text with. The name must belong to a
// QLabel of the card, as the pointer is used at once.
QColor colorOf(const SessionCard &card, const char *name)
{
    return card.findChild<QLabel *>(name)->palette().color(QPalette::WindowText);
}

} // namespace

// Takes the same fixed instant as "now" for every card, so an age such as "3h" does not depend on
// the machine's clock.
class SessionCardTest : public QObject, public ViewFixture
{
    Q_OBJECT

    Date now = Date::fromUnix(1.8e9);

private slots:
    // QtTest calls init() and cleanup() around each data row too, not just around each test
    // function, so a chat selected in one row is gone in the next.
    void init() { setUpStore(); }
    void cleanup() { tearDownStore(); }

    // One field of the session changed from baseSession() → the text a row shows.
    void fieldsToTexts_data()
    {
        // QtTest compares the type of each value with its column's type. A bare lambda has a type
        // of its own, which is why each row wraps its lambda in the same std::function.
        QTest::addColumn<std::function<void(AgentSession &)>>("change");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("text");
        const QString t48(48, u'a');
        // 47 + 1 + 1 = 49 characters, one over the limit. The expected title keeps the 47 b's and
        // adds "…", so the cut text is 48 long with its ellipsis counted. The title lambdas copy
        // these strings, since they run after this function has returned.
        const QString t49 = QString(47, u'b') + u'c' + u'd';
        QTest::newRow("title 48") << std::function<void(AgentSession &)>([=](AgentSession &s) { s.title = t48; })
                                  << QByteArray("title") << t48;
        QTest::newRow("title 49") << std::function<void(AgentSession &)>([=](AgentSession &s) { s.title = t49; })
                                  << QByteArray("title") << QString(47, u'b') + "…";
        QTest::newRow("branch") << std::function<void(AgentSession &)>([](AgentSession &s) { s.branch = "main"; })
                                << QByteArray("place") << "main";
        QTest::newRow("no branch: project") << std::function<void(AgentSession &)>([](AgentSession &) {})
                                            << QByteArray("place") << "north star";
        QTest::newRow("no branch, no folder")
            << std::function<void(AgentSession &)>([](AgentSession &s) { s.cwd.clear(); }) << QByteArray("place")
            << "Unknown";
        QTest::newRow("no model") << std::function<void(AgentSession &)>([](AgentSession &) {})
                                  << QByteArray("model") << "<hidden>";
        QTest::newRow("cost 0") << std::function<void(AgentSession &)>([](AgentSession &s) { s.cost = 0; })
                                << QByteArray("cost") << "<hidden>";
        // Formats the expected value with Format::currency() itself, so this row checks that the
        // figure is shown and not how money is written.
        QTest::newRow("cost") << std::function<void(AgentSession &)>([](AgentSession &s) { s.cost = 3.5; })
                              << QByteArray("cost") << Format::currency(3.5);
        QTest::newRow("+12") << std::function<void(AgentSession &)>([](AgentSession &s) { s.linesAdded = 12; })
                             << QByteArray("added") << "+12";
        // With only linesAdded set the other figure hides, so a session that removed nothing shows
        // no zero beside its "+12".
        QTest::newRow("no minus") << std::function<void(AgentSession &)>([](AgentSession &s) { s.linesAdded = 12; })
                                  << QByteArray("removed") << "<hidden>";
        // The figure is written with the minus sign U+2212, not with the hyphen of the keyboard.
        QTest::newRow("−3") << std::function<void(AgentSession &)>([](AgentSession &s) { s.linesRemoved = 3; })
                            << QByteArray("removed") << "\u22123";
        QTest::newRow("$ make") << std::function<void(AgentSession &)>([](AgentSession &s) {
            s.status = SessionStatus::working;
            s.currentTool = "$ make";
        }) << QByteArray("activity") << "make";
        // The session stays idle here and in the next row: a current tool is shown whatever the
        // status. Just the first "$ " is taken off, and the later ones belong to the command.
        QTest::newRow("only the leading $ ")
            << std::function<void(AgentSession &)>([](AgentSession &s) { s.currentTool = "$ echo $ HOME $ x"; })
            << QByteArray("activity") << "echo $ HOME $ x";
        QTest::newRow("tool label") << std::function<void(AgentSession &)>([](AgentSession &s) {
            s.currentTool = "Edit main.cpp";
        }) << QByteArray("activity") << "Edit main.cpp";
        // Without a tool the text depends on the status: working reads "Thinking…", while idle and
        // done both read a dash.
        QTest::newRow("working, no tool") << std::function<void(AgentSession &)>([](AgentSession &s) {
            s.status = SessionStatus::working;
        }) << QByteArray("activity") << "Thinking…";
        QTest::newRow("idle, no tool") << std::function<void(AgentSession &)>([](AgentSession &) {})
                                       << QByteArray("activity") << "—";
        QTest::newRow("done, no tool") << std::function<void(AgentSession &)>([](AgentSession &s) {
            s.status = SessionStatus::done;
        }) << QByteArray("activity") << "—";
        QTest::newRow("no prompt") << std::function<void(AgentSession &)>([](AgentSession &) {})
                                   << QByteArray("prompt") << "<hidden>";
        QTest::newRow("prompt 140") << std::function<void(AgentSession &)>([](AgentSession &s) {
            s.lastPrompt = QString(140, u'p');
        }) << QByteArray("prompt") << QString(140, u'p');
        // 141 characters are cut to 139 and "…", which makes 140 again. The row before shows that
        // exactly 140 pass unchanged.
        QTest::newRow("prompt 141") << std::function<void(AgentSession &)>([](AgentSession &s) {
            s.lastPrompt = QString(141, u'p');
        }) << QByteArray("prompt") << QString(139, u'p') + "…";
        QTest::newRow("prompt lines") << std::function<void(AgentSession &)>([](AgentSession &s) {
            s.lastPrompt = "\n  fix\nthe\ntests  \n";
        }) << QByteArray("prompt") << "fix the tests";
        // The prompt is there but holds white space alone. Its label stays visible with an empty
        // text, unlike the "no prompt" row, where it is hidden.
        QTest::newRow("blank prompt") << std::function<void(AgentSession &)>([](AgentSession &s) {
            s.lastPrompt = " \n ";
        }) << QByteArray("prompt") << "";
        QTest::newRow("message 220") << std::function<void(AgentSession &)>([](AgentSession &s) {
            s.lastMessage = QString(220, u'm');
        }) << QByteArray("message") << QString(220, u'm');
        // 110 + 1 + 110 = 221 characters, the line feed counted as one. It turns into a space, and
        // the cut leaves 110 + 1 + 108 = 219 characters plus "…", so 220.
        QTest::newRow("message 221") << std::function<void(AgentSession &)>([](AgentSession &s) {
            s.lastMessage = QString(110, u'm') + "\n" + QString(110, u'm');
        }) << QByteArray("message") << QString(110, u'm') + " " + QString(108, u'm') + "…";
        QTest::newRow("message markdown") << std::function<void(AgentSession &)>([](AgentSession &s) {
            s.lastMessage = "Ran `make test` and **all** of it _passed_";
        }) << QByteArray("message") << "Ran make test and all of it passed";
        QTest::newRow("age") << std::function<void(AgentSession &)>([this](AgentSession &s) {
            s.startedAt = now.addSeconds(-3 * 3600);
        }) << QByteArray("age") << "3h";
    }
    void fieldsToTexts()
    {
        QFETCH(std::function<void(AgentSession &)>, change);
        QFETCH(QByteArray, row);
        QFETCH(QString, text);
        AgentSession session = baseSession();
        // Set before change() runs: the other way round it would overwrite the start time that the
        // "age" row puts in.
        session.startedAt = now;
        change(session);
        SessionCard card(session, now, *store, desktop);
        QCOMPARE(shown(card, row.constData()), text);
    }

    // The detail row hugs its texts: branch, then "· model", then the free
    // space, then the figures at the right; short of room the texts shorten.
    void detailRowKeepsTheFreeSpaceBeforeTheFigures_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("branch");
        // The two rows are there to reach the two branches of the width check: "main" leaves room
        // to spare at 600, while a branch of 8 + 60 = 68 characters does not fit at 300.
        QTest::newRow("wide card, short branch") << 600 << "main";
        QTest::newRow("narrow card, long branch") << 300 << "feature/" + QString(60, u'x');
    }
    void detailRowKeepsTheFreeSpaceBeforeTheFigures()
    {
        QFETCH(int, width);
        QFETCH(QString, branch);
        AgentSession session = baseSession();
        session.branch = branch;
        session.model = QStringLiteral("claude-sonnet-4-5");
        session.cost = 1.25;
        SessionCard card(session, now, *store, desktop);
        // heightForWidth() is -1 for a widget whose height does not depend on its width, and the
        // height then comes from the size hint.
        card.resize(width, card.heightForWidth(width) > 0 ? card.heightForWidth(width) : card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto *place = card.findChild<ElidedLabel *>("place");
        auto *model = card.findChild<ElidedLabel *>("model");
        auto *cost = card.findChild<QLabel *>("cost");
        QVERIFY(place && model && cost);
        // geometry() is relative to the parent, so comparing these boxes needs the three labels to
        // share one parent.
        const QRect placeBox = place->geometry(), modelBox = model->geometry(), costBox = cost->geometry();
        QVERIFY(placeBox.right() < modelBox.left());
        QVERIFY(modelBox.right() < costBox.left());
        QVERIFY2(modelBox.width() <= model->sizeHint().width(), "the model's label takes more than its text");
        // With more than 200 px to spare the branch gets exactly its hinted width and the gap
        // follows the model. Otherwise the branch must be narrower than its hint, and the cost
        // must still end inside the card.
        if (place->sizeHint().width() + model->sizeHint().width() + 200 < width) {
            QCOMPARE(placeBox.width(), place->sizeHint().width());
            QVERIFY2(costBox.left() - modelBox.right() > 100, "the free space is not after the model");
        } else {
            QVERIFY2(placeBox.width() < place->sizeHint().width(), "a long branch does not shorten");
            QVERIFY(costBox.right() <= card.width());
        }
    }

    // The prompt bubble takes the prompt's own width, up to the row's width
    // less the 60 pt spacer: a short prompt stands on one line, a long one
    // wraps in a bubble as wide as the row allows.
    void promptBubbleTakesTheTextsWidth_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("fullRow");
        for (const char *shortPrompt : {"Deploy it", "Fix it", "Fix the parser", "ok", "Run the migration on staging"})
            QTest::newRow(shortPrompt) << QString(shortPrompt) << 1 << false;
        QTest::newRow("wider than the old 320 cap, one line")
            << QStringLiteral("Rename the upload helper and update every caller in the web app") << 1 << false;
        // 7 + 3 × 30 = 97 characters, enough to reach the row's limit and wrap once at the card
        // width used below.
        QTest::newRow("longer than the row")
            << QStringLiteral("Please ") + QString("look again at the retry logic ").repeated(3) << 2 << true;
    }
    void promptBubbleTakesTheTextsWidth()
    {
        QFETCH(QString, prompt);
        QFETCH(int, lines);
        QFETCH(bool, fullRow);
        constexpr int kCardWidth = 612; // as in the open panel
        constexpr int kSpacer = 60;
        AgentSession session = baseSession();
        session.lastPrompt = prompt;
        SessionCard card(session, now, *store, desktop);
        card.resize(kCardWidth, card.heightForWidth(kCardWidth) > 0 ? card.heightForWidth(kCardWidth)
                                                                    : card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto *label = card.findChild<ElidedLabel *>("prompt");
        QVERIFY(label);
        // Takes the label's parent as the bubble and the bubble's parent as the row. A container
        // put between them would make the widths below measure something else.
        QWidget *bubble = label->parentWidget();
        QWidget *row = bubble->parentWidget();
        // The wrapping may settle after the window is exposed, so the line count is retried.
        // isElided() then makes sure that those lines hold the whole prompt.
        QTRY_COMPARE(label->visibleLines().size(), lines);
        QVERIFY(!label->isElided());
        const QString at = QStringLiteral("bubble %1 wide in a row of %2").arg(bubble->width()).arg(row->width());
        QCOMPARE(bubble->geometry().right(), row->rect().right()); // at the right, like a sent message
        // A wrapped prompt must fill what the spacer leaves, within 2 px: in a row 580 wide the
        // bubble is 518 to 520. A short prompt must get at least its text's advance, or it would
        // be cut.
        if (fullRow)
            QVERIFY2(bubble->width() >= row->width() - kSpacer - 2, qPrintable(at));
        else
            QVERIFY2(label->width() >= QFontMetricsF(label->font()).horizontalAdvance(prompt), qPrintable(at));
        QVERIFY2(bubble->width() <= row->width() - kSpacer, qPrintable(at));
    }

    void statusWordsColoursAndDots_data()
    {
        QTest::addColumn<SessionStatus>("status");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("dots");
        // Only a working session has the moving dots, and the second half of the test relies on
        // this.
        QTest::newRow("working") << SessionStatus::working << "Running" << DS::green() << true;
        QTest::newRow("needs you") << SessionStatus::needsYou << "Needs you" << DS::orange() << false;
        QTest::newRow("idle") << SessionStatus::idle << "Waiting" << DS::blue() << false;
        QTest::newRow("done") << SessionStatus::done << "Done" << DS::faint() << false;
    }
    void statusWordsColoursAndDots()
    {
        QFETCH(SessionStatus, status);
        QFETCH(QString, word);
        QFETCH(QColor, color);
        QFETCH(bool, dots);
        AgentSession session = baseSession();
        session.status = status;
        SessionCard card(session, now, *store, desktop);
        QCOMPARE(shown(card, "status"), word);
        QCOMPARE(colorOf(card, "status"), color);
        QCOMPARE(card.findChild<ActivityDots *>("dots")->isVisibleTo(&card), dots);

        // The same card follows a change of status in place.
        session.status = status == SessionStatus::working ? SessionStatus::idle : SessionStatus::working;
        // The new status was picked to have the opposite dots: working turns to idle and the other
        // three turn to working. That is why !dots is right for every row.
        card.setSession(session, now);
        QCOMPARE(card.findChild<ActivityDots *>("dots")->isVisibleTo(&card), !dots);
    }

    void figuresAreColoured()
    {
        AgentSession session = baseSession();
        session.cost = 2;
        session.linesAdded = 12;
        session.linesRemoved = 4;
        SessionCard card(session, now, *store, desktop);
        QCOMPARE(colorOf(card, "cost"), DS::notchText());
        QCOMPARE(colorOf(card, "added"), DS::green());
        QCOMPARE(colorOf(card, "removed"), DS::red());
    }

    void clickOpensChatForAgentsWithTranscripts_data()
    {
        QTest::addColumn<AgentKind>("agent");
        QTest::addColumn<bool>("opens");
        QTest::newRow("claude") << AgentKind::claude << true;
        QTest::newRow("codex") << AgentKind::codex << true;
        QTest::newRow("aider") << AgentKind::aider << false;
    }
    void clickOpensChatForAgentsWithTranscripts()
    {
        QFETCH(AgentKind, agent);
        QFETCH(bool, opens);
        int opened = 0;
        // The callback holds a reference to the local counter, so the store must not call it once
        // this test function has returned.
        store->setOnOpenDashboard([&] { ++opened; });
        AgentSession session = baseSession();
        session.agent = agent;
        SessionCard card(session, now, *store, desktop);
        card.resize(560, card.sizeHint().height());
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(200, card.height() - 6));
        QCOMPARE(opened, opens ? 1 : 0);
        QCOMPARE(store->selectedChatSession().has_value(), opens);
        if (opens)
            QCOMPARE(store->dashPage(), DashPage::chat);

        // The terminal button works for every agent and opens no chat.
        card.terminalButton()->click();
        QCOMPARE(opened, opens ? 1 : 0);
        // Compares the whole list, which also shows that the earlier click on the card itself
        // asked nothing of the desktop.
        QCOMPARE(desktop.calls, QList<DesktopCall>({{"openInTerminal", {"", "/src/north star", "north star"}}}));
    }

    void terminalThatDoesNotOpenBeeps()
    {
        desktop.succeeds = false;
        SessionCard card(baseSession(), now, *store, desktop);
        card.terminalButton()->click();
        // Looks at the last call alone, since the attempt to open the terminal may be recorded
        // before the beep.
        QCOMPARE(desktop.calls.last(), DesktopCall({"beep", {}}));
    }

    // The last card of the list in view, its failure line below the list's
    // end: the line scrolls into view when it tells a failure.
    void failureLineScrollsIntoView()
    {
        desktop.succeeds = false;
        desktop.terminalProblem = TerminalOpening::Problem::noTerminal;
        NotchScroll list;
        list.resize(600, NotchScroll::kMaximumHeight);
        // As tall as the list can get, the filler pushes the card out of view and gives the scroll
        // bar a range.
        auto *filler = new QWidget;
        filler->setFixedHeight(NotchScroll::kMaximumHeight);
        list.addWidget(filler);
        auto *card = new SessionCard(baseSession(), now, *store, desktop);
        list.addWidget(card);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The card's top in view, the rest below the list's end.
        QTRY_VERIFY(list.verticalScrollBar()->maximum() > 0);
        // Puts the card's top 40 px above the viewport's lower edge. With the card at y = 500 and
        // a viewport 400 high the value is 140, and the top shows at 360.
        list.verticalScrollBar()->setValue(card->mapTo(list.widget(), QPoint()).y() - list.viewport()->height() + 40);
        const auto inView = [&](QWidget *part) {
            const QRect at(part->mapTo(list.viewport(), QPoint()), part->size());
            return list.viewport()->rect().contains(at);
        };
        // Found before the click, so the line has to exist in the card before anything fails.
        // After the click it must be visible at once, while the scrolling may follow later.
        ErrorLine *line = card->findChild<ErrorLine *>(QStringLiteral("failure"));
        QVERIFY(line);
        card->terminalButton()->click();
        QVERIFY(line->isVisible());
        QTRY_VERIFY2(inView(line), "the failure line stays below the list's end");
    }

    void visibleMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "ls -la" << "ls -la";
        QTest::newRow("line feed and tab stay") << "a\n\tb" << "a\n\tb";
        // Just the escape character becomes a mark. The "[2K" after it is ordinary text and stays,
        // so the reader sees the whole sequence.
        QTest::newRow("erase line") << "echo ok\x1b[2K; rm -rf ~" << "echo ok<U+001B>[2K; rm -rf ~";
        QTest::newRow("carriage return") << "safe\rrm" << "safe<U+000D>rm";
        // The NUL is added as a QChar because a C string literal would end there. The C1 row does
        // the same, as a lone byte 0x9b is not valid UTF-8.
        QTest::newRow("nul and del") << QString("a") + QChar(0) + "b\x7f" << "a<U+0000>b<U+007F>";
        QTest::newRow("C1") << QString("a") + QChar(0x9b) + "b" << "a<U+009B>b";
        QTest::newRow("right-to-left override") << "ls \u202Etxt.exe" << "ls <U+202E>txt.exe";
        QTest::newRow("isolates") << "\u2066x\u2069" << "<U+2066>x<U+2069>";
        QTest::newRow("emoji kept") << "echo 🙂" << "echo 🙂";
        QTest::newRow("zero widths") << "l\u200Bs; r\u200Dm\u2060 -rf ~" << "l<U+200B>s; r<U+200D>m<U+2060> -rf ~";
        // (Not at the start of a literal: reading UTF-8 drops a leading byte order mark.)
        QTest::newRow("byte order mark and soft hyphen") << QChar(0xFEFF) + QString("rm\u00AD") << "<U+FEFF>rm<U+00AD>";
        QTest::newRow("line separator") << "ls\u2028rm" << "ls<U+2028>rm";
        // A code point above U+FFFF takes two QChars but gives one mark, with five digits instead
        // of four.
        QTest::newRow("tag character") << QString::fromUtf8("a\U000E0041b") << "a<U+E0041>b";
        QTest::newRow("variation selectors") << QString::fromUtf8("ok\uFE0F \U000E0100\U000E01EF")
                                             << "ok<U+FE0F> <U+E0100><U+E01EF>";
        QTest::newRow("combining grapheme joiner") << "l\u034Fs" << "l<U+034F>s";
        QTest::newRow("Hangul fillers") << "a\u115F\u1160\u3164\uFFA0b" << "a<U+115F><U+1160><U+3164><U+FFA0>b";
        QTest::newRow("Khmer and Mongolian invisibles") << "a\u17B4\u17B5\u180B\u180Fb"
                                                        << "a<U+17B4><U+17B5><U+180B><U+180F>b";
        QTest::newRow("three combining marks kept") << "e\u0301\u0302\u0303" << "e\u0301\u0302\u0303";
        // Three combining marks on a letter stay as they are, and each one from the fourth on is
        // marked: of five, three are kept and two become <U+0301>.
        QTest::newRow("a stack of combining marks") << "l" + QString(5, QChar(0x0301)) + "s"
                                                    << "l\u0301\u0301\u0301<U+0301><U+0301>s";
        QTest::newRow("right-to-left letters stay") << QString::fromUtf8("echo א 10 ב") << QString::fromUtf8("echo א 10 ב");
    }
    void visibleMarks()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(SessionTexts::visibleMarks(text), shown);
        // Where the marks are, for a view to draw them apart.
        HiddenCharacters::Spans marks;
        const QString marked = SessionTexts::visibleMarks(text, &marks);
        QString rebuilt = marked;
        // Goes from the last span to the first, so that a removal does not shift the starts still
        // to be used. In "a<U+0000>b<U+007F>" the spans start at 1 and 10. Taking out the one at
        // 10 first leaves 1 valid, and "ab" remains.
        for (auto span = marks.crbegin(); span != marks.crend(); ++span) {
            QVERIFY(rebuilt.mid(span->start, span->length).startsWith("<U+"));
            rebuilt.remove(span->start, span->length);
        }
        // A mark left over here would be one that visibleMarks() wrote without reporting its span.
        QVERIFY(!rebuilt.contains("<U+"));
    }
};

QTEST_MAIN(SessionCardTest)
#include "tst_sessioncard.moc"
