#pragma once

#include <QObject>

#include <functional>

class QTableView;

// Tells screen readers what a table view's cells are and what they do: the
// table, its rows and columns named by the model's header data, each cell an
// element named by its Qt::AccessibleTextRole (else its display text), whose
// checkable cells say their state and toggle, whose menu column's cells show
// their row's menu, and whose rows are selected through the view's
// selection model. Cells are the table's children row by row, as the view
// counts them in its focus and selection events: after a header row and
// before each row a header column (the view's own headers stay hidden: the
// table draws its captions), so a cell's column header names its column.
//
//     TableAccessible::attach(view, {.toggle = [this](int row, int) { toggleRow(row); },
//                                    .menuColumn = Model::Action,
//                                    .showMenu = [this](int row) { showMenu(row); }});
class TableAccessible : public QObject
{
    Q_OBJECT
public:
    struct Actions
    {
        // What a checkable cell's toggle action does (what Space does there).
        std::function<void(int row, int column)> toggle;
        // The column whose cells open their row's menu (none: -1), and how.
        int menuColumn = -1;
        std::function<void(int row)> showMenu;
    };

    static TableAccessible *attach(QTableView *view, Actions actions);
    // The TableAccessible attached to object, if any.
    static TableAccessible *of(const QObject *object);

    const Actions &actions() const { return m_actions; }

private:
    TableAccessible(QTableView *view, Actions actions);

    Actions m_actions;
};
