/*
 * Checks what a desktop widget shows in two layers: WidgetContent, which turns sessions and limit
 * windows into plain values, and the WidgetView card that draws them. The content tests call its
 * static functions directly and need no store or window. The card tests pass content in through
 * setContent or keep the default, then read back labels, icons or pixels; the last test sends hook
 * events to the store instead and waits for the view to follow. Each card test creates fixture,
 * store and view or panel in that order, so that the later ones are destroyed first.
 */
#include "support/storefixture.h"
#include "store/widgetcontent.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/rendering.h"
#include "theme/symbolview.h"
#include "widgets/widgetpanel.h"
#include "widgets/widgetview.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

#include <limits>

namespace {
// Sessions made here share the id s1, so a test that needs two at once must set its own ids.
AgentSession session(const QString &title, SessionStatus status = SessionStatus::working)
{
    AgentSession s;
    s.id = "s1";
    s.title = title;
    s.status = status;
    return s;
}

LimitWindow window(double percent, const QString &label = "5H")
{
    LimitWindow w;
    w.percent = percent;
    w.label = label;
    return w;
}

// Gathers the text a user would see, QLabels first and then ElidedLabels, so the order is by type
// and not by place on the card. isVisibleTo also works on a view that was never shown, where
// isVisible would be false for every label. From an ElidedLabel the lines as laid out are taken,
// so a cut text appears with its cut.
QStringList labelTexts(const QWidget &view)
{
    QStringList texts;
    for (const QLabel *label : view.findChildren<QLabel *>())
        if (label->isVisibleTo(&view))
            texts << label->text();
    for (const ElidedLabel *label : view.findChildren<ElidedLabel *>())
        if (label->isVisibleTo(&view))
            texts << label->visibleLines().join(u'\n');
    return texts;
}

// Columns of the gauge row at mid-height that show colour, and the row's width.
QPair<int, int> colouredColumns(QWidget &gauge, const QColor &colour)
{
    // The image is in device pixels and may be wider than the widget, hence its own width is
    // returned for working out a share.
    const QImage image = gauge.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        if (Rendering::same(Rendering::opaque(image.pixelColor(x, image.height() / 2)), Rendering::opaque(colour), 40))
            ++count;
    return {count, image.width()};
}
}

