/*
 * Shows agent sessions as a card with a painted header, a row view, an empty hint and an error
 * line. Store signals, filter changes and header clicks all end in recompute, which asks m_order
 * for the row order and puts the result into the model. The checked ids in m_selected are the
 * master copy; the model, the header and the view's selection are brought in line after each
 * change, with m_syncingSelection keeping the view's echo from toggling rows again. Header and
 * view share columnWidths, so their columns line up.
 */
#include "dashboard/sessions/sessionstable.h"

#include "commands/sessioncommands.h"
#include "core/agentkind.h"
#include "dashboard/sessions/sessionsrowdelegate.h"
#include "dashboard/sessions/sessionstablemodel.h"
#include "menus/sessionmenu.h"
#include "store/appstore.h"
#include "store/searchresults.h"
#include "theme/checkbox.h"
#include "theme/contextmenu.h"
#include "theme/errorline.h"
#include "theme/cozyshadoweffect.h"
#include "theme/ds.h"
#include "theme/emptyhint.h"
#include "theme/focusring.h"
#include "theme/shapes.h"
#include "theme/slimscrollbar.h"
#include "theme/statusnote.h"
#include "theme/symbols.h"
#include "theme/tableaccessible.h"
#include "theme/themefont.h"
#include "theme/visiblerefresh.h"

#include <QAccessible>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPainterPath>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {
// --- style
constexpr qreal kFailureSize = 12.5;
// The title's part of the header's preferred width; it does not limit the real column.
constexpr int kPreferredTitleWidth = 200;
// Column widths (the "Session" column takes what is left); the first and last
// also hold the row's side margin.
constexpr int kWidths[SessionsTableModel::ColumnCount] = {36 + SessionsRowDelegate::kSideMargin, 150, 0, 100, 130, 90,
                                                          96, 110, 56 + SessionsRowDelegate::kSideMargin};
// The widths the fixed columns give up to when the title is short of room:
// each still shows its usual cell whole (a date, eight id digits, a model
// name, a figure, the widest pill, the menu button) with a gap before it.
constexpr int kCompactWidths[SessionsTableModel::ColumnCount] = {
    36 + SessionsRowDelegate::kSideMargin, 112, 0, 82, 108, 66, 84, 96, 44 + SessionsRowDelegate::kSideMargin};
// Below this the other columns hand their spare room to the title.
constexpr int kRoomyTitle = 300;
// Still shorter than this (a window at its smallest), the id column and then
// the model column give the title all of their room.
constexpr int kShortestTitle = 200;
constexpr qreal kHeaderRadius = 8;
constexpr qreal kRingInset = FocusRing::kInset;
constexpr qreal kHeaderFont = 13.5;
constexpr qreal kChevron = 9;
constexpr qreal kChevronGap = 4;
constexpr int kHintMargin = 24;
// The card's shadow effect renders the whole card, every row of it, into a
// pixmap at each repaint: past this many rows only the rows in sight are painted.
constexpr int kShadowedRows = 50;

// The rows' view. Its selection is the set of checked rows, made only
// through the accessibility bus (a screen reader selecting a row checks it):
// clicks and keys never select, they act as the table says.
class SessionsView : public QTableView
{
public:
    SessionsView()
    {
        // Several rows can be selected at once and as whole rows, which lets the selection mirror
        // the set of checked sessions.
        setSelectionMode(QAbstractItemView::MultiSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &, const QEvent *) const override
    {
        // Mouse and key events ask here what to do to the selection, and the answer leaves it
        // alone. Calls made directly on the selection model do not pass through here, so
        // syncViewSelection still works.
        return QItemSelectionModel::NoUpdate;
    }
};
}

