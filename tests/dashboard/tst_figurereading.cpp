// The Overview, Usage, Sessions and Board pages read through the
// accessibility interface, as a screen reader walks them: every figure on
// screen is a label whose name holds the text the eye reads, changes are
// said in words, every chart has a summary and its bars or squares as
// children, a Board card's details and terminal button are its children,
// and the sidebar's badges are part of their rows' names.

#include "core/textutil.h"
#include "dashboard/board/boardcard.h"
#include "dashboard/dashboardview.h"
#include "dashboard/overview/kpivalue.h"
#include "dashboard/pageheader.h"
#include "dashboard/sidebar.h"
#include "dashboard/sidebaritem.h"
#include "dashboard/usage/sparkcard.h"
#include "dashboardfixture.h"
#include "overviewhistory.h"
#include "theme/capsulelabel.h"
#include "theme/deltalabel.h"
#include "theme/elidedlabel.h"
#include "theme/hatchedbar.h"
#include "theme/tickbar.h"

#include <QAccessible>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The elements below `element` that show, parents before children.
void collect(QAccessibleInterface *element, QList<QAccessibleInterface *> &into)
{
    for (int i = 0; i < element->childCount(); ++i) {
        QAccessibleInterface *child = element->child(i);
        // A child that is null or marked invisible is left out together with its whole subtree,
        // because the recursion below is not reached for it.
        if (!child || child->state().invisible)
            continue;
        // Appending before descending gives the order parent, its first child, that child's
        // children, then the second child.
        into.append(child);
        collect(child, into);
    }
}

// Text for fault messages: the role as its QAccessible::Role number, then the name in quotes.
QString describe(QAccessibleInterface *element)
{
    return QStringLiteral("%1 \"%2\"").arg(int(element->role())).arg(element->text(QAccessible::Name));
}

// The widgets of type T in page that show.
template<typename T>
QList<T *> shown(QWidget *page)
{
    QList<T *> found;
    // findChildren searches at any depth, and isVisible is false for a widget whose ancestor is
    // hidden. Hidden parts must stay out, since collect() skips them too and they would be
    // reported as missing from the tree.
    for (T *widget : page->findChildren<T *>()) {
        if (widget->isVisible())
            found.append(widget);
    }
    return found;
}

} // namespace

// All tests share one fixture and one window. initTestCase fills the store and shows the window,
// then each page test switches pages through open(), so a test starts on whatever page the one
// before it left.
class FigureReadingTest : public QObject
{
    Q_OBJECT
    DashboardFixture m_fixture;

    // Switches the page through the store and polls until the view's current page is of the named
    // class and visible. Gives null after 30 seconds without one, so callers check the result
    // before they use it. The class is matched by its meta-object name, which lets the data rows
    // name pages as strings.
    QWidget *open(DashPage page, const char *pageClass)
    {
        m_fixture.store->setDashPage(page);
        QWidget *current = nullptr;
        const bool opened = QTest::qWaitFor([&] {
            current = m_fixture.view->currentPage();
            return current && current->inherits(pageClass) && current->isVisible();
        }, 30000);
        if (!opened)
            return nullptr;
        // Laid out: the charts know their bars' places.
        QCoreApplication::sendPostedEvents();
        // Posted events, such as layout requests, were just delivered; this short run of the event
        // loop handles what they set off in turn.
        QTest::qWait(50);
        return current;
    }

private slots:
    void initTestCase()
    {
        // The history goes in before the window is shown. The sidebar test expects the badge "1"
        // and "1 waiting", so a change to the data set up here can change what that test must
        // expect.
        m_fixture.store->applyIndexSnapshot(
            overviewHistory(m_fixture.store->now(), m_fixture.store->home(), 3000, 200, 7));
        m_fixture.prompt("s1", "rm -rf build");
        m_fixture.show();
        QVERIFY(QTest::qWaitForWindowExposed(m_fixture.window.get()));
    }

