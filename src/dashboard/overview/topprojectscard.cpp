/*
 * Lists projects in a table with agent, sessions, status and spend, and lets each row open its
 * project's folder. The card builds the header and an empty row container; setRows then fits row
 * widgets to the given list, keeping, reusing, creating and retiring them as needed. A row fills
 * itself from one project and remembers the path for its context menu. A folder that fails to open
 * is reported in one error line that the card owns and hands to its rows. The store and desktop
 * objects are held by reference and must outlive the card.
 */
#include "dashboard/overview/topprojectscard.h"

#include "commands/desktopcommands.h"
#include "core/format.h"
#include "core/textutil.h"
#include "desktop/desktopactions.h"
#include "store/appstore.h"
#include "theme/agenticon.h"
#include "theme/cardtitle.h"
#include "theme/contextmenu.h"
#include "dashboard/overview/overviewparts.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/emptyhint.h"
#include "theme/errorline.h"
#include "theme/monogram.h"
#include "theme/outsidetext.h"
#include "theme/panelcard.h"
#include "theme/plainlabel.h"
#include "theme/pressable.h"
#include "theme/statuspill.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// --- style
constexpr qreal kPadding = 20;
// These widths and kRowPadH are shared by the header and the rows; that alone keeps the columns
// aligned, as the two are separate layouts. The project column takes the remaining width.
constexpr int kColAgent = 92;
constexpr int kColSessions = 64;
constexpr int kColStatus = 78;
constexpr int kColSpend = 76;
constexpr int kRowPadH = 16;
constexpr int kRowPadV = 10;
constexpr int kHeaderHeight = 38;
constexpr qreal kMonogram = 34;
constexpr int kLinkGap = 4;
constexpr qreal kLinkSize = 13.5;
constexpr qreal kColumnTitleSize = 13.5;
constexpr int kHeaderTop = 14;
constexpr int kMonogramGap = 12;
constexpr int kNameGap = 1;
constexpr qreal kNameSize = 15;
constexpr qreal kFolderSize = 13;
constexpr int kAgentIconGap = 6;
constexpr qreal kAgentIcon = 16;
constexpr qreal kCellSize = 14;
constexpr qreal kIdleFillOpacity = 0.7;
constexpr qreal kLinkRingRadius = 4;
constexpr qreal kRowRingRadius = 10;
constexpr qreal kFailureSize = 12.5;
constexpr int kFailureTop = 8;

// Hands the same widget back so that it can be sized inside an addWidget call.
QWidget *fixed(QWidget *w, int width)
{
    w->setFixedWidth(width);
    return w;
}

