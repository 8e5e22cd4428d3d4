/*
 * Keeps the composition in m_windows and m_layout and mirrors it in widgets. Changes to a window's
 * agent or to the number of windows rebuild all rows, while a folder change updates the field in
 * place; each row finds its window again by id. Saving, opening and deleting go through
 * WorkspaceCommands, and the saved cards follow the store's workspacesChanged signal rather than
 * being changed by those calls.
 */
#include "notch/views/viewstab.h"

#include "commands/workspacecommands.h"
#include "desktop/folderchoice.h"
#include "notch/darkmenulabel.h"
#include "notch/notchfield.h"
#include "notch/notchiconbutton.h"
#include "notch/notchscroll.h"
#include "notch/views/savedworkspacecard.h"
#include "store/appstore.h"
#include "theme/agenticon.h"
#include "theme/ds.h"
#include "theme/errorline.h"
#include "theme/keyedrows.h"
#include "theme/saveproblemline.h"
#include "theme/symbols.h"
#include "theme/themefont.h"
#include "theme/visiblerefresh.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kRowSpacing = 8;
constexpr int kAgentLabelSpacing = 5;
constexpr qreal kAgentIconSize = 14;
constexpr qreal kAddWindowSize = 12;
constexpr int kAddWindowIcon = 12;
constexpr int kListSpacing = 8;
constexpr qreal kFailureSize = 11.5;

const QString kHomeDirectory = QStringLiteral("~/");
}

ViewsTab::ViewsTab(AppStore &store, DesktopActions &desktop, QWidget *parent, bool saveLine)
    : QWidget(parent)
    , m_store(store)
    , m_desktop(desktop)
    , m_windows{newWindow(AgentKind::claude, kHomeDirectory)}
    , m_scroll(new NotchScroll(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    if (saveLine)
        m_scroll->addWidget(new SaveProblemLine(m_store, AppStore::SavedFile::views, true));

    // The composer: name, layout and save.
    auto *composer = new QWidget;
    auto *composerRow = new QHBoxLayout(composer);
    composerRow->setContentsMargins(0, 0, 0, 0);
    composerRow->setSpacing(kRowSpacing);
    m_name = new NotchField(tr("View name"));
    m_name->setObjectName("name");
    m_name->setAccessibleDescription(tr("The name the view is saved under"));
    composerRow->addWidget(m_name, 1);
    m_layoutMenu = new DarkMenuLabel(ViewLayouts::rawValue(m_layout));
    m_layoutMenu->setObjectName("layout");
    // The layout is captured by value, as the loop variable is gone when an item is chosen.
    for (ViewLayout layout : ViewLayouts::allCases())
        m_layoutMenu->addItem(ViewLayouts::rawValue(layout), [this, layout] { setLayout(layout); });
    composerRow->addWidget(m_layoutMenu);
    auto *saveButton = new NotchIconButton("plus", true);
    saveButton->setObjectName("save");
    saveButton->setAccessibleName(tr("Save view"));
    connect(saveButton, &QAbstractButton::clicked, this, &ViewsTab::save);
    composerRow->addWidget(saveButton);
    m_scroll->addWidget(composer);

    // The windows of the composition.
    m_windowBox = new QWidget;
    m_windowRows = new QVBoxLayout(m_windowBox);
    m_windowRows->setContentsMargins(0, 0, 0, 0);
    m_windowRows->setSpacing(kListSpacing);
    m_scroll->addWidget(m_windowBox);

    auto *addButton = new QPushButton(tr("Add window"));
    addButton->setObjectName("addWindow");
    addButton->setFlat(true);
    addButton->setCursor(Qt::PointingHandCursor);
    addButton->setFont(ThemeFont::system(kAddWindowSize));
    addButton->setIcon(QPixmap::fromImage(Symbols::image("plus", kAddWindowIcon, DS::notchMuted())));
    addButton->setIconSize(QSize(kAddWindowIcon, kAddWindowIcon));
    addButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    addButton->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; background: transparent;"
                                            " padding: 2px 0px; color: %1; }")
                                 .arg(DS::notchMuted().name(QColor::HexArgb)));
    connect(addButton, &QAbstractButton::clicked, this, &ViewsTab::addWindow);
    m_scroll->addWidget(addButton);

    // Why a saved workspace did not open, above the saved workspaces.
    m_failure = new ErrorLine(kFailureSize);
    m_failure->setObjectName(QStringLiteral("openFailure"));
    m_scroll->addWidget(m_failure);

    // The saved workspaces.
    m_savedBox = new QWidget;
    m_savedRows = new QVBoxLayout(m_savedBox);
    m_savedRows->setContentsMargins(0, 0, 0, 0);
    m_savedRows->setSpacing(kListSpacing);
    m_scroll->addWidget(m_savedBox);

    // Set up after m_savedBox and m_savedRows exist, because syncSavedCards fills both.
    m_savedRefresh = new VisibleRefresh(this, [this] { syncSavedCards(); });
    m_savedRefresh->watch(&m_store, &AppStore::workspacesChanged);
    rebuildWindowRows();
    m_savedRefresh->refreshNow();
}

