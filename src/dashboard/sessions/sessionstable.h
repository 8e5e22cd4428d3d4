#pragma once

#include "core/agentkind.h"
#include "dashboard/sessions/sessionstablemodel.h"
#include "store/sessionsfigures.h"
#include "store/sessionstableorder.h"
#include "theme/paintedparts.h"
#include "theme/titledcard.h"

#include <QSet>

#include <array>

#include <optional>

class AppStore;
class DesktopActions;
class EmptyHint;
class QTableView;
class SessionsRowDelegate;
class ErrorLine;
class SessionsTableHeader;
class StatusNote;
class VisibleRefresh;

// The card that lists the store's sessions: narrowed by an optional agent and
// the dashboard's search, sorted by date or spend, optionally cut to a number
// of rows, with a check box per row and a menu per row. The card grows with
// its rows; the page around it scrolls. Double-clicking a Claude Code or
// Codex row opens its chat. To screen readers the columns carry their
// captions, a row's check box cell is checkable (its toggle action, like
// selecting the row, checks it), the checked rows are the selected ones, and
// a row's menu cell shows the row's menu (its ShowMenu action).
class SessionsTable : public TitledCard
{
    Q_OBJECT
public:
    SessionsTable(AppStore &store, DesktopActions &desktop, const QString &title, std::optional<int> limit = {},
                  QWidget *parent = nullptr);

    void setAgentFilter(std::optional<AgentKind> agent);

    SessionsFigures::TableSort sort() const { return m_sort; }
    const QSet<QString> &selected() const { return m_selected; }
    QStringList rowIds() const;
    QTableView *view() const { return m_view; }
    SessionsTableModel *model() const { return m_model; }
    SessionsTableHeader *header() const { return m_header; }
    EmptyHint *emptyHint() const { return m_empty; }
    // What screen readers are told after a sort or a change of the agent.
    StatusNote *statusNote() const { return m_note; }

    // What the header's and the rows' controls do.
    void clickDate();
    void clickSpend();
    void clickSelectAll();
    void toggleRow(int row);
    void openRow(int row);
    // Recomputes now when a change is waiting (tests, benchmarks).
    void flush();

    // The columns' widths in a view this wide: the design's widths, "Session"
    // taking the rest; when that rest is narrow, the other columns give up
    // their spare room (down to what their cells need) so titles are not cut
    // to a few words.
    static std::array<int, SessionsTableModel::ColumnCount> columnWidths(int width);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitColumns();
    void recompute();
    // Opened by the keyboard or a screen reader, the menu's first item is the current one.
    enum class MenuFocus { none, firstItem };
    void showMenu(int row, MenuFocus focus);
    // The view's selection made the checked rows (for screen readers).
    void syncViewSelection();
    // Tells screen readers that row's check box changed.
    void announceChecked(int row);
    // Tells screen readers the order now, or the number of rows now.
    void tellSort();
    void tellCount();

    AppStore &m_store;
    DesktopActions &m_desktop;
    std::optional<int> m_limit;
    std::optional<AgentKind> m_agent;
    SessionsFigures::TableSort m_sort;
    SessionsTableOrder m_order;
    // The sessions changed since the last recompute, while the store says which.
    std::optional<QStringList> m_touched;
    QSet<QString> m_selected;
    bool m_syncingSelection = false;
    VisibleRefresh *m_refresh;

    SessionsTableHeader *m_header;
    EmptyHint *m_empty;
    ErrorLine *m_failure;
    QTableView *m_view;
    SessionsTableModel *m_model;
    SessionsRowDelegate *m_delegate;
    StatusNote *m_note;
    bool m_countDue = false; // the agent changed: the next recompute tells the count
};

// The caption row: the select-all box, "Date" and "Spend" as sort buttons and
// the other captions, lined up with the view's columns.
// Screen readers and the keyboard (Tab, then Left and Right, Space or
// Return) reach its select-all check box and its sort captions.
class SessionsTableHeader : public QWidget, public PaintedParts
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    SessionsTableHeader(SessionsTable &table, QTableView &view, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The rectangle of a column in this header's coordinates.
    QRectF columnRect(int column) const;

    int partCount() const override;
    Part part(int index) const override;
    void pressPart(int index) override;
    std::optional<int> focusedPart() const override { return m_focusPart; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The columns whose captions act, in the order the keyboard visits them.
    static constexpr int kParts[] = {SessionsTableModel::Check, SessionsTableModel::Date, SessionsTableModel::Spend};

    SessionsTable &m_table;
    QTableView &m_view;
    int m_focusPart = 0;
};