class HeaderCapsule : public QWidget
{
public:
    explicit HeaderCapsule(QWidget *parent) : QWidget(parent) { setFixedHeight(kHeaderHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::cardOuter());
        // A radius of half the height, here 38 / 2 = 19, makes the ends full half circles.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

// A text with an arrow that runs one action, reached both through Pressable and by a mouse click.
class Link : public QWidget
{
public:
    Link(const QString &text, std::function<void()> action, QWidget *parent)
        : QWidget(parent), m_action(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kLinkGap);
        row->addWidget(plainLabel(text, ThemeFont::system(kLinkSize), DS::text(), this));
        row->addWidget(new SymbolView("arrow.right", kLinkSize, DS::text(), this));
        Pressable::attach(this, QAccessible::Link, [this] { m_action(); }, {.ringRadius = kLinkRingRadius});
        setAccessibleName(text);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release and only inside the link, so dragging off it before letting go cancels
        // the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action();
    }

private:
    std::function<void()> m_action;
};

// One project row, updated in place while it shows the same project; its
// context menu reveals the project's folder, and `failure` says why it could not.
class ProjectRowWidget : public QWidget
{
public:
    // Builds the cells once with placeholder content, the agent icon included; setRow fills them.
    // The desktop object is kept by reference and must outlive the row.
    ProjectRowWidget(DesktopActions &desktop, ErrorLine *failure, QWidget *parent)
        : QWidget(parent), m_desktop(desktop), m_failure(failure)
    {
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(kRowPadH, kRowPadV, kRowPadH, kRowPadV);
        line->setSpacing(0);

        auto *project = new QHBoxLayout;
        project->setSpacing(kMonogramGap);
        m_monogram = new Monogram({}, DS::ink(), kMonogram, this);
        project->addWidget(m_monogram);
        auto *names = new QVBoxLayout;
        names->setSpacing(kNameGap);
        m_name = new ElidedLabel({}, this);
        m_name->setFont(ThemeFont::system(kNameSize));
        m_name->setColor(DS::text());
        m_folder = new ElidedLabel({}, this);
        m_folder->setFont(ThemeFont::system(kFolderSize));
        m_folder->setColor(DS::muted());
        names->addWidget(m_name);
        names->addWidget(m_folder);
        project->addLayout(names, 1);
        line->addLayout(project, 1);

        auto *agent = new QWidget(this);
        auto *agentLayout = new QHBoxLayout(agent);
        agentLayout->setContentsMargins(0, 0, 0, 0);
        agentLayout->setSpacing(kAgentIconGap);
        m_agentIcon = new AgentIcon(AgentKind::claude, kAgentIcon, agent);
        agentLayout->addWidget(m_agentIcon);
        m_agentName = plainLabel({}, ThemeFont::system(kCellSize), DS::text(), agent);
        agentLayout->addWidget(m_agentName);
        agentLayout->addStretch(1);
        line->addWidget(fixed(agent, kColAgent));

        m_sessions = plainLabel({}, ThemeFont::system(kCellSize), DS::text(), this);
        m_sessions->setAlignment(Qt::AlignCenter);
        line->addWidget(fixed(m_sessions, kColSessions));

        auto *status = new QWidget(this);
        auto *statusLayout = new QHBoxLayout(status);
        statusLayout->setContentsMargins(0, 0, 0, 0);
        m_status = new StatusPill({}, DS::muted(), std::nullopt, status);
        statusLayout->addWidget(m_status, 0, Qt::AlignCenter);
        line->addWidget(fixed(status, kColStatus));

        m_spend = plainLabel({}, ThemeFont::rounded(kCellSize, QFont::DemiBold), DS::text(), this);
        m_spend->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(fixed(m_spend, kColSpend));
        // A press opens the row's menu, as a right click does.
        Pressable::attach(this, QAccessible::ButtonMenu, [this] { Pressable::of(this)->showMenu(); },
                          {.menu = true, .ringRadius = kRowRingRadius});
    }

    // Reads back what setRow stored in the label. TopProjectsCard::setRows uses it as the key for
    // finding a project's row again.
    QString name() const { return m_name->text(); }