QString ViewsTab::name() const
{
    return m_name->text();
}

void ViewsTab::setName(const QString &name)
{
    m_name->setText(name);
}

// Keeps the member and the menu's label in step; save reads the member, not the label.
void ViewsTab::setLayout(ViewLayout layout)
{
    m_layout = layout;
    m_layoutMenu->setLabel(ViewLayouts::rawValue(layout));
}

// Sets only the agent and folder; the id stays as ViewWindow's construction leaves it, and rows
// and edits look windows up by that id.
ViewWindow ViewsTab::newWindow(AgentKind agent, const QString &directory)
{
    ViewWindow window;
    window.agent = agent;
    window.directory = directory;
    return window;
}

// The row's icon and label are fixed when it is made, so the rows are built anew to show the new
// agent. An unknown id changes no window.
void ViewsTab::setAgent(const QUuid &window, AgentKind agent)
{
    for (ViewWindow &each : m_windows) {
        if (each.id == window)
            each.agent = agent;
    }
    rebuildWindowRows();
}

// Does not rebuild the rows, since this runs on every keystroke and a rebuild would take away the
// field being typed in.
void ViewsTab::setDirectory(const QUuid &window, const QString &directory)
{
    for (ViewWindow &each : m_windows) {
        if (each.id == window)
            each.directory = directory;
    }
    for (auto *field : m_windowBox->findChildren<NotchField *>()) {
        // While the user types, the field already holds the text; skipping setText then keeps the
        // cursor where it is. The write is needed when the folder comes from elsewhere, such as
        // the folder dialog.
        if (field->property("window").toUuid() == window && field->text() != directory)
            field->setText(directory);
    }
}

void ViewsTab::save()
{
    // When the command returns false, the name and windows stay as they are, so the user can
    // correct them and try again.
    if (!WorkspaceCommands::save(m_store, m_name->text(), m_layout, m_windows))
        return;
    m_name->clear();
    m_windows = {newWindow(AgentKind::claude, kHomeDirectory)};
    rebuildWindowRows();
}

void ViewsTab::addWindow()
{
    // With a last window in ~/app, the new one starts in ~/app too. The list can be empty when
    // removeWindow was called directly for the only window, and last() must not be called then.
    const QString directory = m_windows.isEmpty() ? kHomeDirectory : m_windows.last().directory;
    m_windows.append(newWindow(AgentKind::codex, directory));
    rebuildWindowRows();
}

void ViewsTab::removeWindow(const QUuid &window)
{
    m_windows.removeIf([&](const ViewWindow &each) { return each.id == window; });
    rebuildWindowRows();
}

void ViewsTab::chooseFolder(const QUuid &window)
{
    // The tab may be destroyed while the dialog is open, so the guard is checked before any member
    // is used again.
    QPointer<ViewsTab> self(this);
    // Parented to the panel's window, so the dialog opens above it and the
    // panel stays open while it shows.
    const auto chosen = FolderChoice::choose(m_desktop, this->window(), m_store.home());
    if (!self || !chosen)
        return;
    // If the window was removed in the meantime, no id matches and this does nothing.
    setDirectory(window, *chosen);
}

