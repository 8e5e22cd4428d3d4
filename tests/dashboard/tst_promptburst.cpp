#include "sessionsfixture.h"

#include "dashboard/sessions/permissionrow.h"
#include "dashboard/sessions/sessionspage.h"
#include "dashboard/sessions/sessionstable.h"
#include "notch/sessions/permissioncard.h"
#include "notch/sessions/permissionshortcuts.h"
#include "notch/sessions/sessionstab.h"
#include "theme/armingguard.h"
#include "theme/elidedlabel.h"
#include "theme/keyedrows.h"
#include "theme/promptcolumn.h"
#include "theme/slicebudget.h"
#include "theme/styledbutton.h"

#include <QApplication>
#include <QScrollBar>

#include <functional>
#include <memory>

namespace {

constexpr int kPrompts = 300;
// The slices' stand-in clock moves this far each time it is read.
constexpr qint64 kTickNs = 1'000'000;

QJsonObject bash(int i, const QString &command = {})
{
    return QJsonObject{{"session_id", QStringLiteral("s%1").arg(i)},
                       {"cwd", QStringLiteral("/src/p%1").arg(i)},
                       {"tool_name", "Bash"},
                       {"hook_event_name", "PermissionRequest"},
                       {"tool_input",
                        QJsonObject{{"command", command.isEmpty() ? QStringLiteral("make target-%1").arg(i) : command}}}};
}

// Rows made and put into a layout by one step.
struct Cost
{
    qint64 made = 0;
    qint64 inserted = 0;
};

template <typename Step>
Cost costOf(Step step)
{
    const KeyedRows::Counts start = KeyedRows::counts();
    step();
    return {KeyedRows::counts().made - start.made, KeyedRows::counts().inserted - start.inserted};
}

// The notch's sessions tab or the dashboard's Sessions page, seen through
// what both have: a column of rows, one per prompt, and one slice per flush.
struct PromptView
{
    std::unique_ptr<QWidget> widget;
    PromptColumn *column = nullptr;
    std::function<void()> flush;
    std::function<QUuid(QWidget *)> request;
    std::function<void(QWidget *)> allow;

    QList<QUuid> shown() const
    {
        QList<QUuid> ids;
        for (QWidget *row : column->rows())
            ids.append(request(row));
        return ids;
    }
};

// Whether the column's rows stand one below the other, the same spacing
// between each two, as wide as the column and as tall as they ask to be at
// that width, all within the column.
bool stacked(const PromptColumn *column)
{
    const QList<QWidget *> &rows = column->rows();
    int spacing = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QWidget *row = rows[i];
        const int asked = row->hasHeightForWidth() ? row->heightForWidth(column->width()) : row->sizeHint().height();
        if (!row->isVisible() || row->x() != 0 || row->width() != column->width() || row->height() != asked)
            return false;
        if (i == 0) {
            if (row->y() != 0)
                return false;
            continue;
        }
        const int gap = row->y() - rows[i - 1]->geometry().bottom() - 1;
        if (gap < 0 || (spacing >= 0 && gap != spacing))
            return false;
        spacing = gap;
    }
    return rows.isEmpty() || rows.last()->geometry().bottom() < column->height();
}

} // namespace