SessionsTable::SessionsTable(AppStore &store, DesktopActions &desktop, const QString &title, std::optional<int> limit,
                             QWidget *parent)
    : TitledCard(title, std::nullopt, std::nullopt, std::nullopt, false, parent), m_store(store), m_desktop(desktop),
      m_limit(limit)
{
    m_model = new SessionsTableModel(this);
    m_model->setZone(store.zone());
    m_delegate = new SessionsRowDelegate(store, this);
    m_note = new StatusNote(this);
    m_note->setObjectName(QStringLiteral("tableStatus"));
    m_view = new SessionsView;
    m_view->setAccessibleName(title);
    makeSlim(m_view->verticalScrollBar());
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setShowGrid(false);
    // Tab reaches the rows; arrows move between cells, Space or Return acts
    // on the current one as a click (a double click on the text) does.
    m_view->setFocusPolicy(Qt::TabFocus);
    // Tab leaves the table for the next widget rather than walking through the cells.
    m_view->setTabKeyNavigation(false);
    // This filter on the view takes the keys; the one on its viewport, installed further down,
    // takes the resizes.
    m_view->installEventFilter(this);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view needs no bars of its own: recompute makes it as tall as all its rows, and scrolling
    // is left to what holds the card.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setMouseTracking(false);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(SessionsRowDelegate::kRowHeight);
    // Lets a column shrink to nothing, as columnWidths asks for the id and model columns in a
    // narrow window; a larger minimum would keep them open and push the row past the edge.
    m_view->horizontalHeader()->setMinimumSectionSize(0);
    TableAccessible::attach(m_view, {.toggle = [this](int row, int) { toggleRow(row); },
                                     .menuColumn = SessionsTableModel::Action,
                                     .showMenu = [this](int row) { showMenu(row, MenuFocus::firstItem); }});
    // Widths follow the view's width (see columnWidths), set on each resize.
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->viewport()->installEventFilter(this);
    // A transparent base and no viewport fill let the card's own surface show behind the rows.
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_view->setPalette(palette);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_header = new SessionsTableHeader(*this, *m_view);
    m_empty = new EmptyHint(QStringLiteral("tray"), {}, QStringLiteral("Claude Code and Codex sessions on this computer appear here."), false);
    m_empty->setContentsMargins(0, kHintMargin, 0, kHintMargin);

    // Why a row menu's folder or terminal did not open, above the rows.
    m_failure = new ErrorLine(kFailureSize);
    m_failure->setObjectName(QStringLiteral("tableFailure"));
    addContent(m_failure);
    addContent(m_header);
    addContent(m_empty);
    addContent(m_view);

    // A single click acts in the check and menu columns alone. The mouse opens the menu with no
    // item active, while the keyboard paths start on its first item.
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == SessionsTableModel::Check)
            toggleRow(index.row());
        else if (index.column() == SessionsTableModel::Action)
            showMenu(index.row(), MenuFocus::none);
    });
    // The check and menu columns are left out because each click there has already acted.
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() != SessionsTableModel::Check && index.column() != SessionsTableModel::Action)
            openRow(index.row());
    });
    // Turns a selection made from outside, such as by a screen reader, into checks. A selected row
    // arrives with an index per column, so just the Check column's index is used; comparing with
    // m_selected skips rows that are already in the wanted state, which toggleRow would otherwise
    // flip back.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &chosen, const QItemSelection &dropped) {
                if (m_syncingSelection)
                    return;
                for (const auto &[ranges, check] : {std::pair{chosen, true}, std::pair{dropped, false}})
                    for (const QModelIndex &index : ranges.indexes())
                        if (index.column() == SessionsTableModel::Check
                            && m_selected.contains(m_model->sessionAt(index.row()).id) != check)
                            toggleRow(index.row());
            });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_header, qOverload<>(&QWidget::update));

    // Gathers the ids changed since the last recompute, so m_order can be told which sessions
    // moved. An empty m_touched means the changes are unknown: it results when the store gives no
    // list or the sum exceeds maxPlaced, and it lasts until recompute starts a new list. Connected
    // before the refresh watches the same signal, since Qt calls slots in the order they were
    // connected.
    connect(&store, &AppStore::sessionsChanged, this, [this] {
        const std::optional<QStringList> &touched = m_store.sessionsTouched();
        if (m_touched && touched && m_touched->size() + touched->size() <= SessionsTableOrder::maxPlaced)
            m_touched->append(*touched);
        else
            m_touched.reset();
    });
    m_refresh = new VisibleRefresh(this, [this] { recompute(); });
    m_refresh->watch(&store, &AppStore::sessionsChanged);
    m_refresh->watch(&store, &AppStore::searchChanged);
    // Indexing changes just the wording of the empty hint, so a table with rows has nothing to
    // redo.
    connect(&store, &AppStore::indexingChanged, this, [this] {
        if (m_model->rowCount() == 0)
            m_refresh->schedule();
    });
    // The first recompute touches the model, header, hint and view, so it comes after all of them
    // are made.
    m_refresh->refreshNow();
}