    // Must set every visible part, because the widget may have shown another project before;
    // anything left out would keep that project's value. It also replaces the path and home the
    // menu uses.
    void setRow(const ProjectRow &row, const QString &home)
    {
        m_path = row.path;
        m_home = home;
        m_monogram->setText(row.name);
        m_name->setText(row.name);
        m_folder->setText(OverviewFigures::shownFolder(row.path, home));
        m_agentIcon->setAgent(row.agent);
        m_agentName->setText(Agents::name(row.agent));
        m_sessions->setText(QString::number(row.sessions));
        if (row.active) {
            m_status->setText(QStringLiteral("● Active"));
            m_status->setColor(DS::green(), DS::greenSoft());
        } else {
            m_status->setText(QStringLiteral("Idle"));
            m_status->setColor(DS::muted(), DS::withOpacity(DS::track(), kIdleFillOpacity));
        }
        m_spend->setText(Format::currency(row.cost));
        setToolTip(OutsideText::toolTip(row.name));
        // Gives the whole row as one spoken text in column order, apart from the agent. The count
        // is worded to match: 1 gives “1 session”, 0 and 3 give “0 sessions” and “3 sessions”. The
        // folder and spend are read from their labels, so those must be set first.
        setAccessibleName(QStringList{OutsideText::oneLine(row.name), m_folder->text(),
                                      (row.sessions == 1 ? QStringLiteral("1 session") : QStringLiteral("%1 sessions").arg(row.sessions)),
                                      row.active ? QStringLiteral("Active") : QStringLiteral("Idle"), m_spend->text()}
                              .join(QStringLiteral(", ")));
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // A project without a path has no folder to show, so no menu opens.
        if (m_path.isEmpty())
            return;
        ContextMenu *menu = ContextMenu::on(this, ContextMenu::Look::light);
        // A plain pointer lets the handler capture the desktop object without capturing the row;
        // path and home are copied for the same reason.
        DesktopActions *desktop = &m_desktop;
        // The row may have gone by the time the item is chosen; the card's line stays.
        menu->addItem(QStringLiteral("Open Folder"), [desktop, failure = m_failure, path = m_path, home = m_home] {
            // The result is passed on whatever it is, so each attempt replaces the message of the
            // one before.
            const QString why = DesktopCommands::showFolder(*desktop, path, home);
            if (failure)
                failure->setError(why);
        });
        menu->open(event->globalPos());
    }

private:
    QString m_path;
    QString m_home;
    DesktopActions &m_desktop;
    // Turns null when the error line is destroyed, which the menu's handler checks before using
    // it.
    QPointer<ErrorLine> m_failure;
    Monogram *m_monogram;
    ElidedLabel *m_name;
    ElidedLabel *m_folder;
    AgentIcon *m_agentIcon;
    QLabel *m_agentName;
    QLabel *m_sessions;
    StatusPill *m_status;
    QLabel *m_spend;
};
} // namespace

// The caller's parent owns the link. The store is captured by reference and must still exist when
// the link is pressed.
QWidget *TopProjectsCard::cardLink(const QString &text, AppStore &store, QWidget *parent)
{
    return new Link(text, [&store] { store.setDashPage(DashPage::sessions); }, parent);
}

