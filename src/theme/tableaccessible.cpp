/*
 * Builds the accessibility tree of a table view that has a TableAccessible attached. Attaching
 * registers a test and a maker with AccessibleFactory, which give such a view a table element.
 * That element makes its cell and header elements on demand and keeps their ids by child place.
 * Cells read text, state and selection live from the view and its model, and reach the attached
 * callbacks through TableAccessible::of. Changes to rows or columns drop the kept elements, so
 * that a place doesn't go on standing for an item that has left it.
 */
#include "theme/tableaccessible.h"

#include "theme/accessiblefactory.h"
#include "theme/leafaccessible.h"

#include "theme/ownaccessiblewidget.h"
#include <QHash>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {

// The accessible text role wins, so a model can give a spoken name to a column whose caption is
// empty or unclear when read aloud.
QString headerText(const QAbstractItemModel *model, int section, Qt::Orientation orientation)
{
    if (!model)
        return {};
    QString text = model->headerData(section, orientation, Qt::AccessibleTextRole).toString();
    if (text.isEmpty())
        text = model->headerData(section, orientation, Qt::DisplayRole).toString();
    return text;
}

// One cell: it follows its item while rows move and is invalid once the item
// is gone. The table makes and deletes cells; a reader holds them by id.
class CellAccessible : public LeafAccessible, public QAccessibleTableCellInterface, public QAccessibleActionInterface
{
public:
    CellAccessible(QTableView *view, const QModelIndex &index) : LeafAccessible(view), m_view(view), m_index(index) {}

    const QPersistentModelIndex &index() const { return m_index; }