// Splits a width among the columns in three steps: the full widths, then a share of each column's
// spare room, then the whole id and model columns. The fixed columns take 788 px at full width and
// 648 px when compact, which leaves 140 px to give. It depends on the width alone, so the header
// and the view get the same answer.
std::array<int, SessionsTableModel::ColumnCount> SessionsTable::columnWidths(int width)
{
    std::array<int, SessionsTableModel::ColumnCount> widths;
    int fixed = 0, spare = 0;
    for (int c = 0; c < SessionsTableModel::ColumnCount; ++c) {
        widths[c] = kWidths[c];
        fixed += kWidths[c];
        spare += kWidths[c] - kCompactWidths[c];
    }
    // What the title lacks, taken from every column in proportion to its spare room.
    const int wanted = std::clamp(kRoomyTitle - (width - fixed), 0, spare);
    int given = 0;
    for (int c = 0; c < SessionsTableModel::ColumnCount && wanted > 0; ++c) {
        // Multiplies before dividing, because integer division the other way round would lose
        // nearly all of the share. The loop does not run when wanted is 0.
        const int share = (kWidths[c] - kCompactWidths[c]) * wanted / spare;
        widths[c] -= share;
        given += share;
    }
    // Rounding leaves a few pixels: the date column gives them too.
    widths[SessionsTableModel::Date] -= wanted - given;
    int title = width - (fixed - wanted);
    // Still short, the id and then the model column give the title all of
    // their room: a row without its title says nothing.
    for (const int giving : {int(SessionsTableModel::Id), int(SessionsTableModel::Model)}) {
        if (title >= kShortestTitle)
            break;
        // At a width of 800 the title's 152 px plus the id column's 82 make 234, so the model
        // column stays. At 700 it goes from 52 to 134 and then, with the model's 108, to 242.
        title += widths[giving];
        widths[giving] = 0;
    }
    // In a very narrow view the sum can still be negative; a column width must not be.
    widths[SessionsTableModel::Session] = std::max(0, title);
    return widths;
}

void SessionsTable::fitColumns()
{
    // Measures the viewport, the area the columns really fill. Widths that already fit are left
    // alone, which spares a resize signal and the header repaint tied to it.
    const auto widths = columnWidths(m_view->viewport()->width());
    for (int c = 0; c < SessionsTableModel::ColumnCount; ++c) {
        if (m_view->columnWidth(c) != widths[c])
            m_view->setColumnWidth(c, widths[c]);
    }
}

// Resizes are acted on and then passed along, so the view still handles them. A handled key is
// swallowed, which keeps QTableView from giving it a second meaning; held keys do not repeat the
// action, so a row does not flicker between checked and unchecked.
bool SessionsTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_view->currentIndex();
        if (current.isValid() && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !key->isAutoRepeat()) {
            if (current.column() == SessionsTableModel::Check)
                toggleRow(current.row());
            else if (current.column() == SessionsTableModel::Action)
                showMenu(current.row(), MenuFocus::firstItem);
            else
                openRow(current.row());
            return true;
        }
    }
    return TitledCard::eventFilter(watched, event);
}

QStringList SessionsTable::rowIds() const
{
    return m_model->rowIds();
}

// Choosing the same agent again does nothing. Otherwise the count is marked as due rather than
// told here, because the model still holds the old rows until recompute runs.
void SessionsTable::setAgentFilter(std::optional<AgentKind> agent)
{
    if (agent == m_agent)
        return;
    m_agent = agent;
    m_countDue = true;
    m_refresh->schedule();
}

void SessionsTable::clickDate()
{
    m_sort = SessionsFigures::clickDate(m_sort);
    // Refreshes at once rather than on the next turn, so the rows are in their new order when the
    // note announces it.
    m_refresh->refreshNow();
    tellSort();
}

void SessionsTable::clickSpend()
{
    m_sort = SessionsFigures::clickSpend(m_sort);
    m_refresh->refreshNow();
    tellSort();
}

