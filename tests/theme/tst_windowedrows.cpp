#include "theme/windowedrows.h"

#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Items the rows show, and every index the rows asked about that the items
// did not have at that moment.
struct Items
{
    static QColor colour(qsizetype i) { return QColor::fromHsv(int(i * 97 % 360), 255, 200); }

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
                    // Each row's left end painted in a colour of its own by a
                    // widget inside it, for the tests that look.
                    auto *mark = new QWidget(row);
                    mark->setObjectName("mark");
                    mark->setAutoFillBackground(true);
                    QPalette palette = mark->palette();
                    palette.setColor(QPalette::Window, colour(i));
                    mark->setPalette(palette);
                    mark->setGeometry(0, 0, 20, 20);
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

    // A list built while its window is hidden, and pictured then (the notch
    // pictures a look before it shows it), draws every row once it shows:
    // each row exists, shows at its place, and is on screen in its colour.
    void listShownAfterBeingBuiltHidden_data()
    {
        QTest::addColumn<bool>("pictured");
        QTest::newRow("built hidden") << false;
        QTest::newRow("built hidden and pictured") << true;
    }
    void listShownAfterBeingBuiltHidden()
    {
        QFETCH(bool, pictured);
        Items items;
        items.ids = newIds(3);
        QWidget window;
        window.resize(300, 200);
        auto *outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        outer->addWidget(scroll);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        auto *rows = new WindowedRows(items.source());
        column->addWidget(rows);
        column->addStretch();
        scroll->setWidget(body);
        rows->refresh();
        if (pictured) {
            // The picture shows every row as the list will show. (A first
            // drawing hands out the resize events that place the rows, as
            // the notch draws a look before it pictures it.)
            (void)window.grab();
            const QImage picture = window.grab().toImage();
            for (qsizetype i = 0; i < items.ids.size(); ++i) {
                const QPoint centre = rows->mapTo(&window, QPoint(10, int(i) * rows->rowHeight() + 10));
                QVERIFY2(picture.pixel(centre) == Items::colour(i).rgb(), qPrintable(QString("row %1 is not in the picture").arg(i)));
            }
        }

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(rows->rows().size(), 3);
        for (qsizetype i = 0; i < items.ids.size(); ++i) {
            QWidget *row = rows->rows().value(items.ids.at(i));
            QVERIFY(row);
            QVERIFY(row->isVisible());
            QVERIFY(row->updatesEnabled());
            QVERIFY(row->findChild<QWidget *>("mark")->updatesEnabled());
            QCOMPARE(row->geometry(), QRect(0, int(i) * rows->rowHeight(), rows->width(), rows->rowHeight()));
        }
        // What the window holds on screen, not a fresh rendering of it.
        const auto onScreen = [&] { return window.screen()->grabWindow(window.winId()).toImage(); };
        const auto drawn = [&](qsizetype i) {
            const QPoint centre = rows->mapTo(&window, QPoint(10, int(i) * rows->rowHeight() + 10));
            return onScreen().pixel(centre) == Items::colour(i).rgb();
        };
        for (qsizetype i = 0; i < items.ids.size(); ++i)
            QTRY_VERIFY2_WITH_TIMEOUT(drawn(i), qPrintable(QString("row %1 is not drawn").arg(i)), 30000);
    }
};

QTEST_MAIN(WindowedRowsTest)
#include "tst_windowedrows.moc"