    // The model test matters once the view gets another model: the persistent index can stay valid
    // on the old one, while its row and column mean nothing in this view. Members that use the
    // index or the view rely on this test, as m_view turns null when the view is destroyed.
    bool isValid() const override { return m_view && m_index.isValid() && m_index.model() == m_view->model(); }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            QString name = m_index.data(Qt::AccessibleTextRole).toString();
            if (name.isEmpty())
                name = m_index.data(Qt::DisplayRole).toString();
            return name;
        }
        case QAccessible::Description: return m_index.data(Qt::AccessibleDescriptionRole).toString();
        default: return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect answers in viewport coordinates, so the viewport does the mapping; mapping
        // through the view would be off by its frame.
        const QRect cell = m_view->visualRect(m_index);
        return QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override { return QAccessible::Cell; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Leaves before the tests below, which use m_view without checking it.
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const Qt::ItemFlags flags = m_index.flags();
        if (!m_view->isVisible())
            state.invisible = true;
        // A cell scrolled out of sight has a rectangle that misses the viewport. That makes it
        // offscreen, while invisible is kept for a view that is itself not shown.
        if (!m_view->viewport()->rect().intersects(m_view->visualRect(m_index)))
            state.offscreen = true;
        if (!(flags & Qt::ItemIsEnabled))
            state.disabled = true;
        if (m_view->focusPolicy() != Qt::NoFocus) {
            state.focusable = true;
            // The current index outlives the loss of focus, so the view must have the keyboard
            // too; otherwise several tables could each report a focused cell.
            state.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
        }
        if ((flags & Qt::ItemIsSelectable) && m_view->selectionMode() != QAbstractItemView::NoSelection) {
            state.selectable = true;
            state.selected = isSelected();
            // Single and contiguous selection set neither flag: the cell is then just selectable.
            state.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        if (flags & Qt::ItemIsUserCheckable) {
            state.checkable = true;
            // Where the model gives no check state, toInt yields 0, which is Qt::Unchecked.
            const auto check = Qt::CheckState(m_index.data(Qt::CheckStateRole).toInt());
            state.checked = check == Qt::Checked;
            state.checkStateMixed = check == Qt::PartiallyChecked;
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts are needed: with several bases, each interface sits at its own address inside
        // the cell, and the caller turns the void pointer straight back into the interface type.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // The table cell.
    bool isSelected() const override
    {
        return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
    }
    // The table's first children are the header row (after the corner).
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        QAccessibleInterface *table = isValid() ? parent() : nullptr;
        // Child 0 is the corner, so a column's header is one further on. With three columns,
        // column 2 asks for child 3, which child() splits into row 3 / 4 - 1 = -1 and column 3 % 4
        // - 1 = 2, a header place.
        QAccessibleInterface *header = table ? table->child(m_index.column() + 1) : nullptr;
        return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return isValid() ? m_index.column() : -1; }
    int rowIndex() const override { return isValid() ? m_index.row() : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // The actions.
    QStringList actionNames() const override
    {
        QStringList names;
        if (!isValid())
            return names;
        // An action is named only when its callback is set and it fits this cell, which lets
        // doAction call the callback without testing it.
        const TableAccessible::Actions *actions = cellActions();
        if (actions && actions->toggle && (m_index.flags() & Qt::ItemIsUserCheckable))
            names << toggleAction();
        if (actions && actions->showMenu && m_index.column() == actions->menuColumn)
            names << showMenuAction();
        return names;
    }
    void doAction(const QString &action) override
    {
        // The names are worked out afresh, so a request that arrives after the row has gone, or
        // after the cell stopped being checkable, does nothing. Past this test the actions and the
        // chosen callback are set. A callback may change the model, so nothing of the cell is used
        // after it.
        if (!actionNames().contains(action))
            return;
        const TableAccessible::Actions *actions = cellActions();
        if (action == toggleAction())
            actions->toggle(m_index.row(), m_index.column());
        else if (action == showMenuAction())
            actions->showMenu(m_index.row());
    }
    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (actionNames().contains(action))
            return {QStringLiteral("Space"), QStringLiteral("Return")};
        return {};
    }

private:
    const TableAccessible::Actions *cellActions() const
    {
        // Looked up at each call and not stored, so a cell holds no pointer to an attachment that
        // is gone. A null view is fine here, as of() answers null for it.
        const TableAccessible *attached = TableAccessible::of(m_view);
        return attached ? &attached->actions() : nullptr;
    }

    QPointer<QTableView> m_view;
    QPersistentModelIndex m_index;
};

// A header of the view's own in the place the view counts it: a column's
// (named by the model's header data), a row's, or the corner before both.
// The view's headers stay hidden (the table draws its captions), and so do
// these: a reader hears a column's name with its cells.
class HeaderAccessible : public LeafAccessible
{
public:
    // section -1: the corner.
    HeaderAccessible(QTableView *view, Qt::Orientation orientation, int section)
        : LeafAccessible(view), m_view(view), m_orientation(orientation), m_section(section)
    {
    }

    bool isValid() const override
    {
        if (!m_view || !m_view->model())
            return false;
        const int count = m_orientation == Qt::Horizontal ? m_view->model()->columnCount(m_view->rootIndex())
                                                          : m_view->model()->rowCount(m_view->rootIndex());
        // The corner's -1 is below any count, so it stays valid while the view has a model. Other
        // headers turn invalid once the count falls to their section or lower.
        return m_section < count;
    }

    QString text(QAccessible::Text t) const override
    {
        // The corner has no name, and testing the section here keeps -1 out of headerData.
        if (t != QAccessible::Name || m_section < 0 || !isValid())
            return {};
        return headerText(m_view->model(), m_section, m_orientation);
    }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override
    {
        if (m_section < 0)
            return QAccessible::Pane;
        return m_orientation == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = !isValid();
        state.invisible = true;
        return state;
    }

private:
    QPointer<QTableView> m_view;
    Qt::Orientation m_orientation;
    int m_section;
};

// The table: its cells as children, row after row, made when first asked for
// and kept (a reader knows them by id) until the rows change under them.
class TableViewAccessible : public OwnAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TableViewAccessible(QTableView *view) : OwnAccessibleWidget(view, QAccessible::Table) {}
    // The child elements are registered on their own, so without this they would stay in the
    // registry after the table has gone.
    ~TableViewAccessible() override { forgetCells(); }

    // The constructor takes nothing but a QTableView, so the cast holds.
    QTableView *view() const { return static_cast<QTableView *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return OwnAccessibleWidget::interface_cast(type);
    }

    // The view counts a header row and a header column before the cells,
    // hidden or not, in its focus and selection events: so do its children.
    static int place(int row, int column, int columns) { return (row + 1) * (columns + 1) + column + 1; }
    // Two rows of three columns make 3 * 4 = 12 children. Without a model both counts are 0 and
    // the corner alone remains.
    int childCount() const override { return (rowCount() + 1) * (columnCount() + 1); }
    QAccessibleInterface *child(int index) const override
    {
        const int across = columnCount() + 1;
        if (index < 0 || index >= childCount())
            return nullptr;
        // Undoes place(): with three columns, cell (1, 2) lies at 2 * 4 + 3 = 11, and 11 / 4 - 1 =
        // 1, 11 % 4 - 1 = 2. A -1 in one of them marks a header place and in both the corner,
        // which goes on as a horizontal header with section -1.
        const int row = index / across - 1, column = index % across - 1;
        if (row >= 0 && column >= 0)
            return cell(row, column);
        return header(index, row < 0 ? Qt::Horizontal : Qt::Vertical, row < 0 ? column : row);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || child->parent() != this)
            return -1;
        // A cell's place is computed from its index, which follows the item, so the answer holds
        // even where the key it was kept under is out of date.
        if (const auto *cell = dynamic_cast<const CellAccessible *>(child))
            return cell->isValid() ? place(cell->index().row(), cell->index().column(), columnCount()) : -1;
        // Headers have no model index to compute from, so the kept ids are searched; one that has
        // been dropped gives -1.
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QTableView *table = view();
        // indexAt wants viewport coordinates. A point beyond the last row or column has no index
        // and gives null, and headers are never found by position.
        const QModelIndex index = table->indexAt(table->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? cell(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        if (!view()->hasFocus() || !current.isValid())
            return nullptr;
        return cell(current.row(), current.column());
    }

    // The table.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        // cell() doesn't check its arguments and would keep an element for an invalid index, so
        // the range is tested first.
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        return cell(row, column);
    }
    int selectedCellCount() const override { return int(selectedIndexes().size()); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        // Going through cell() makes a selected cell the same element, with the same id, as the
        // table's child at that place.
        for (const QModelIndex &index : selectedIndexes())
            cells << cell(index.row(), index.column());
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return headerText(view()->model(), column, Qt::Horizontal);
    }
    QString rowDescription(int row) const override { return headerText(view()->model(), row, Qt::Vertical); }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    // Counted under the view's root index, the parent cell() uses for its indexes. The 0 without a
    // model is what makes the range checks refuse every row and column.
    int columnCount() const override { return view()->model() ? view()->model()->columnCount(view()->rootIndex()) : 0; }
    int rowCount() const override { return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0; }
    QList<int> selectedColumns() const override
    {
        QList<int> columns;
        if (QItemSelectionModel *selection = view()->selectionModel()) {
            // Lists columns selected over their full height, each by its index in row 0; a column
            // with only some cells selected is left out.
            for (const QModelIndex &index : selection->selectedColumns(0))
                columns << index.column();
        }
        return columns;
    }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (QItemSelectionModel *selection = view()->selectionModel()) {
            for (const QModelIndex &index : selection->selectedRows(0))
                rows << index.row();
        }
        // The selection model can list rows in the order they were selected, say 5 before 2;
        // sorting puts them from top to bottom.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    bool isColumnSelected(int column) const override
    {
        QItemSelectionModel *selection = view()->selectionModel();
        return selection && selection->isColumnSelected(column, view()->rootIndex());
    }
    bool isRowSelected(int row) const override
    {
        QItemSelectionModel *selection = view()->selectionModel();
        return selection && selection->isRowSelected(row, view()->rootIndex());
    }
    bool selectRow(int row) override { return select(row, Qt::Vertical, true); }
    bool selectColumn(int column) override { return select(column, Qt::Horizontal, true); }
    bool unselectRow(int row) override { return select(row, Qt::Vertical, false); }
    bool unselectColumn(int column) override { return select(column, Qt::Horizontal, false); }

    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        // Cells are kept by their place: once rows or columns come, go or
        // move, the places mean other items and the cells are made anew.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            forgetCells();
    }