// Every pending prompt is listed: hundreds arriving one by one cost one row
// each, a burst within one turn is built a slice at a time (oldest first),
// and answering one costs nothing more. Counted, not timed: the slices run
// on a clock the test moves.
class PromptBurstTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionsFixture> f;
    qint64 m_ticks = 0;
    qint64 m_armingNow = 1000;

    void ask(int i, const QString &command = {})
    {
        f->store->handlePermission(bash(i, command), [](std::optional<PermissionDecision>) {});
    }

    QList<QUuid> storeOrder() const
    {
        QList<QUuid> ids;
        for (const PermissionRequest &request : f->store->permissions())
            ids.append(request.id);
        return ids;
    }

    PromptView shown(const QString &where)
    {
        PromptView v;
        if (where == "notch") {
            auto *tab = new SessionsTab(*f->store, f->desktop);
            tab->resize(612, 480);
            v.widget.reset(tab);
            v.column = tab->promptColumn();
            v.flush = [tab] { tab->recompute(); };
            v.request = [](QWidget *row) { return static_cast<PermissionCard *>(row)->request().id; };
            v.allow = [](QWidget *row) { static_cast<PermissionCard *>(row)->answer(PermissionDecision::allow); };
        } else {
            auto *page = new SessionsPage(*f->store, f->desktop);
            page->resize(1200, 800);
            v.widget.reset(page);
            v.column = page->promptColumn();
            v.flush = [page] { page->flushPermissions(); };
            v.request = [](QWidget *row) { return static_cast<PermissionRow *>(row)->request().id; };
            v.allow = [](QWidget *row) { static_cast<PermissionRow *>(row)->allowButton()->click(); };
        }
        v.widget->show();
        QApplication::setActiveWindow(v.widget.get());
        if (!QTest::qWaitForWindowActive(v.widget.get()))
            qWarning("the view's window did not become active");
        return v;
    }

    static void views()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("notch") << QStringLiteral("notch");
        QTest::newRow("sessions page") << QStringLiteral("sessions page");
    }