void SessionsTable::tellSort()
{
    const QString order = m_sort.byCost ? (m_sort.ascending ? QStringLiteral("Sorted by spend, lowest first")
                                                            : QStringLiteral("Sorted by spend, highest first"))
                                        : (m_sort.ascending ? QStringLiteral("Sorted by date, oldest first")
                                                            : QStringLiteral("Sorted by date, newest first"));
    m_note->tell(order);
}

// Reads the model's row count, so it must run after setRows. With an agent chosen, the agent's
// name goes in front of the count.
void SessionsTable::tellCount()
{
    QString count = SearchResults::text(m_model->rowCount(), SearchResults::Noun::session, !m_store.search().isEmpty());
    if (m_agent)
        count = Agents::name(*m_agent) + QStringLiteral(": ") + count;
    m_note->tell(count);
}

// Works on the ids of the rows now in the model, so sessions hidden by the filter, the search or
// the limit are not part of what is toggled.
void SessionsTable::clickSelectAll()
{
    m_selected = SessionsFigures::toggleAll(m_selected, m_model->rowIds());
    m_model->setSelected(m_selected);
    m_header->update();
    syncViewSelection();
}

void SessionsTable::toggleRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QString id = m_model->sessionAt(row).id;
    // remove() reports whether the id was there: if it was, the row is now unchecked, and if not,
    // the id is added.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    m_model->setSelected(m_selected);
    m_header->update();
    syncViewSelection();
    announceChecked(row);
}

// Rebuilds the view's selection from m_selected for the rows shown, replacing what was there. The
// guard makes the selectionChanged handler return early; without it, the handler would take this
// for a user's choice. The guard restores the earlier value, so nested calls are fine.
void SessionsTable::syncViewSelection()
{
    QItemSelection rows;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_selected.contains(m_model->sessionAt(row).id))
            rows.select(m_model->index(row, 0), m_model->index(row, SessionsTableModel::ColumnCount - 1));
    }
    const QScopedValueRollback guard(m_syncingSelection, true);
    m_view->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
}

// The view's cells are painted, so a screen reader has to be told that a check changed. Does
// nothing when no accessibility client is active or the cell has no interface.
void SessionsTable::announceChecked(int row)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(m_view);
    QAccessibleTableInterface *cells = table ? table->tableInterface() : nullptr;
    QAccessibleInterface *cell = cells ? cells->cellAt(row, SessionsTableModel::Check) : nullptr;
    if (!cell)
        return;
    QAccessible::State changed;
    // Names which state changed, not its new value, so the same event serves for checking and
    // unchecking; the client reads the new value from the cell.
    changed.checked = true;
    QAccessibleStateChangeEvent event(cell, changed);
    QAccessible::updateAccessibility(&event);
}

void SessionsTable::openRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, so the session stays valid should the model's rows be replaced while the chat opens.
    // Sessions that opensChat turns down are left without any action.
    const AgentSession session = m_model->sessionAt(row);
    if (SessionsFigures::opensChat(session))
        SessionCommands::openChat(session, m_store);
}

void SessionsTable::showMenu(int row, MenuFocus focus)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const AgentSession session = m_model->sessionAt(row);
    const QRect cell = m_view->visualRect(m_model->index(row, SessionsTableModel::Action));
    ContextMenu *menu = ContextMenu::on(this, ContextMenu::Look::light);
    // The menu's callback may report a failure after this table is gone; the guarded pointer is
    // null by then and the message is dropped.
    QPointer<ErrorLine> failure(m_failure);
    SessionMenu::populate(menu, session, m_store, m_desktop, [failure](const QString &why) {
        if (failure)
            failure->setError(why);
    });
    menu->open(m_view->viewport()->mapToGlobal(cell.center()));
    // For the keyboard, makes the first usable entry active, passing over separators and hidden or
    // disabled items. If there is none, the menu stays without an active item.
    if (focus == MenuFocus::firstItem && menu->isVisible()) {
        const QList<QAction *> items = menu->actions();
        const auto first = std::find_if(items.cbegin(), items.cend(), [](const QAction *item) {
            return item->isEnabled() && item->isVisible() && !item->isSeparator();
        });
        if (first != items.cend())
            menu->setActiveAction(*first);
    }
}

void SessionsTable::flush()
{
    m_refresh->flush();
}