private:
    QModelIndexList selectedIndexes() const
    {
        QItemSelectionModel *selection = view()->selectionModel();
        return selection ? selection->selectedIndexes() : QModelIndexList();
    }

    // Selects or unselects a whole row (Qt::Vertical) or column, as the view's
    // selection mode and behaviour allow.
    bool select(int section, Qt::Orientation orientation, bool on)
    {
        QTableView *table = view();
        QItemSelectionModel *selection = table->selectionModel();
        const bool rows = orientation == Qt::Vertical;
        // Without a model there are no rows or columns, so the range test also guards the model()
        // call below. A view that selects by whole columns refuses rows, and the other way round.
        if (!selection || section < 0 || section >= (rows ? rowCount() : columnCount())
            || table->selectionMode() == QAbstractItemView::NoSelection
            || table->selectionBehavior() == (rows ? QAbstractItemView::SelectColumns : QAbstractItemView::SelectRows))
            return false;
        // One index at the start of the row or column is enough, as the Rows or Columns flag
        // spreads the selection over the rest.
        const QModelIndex index = table->model()->index(rows ? section : 0, rows ? 0 : section, table->rootIndex());
        QItemSelectionModel::SelectionFlags flags = rows ? QItemSelectionModel::Rows : QItemSelectionModel::Columns;
        // The selection model knows nothing of the view's selection mode, so single selection has
        // to clear first or the old row would stay selected beside the new one. Unselecting leaves
        // other rows and columns as they are.
        if (!on)
            flags |= QItemSelectionModel::Deselect;
        else if (table->selectionMode() == QAbstractItemView::SingleSelection)
            flags |= QItemSelectionModel::ClearAndSelect;
        else
            flags |= QItemSelectionModel::Select;
        selection->select(index, flags);
        return true;
    }

    // The cell at a place: the one made before while it still shows that
    // item, else a new one.
    QAccessibleInterface *cell(int row, int column) const
    {
        const QModelIndex index = view()->model()->index(row, column, view()->rootIndex());
        // A kept cell follows its item, so the one stored here may have moved on: if its item went
        // from row 1 to row 2, its index no longer equals the fresh one for row 1 and a new cell
        // is made. Capturing index by reference holds because kept() runs both lambdas before it
        // returns.
        return kept(place(row, column, columnCount()), [&](QAccessibleInterface *made) {
            const auto *cell = dynamic_cast<CellAccessible *>(made);
            return cell && cell->index() == index;
        }, [&] { return new CellAccessible(view(), index); });
    }

    QAccessibleInterface *header(int place, Qt::Orientation orientation, int section) const
    {
        // The type is all that is compared, since a header stores only its orientation and
        // section. When the number of columns changes and places shift, modelChange empties the
        // store.
        return kept(place, [](QAccessibleInterface *made) { return dynamic_cast<HeaderAccessible *>(made) != nullptr; },
                    [&] { return new HeaderAccessible(view(), orientation, section); });
    }

    // The element kept at a place while it is valid and still fits, else a new one.
    QAccessibleInterface *kept(int place, const std::function<bool(QAccessibleInterface *)> &fits,
                               const std::function<QAccessibleInterface *()> &make) const
    {
        if (const auto known = m_cells.constFind(place); known != m_cells.cend()) {
            // The id may have left the registry already; the lookup then gives null and just the
            // stale entry is removed.
            QAccessibleInterface *made = QAccessible::accessibleInterface(*known);
            if (made && made->isValid() && fits(made))
                return made;
            // Deleting by id also unregisters the element. It comes before the erase because the
            // id is read from the entry.
            if (made)
                QAccessible::deleteAccessibleInterface(*known);
            m_cells.erase(known);
        }
        QAccessibleInterface *made = make();
        // Registering hands the element to the accessibility registry, which owns it from here on;
        // the table keeps only the id.
        m_cells.insert(place, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    void forgetCells()
    {
        // Ids that a reader still holds stop resolving here, and the next request for a child
        // makes a new element.
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    // Child place to registered id. Mutable because const queries such as child() and cellAt()
    // fill it on demand.
    mutable QHash<int, QAccessible::Id> m_cells;
};

// A table view without an attachment isn't claimed.
bool spokenTable(const QObject *object)
{
    return qobject_cast<const QTableView *>(object) && TableAccessible::of(object);
}

QAccessibleInterface *tableWithCells(QObject *object)
{
    // Registered together with spokenTable, whose type test makes the cast valid.
    return new TableViewAccessible(static_cast<QTableView *>(object));
}

} // namespace

TableAccessible::TableAccessible(QTableView *view, Actions actions) : QObject(view), m_actions(std::move(actions))
{
    AccessibleFactory::add<TableViewAccessible>(AccessibleFactory::Claimant::table, spokenTable, tableWithCells);
    // The cells are counted as the view counts them in its events: without its headers.
    Q_ASSERT(view->horizontalHeader()->isHidden() && view->verticalHeader()->isHidden());
    // Comes last: the claim is registered, and the QObject base has already made this object a
    // child of the view, so of(view) finds it and spokenTable accepts the view.
    AccessibleFactory::remake(view);
}

// The view owns the result as its parent, so the caller may ignore the returned pointer.
TableAccessible *TableAccessible::attach(QTableView *view, Actions actions)
{
    return new TableAccessible(view, std::move(actions));
}

// Looking at direct children only keeps an attachment on a nested view from being taken for
// object's own.
TableAccessible *TableAccessible::of(const QObject *object)
{
    return object ? object->findChild<TableAccessible *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