private slots:
    void init()
    {
        f = std::make_unique<SessionsFixture>();
        f->refresh();
        m_armingNow = 1000;
        ArmingGuard::setClock([this] { return m_armingNow; });
    }
    void cleanup()
    {
        f.reset();
        SliceBudget::setClock({});
        ArmingGuard::setClock({});
    }

    void promptsOneByOneCostOneRowEach_data() { views(); }
    void promptsOneByOneCostOneRowEach()
    {
        QFETCH(QString, where);
        PromptView v = shown(where);
        qint64 made = 0;
        qint64 inserted = 0;
        for (int i = 0; i < kPrompts; ++i) {
            const Cost cost = costOf([&] {
                ask(i);
                v.flush();
            });
            QVERIFY2(cost.made == 1 && cost.inserted == 1, qPrintable(QString::number(i)));
            made += cost.made;
            inserted += cost.inserted;
        }
        QCOMPARE(made, qint64(kPrompts));
        QCOMPARE(inserted, qint64(kPrompts));
        QCOMPARE(v.shown(), storeOrder());

        // Every row is on the list, in its place, with its text: the last
        // one is reached by scrolling.
        QCoreApplication::processEvents();
        QWidget *last = v.column->rows().last();
        QVERIFY(last->isVisible());
        QVERIFY(last->y() > v.column->rows().first()->y());
        QVERIFY(last->height() > 0);

        // Answering one, first or in the middle, costs no row.
        for (int place : {0, 150, -1}) {
            const int at = place < 0 ? int(v.column->rows().size()) - 1 : place;
            const QUuid next = at + 1 < v.column->rows().size() ? v.request(v.column->rows()[at + 1]) : QUuid();
            const Cost answer = costOf([&] {
                m_armingNow += 10 * ArmingGuard::kArmingMs;
                v.allow(v.column->rows()[at]);
                v.flush();
            });
            QCOMPARE(answer.made, 0);
            QCOMPARE(answer.inserted, 0);
            QCOMPARE(v.shown(), storeOrder());
            if (!next.isNull())
                QCOMPARE(v.request(v.column->rows()[at]), next);
        }
        QCOMPARE(v.column->rows().size(), kPrompts - 3);
    }

    // A burst in one turn of the event loop: each slice builds no more than
    // its budget allows, the oldest prompts first, and then the rest come by
    // themselves.
    void aBurstArrivesInSlices_data() { views(); }
    void aBurstArrivesInSlices()
    {
        QFETCH(QString, where);
        PromptView v = shown(where);
        SliceBudget::setClock([this] { return m_ticks += kTickNs; });
        // The clock is read once as the slice starts and once for each row
        // after the first.
        const qsizetype perSlice = SliceBudget::kBudgetNs / kTickNs;

        const Cost burst = costOf([&] {
            for (int i = 0; i < kPrompts; ++i)
                ask(i);
            v.flush();
            QCOMPARE(v.column->rows().size(), perSlice);
            qsizetype before = v.column->rows().size();
            for (int slice = 0; slice < 3; ++slice) {
                SliceBudget::endTurn();
                v.flush();
                const qsizetype now = v.column->rows().size();
                QVERIFY2(now > before && now - before <= perSlice, qPrintable(QString::number(now - before)));
                // Oldest first: what is listed is the head of the store's order.
                QCOMPARE(v.shown(), storeOrder().first(now));
                before = now;
            }
            QTRY_COMPARE_WITH_TIMEOUT(v.column->rows().size(), kPrompts, 60000);
        });
        QCOMPARE(burst.made, qint64(kPrompts));
        QCOMPARE(burst.inserted, qint64(kPrompts));
        QCOMPARE(v.shown(), storeOrder());
    }

    // Half a burst goes at once: the rest is listed at once, in order, while
    // the rows that went are deleted over several turns, a slice each, and
    // none of them shows or stands among the listed rows meanwhile.
    void aBurstLeavesInSlices_data() { views(); }
    void aBurstLeavesInSlices()
    {
        QFETCH(QString, where);
        PromptView v = shown(where);
        for (int i = 0; i < kPrompts; ++i)
            ask(i);
        QTRY_COMPARE_WITH_TIMEOUT(v.column->rows().size(), kPrompts, 60000);
        const auto rowsLeft = [&] { return int(v.column->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size()); };
        QCOMPARE(rowsLeft(), kPrompts);

        SliceBudget::setClock([this] { return m_ticks += kTickNs; });
        const QList<PermissionRequest> first = f->store->permissions().first(kPrompts / 2);
        for (const PermissionRequest &request : first)
            f->store->decide(request, PermissionDecision::deny);
        v.flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(v.shown(), storeOrder());
        QVERIFY(stacked(v.column));
        const QSet<QWidget *> listed(v.column->rows().begin(), v.column->rows().end());
        for (QWidget *row : v.column->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!listed.contains(row))
                QVERIFY2(row->isHidden() || !row->geometry().intersects(v.column->rect()),
                         qPrintable(QStringLiteral("a row that went shows at %1,%2").arg(row->x()).arg(row->y())));
        }

        int turns = 0;
        while (rowsLeft() > kPrompts / 2 && turns < kPrompts) {
            SliceBudget::endTurn();
            QCoreApplication::sendPostedEvents(v.column, QEvent::MetaCall);
            ++turns;
        }
        QCOMPARE(rowsLeft(), kPrompts / 2);
        QVERIFY2(turns > 1, "every row that went was deleted in one turn");
        QCOMPARE(v.shown(), storeOrder());
    }

    // The notch and the Sessions page both list a burst: the turns of the
    // event loop build about one slice in all, not one per view (the view
    // that comes second in a turn takes its one row), every view gets
    // somewhere in every turn, and then both list every prompt in order.
    void aTurnBuildsOneSliceAcrossViews()
    {
        PromptView notch = shown("notch");
        PromptView page = shown("sessions page");
        QCoreApplication::processEvents();
        SliceBudget::setClock([this] { return m_ticks += kTickNs; });
        const qsizetype perSlice = SliceBudget::kBudgetNs / kTickNs;
        const auto listed = [&] { return notch.column->rows().size() + page.column->rows().size(); };

        for (int i = 0; i < kPrompts; ++i)
            ask(i);
        QCOMPARE(listed(), 0);
        for (int turn = 0; turn < 4; ++turn) {
            const qsizetype notchBefore = notch.column->rows().size();
            const qsizetype pageBefore = page.column->rows().size();
            // One turn: what was posted before it, not what it posts.
            QCoreApplication::sendPostedEvents();
            const qsizetype built = listed() - notchBefore - pageBefore;
            QVERIFY2(built <= perSlice + 1, qPrintable(QStringLiteral("turn %1 built %2").arg(turn).arg(built)));
            QVERIFY2(notch.column->rows().size() > notchBefore, qPrintable(QString::number(turn)));
            QVERIFY2(page.column->rows().size() > pageBefore, qPrintable(QString::number(turn)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(notch.column->rows().size(), kPrompts, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(page.column->rows().size(), kPrompts, 60000);
        QCOMPARE(notch.shown(), storeOrder());
        QCOMPARE(page.shown(), storeOrder());
    }

    // Every prompt goes at once (the agents went): the notch hides none of
    // the cards out of sight one by one in the turn they go (hiding its
    // prompt column would); the column goes once they are deleted.
    void theLastPromptsGoWithoutHidingEveryCard()
    {
        PromptView v = shown("notch");
        for (int i = 0; i < kPrompts; ++i)
            ask(i);
        QTRY_COMPARE_WITH_TIMEOUT(v.column->rows().size(), kPrompts, 60000);
        QCoreApplication::processEvents();
        const QList<QWidget *> cards = v.column->rows();

        struct HideCounter : QObject
        {
            QSet<QObject *> watched;
            int hidden = 0;
            bool eventFilter(QObject *watchedObject, QEvent *event) override
            {
                if (event->type() == QEvent::Hide && watched.contains(watchedObject))
                    ++hidden;
                return false;
            }
        } counter;
        counter.watched = QSet<QObject *>(cards.begin(), cards.end());
        qApp->installEventFilter(&counter);
        const QList<PermissionRequest> all = f->store->permissions();
        for (const PermissionRequest &request : all)
            f->store->decide(request, PermissionDecision::deny);
        v.flush();
        qApp->removeEventFilter(&counter);
        QVERIFY(v.column->rows().isEmpty());
        QVERIFY2(counter.hidden < kPrompts / 10, qPrintable(QString::number(counter.hidden)));
        QVERIFY(v.column->isRetiring());

        QTRY_VERIFY_WITH_TIMEOUT(v.column->isHidden(), 60000);
        QVERIFY(!v.column->isRetiring());
        QVERIFY(v.column->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
    }

    // A slice takes one row at least, however slow the clock says it is.
    void aSliceAlwaysTakesOneStep()
    {
        SliceBudget::setClock([this] { return m_ticks += SliceBudget::kBudgetNs; });
        SliceBudget slice;
        QVERIFY(slice.allows());
        QVERIFY(!slice.isSpent());
        QVERIFY(!slice.allows());
        QVERIFY(slice.isSpent());
        QVERIFY(!slice.allows());
    }

    // After an answer the focus goes to the row that takes its place, as a
    // whole, never to the next prompt's answer; after the last, to the row
    // before it; with none left, on past the list. A click on a row the
    // focus is not in leaves the focus where it is.
    void theFocusGoesToTheNextRow()
    {
        for (int i = 0; i < 3; ++i)
            ask(i);
        PromptView v = shown("sessions page");
        auto *page = static_cast<SessionsPage *>(v.widget.get());
        QTRY_COMPARE(page->permissionRows().size(), 3);
        const QList<PermissionRow *> rows = page->permissionRows();
        const auto isAnswerButton = [&](QWidget *widget) {
            for (PermissionRow *row : rows) {
                if (widget == row->denyButton() || widget == row->alwaysButton() || widget == row->allowButton())
                    return true;
            }
            return false;
        };

        // By the keyboard: Space on the first row's Deny.
        m_armingNow += 10 * ArmingGuard::kArmingMs;
        rows[0]->denyButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rows[0]->denyButton(), Qt::Key_Space);
        QCOMPARE(f->store->permissions().size(), 2);
        QCOMPARE(QApplication::focusWidget(), rows[1]);
        page->flushPermissions();
        QCOMPARE(QApplication::focusWidget(), rows[1]);
        QVERIFY(!isAnswerButton(QApplication::focusWidget()));

        // By a click on another row: the focus stays where it was, never
        // lent to the row that goes. The row moved up (the column places its
        // rows when it handles its layout request); a frame shows it at its
        // new place before its arming time runs.
        QApplication::sendPostedEvents();
        rows[2]->repaint();
        m_armingNow += 10 * ArmingGuard::kArmingMs;
        QTest::mouseClick(rows[2]->allowButton(), Qt::LeftButton);
        QCOMPARE(f->store->permissions().size(), 1);
        QCOMPARE(QApplication::focusWidget(), rows[1]);
        page->flushPermissions();
        QCOMPARE(QApplication::focusWidget(), rows[1]);

        // The last prompt: the focus goes on past the list, never to a row
        // that is going.
        rows[1]->setFocus(Qt::TabFocusReason);
        m_armingNow += 10 * ArmingGuard::kArmingMs;
        QTest::mouseClick(rows[1]->allowButton(), Qt::LeftButton);
        page->flushPermissions();
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY(!page->promptColumn()->isAncestorOf(focused));
        QVERIFY(page->table()->isAncestorOf(focused));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page->permissionRows().isEmpty());
        QVERIFY(QApplication::focusWidget() == focused);
    }

    // The prompts come before the sessions table in the Tab order, as on
    // screen, also those that came after the table was built.
    void thePromptsComeBeforeTheTableInTabOrder()
    {
        ask(0);
        PromptView v = shown("sessions page");
        auto *page = static_cast<SessionsPage *>(v.widget.get());
        ask(1);
        ask(2);
        QTRY_COMPARE(page->permissionRows().size(), 3);
        QList<QWidget *> stops;
        QWidget *start = page->window();
        for (QWidget *w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
                stops.append(w);
        }
        QList<QWidget *> expected;
        for (PermissionRow *row : page->permissionRows())
            expected << row->denyButton() << row->alwaysButton() << row->allowButton();
        const qsizetype first = stops.indexOf(expected.first());
        QVERIFY(first >= 0);
        QCOMPARE(stops.mid(first, expected.size()), expected);
        QWidget *table = nullptr;
        for (QWidget *stop : stops) {
            if (page->table()->isAncestorOf(stop)) {
                table = stop;
                break;
            }
        }
        QVERIFY(table);
        QVERIFY(stops.indexOf(table) > stops.indexOf(expected.last()));
    }

    // The rows stand one below the other in the store's order, as wide as the
    // column, each as tall as it asks to be at that width, the same spacing
    // between each two, all within the column. A row leaving from the middle
    // moves the rows below it up by its place and leaves those above as they
    // were; a prompt arriving later goes below the last.
    void rowsStandOneBelowTheOther_data() { views(); }
    void rowsStandOneBelowTheOther()
    {
        QFETCH(QString, where);
        for (int i = 0; i < 6; ++i)
            ask(i, i == 3 ? QStringLiteral("echo a longer command\necho on\nthree\nlines") : QString());
        PromptView v = shown(where);
        QTRY_COMPARE_WITH_TIMEOUT(v.column->rows().size(), 6, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(stacked(v.column), 60000);
        QCOMPARE(v.shown(), storeOrder());

        const QList<QWidget *> before = v.column->rows();
        QList<QRect> places;
        for (QWidget *row : before)
            places.append(row->geometry());
        const int spacing = places[1].top() - places[0].bottom() - 1;
        m_armingNow += 10 * ArmingGuard::kArmingMs;
        v.allow(before[2]);
        v.flush();
        QCoreApplication::processEvents();
        QCOMPARE(v.shown(), storeOrder());
        QCOMPARE(v.column->rows().size(), 5);
        // The column places its rows as it handles its layout request.
        QTRY_VERIFY_WITH_TIMEOUT(stacked(v.column), 60000);
        for (int i : {0, 1})
            QCOMPARE(before[i]->geometry(), places[i]);
        const int shift = places[2].height() + spacing;
        for (int i : {3, 4, 5})
            QCOMPARE(before[i]->geometry(), places[i].translated(0, -shift));

        ask(6);
        v.flush();
        QCoreApplication::processEvents();
        QTRY_COMPARE_WITH_TIMEOUT(v.shown(), storeOrder(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(stacked(v.column), 60000);
        QCOMPARE(v.column->rows().last()->y(), before[5]->geometry().bottom() + 1 + spacing);
        for (int i : {0, 1, 3, 4, 5})
            QCOMPARE(before[i]->y(), v.column->rows()[i < 2 ? i : i - 1]->y());
    }

    // A card whose whole text is shown grows in place: the cards below move
    // down by as much, those above stay, and the list grows with it; shown
    // short again, everything is back where it was.
    void aCardShownWholeMovesOnlyThoseBelow()
    {
        QString command;
        for (int line = 0; line < 12; ++line)
            command += QStringLiteral("echo line %1 of a script\n").arg(line);
        for (int i = 0; i < 4; ++i)
            ask(i, i == 1 ? command : QString());
        PromptView v = shown("notch");
        auto *tab = static_cast<SessionsTab *>(v.widget.get());
        QTRY_COMPARE_WITH_TIMEOUT(tab->permissionCards().size(), 4, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(stacked(v.column), 60000);
        const QList<PermissionCard *> cards = tab->permissionCards();
        QList<QRect> places;
        for (PermissionCard *card : cards)
            places.append(card->geometry());
        const int columnHeight = v.column->height();

        QVERIFY(cards[1]->showAllButton()->isVisible());
        cards[1]->showAllButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(cards[1]->height() > places[1].height() && stacked(v.column), 60000);
        const int growth = cards[1]->height() - places[1].height();
        QCOMPARE(cards[0]->geometry(), places[0]);
        QCOMPARE(cards[1]->pos(), places[1].topLeft());
        for (int i : {2, 3})
            QCOMPARE(cards[i]->geometry(), places[i].translated(0, growth));
        QTRY_COMPARE_WITH_TIMEOUT(v.column->height(), columnHeight + growth, 60000);

        cards[1]->showAllButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(cards[1]->height() == places[1].height() && stacked(v.column), 60000);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(cards[i]->geometry(), places[i]);
        QTRY_COMPARE_WITH_TIMEOUT(v.column->height(), columnHeight, 60000);
    }

    // Answering a card that was shown whole, its answers at the bottom of a
    // scrolled list, brings the next card into view.
    void theNextCardComesIntoViewAfterALongOne()
    {
        QString command;
        for (int line = 0; line < 60; ++line)
            command += QStringLiteral("echo line %1 of a long script\n").arg(line);
        ask(0, command);
        for (int i = 1; i < 4; ++i)
            ask(i);
        PromptView v = shown("notch");
        auto *tab = static_cast<SessionsTab *>(v.widget.get());
        QTRY_COMPARE(tab->permissionCards().size(), 4);
        PermissionCard *first = tab->permissionCards().first();
        QVERIFY(first->showAllButton()->isVisible());
        first->showAllButton()->click();
        QCoreApplication::processEvents();
        QScrollBar *bar = tab->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // Down to the card's answers.
        const QWidget *allow = first->answerButton(PermissionDecision::allow);
        bar->setValue(allow->mapTo(tab->widget(), QPoint(0, 0)).y());
        QVERIFY(bar->value() > 0);

        m_armingNow += 10 * ArmingGuard::kArmingMs;
        first->answer(PermissionDecision::allow);
        tab->recompute();
        QCoreApplication::processEvents();
        PermissionCard *next = tab->permissionCards().first();
        QTRY_VERIFY(next->mapTo(tab->viewport(), QPoint(0, 0)).y() >= 0);
        QVERIFY(next->mapTo(tab->viewport(), QPoint(0, 0)).y() < tab->viewport()->height());
    }
};

QTEST_MAIN(PromptBurstTest)
#include "tst_promptburst.moc"
