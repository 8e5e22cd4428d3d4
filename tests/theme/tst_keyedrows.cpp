/*
 * Checks how KeyedRows::sync() brings a column of widgets in line with a list of items. Short
 * specs such as "a b=2 c" are parsed into items, and List holds the layout and the key-to-row hash
 * that live on from one sync to the next. A test syncs once to set up, again to change the list,
 * and then compares the layout, the returned order, the hash and the rise in KeyedRows::counts().
 * Removed rows may be deleted later, so deleteRetired() has to run before a test looks for them.
 */
#include "theme/contextmenu.h"
#include "theme/keyedrows.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct Item
{
    QString key;
    // A spec word without "=" gets this value too, and shown() leaves it out, so specs and shown
    // lists can be compared as text.
    int value = 1;
};

// Keeps a copy of the item it was made from, so a test can tell from the widget which key and
// value it stands for.
class Row : public QWidget
{
public:
    explicit Row(const Item &item) : item(item) {}
    Item item;
};

// "a b=2 c": items a, b and c, b with the value 2.
QList<Item> items(const QString &spec)
{
    QList<Item> list;
    // Skipping empty parts makes an empty spec an empty list rather than one item with an empty
    // key.
    for (const QString &word : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(u'=');
        list.append({parts[0], parts.size() > 1 ? parts[1].toInt() : 1});
    }
    return list;
}

// A list whose layout leads with a title that is no row.
struct List
{
    QWidget view;
    // Must be declared after view, because members are initialised in that order and the layout is
    // installed on view.
    QVBoxLayout *layout = new QVBoxLayout(&view);
    QHash<QString, Row *> rows;
    bool withUpdate = false;

    // The title takes index 0, so rows start at 1 and sync() has to cope with a layout item it
    // does not own.
    List() { layout->addWidget(new QLabel(QStringLiteral("Title"))); }

    QList<Row *> sync(const QString &spec)
    {
        const auto keyOf = [](const Item &item) { return item.key; };
        const auto make = [](const Item &item) { return new Row(item); };
        const auto same = [](const Row &row, const Item &item) { return row.item.value == item.value; };
        // With the last callback a row whose value changed takes the new item and stays the same
        // widget; without it such a row is replaced by a new one.
        if (withUpdate)
            return KeyedRows::sync(layout, rows, items(spec), keyOf, make, same,
                                   [](Row &row, const Item &item) { row.item = item; });
        return KeyedRows::sync(layout, rows, items(spec), keyOf, make, same);
    }

    // The layout's rows, top to bottom, as "key=value" words.
    QString shown() const
    {
        QStringList words;
        for (int i = 1; i < layout->count(); ++i) {
            // The cast is unchecked, so nothing but rows may follow the title in the layout.
            const auto *row = static_cast<const Row *>(layout->itemAt(i)->widget());
            words.append(row->item.key + (row->item.value == 1 ? QString() : "=" + QString::number(row->item.value)));
        }
        return words.join(u' ');
    }
};

