// A table view as a screen reader reads it through TableAccessible: columns
// named by the header data, cells named by their texts, a checkable cell's
// state and toggle, a menu cell's ShowMenu, rows selected through the
// selection model; the current cell as the focused child where the view's
// focus events place it; and cells that never outlive their items or the
// table (rows removed, inserted, moved, sorted, the model reset, the view
// deleted), told of the change or not.

#include "theme/tableaccessible.h"

#include <QAccessible>
#include <QHeaderView>
#include <QPointer>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A table of rows "r0".."rN" with a check box, a text and a menu column.
struct Table
{
    enum Column { Check, Text, Menu };
    QStandardItemModel model;
    std::unique_ptr<QTableView> view = std::make_unique<QTableView>();
    QList<int> toggled;
    QList<int> menus;

    explicit Table(int rows)
    {
        model.setHorizontalHeaderLabels({"Select", "Name", "Action"});
        for (int row = 0; row < rows; ++row)
            model.appendRow(items(QStringLiteral("r%1").arg(row)));
        view->setModel(&model);
        view->horizontalHeader()->hide();
        view->verticalHeader()->hide();
        view->setSelectionMode(QAbstractItemView::MultiSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        TableAccessible::attach(view.get(), {.toggle = [this](int row, int) { toggled << row; },
                                             .menuColumn = Menu,
                                             .showMenu = [this](int row) { menus << row; }});
        view->resize(400, 300);
    }

    static QList<QStandardItem *> items(const QString &name)
    {
        auto *check = new QStandardItem("Select " + name);
        check->setCheckable(true);
        return {check, new QStandardItem(name), new QStandardItem("Menu of " + name)};
    }

    QAccessibleInterface *table() const { return QAccessible::queryAccessibleInterface(view.get()); }
    // The child at a cell's place as the view counts it in its events: a
    // header row first, and a header column before each row.
    QAccessibleInterface *counted(int row, int column) const
    {
        return table()->child((row + 1) * (model.columnCount() + 1) + column + 1);
    }
    QAccessibleTableInterface *cells() const { return table()->tableInterface(); }
};

// Every cell of the table names the item at its place.
QStringList misplacedCells(const Table &t)
{
    QStringList faults;
    for (int row = 0; row < t.model.rowCount(); ++row) {
        for (int column = 0; column < t.model.columnCount(); ++column) {
            QAccessibleInterface *cell = t.cells()->cellAt(row, column);
            const QString expected = t.model.item(row, column)->text();
            if (!cell || !cell->isValid() || cell->text(QAccessible::Name) != expected
                || cell->tableCellInterface()->rowIndex() != row || t.table()->child(t.table()->indexOfChild(cell)) != cell)
                faults << QStringLiteral("%1,%2 is not %3").arg(row).arg(column).arg(expected);
        }
    }
    return faults;
}

} // namespace