// Works out the rows to show and brings every part of the card in line with them. The touched ids
// are handed to m_order first and then replaced by an empty list, which means that nothing has
// changed since, unlike a missing list, which means that the changes are unknown.
void SessionsTable::recompute()
{
    const QList<AgentSession> &sessions = m_store.sessions();
    const QList<int> rows =
        m_order.rows(sessions, m_agent, m_store.search(), m_sort, m_limit, m_touched ? &*m_touched : nullptr);
    m_touched = QStringList();
    // The checks go in before the rows, so new rows appear with the right state from the start.
    m_model->setSelected(m_selected);
    {
        // Rows that leave the view stay checked.
        const QScopedValueRollback guard(m_syncingSelection, true);
        m_model->setRows(sessions, rows);
    }
    // The model change may have altered the view's selection, so it is made anew from the checked
    // ids among the rows now shown.
    syncViewSelection();
    const bool empty = rows.isEmpty();
    m_empty->setTexts(QStringLiteral("tray"),
                      m_store.indexing() ? QStringLiteral("Indexing transcripts…") : QStringLiteral("No sessions found"),
                      m_empty->detail());
    m_empty->setVisible(empty);
    m_view->setVisible(!empty);
    // The view is exactly as tall as its rows: 40 rows of 61 px make 2440 px.
    m_view->setFixedHeight(int(rows.size()) * SessionsRowDelegate::kRowHeight);
    shadowEffect()->setEnabled(rows.size() <= kShadowedRows);
    m_header->update();
    // Clears the flag as it reads it, so the count is spoken once after a filter change and not
    // after each refresh the store causes.
    if (std::exchange(m_countDue, false))
        tellCount();
}

SessionsTableHeader::SessionsTableHeader(SessionsTable &table, QTableView &view, QWidget *parent)
    : QWidget(parent), m_table(table), m_view(view)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    PaintedParts::install();
    // The header is a single Tab stop; the arrow keys then move m_focusPart among its parts, and
    // paintEvent draws the ring around the current one.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::markDrawsOwn(this);
    setAccessibleName(QStringLiteral("Columns"));
}

int SessionsTableHeader::partCount() const
{
    return int(std::size(kParts));
}

// Describes one painted part as a control with a name, a role and a frame. The index must be
// within kParts.
PaintedParts::Part SessionsTableHeader::part(int index) const
{
    const int column = kParts[index];
    const QRectF frame = columnRect(column);
    if (column == SessionsTableModel::Check)
        return {QAccessible::CheckBox, QStringLiteral("Select all"), frame, true,
                SessionsFigures::allSelected(m_table.selected(), m_table.rowIds())};
    const SessionsFigures::TableSort sort = m_table.sort();
    // Holds for the date and spend columns, the check column having returned above. When sorting
    // by date, byCost is false: Date gives false == false and is active, Spend gives true == false
    // and is not.
    const bool active = (column == SessionsTableModel::Spend) == sort.byCost;
    QString name = QStringLiteral("Sort by ") + SessionsTableModel::caption(column);
    if (active)
        name += sort.ascending ? QStringLiteral(", ascending") : QStringLiteral(", descending");
    return {QAccessible::Button, name, frame, false, false};
}

void SessionsTableHeader::pressPart(int index)
{
    switch (kParts[index]) {
    case SessionsTableModel::Check: m_table.clickSelectAll(); break;
    case SessionsTableModel::Date: m_table.clickDate(); break;
    default: m_table.clickSpend(); break;
    }
    update();
}