void ViewsTab::openWorkspace(const QUuid &workspace)
{
    m_failure->setError(WorkspaceCommands::open(m_store, m_desktop, workspace));
}

// Leaves the card alone; cards come and go only in syncSavedCards.
void ViewsTab::deleteWorkspace(const QUuid &workspace)
{
    WorkspaceCommands::remove(m_store, workspace);
}

// Throws away every row and makes one per window, in the order of m_windows.
void ViewsTab::rebuildWindowRows()
{
    while (QLayoutItem *item = m_windowRows->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            // The row may contain the button or menu whose handler is running, so it is deleted
            // later, once control is back in the event loop. Until then it is still a child of the
            // box, and hiding it keeps it from showing beside the new rows.
            row->hide();
            row->deleteLater();
        }
        // takeAt hands over the layout item but not its widget, so the item is deleted separately.
        delete item;
    }
    for (const ViewWindow &window : m_windows)
        m_windowRows->addWidget(makeWindowRow(window));
}

QWidget *ViewsTab::makeWindowRow(const ViewWindow &window)
{
    auto *row = new QWidget;
    row->setObjectName("window");
    row->setProperty("window", window.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowSpacing);

    auto *agentBox = new QHBoxLayout;
    agentBox->setSpacing(kAgentLabelSpacing);
    agentBox->addWidget(new AgentIcon(window.agent, kAgentIconSize));
    auto *agentMenu = new DarkMenuLabel(Agents::name(window.agent));
    agentMenu->setObjectName("agent");
    // The handlers below capture this copy, because the window reference points into m_windows,
    // whose entries can move or vanish before a click.
    const QUuid id = window.id;
    for (AgentKind agent : Agents::allCases())
        agentMenu->addItem(Agents::name(agent), [this, id, agent] { setAgent(id, agent); });
    agentBox->addWidget(agentMenu);
    layout->addLayout(agentBox);

    auto *directory = new NotchField(tr("~/Projects/app"), true);
    directory->setObjectName("directory");
    directory->setAccessibleName(tr("Folder"));
    // setDirectory finds the field to update through this property.
    directory->setProperty("window", id);
    directory->setText(window.directory);
    // textEdited fires only for the user's typing, not for setText, so setDirectory writing to the
    // field does not call itself again.
    connect(directory, &QLineEdit::textEdited, this, [this, id](const QString &text) { setDirectory(id, text); });
    layout->addWidget(directory, 1);

    auto *folder = new NotchIconButton("folder");
    folder->setObjectName("folder");
    folder->setAccessibleName(tr("Choose a folder"));
    connect(folder, &QAbstractButton::clicked, this, [this, id] { chooseFolder(id); });
    layout->addWidget(folder);

    // With one window there is no remove button, so the user cannot empty the composition. Going
    // from one window to two gives the first row a button as well, which is why all rows are
    // rebuilt when the number changes.
    if (m_windows.size() >= 2) {
        auto *remove = new NotchIconButton("minus");
        remove->setObjectName("remove");
        remove->setAccessibleName(tr("Remove window"));
        connect(remove, &QAbstractButton::clicked, this, [this, id] { removeWindow(id); });
        layout->addWidget(remove);
    }
    return row;
}

// Matches cards to workspaces by id. The last function passed compares a card's own copy with the
// stored workspace, which tells whether the card still shows it.
void ViewsTab::syncSavedCards()
{
    const QList<Workspace> &workspaces = m_store.workspaces();
    const auto keyOf = [](const Workspace &workspace) { return workspace.id; };
    KeyedRows::sync(m_savedRows, m_cards, workspaces, keyOf, [this](const Workspace &workspace) {
        auto *card = new SavedWorkspaceCard(workspace, m_savedBox);
        connect(card, &SavedWorkspaceCard::openRequested, this, &ViewsTab::openWorkspace);
        connect(card, &SavedWorkspaceCard::deleteRequested, this, &ViewsTab::deleteWorkspace);
        return card;
    }, [](const SavedWorkspaceCard &card, const Workspace &workspace) { return card.workspace() == workspace; });
    // A hidden box takes no room in the layout, so an empty list leaves no gap.
    m_savedBox->setVisible(!workspaces.isEmpty());
}