class TableAccessibleTest : public QObject
{
    Q_OBJECT
private slots:
    void readsTheTable()
    {
        Table t(3);
        t.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.view.get()));
        QAccessibleInterface *table = t.table();
        QCOMPARE(table->role(), QAccessible::Table);
        QAccessibleTableInterface *cells = t.cells();
        QVERIFY(cells);
        QCOMPARE(cells->rowCount(), 3);
        QCOMPARE(cells->columnCount(), 3);
        QCOMPARE(table->childCount(), 4 * 4);
        QCOMPARE(cells->columnDescription(Table::Check), "Select");
        QCOMPARE(cells->columnDescription(Table::Menu), "Action");
        QVERIFY2(misplacedCells(t).isEmpty(), qPrintable(misplacedCells(t).join("; ")));

        // Children row by row, as the view counts them; each in its place on
        // screen, its column's header naming the column.
        QAccessibleInterface *text = t.counted(1, Table::Text);
        QCOMPARE(text, cells->cellAt(1, Table::Text));
        const QList<QAccessibleInterface *> header = text->tableCellInterface()->columnHeaderCells();
        QCOMPARE(header.size(), 1);
        QCOMPARE(header[0]->role(), QAccessible::ColumnHeader);
        QCOMPARE(header[0]->text(QAccessible::Name), "Name");
        QVERIFY(header[0]->state().invisible);
        QCOMPARE(table->indexOfChild(header[0]), 1 + Table::Text);
        QCOMPARE(text->role(), QAccessible::Cell);
        QCOMPARE(text->parent(), table);
        QCOMPARE(text->tableCellInterface()->table(), table);
        const QRect place = text->rect();
        QVERIFY(table->rect().contains(place));
        QCOMPARE(table->childAt(place.center().x(), place.center().y()), text);
        QVERIFY(text->actionInterface()->actionNames().isEmpty());

        // A check box cell says its state and toggles as the table says.
        QAccessibleInterface *box = cells->cellAt(2, Table::Check);
        QVERIFY(box->state().checkable);
        QVERIFY(!box->state().checked);
        t.model.item(2, Table::Check)->setCheckState(Qt::Checked);
        QVERIFY(box->state().checked);
        QCOMPARE(box->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
        box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(t.toggled, QList<int>{2});

        // Only the menu column's cells show a menu, their row's.
        QAccessibleInterface *menu = cells->cellAt(1, Table::Menu);
        QCOMPARE(menu->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::showMenuAction()});
        menu->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        text->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QCOMPARE(t.menus, QList<int>{1});

        // Rows are selected through the view's selection model.
        QVERIFY(cells->selectRow(0));
        QVERIFY(cells->selectRow(2));
        QCOMPARE(cells->selectedRows(), (QList<int>{0, 2}));
        QCOMPARE(cells->selectedCellCount(), 6);
        QVERIFY(cells->isRowSelected(2));
        QVERIFY(cells->cellAt(2, Table::Text)->state().selected);
        QVERIFY(cells->unselectRow(0));
        QCOMPARE(t.view->selectionModel()->selectedRows().size(), 1);
        QVERIFY(!cells->selectColumn(1)); // rows only
        QVERIFY(!cells->selectRow(3));
    }

    // The view's focus events name the current cell by its place, row by
    // row (offscreen Qt sends none: the child at that place is read here):
    // it is that cell, focused, and the table's focus child.
    void currentCellIsTheFocusedChild()
    {
        Table t(3);
        t.view->show();
        t.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.view.get()));
        t.view->setFocus();
        t.view->setCurrentIndex(t.model.index(1, Table::Menu));
        QTest::keyClick(t.view.get(), Qt::Key_Up);
        const QModelIndex current = t.view->currentIndex();
        QCOMPARE(current, t.model.index(0, Table::Menu));
        QAccessibleInterface *cell = t.counted(current.row(), current.column());
        QCOMPARE(cell->text(QAccessible::Name), "Menu of r0");
        QVERIFY(cell->state().focused);
        QCOMPARE(t.table()->focusChild(), cell);
        QVERIFY(!t.cells()->cellAt(1, Table::Menu)->state().focused);
        t.view->clearFocus();
        QVERIFY(!cell->state().focused);
        QVERIFY(!t.table()->focusChild());
    }

    // Whatever happens to the rows, a cell a reader was handed either still
    // names its own item or is gone, the table's cells name what is at their
    // places, and no cell outlives the table.
    void cellsNeverOutliveTheirItems_data()
    {
        // Whether the view tells the table of the change as it does while a
        // reader listens (offscreen Qt never does: the test tells it instead).
        QTest::addColumn<bool>("listening");
        QTest::addColumn<std::function<void(QStandardItemModel &)>>("change");
        QTest::addColumn<QAccessibleTableModelChangeEvent::ModelChangeType>("told");
        using Told = QAccessibleTableModelChangeEvent;
        const Told::ModelChangeType told[] = {Told::RowsRemoved, Told::RowsInserted, Told::RowsInserted,
                                              Told::ModelReset,  Told::RowsRemoved,  Told::ModelReset};
        const std::function<void(QStandardItemModel &)> changes[] = {
            [](QStandardItemModel &m) { m.removeRows(0, 2); },
            [](QStandardItemModel &m) { m.insertRow(1, Table::items("new")); },
            [](QStandardItemModel &m) { m.appendRow(Table::items("last")); },
            [](QStandardItemModel &m) { m.sort(Table::Text, Qt::DescendingOrder); },
            [](QStandardItemModel &m) { m.removeRows(0, m.rowCount()); },
            [](QStandardItemModel &m) {
                m.clear();
                m.appendRow(Table::items("only"));
            },
        };
        const char *names[] = {"rows removed", "row inserted", "row appended", "sorted", "all removed", "reset"};
        for (const bool listening : {false, true}) {
            for (size_t i = 0; i < std::size(changes); ++i)
                QTest::addRow("%s%s", names[i], listening ? ", listening" : "") << listening << changes[i] << told[i];
        }
    }
    void cellsNeverOutliveTheirItems()
    {
        QFETCH(bool, listening);
        QFETCH(std::function<void(QStandardItemModel &)>, change);
        QFETCH(QAccessibleTableModelChangeEvent::ModelChangeType, told);
        Table t(4);
        t.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.view.get()));
        // A reader walks the whole table and keeps what it was given.
        QList<std::pair<QAccessible::Id, QString>> handed;
        for (int i = 0; i < t.table()->childCount(); ++i) {
            QAccessibleInterface *child = t.table()->child(i);
            QVERIFY(child);
            if (child->tableCellInterface())
                handed.append({QAccessible::uniqueId(child), child->text(QAccessible::Name)});
        }
        t.view->setFocus();
        t.view->setCurrentIndex(t.model.index(3, Table::Text));

        change(t.model);
        if (listening) {
            QAccessibleTableModelChangeEvent event(t.view.get(), told);
            t.cells()->modelChange(&event);
        }

        for (const auto &[id, name] : handed) {
            QAccessibleInterface *cell = QAccessible::accessibleInterface(id);
            if (!cell || !cell->isValid())
                continue;
            const int row = cell->tableCellInterface()->rowIndex(), column = cell->tableCellInterface()->columnIndex();
            QCOMPARE(cell->text(QAccessible::Name), name);
            QCOMPARE(t.model.item(row, column)->text(), name);
        }
        QVERIFY2(misplacedCells(t).isEmpty(), qPrintable(misplacedCells(t).join("; ")));
        QCOMPARE(t.table()->childCount(), (t.model.rowCount() + 1) * (t.model.columnCount() + 1));

        // Walked again, then the table goes: so do all its cells.
        for (int i = 0; i < t.table()->childCount(); ++i)
            handed.append({QAccessible::uniqueId(t.table()->child(i)), QString()});
        t.view.reset();
        for (const auto &[id, name] : handed)
            QVERIFY2(!QAccessible::accessibleInterface(id), qPrintable(name));
    }

    // A row moved (as the sessions table moves a row whose date changed): a
    // cell handed out before still names its item or is gone, and the
    // places name what is there now.
    void cellsFollowAMovedRow()
    {
        QStringListModel model({"a", "b", "c", "d"});
        QTableView view;
        view.setModel(&model);
        view.horizontalHeader()->hide();
        view.verticalHeader()->hide();
        TableAccessible::attach(&view, {});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&view);
        QList<std::pair<QAccessible::Id, QString>> handed;
        for (int row = 0; row < model.rowCount(); ++row) {
            QAccessibleInterface *cell = table->tableInterface()->cellAt(row, 0);
            handed.append({QAccessible::uniqueId(cell), cell->text(QAccessible::Name)});
        }
        QVERIFY(model.moveRow({}, 3, {}, 0));
        QCOMPARE(model.stringList(), (QStringList{"d", "a", "b", "c"}));
        for (const auto &[id, name] : handed) {
            QAccessibleInterface *cell = QAccessible::accessibleInterface(id);
            if (cell && cell->isValid()) {
                QCOMPARE(cell->text(QAccessible::Name), name);
                QCOMPARE(model.stringList().at(cell->tableCellInterface()->rowIndex()), name);
            }
        }
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(table->tableInterface()->cellAt(row, 0)->text(QAccessible::Name), model.stringList().at(row));
    }
};

QTEST_MAIN(TableAccessibleTest)
#include "tst_tableaccessible.moc"