// Left and Right stop at the first and last part rather than wrapping round. Other keys go to the
// base class, so Tab and shortcuts keep working.
void SessionsTableHeader::keyPressEvent(QKeyEvent *event)
{
    const int last = partCount() - 1;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        m_focusPart = std::clamp(m_focusPart + (event->key() == Qt::Key_Left ? -1 : 1), 0, last);
        update();
        PaintedParts::announceFocus(this, m_focusPart);
    } else if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
               && !event->isAutoRepeat()) {
        pressPart(m_focusPart);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void SessionsTableHeader::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void SessionsTableHeader::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

QSize SessionsTableHeader::sizeHint() const
{
    // The fixed columns' 788 px plus 200 for the title make a preferred width of 988. The minimum
    // is 0, so the header does not keep the card from shrinking.
    int width = 0;
    for (int w : kWidths)
        width += w;
    return {width + kPreferredTitleWidth, kHeight};
}

QSize SessionsTableHeader::minimumSizeHint() const
{
    return {0, kHeight};
}

// Adds up the widths to the left of the column. At a width of 1000 the check column's 46 px and
// the date's 123 put the title at 169. A column given up to the title gets a rectangle of width 0.
QRectF SessionsTableHeader::columnRect(int column) const
{
    // The view is as wide as this header and lays its columns out the same way.
    const auto widths = SessionsTable::columnWidths(width());
    qreal x = 0;
    for (int c = 0; c < column; ++c)
        x += widths[c];
    return QRectF(x, 0, widths[column], height());
}

// Draws the captions in one pass and the focus ring last, over them. Margins and alignment repeat
// those of the row delegate, so a change in one has to be made in the other.
void SessionsTableHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kHeaderRadius, kHeaderRadius);
    p.fillPath(shape, DS::cardOuter());

    const QFont font = ThemeFont::system(kHeaderFont);
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.setPen(DS::muted());
    const SessionsFigures::TableSort sort = m_table.sort();
    for (int c = 0; c < SessionsTableModel::ColumnCount; ++c) {
        QRectF cell = columnRect(c);
        if (c == SessionsTableModel::Check) {
            const QRectF box = cell.adjusted(SessionsRowDelegate::kSideMargin, 0, 0, 0);
            CheckBox::paint(p, QRectF(box.center().x() - CheckBox::kSide / 2.0, box.center().y() - CheckBox::kSide / 2.0,
                                      CheckBox::kSide, CheckBox::kSide),
                            SessionsFigures::allSelected(m_table.selected(), m_table.rowIds()));
            continue;
        }
        if (cell.width() <= 0)
            continue; // a column given up to the title
        // Takes off the same side margin as the rows do, which centres the caption over the menu
        // buttons.
        if (c == SessionsTableModel::Action)
            cell.adjust(0, 0, -SessionsRowDelegate::kSideMargin, 0);
        const QString caption = SessionsTableModel::caption(c);
        const bool sortable = c == SessionsTableModel::Date || c == SessionsTableModel::Spend;
        const qreal captionWidth = metrics.horizontalAdvance(caption);
        // The sort arrow counts as part of the caption, so in the right-aligned Spend column the
        // arrow, not the text, ends at the cell's edge.
        const qreal total = captionWidth + (sortable ? kChevronGap + kChevron : 0);
        qreal x = cell.left();
        if (c == SessionsTableModel::Tokens || c == SessionsTableModel::Spend)
            x = cell.right() - total;
        else if (c == SessionsTableModel::Status || c == SessionsTableModel::Action)
            x = cell.center().x() - total / 2;
        p.setPen(DS::muted());
        p.drawText(QRectF(x, 0, captionWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, caption);
        if (sortable) {
            // The column sorted by shows one chevron for its direction; the other sortable one
            // shows both, as a sign that it can be clicked.
            const bool active = (c == SessionsTableModel::Spend) == sort.byCost;
            const QString symbol = !active ? QStringLiteral("chevron.up.chevron.down")
                : sort.ascending          ? QStringLiteral("chevron.up")
                                          : QStringLiteral("chevron.down");
            Symbols::paint(p, symbol,
                           QRectF(x + captionWidth + kChevronGap, height() / 2.0 - kChevron / 2, kChevron, kChevron),
                           DS::muted());
        }
    }
    if (FocusRing::shows(this)) {
        const QRectF frame = columnRect(kParts[m_focusPart]).adjusted(kRingInset, kRingInset, -kRingInset, -kRingInset);
        FocusRing::paint(p, Shapes::roundedRect(frame, kHeaderRadius));
    }
}

// Acts on release, by where the pointer is then, so dragging off the header before letting go does
// nothing. The other columns do not sort and ignore the click.
void SessionsTableHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    if (columnRect(SessionsTableModel::Check).contains(at))
        m_table.clickSelectAll();
    else if (columnRect(SessionsTableModel::Date).contains(at))
        m_table.clickDate();
    else if (columnRect(SessionsTableModel::Spend).contains(at))
        m_table.clickSpend();
}