TopProjectsCard::TopProjectsCard(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : QWidget(parent), m_store(store), m_desktop(desktop)
{
    PanelCard *card = OverviewParts::cardIn(this, kPadding);

    card->addContent(OverviewParts::titleRow(card, new CardTitle("Top projects", QStringLiteral("folder.fill"), card),
                                             cardLink("View all sessions", store, card)));
    card->contentLayout()->addSpacing(kHeaderTop);

    auto *header = new HeaderCapsule(card);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(kRowPadH, 0, kRowPadH, 0);
    headerLayout->setSpacing(0);
    const auto title = [header](const QString &text, Qt::Alignment alignment) {
        QLabel *l = plainLabel(text, ThemeFont::system(kColumnTitleSize), DS::muted(), header);
        l->setAlignment(alignment | Qt::AlignVCenter);
        return l;
    };
    headerLayout->addWidget(title("Project", Qt::AlignLeft), 1);
    headerLayout->addWidget(fixed(title("Agent", Qt::AlignLeft), kColAgent));
    headerLayout->addWidget(fixed(title("Sessions", Qt::AlignHCenter), kColSessions));
    headerLayout->addWidget(fixed(title("Status", Qt::AlignHCenter), kColStatus));
    headerLayout->addWidget(fixed(title("Spend", Qt::AlignRight), kColSpend));
    card->addContent(header);

    // The title is left empty because setRows sets both texts and the visibility on each call.
    m_empty = new EmptyHint("folder", {}, "Projects appear once agents run in them.", false, card);
    card->addContent(m_empty);
    auto *rows = new QWidget(card);
    // New rows take this layout's parent widget as their parent in setRows.
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    card->addContent(rows);
    // Why a project's folder did not open, under the rows (its gap goes with it).
    m_failure = new ErrorLine(kFailureSize, card);
    m_failure->setObjectName(QStringLiteral("folderFailure"));
    m_failure->setContentsMargins(0, kFailureTop, 0, 0);
    card->addContent(m_failure);
    card->contentLayout()->addStretch(1);
}

// Brings the table to the given list in steps: match by name, set aside rows with an open menu,
// fill the gaps, then retire what is left. With rows A, B, C and the new list B, D, the row of B
// is kept and moved first, A's widget becomes D, and C's is retired.
void TopProjectsCard::setRows(const QList<ProjectRow> &rows, bool indexing, const QString &search)
{
    // A search takes precedence over indexing: with both, the hint speaks of no match.
    if (!search.isEmpty())
        m_empty->setTexts("magnifyingglass",
                          QStringLiteral("No projects match “") + TextUtil::isolated(OutsideText::oneLine(search))
                              + QStringLiteral("”"),
                          "Clear the search to see every project.");
    else
        m_empty->setTexts("folder", indexing ? "Indexing…" : "No usage in this range",
                          "Projects appear once agents run in them.");
    m_empty->setVisible(rows.isEmpty());
    // A project keeps its row; rows of projects that left are reused for the
    // new ones, so a range switch builds no widgets.
    QList<ProjectRowWidget *> spare;
    // The cast holds because m_rowWidgets is filled only at the end of this method, from
    // ProjectRowWidget pointers.
    for (QWidget *widget : std::as_const(m_rowWidgets))
        spare.append(static_cast<ProjectRowWidget *>(widget));
    // One slot per project; a null slot marks a project without a row of its own yet.
    QList<ProjectRowWidget *> shown(rows.size(), nullptr);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // All names are matched before any widget is reused, or a new project early in the list
        // could take the row of one further down. A match leaves spare at once, so two projects
        // with the same name get two different rows.
        const auto same = std::find_if(spare.begin(), spare.end(),
                                       [&](ProjectRowWidget *widget) { return widget->name() == rows[i].name; });
        if (same != spare.end()) {
            shown[i] = *same;
            spare.erase(same);
        }
    }
    // A row whose menu is open never turns into another project's row: it
    // goes once the menu closed.
    QList<ProjectRowWidget *> gone;
    // Has to run after the matching, so that a project still in the list keeps its row even with
    // the menu open, and before the reuse below.
    spare.removeIf([&gone](ProjectRowWidget *widget) {
        if (!ContextMenu::isOpenOn(widget))
            return false;
        gone.append(widget);
        return true;
    });
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!shown[i])
            shown[i] = spare.isEmpty() ? new ProjectRowWidget(m_desktop, m_failure, m_rows->parentWidget()) : spare.takeFirst();
        // Kept rows are refilled too, since their sessions, status or spend may have changed.
        shown[i]->setRow(rows[i], m_store.home());
        // Positions before i are already final, so moving a row here does not disturb them. A new
        // widget has index -1 and is inserted; rows on their way out are pushed behind the shown
        // ones.
        if (m_rows->indexOf(shown[i]) != i) {
            m_rows->removeWidget(shown[i]);
            m_rows->insertWidget(int(i), shown[i]);
        }
    }
    // Spare rows that found no new project leave together with the ones set aside for their open
    // menu.
    gone.append(spare);
    for (ProjectRowWidget *widget : std::as_const(gone)) {
        // Leaves the layout right away, even if the widget itself lives on for its menu, so the
        // next call's positions count current rows only.
        m_rows->removeWidget(widget);
        ContextMenu::retire(widget);
    }
    // Holds just the shown rows, in display order. Retired widgets must not stay here, as the next
    // call would match or reuse them.
    m_rowWidgets.clear();
    for (ProjectRowWidget *widget : std::as_const(shown))
        m_rowWidgets.append(widget);
}