    void everyFigureHasItsTextAsName_data()
    {
        QTest::addColumn<DashPage>("page");
        QTest::addColumn<QString>("pageClass");
        // The charts the page shows (their classes), each read by a summary
        // and its parts.
        QTest::addColumn<QStringList>("charts");
        QTest::addColumn<QStringList>("chartsWithParts");
        QTest::newRow("Overview") << DashPage::overview << "OverviewPage"
                                  << QStringList{"GrowthChart", "HeatGrid", "ShareBar"}
                                  << QStringList{"GrowthChart", "HeatGrid", "ShareBar"};
        // Sparkline is only in the first list: it must be present as a chart with a summary, but
        // its children are not checked.
        QTest::newRow("Usage") << DashPage::usage << "UsagePage" << QStringList{"MonthlyPlot", "Sparkline"}
                               << QStringList{"MonthlyPlot"};
        // Empty lists demand no chart, yet any chart found on the page still has its summary
        // checked.
        QTest::newRow("Sessions") << DashPage::sessions << "SessionsPage" << QStringList{} << QStringList{};
        QTest::newRow("Board") << DashPage::board << "BoardPage" << QStringList{} << QStringList{};
    }
    void everyFigureHasItsTextAsName()
    {
        QFETCH(DashPage, page);
        QFETCH(QString, pageClass);
        QFETCH(QStringList, charts);
        QFETCH(QStringList, chartsWithParts);
        QWidget *current = open(page, qPrintable(pageClass));
        QVERIFY2(current, qPrintable("could not open " + pageClass));

        QList<QAccessibleInterface *> elements;
        collect(QAccessible::queryAccessibleInterface(current), elements);
        // Mismatches are gathered and reported together at the end, so one run shows every fault
        // on the page and not just the first.
        QStringList faults;
        // Checks one widget against the tree: it must be among the collected elements, be static
        // text, have a name containing the shown text, and offer exactly that name through its
        // text interface. The checks are chained, so a widget adds at most one fault here.
        const auto labelled = [&](QWidget *widget, const QString &shownText, const QString &what) {
            // Outside text is isolated on screen and read plain.
            const QString text = TextUtil::withoutIsolates(shownText);
            QAccessibleInterface *element = QAccessible::queryAccessibleInterface(widget);
            // Compares pointers, which works because Qt caches the interface of an object and
            // hands out the same one on each query.
            if (!elements.contains(element)) {
                faults << what + " \"" + text + "\" is not in the tree";
                return;
            }
            const QString name = element->text(QAccessible::Name);
            if (element->role() != QAccessible::StaticText)
                faults << what + " \"" + text + "\" is " + describe(element) + ", not a label";
            else if (name.isEmpty() || !name.contains(text))
                faults << what + " \"" + text + "\" is named \"" + name + "\"";
            else if (!element->textInterface() || element->textInterface()->text(0, name.size()) != name)
                faults << what + " \"" + text + "\" offers no text";
        };
        for (QLabel *label : shown<QLabel>(current)) {
            // Labels left at Qt's default AutoText format are skipped along with rich text ones;
            // only those set to plain text are compared, as their text holds no markup.
            if (!label->text().isEmpty() && label->textFormat() == Qt::PlainText)
                labelled(label, label->text(), "label");
        }
        for (ElidedLabel *label : shown<ElidedLabel>(current)) {
            // simplified() trims the ends and turns each run of white space into one space, so a
            // text "a\n  b" is looked for as "a b" in the name.
            if (!label->text().isEmpty())
                labelled(label, label->text().simplified(), "line");
        }
        for (FigureLabel *figure : shown<FigureLabel>(current))
            labelled(figure, figure->text(), "figure");
        // A count badge ("1/3") is said in words.
        const QRegularExpression countBadge(QStringLiteral("^(\\d+)/(\\d+)$"));
        for (CapsuleLabel *pill : shown<CapsuleLabel>(current)) {
            if (pill->text().isEmpty())
                continue;
            // With the pattern anchored at both ends, "1/3" must be named with "1 of 3 working",
            // while a pill such as "v1/3" is expected to be read as it stands.
            if (const auto count = countBadge.match(pill->text()); count.hasMatch())
                labelled(pill, count.captured(1) + " of " + count.captured(2) + " working", "badge");
            else
                labelled(pill, pill->text(), "pill");
        }
        // The header's date says it is today.
        for (PageHeader *header : shown<PageHeader>(current)) {
            // The date is found by its object name; a header without such a child counts as a
            // fault and is not passed over.
            if (auto *date = header->findChild<QWidget *>(QStringLiteral("headerDate")))
                labelled(date, "Today, " + header->dateText(), "date");
            else
                faults << "a page header without its date";
        }
        // Changes in words, with what they compare against where the page says it.
        const QRegularExpression inWords(QStringLiteral("^(up|down|unchanged at) \\d+(\\.\\d)?( pts|%)"));
        QList<QWidget *> changes;
        for (DeltaLabel *delta : shown<DeltaLabel>(current))
            changes << delta;
        for (DeltaBadge *badge : shown<DeltaBadge>(current))
            changes << badge;
        for (QWidget *change : changes) {
            const QString name = change->accessibleName();
            // The name is compared with itself here, so this call tests only presence, role and
            // text interface; the wording is judged by the pattern below.
            labelled(change, name, "change");
            if (!inWords.match(name).hasMatch() || !name.contains(" against "))
                faults << "change named \"" + name + "\"";
        }
        for (SparkCard *card : shown<SparkCard>(current)) {
            bool found = false;
            // The figure is looked for by its value among all collected labels, and the name must
            // equal it exactly, where labelled() accepts a longer name.
            for (QAccessibleInterface *element : elements)
                found = found || (element->role() == QAccessible::StaticText && element->text(QAccessible::Name) == card->value());
            if (!found)
                faults << "spark figure \"" + card->value() + "\" is not read";
        }
        QList<QWidget *> bars;
        for (TickBar *bar : shown<TickBar>(current))
            bars << bar;
        for (HatchedBar *bar : shown<HatchedBar>(current))
            bars << bar;
        for (QWidget *bar : bars) {
            // A bar draws its value, so its name must hold at least one digit to tell that value
            // in text.
            if (bar->accessibleName().isEmpty() || !bar->accessibleName().contains(QRegularExpression("\\d")))
                faults << QString(bar->metaObject()->className()) + " named \"" + bar->accessibleName() + "\"";
            labelled(bar, bar->accessibleName(), "bar");
        }

        // Each chart: a summary with its highest value, its parts labels named by label and value.
        QStringList seen;
        for (QAccessibleInterface *element : std::as_const(elements)) {
            if (element->role() != QAccessible::Chart)
                continue;
            // The class name ties an element to the lists in the data rows. An element without an
            // object gives an empty type, which matches none of them.
            const QString type = element->object() ? element->object()->metaObject()->className() : QString();
            seen << type;
            const QString summary = element->text(QAccessible::Name);
            if (!summary.contains(": highest ") && !summary.endsWith(": no data yet"))
                faults << type + " summary \"" + summary + "\"";
            if (!chartsWithParts.contains(type))
                continue;
            if (element->childCount() == 0)
                faults << type + " has no parts";
            for (int i = 0; i < element->childCount(); ++i) {
                QAccessibleInterface *part = element->child(i);
                const QString name = part->text(QAccessible::Name);
                // A part reads as label, colon, value: "Mon: 12" passes, while "Mon:" and ": 12"
                // fail for want of a value or a label.
                if (part->role() != QAccessible::StaticText || !name.contains(QRegularExpression(".+: .*\\d")))
                    faults << type + " part " + describe(part);
                // Parts are there to be read, so one that offers an action is a fault.
                if (part->actionInterface() && !part->actionInterface()->actionNames().isEmpty())
                    faults << type + " part " + name + " acts";
            }
        }
        // Only missing charts are faults here; a further chart on the page is accepted.
        for (const QString &chart : charts) {
            if (!seen.contains(chart))
                faults << "no chart " + chart + " among " + seen.join(", ");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    void boardCardsHaveTheirDetailsAsChildren()
    {
        QWidget *board = open(DashPage::board, "BoardPage");
        QVERIFY(board);
        const QList<BoardCard *> cards = shown<BoardCard>(board);
        // Without this check an empty board would pass, as the loop below would have nothing to
        // test.
        QVERIFY(!cards.isEmpty());
        for (BoardCard *card : cards) {
            QAccessibleInterface *element = QAccessible::queryAccessibleInterface(card);
            QCOMPARE(element->role(), QAccessible::Button);
            QStringList names;
            for (int i = 0; i < element->childCount(); ++i)
                names << element->child(i)->text(QAccessible::Name);
            // The count is checked first because the lines below index up to 4. Child 0 is the
            // model, 2 the tokens, 3 the cost and 4 the terminal button, so the order of the
            // children matters.
            QCOMPARE(names.size(), 5);
            QVERIFY2(names[0].startsWith("Model "), qPrintable(names[0]));
            QVERIFY2(names[2].contains(" tokens in, "), qPrintable(names[2]));
            QVERIFY2(names[3].startsWith("$"), qPrintable(names[3]));
            QCOMPARE(names[4], "Open Terminal in " + card->session().project());
            // The card's description joins its first four children with commas; the button is left
            // out, being something to press and not a detail.
            QCOMPARE(element->text(QAccessible::Description), names.mid(0, 4).join(", "));
            QVERIFY(element->child(4)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            // Each part lies on the card.
            const QRect onScreen(card->mapToGlobal(QPoint(0, 0)), card->size());
            // Accessible rectangles are in screen coordinates, which is why the card's own
            // rectangle was mapped to the screen first.
            for (int i = 0; i < element->childCount(); ++i)
                QVERIFY2(onScreen.contains(element->child(i)->rect()), qPrintable(names[i]));
        }
        // The terminal button opens a terminal in the card's folder, as its click does.
        QAccessibleInterface *first = QAccessible::queryAccessibleInterface(cards.first());
        // Cleared so that the count of one below covers only the call made by this press.
        m_fixture.desktop.calls.clear();
        first->child(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_fixture.desktop.calls.size(), 1);
        QCOMPARE(m_fixture.desktop.calls.first().action, QStringLiteral("openInTerminal"));
        QCOMPARE(m_fixture.desktop.calls.first().arguments.value(1), cards.first()->session().cwd);
    }

    void sidebarBadgesArePartOfTheRowNames()
    {
        Sidebar &sidebar = *m_fixture.view->sidebar();
        const auto name = [&](DashPage page) {
            return QAccessible::queryAccessibleInterface(sidebar.item(page))->text(QAccessible::Name);
        };
        // Waits for the badge before any name is read, as the names compared below include the
        // badge's figures.
        QTRY_COMPARE(sidebar.item(DashPage::sessions)->badge(), QString("1"));
        QCOMPARE(name(DashPage::sessions), QStringLiteral("Sessions, 1 waiting"));
        const QString board = *sidebar.item(DashPage::board)->badge();
        // The expected name is built from the badge itself, so no count is fixed here: "1/3" gives
        // "Board, 1 of 3 working".
        QCOMPARE(name(DashPage::board),
                 "Board, " + board.section('/', 0, 0) + " of " + board.section('/', 1, 1) + " working");
        QCOMPARE(name(DashPage::overview), QStringLiteral("Overview"));
    }
};

QTEST_MAIN(FigureReadingTest)
#include "tst_figurereading.moc"
