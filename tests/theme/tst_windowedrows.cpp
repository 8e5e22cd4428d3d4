#include "theme/windowedrows.h"

#include <QLabel>
#include <QtTest>

namespace {
// Items the rows show, and every index the rows asked about that the items
// did not have at that moment.
struct Items
{
    QList<QUuid> ids;
    QList<qsizetype> outOfRange;

    void check(qsizetype i)
    {
        if (i < 0 || i >= ids.size())
            outOfRange.append(i);
    }

    WindowedRows::Source source()
    {
        return {[this] { return ids.size(); },
                [this](qsizetype i) {
                    check(i);
                    return ids.value(i);
                },
                [this](qsizetype i, QWidget *parent) {
                    check(i);
                    auto *row = new QLabel(ids.value(i).toString(), parent);
                    row->setFixedHeight(20);
                    return row;
                },
                [this](QWidget *row, qsizetype i) {
                    check(i);
                    return static_cast<QLabel *>(row)->text() == ids.value(i).toString();
                }};
    }
};

QList<QUuid> newIds(int count)
{
    QList<QUuid> ids;
    for (int i = 0; i < count; ++i)
        ids.append(QUuid::createUuid());
    return ids;
}
} // namespace

class WindowedRowsTest : public QObject
{
    Q_OBJECT

private slots:
    // The items shrink and the rows are laid out again (a resize, a scroll)
    // before they are told: no row asks for an item that is gone, and the
    // refresh that follows keeps one row per item.
    void itemsThatShrinkBeforeARefresh()
    {
        Items items;
        items.ids = newIds(30);
        WindowedRows rows(items.source());
        rows.resize(300, 10);
        rows.refresh();
        rows.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rows));
        QTRY_COMPARE(rows.rows().size(), 30);

        items.ids = items.ids.mid(0, 3);
        rows.resize(280, rows.height());
        QTest::qWait(20);
        QCOMPARE(items.outOfRange, QList<qsizetype>());

        rows.refresh();
        QTRY_COMPARE(rows.rows().size(), 3);
        QCOMPARE(rows.height(), 3 * rows.rowHeight());
        QCOMPARE(items.outOfRange, QList<qsizetype>());
    }
};

QTEST_MAIN(WindowedRowsTest)
#include "tst_windowedrows.moc"