// deleteLater() merely posts an event, which is normally handled once control returns to the event
// loop. Sending those events here, for all receivers, lets a test see the deletions at once.
void deleteRetired()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// A list's rows follow its items by key: unchanged rows stay, changed ones
// are updated or replaced, and only rows out of place go into the layout anew.
class KeyedRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void followsTheItems_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("withUpdate");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("kept");    // rows that are the same widgets as before
        QTest::addColumn<int>("made");
        QTest::addColumn<int>("inserted");

        QTest::newRow("unchanged") << "a b c" << "a b c" << false << "a b c" << "a b c" << 0 << 0;
        QTest::newRow("one added at the end") << "a b c" << "a b c d" << false << "a b c d" << "a b c" << 1 << 1;
        QTest::newRow("one added between") << "a c" << "a b c" << false << "a b c" << "a c" << 1 << 1;
        QTest::newRow("the first removed") << "a b c" << "b c" << false << "b c" << "b c" << 0 << 0;
        QTest::newRow("all removed") << "a b" << "" << false << "" << "" << 0 << 0;
        // a, b and c keep their order among themselves, so moving d alone is enough: one
        // insertion, no new row.
        QTest::newRow("the last moved to the front") << "a b c d" << "d a b c" << false << "d a b c" << "a b c d" << 0
                                                     << 1;
        QTest::newRow("the first moved to the end") << "a b c d" << "b c d a" << false << "b c d a" << "a b c d" << 0
                                                    << 1;
        // No two rows keep their relative order here, so one can stay and the other three go in
        // again.
        QTest::newRow("reversed") << "a b c d" << "d c b a" << false << "d c b a" << "a b c d" << 0 << 3;
        QTest::newRow("a duplicate key skipped") << "a b" << "a b a c" << false << "a b c" << "a b" << 1 << 1;
        // b is missing from the kept list because its widget is replaced, which costs one row made
        // and one inserted.
        QTest::newRow("changed, replaced") << "a b c" << "a b=2 c" << false << "a b=2 c" << "a c" << 1 << 1;
        QTest::newRow("changed, updated in place") << "a b c" << "a b=2 c" << true << "a b=2 c" << "a b c" << 0 << 0;
        QTest::newRow("changed and moved, updated") << "a b c" << "c=3 a b" << true << "c=3 a b" << "a b c" << 0 << 1;
    }
    void followsTheItems()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, withUpdate);
        QFETCH(QString, shown);
        QFETCH(QString, kept);
        QFETCH(int, made);
        QFETCH(int, inserted);

        List list;
        list.withUpdate = withUpdate;
        list.sync(before);
        const QHash<QString, Row *> old = list.rows;
        // A QPointer turns null when its row is deleted, so a retired row can be tested without
        // touching freed memory.
        QHash<QString, QPointer<Row>> watched;
        for (auto it = old.cbegin(); it != old.cend(); ++it)
            watched.insert(it.key(), it.value());
        // The counts run on across syncs and tests, so they are read after the setup sync and
        // compared as differences.
        const KeyedRows::Counts start = KeyedRows::counts();

        const QList<Row *> ordered = list.sync(after);

        QCOMPARE(KeyedRows::counts().made - start.made, made);
        QCOMPARE(KeyedRows::counts().inserted - start.inserted, inserted);
        QCOMPARE(list.shown(), shown);
        QStringList orderedKeys;
        for (const Row *row : ordered)
            orderedKeys.append(row->item.key);
        QStringList shownKeys;
        for (const Item &item : items(shown))
            shownKeys.append(item.key);
        QCOMPARE(orderedKeys, shownKeys);
        // Equal sizes show that neither a removed nor a duplicate key has left an extra entry in
        // the hash.
        QCOMPARE(list.rows.size(), ordered.size());
        deleteRetired();
        const QStringList keptKeys = kept.split(u' ', Qt::SkipEmptyParts);
        for (auto it = watched.cbegin(); it != watched.cend(); ++it) {
            if (keptKeys.contains(it.key())) {
                // A kept row must be alive and also be the very widget the hash holds; a new row
                // under the same key would not do.
                QVERIFY2(it.value() && list.rows.value(it.key()) == it.value(), qPrintable(it.key()));
            } else {
                // Retired: out of the layout and gone once deletions ran.
                QVERIFY2(!it.value(), qPrintable(it.key()));
            }
        }
    }

    // Without a layout the rows come back in order for the caller to place.
    void withoutALayoutTheCallerPlaces()
    {
        QHash<QString, Row *> rows;
        const auto keyOf = [](const Item &item) { return item.key; };
        const auto make = [](const Item &item) { return new Row(item); };
        const auto same = [](const Row &, const Item &) { return true; };
        const KeyedRows::Counts start = KeyedRows::counts();
        QList<Row *> ordered = KeyedRows::sync(nullptr, rows, items("b a"), keyOf, make, same);
        QCOMPARE(ordered.size(), 2);
        QCOMPARE(ordered[0]->item.key, QStringLiteral("b"));
        ordered = KeyedRows::sync(nullptr, rows, items("a"), keyOf, make, same);
        QCOMPARE(ordered.size(), 1);
        QCOMPARE(KeyedRows::counts().inserted, start.inserted);
        // Both rows come from the first sync; the second one reuses the row of a.
        QCOMPARE(KeyedRows::counts().made - start.made, 2);
        // The hash no longer holds b, so this deletes a alone, and b is left to the posted
        // deletions.
        qDeleteAll(rows);
        deleteRetired();
    }

    // A row whose menu is open stays until the menu closes, then goes.
    void aRowUnderAnOpenMenuGoesWhenTheMenuCloses()
    {
        List list;
        list.view.resize(300, 200);
        list.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.view));
        list.sync("a b");
        // The hash drops this row in the next sync, so the test keeps its own pointer, which also
        // tells when the row is gone.
        QPointer<Row> a = list.rows.value("a");
        ContextMenu *menu = ContextMenu::on(a, ContextMenu::Look::light);
        menu->addItem(QStringLiteral("Item"), [] {});
        menu->open(a->mapToGlobal(QPoint(5, 5)));
        QTRY_VERIFY(menu->isVisible());

        list.sync("b");
        QCOMPARE(list.shown(), QStringLiteral("b"));
        // Posted deletions are run on purpose while the menu is open: the row must survive them,
        // hidden and already out of the layout.
        deleteRetired();
        QVERIFY(a);
        QVERIFY(!a->isVisible());
        QVERIFY(menu->isVisible());

        menu->close();
        // The row goes in a later turn of the event loop, so the test polls for it, for up to 10
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!a, 10000);
    }
};

QTEST_MAIN(KeyedRowsTest)
#include "tst_keyedrows.moc"