// The content of a desktop widget, worked out from sessions and limit
// windows, and the card that shows it.
class WidgetViewTest : public QObject
{
    Q_OBJECT

private slots:
    void header_data()
    {
        // The enum travels as an int, which test tables take without registration, and is cast
        // back in header().
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title"); // "-": no session
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("icon");
        // The header holds up to 28 characters, the ellipsis included: 28 stay whole, while 28
        // times b plus c is cut to 27 times b and the "…", which makes 28 again.
        const QString t28 = QString(28, u'a');
        const QString t29 = QString(28, u'b') + "c";
        QTest::newRow("28 characters whole") << int(WidgetKind::todos) << t28 << t28 << "checklist";
        QTest::newRow("29 characters cut") << int(WidgetKind::activity) << t29 << QString(27, u'b') + "…"
                                           << "waveform.path.ecg";
        QTest::newRow("tasks without session") << int(WidgetKind::todos) << "-" << "No session" << "checklist";
        QTest::newRow("activity without session") << int(WidgetKind::activity) << "-" << "No session"
                                                  << "waveform.path.ecg";
    }
    void header()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, header);
        QFETCH(QString, icon);
        // The dash from the table becomes an absent session, which is a different case from a
        // session with a blank title.
        const auto s = title == "-" ? std::nullopt : std::optional(session(title));
        const WidgetContent c = WidgetContent::forSession(WidgetKind(kind), s);
        QCOMPARE(c.header, header);
        QCOMPARE(c.icon, icon);
        QCOMPARE(c.hasSession, s.has_value());
        // Without a session only the header and the icon carry anything.
        if (!s) {
            QVERIFY(c.rows.isEmpty());
            QVERIFY(c.tasks.isEmpty());
            QVERIFY(!c.counter);
        }
    }

    void tasksAndCounter()
    {
        AgentSession s = session("Build");
        s.todos = {{"Write the parser", "completed"}, {"Test it", "in_progress"}, {"Ship", "pending"}};
        const WidgetContent c = WidgetContent::forSession(WidgetKind::todos, s);
        // Completed tasks over all tasks: the one in progress does not count as done.
        QCOMPARE(c.counter, QString("1/3"));
        using S = WidgetContent::TaskState;
        // The status strings become states, and pending falls under other.
        QCOMPARE(c.tasks, (QList<WidgetContent::Task>{{"Write the parser", S::completed}, {"Test it", S::inProgress},
                                                      {"Ship", S::other}}));

        // An empty list gives no counter at all rather than 0/0.
        s.todos.clear();
        const WidgetContent empty = WidgetContent::forSession(WidgetKind::todos, s);
        QVERIFY(!empty.counter);
        QVERIFY(empty.tasks.isEmpty());
    }

    void activityRows_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("prompt");  // "-": none
        QTest::addColumn<QString>("message"); // "-": none
        QTest::addColumn<QStringList>("values");
        const int working = int(SessionStatus::working);
        // While working, the AGENT row shows the last message, or "Thinking…" when there is none.
        QTest::newRow("working, no message") << working << "Fix it" << "-" << QStringList{"Fix it", "Thinking…", "—"};
        // Line breaks are folded to single spaces and outer blanks dropped. "done now" is the
        // message text here, not a status.
        QTest::newRow("multi-line prompt on one line")
            << working << "\n  first line\nsecond line\n\n" << "done\nnow" << QStringList{"first line second line", "done now", "—"};
        QTest::newRow("no prompt") << int(SessionStatus::needsYou) << "-" << "-" << QStringList{"—", "Needs you", "—"};
        // A prompt of nothing but blanks counts as no prompt.
        QTest::newRow("blank prompt") << int(SessionStatus::idle) << " \n " << "-" << QStringList{"—", "Waiting", "—"};
        // With the status done, the message m gives way to the status word.
        QTest::newRow("done") << int(SessionStatus::done) << "x" << "m" << QStringList{"x", "Done", "—"};
        // The limit is 90 characters with the ellipsis counted: 91 become 89 and the "…".
        QTest::newRow("91 characters cut") << working << QString(91, u'p') << "-"
                                           << QStringList{QString(89, u'p') + "…", "Thinking…", "—"};
    }
    void activityRows()
    {
        QFETCH(int, status);
        QFETCH(QString, prompt);
        QFETCH(QString, message);
        QFETCH(QStringList, values);
        AgentSession s = session("T", SessionStatus(status));
        // Left unset for the dash, so that no prompt and a blank prompt are separate cases.
        if (prompt != "-")
            s.lastPrompt = prompt;
        if (message != "-")
            s.lastMessage = message;
        const WidgetContent c = WidgetContent::forSession(WidgetKind::activity, s);
        QStringList labels, shown;
        for (const auto &row : c.rows) {
            labels << row.label;
            shown << row.value;
        }
        // The three rows are there in this order whatever is missing. A missing value shows as a
        // dash, as TOOL does in every case here, since no tool is set.
        QCOMPARE(labels, (QStringList{"TASK", "AGENT", "TOOL"}));
        QCOMPARE(shown, values);
    }

    void gauge_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("fill");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("text");
        const double inf = std::numeric_limits<double>::infinity();
        // The fill is percent / 100 held between 0.02 and 1, so 0 and 1 both give the sliver of
        // 0.02, and 250 gives 1.
        QTest::newRow("0: a sliver") << 0.0 << 0.02 << false << "0%";
        QTest::newRow("1: still the sliver") << 1.0 << 0.02 << false << "1%";
        // The warning needs more than the threshold: 80 > 80 is false, 80.5 > 80 is true.
        QTest::newRow("80 at the threshold is green") << 80.0 << 0.80 << false << "80%";
        // The text drops the fraction without rounding, so this gauge warns and yet reads 80%.
        QTest::newRow("80.5 warns") << 80.5 << 0.805 << true << "80%";
        QTest::newRow("99.9 truncates") << 99.9 << 0.999 << true << "99%";
        QTest::newRow("250 fills the track") << 250.0 << 1.0 << true << "250%";
        // A double this large does not fit an int, and converting it would be undefined behaviour,
        // so the value has to be limited before it becomes a whole number. The text stops at 9999.
        QTest::newRow("1e300") << 1e300 << 1.0 << true << "9999%";
        QTest::newRow("infinity") << inf << 1.0 << true << "9999%";
        QTest::newRow("negative") << -5.0 << 0.02 << false << "0%";
        // Comparisons with NaN are false, so a plain clamp would let it through; it has to end up
        // like 0.
        QTest::newRow("NaN") << std::nan("") << 0.02 << false << "0%";
    }
    void gauge()
    {
        QFETCH(double, percent);
        QFETCH(double, fill);
        QFETCH(bool, warning);
        QFETCH(QString, text);
        const auto g = WidgetContent::gauge(AgentKind::codex, "Codex", window(percent, "7D"), 80);
        // qFuzzyCompare is relative and unfit for comparing with zero. It works here because the
        // expected fill is never below 0.02.
        QVERIFY(qFuzzyCompare(g.fill, fill));
        QCOMPARE(g.warning, warning);
        QCOMPARE(g.percentText, text);
        QCOMPARE(g.window, QString("7D"));
    }

    void usageGauges()
    {
        // An empty list as the second argument adds no gauge.
        const auto claudeOnly = WidgetContent::forUsage(window(10), {}, 80, "$1.00");
        QCOMPARE(claudeOnly.header, QString("ACTIVE USAGE"));
        QCOMPARE(claudeOnly.gauges.size(), 1);
        QVERIFY(!claudeOnly.counter);
        // Three windows give two gauges: of the two in the list only the one labelled 7D is shown.
        const auto both = WidgetContent::forUsage(window(10), {window(5, "5H"), window(60, "7D")}, 80, "$1.00");
        QCOMPARE(both.gauges.size(), 2);
        QCOMPARE(both.gauges[1].name, QString("Codex"));
        QCOMPARE(both.gauges[1].window, QString("7D")); // the secondary window
    }

    // The card as drawn: icons by status, struck-through completed tasks,
    // outside text shown as typed, gauge fills.
    void tasksCard()
    {
        StoreFixture f;
        AppStore store(f.environment());
        WidgetSpec spec;
        // The default spec makes a task card, and the new store has no session yet, so the
        // placeholder texts appear.
        WidgetView view(store, spec);
        QCOMPARE(labelTexts(view), (QStringList{"No task list in this session yet.", "No session"}));

        AgentSession s = session("<b>x</b> & co");
        s.todos = {{"<i>done</i>", "completed"}, {"now", "in_progress"}, {"later", "pending"}};
        view.setContent(WidgetContent::forSession(WidgetKind::todos, s));
        // The view is never shown, so it gets its size by hand; the labels need a width before
        // their lines can be laid out.
        view.resize(view.sizeHint());
        QVERIFY(labelTexts(view).contains("<b>x</b> & co"));
        QVERIFY(labelTexts(view).contains("<i>done</i>"));
        QVERIFY(labelTexts(view).contains("1/3"));
        for (const QLabel *label : view.findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);

        // Symbol and colour are joined into one string, so a mismatch shows both. HexArgb includes
        // the alpha, so a colour that differs only in transparency fails too.
        QStringList icons;
        for (const SymbolView *icon : view.findChildren<SymbolView *>("taskIcon"))
            icons << icon->symbol() + " " + icon->color().name(QColor::HexArgb);
        QCOMPARE(icons, (QStringList{"checkmark.circle.fill " + DS::green().name(QColor::HexArgb),
                                     "circle.dotted.circle " + DS::blue().name(QColor::HexArgb),
                                     "circle " + DS::notchFaint().name(QColor::HexArgb)}));
        // The count covers the whole card, so a strike-out that spread to the header or to another
        // task would give 2 or more.
        const auto texts = view.findChildren<ElidedLabel *>();
        int struck = 0;
        for (const ElidedLabel *label : texts)
            struck += label->font().strikeOut() ? 1 : 0;
        QCOMPARE(struck, 1);
    }

    // Every task has its line, and a task that wraps is shown whole, however
    // long: the window grows to the text's height, so no line is cut at the
    // card's edge and no text ends in "…".
    void wrappedTasksFitTheirCard_data()
    {
        QTest::addColumn<QStringList>("tasks");
        QTest::newRow("one line") << QStringList{"Ship"};
        QTest::newRow("three lines") << QStringList{
            "Rewrite the transcript reader so that it follows renamed folders and keeps every offset it had"};
        // The short tasks on both sides show whether a wrapping one pushes its neighbours out of
        // the card.
        QTest::newRow("mixed") << QStringList{"Ship", QString("a long step that wraps ").repeated(4), "Test"};
        QTest::newRow("eight lines") << QStringList{
            "Plan", QString("move the route scan off the window's thread and apply its result there ").repeated(5),
            "Ship"};
        QStringList many;
        // The number keeps the texts distinct, as the test finds a task's label by its text.
        for (int i = 1; i <= 14; ++i)
            many << QString("Step %1 of the release").arg(i);
        QTest::newRow("fourteen tasks") << many;
    }
    void wrappedTasksFitTheirCard()
    {
        QFETCH(QStringList, tasks);
        StoreFixture f;
        AppStore store(f.environment());
        WidgetSpec spec;
        WidgetPanel panel(store, spec);
        AgentSession s = session("Parser");
        for (const QString &text : tasks)
            s.todos.append({text, "pending"});
        // The content goes straight to the view; the store knows nothing of this session.
        panel.view()->setContent(WidgetContent::forSession(WidgetKind::todos, s));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The panel may take on the view's height only once the event loop has run, so this waits
        // before any label is measured.
        QTRY_COMPARE(panel.height(), panel.view()->height());
        int shownLines = 0;
        for (const ElidedLabel *label : panel.view()->findChildren<ElidedLabel *>()) {
            // Other texts, such as the header, may be cut; only the tasks must be whole.
            if (!tasks.contains(label->text()))
                continue;
            shownLines += label->visibleLines().size();
            QVERIFY2(!label->isElided(), qPrintable(label->visibleLines().join(u'|')));
            // heightForWidth is what the wrapped text needs at this width; a lower label would
            // clip its last line.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(QString("%1 px for %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
            // The label may sit in nested widgets, so its position is mapped to the card first. It
            // must end at least 14 px above the card's lower edge.
            const QRect inView(label->mapTo(panel.view(), QPoint()), label->size());
            QVERIFY(panel.view()->rect().adjusted(0, 0, 0, -14).contains(inView));
        }
        QVERIFY(shownLines >= tasks.size());
        // The line total alone can hide a lost task: in the mixed case a long task on three lines
        // would make up for a missing short one. So the labels are counted as well.
        int tasksShown = 0;
        for (const ElidedLabel *label : panel.view()->findChildren<ElidedLabel *>())
            tasksShown += tasks.contains(label->text()) && label->isVisible();
        QCOMPARE(tasksShown, tasks.size());
    }

    // Without a compositor's blur behind it the card's glass is opaque:
    // nothing of the windows below can be read through it.
    void glassIsOpaqueWithoutABlur()
    {
        StoreFixture f;
        AppStore store(f.environment());
        WidgetSpec spec;
        WidgetPanel panel(store, spec);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The premise of the test: the opaque card is asked for only when there is no blur.
        QVERIFY(!panel.isBlurredBehind());
        // ARGB32 keeps the alpha channel, which is what the loop compares.
        const QImage card = panel.view()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Inside the padding, away from the rounded corners and the hairline.
        for (const QPoint p : {QPoint(5, card.height() / 2), QPoint(card.width() / 2, card.height() - 5),
                               QPoint(card.width() - 6, card.height() / 2)})
            QCOMPARE(card.pixelColor(p).alpha(), 255);
    }

    void gaugeFills_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<bool>("orange");
        // The painted share is checked as a range, since the count is in whole pixels and blended
        // edge pixels may not match. The sliver's fill of 0.02 lies within 0.01 to 0.06, and 0.805
        // within 0.75 to 0.85.
        QTest::addColumn<double>("minShare");
        QTest::addColumn<double>("maxShare");
        QTest::newRow("0 % shows a green sliver") << 0.0 << false << 0.01 << 0.06;
        QTest::newRow("half") << 50.0 << false << 0.45 << 0.55;
        QTest::newRow("80.5 orange") << 80.5 << true << 0.75 << 0.85;
        QTest::newRow("250 stops at the track's end") << 250.0 << true << 0.97 << 1.0;
        QTest::newRow("1e300 stops at the track's end") << 1e300 << true << 0.97 << 1.0;
    }
    void gaugeFills()
    {
        QFETCH(double, percent);
        QFETCH(bool, orange);
        QFETCH(double, minShare);
        QFETCH(double, maxShare);
        StoreFixture f;
        AppStore store(f.environment());
        WidgetSpec spec;
        spec.kind = WidgetKind::usage;
        WidgetView view(store, spec);
        view.setContent(WidgetContent::forUsage(window(percent), {}, 80, "$0.00"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Hidden widgets of the same name are passed over. Only one gauge should be visible, as
        // the list of further windows is empty.
        QWidget *gauge = nullptr;
        for (QWidget *candidate : view.findChildren<QWidget *>("gauge"))
            if (candidate->isVisible())
                gauge = candidate;
        QVERIFY(gauge);
        // Guards the share below: on a very narrow gauge a single column would weigh too much, and
        // a width of 0 would divide by zero.
        QVERIFY2(gauge->width() > 100, qPrintable(QString::number(gauge->width())));
        const auto [filled, width] = colouredColumns(*gauge, orange ? DS::orange() : DS::green());
        const double share = double(filled) / width;
        QVERIFY2(share >= minShare && share <= maxShare, qPrintable(QString::number(share)));
        // The other colour must not appear at all, so a bar that is part green and part orange
        // fails.
        QCOMPARE(colouredColumns(*gauge, orange ? DS::green() : DS::orange()).first, 0);
    }

    // Through the store: a hook event's prompt becomes the header and TASK
    // row, and a store change that alters nothing shown builds nothing.
    void followsTheStore()
    {
        StoreFixture f;
        AppStore store(f.environment());
        WidgetSpec spec;
        spec.kind = WidgetKind::activity;
        WidgetView view(store, spec);
        view.show();
        QCOMPARE(view.content().header, QString("No session"));

        // No session exists yet. This event brings one in, and the view picks it up although its
        // spec names no session.
        store.handleHookEvent(QJsonObject{{"session_id", "a"},
                                          {"hook_event_name", "UserPromptSubmit"},
                                          {"cwd", f.env.home()},
                                          {"prompt", "Fix <b>x</b>\nand more"}});
        // The view may update only when the event loop runs, so the header is polled.
        QTRY_VERIFY(view.content().header.contains("<b>x</b>"));
        // The line break is folded in the TASK row. If the row were absent, value(0) would give a
        // default row and the comparison would fail instead of asserting.
        QCOMPARE(view.content().rows.value(0).value, QString("Fix <b>x</b> and more"));
        const int renders = view.renderCount();
        // The sessions are worked out again from the same data, so the new content equals what is
        // already shown.
        store.rebuildSessions();
        // Lets a queued update reach the view; without this the count could stay the same merely
        // because nothing had arrived yet.
        QCoreApplication::processEvents();
        QCOMPARE(view.renderCount(), renders);
        store.handleHookEvent(QJsonObject{{"session_id", "a"},
                                          {"hook_event_name", "PreToolUse"},
                                          {"cwd", f.env.home()},
                                          {"tool_name", "Bash"}});
        QTRY_VERIFY(view.content().rows.value(2).value != "—");
        // Exactly one more render: the tool event changes the content once, and the rebuild before
        // it must not have added a late one.
        QCOMPARE(view.renderCount(), renders + 1);
    }
};

// Sets up the QApplication, which must exist before the tests create their first widget.
QTEST_MAIN(WidgetViewTest)
#include "tst_widgetview.moc"
