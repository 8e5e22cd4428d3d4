#include "dashboard/actions/actionspage.h"

#include "commands/actioncommands.h"
#include "dashboard/actions/actionrow.h"
#include "desktop/folderchoice.h"
#include "store/appstore.h"
#include "theme/errorline.h"
#include "theme/panelcard.h"
#include "theme/saveproblemline.h"
#include "theme/styledbutton.h"
#include "theme/textfield.h"
#include "theme/themefont.h"
#include "theme/savedactionrows.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// --- style
constexpr qreal kFormPadding = 20;
constexpr int kFormSpacing = 10;
constexpr qreal kFieldSize = 13.5;
constexpr qreal kCommandSize = 13;
constexpr qreal kErrorSize = 12;
}

ActionsPage::ActionsPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : PageFrame(DashPage::actions, store, parent)
    , m_store(store)
    , m_desktop(desktop)
{

    auto *form = new PanelCard(kFormPadding);
    auto *formRow = new QWidget;
    auto *row = new QHBoxLayout(formRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kFormSpacing);
    m_name = new TextField(ThemeFont::system(kFieldSize), tr("Action name"));
    m_name->setObjectName("name");
    m_name->setAccessibleDescription(tr("Shown on the action's row"));
    row->addWidget(m_name, 1, Qt::AlignVCenter);
    m_command = new TextField(ThemeFont::mono(kCommandSize), tr("Command (e.g. pnpm dev)"));
    m_command->setObjectName("command");
    m_command->setAccessibleDescription(tr("Runs in a terminal window"));
    row->addWidget(m_command, 1, Qt::AlignVCenter);
    m_directory = new TextField(ThemeFont::system(kFieldSize), tr("Directory (optional)"));
    m_directory->setObjectName("directory");
    m_directory->setAccessibleDescription(tr("The folder the command runs in"));
    row->addWidget(m_directory, 1, Qt::AlignVCenter);
    auto *folder = new StyledButton(SoftButtonStyle(), {}, "folder");
    folder->setObjectName("folder");
    folder->setAccessibleName(tr("Choose a folder"));
    connect(folder, &QAbstractButton::clicked, this, &ActionsPage::chooseFolder);
    row->addWidget(folder, 0, Qt::AlignVCenter);
    m_add = new StyledButton(DarkButtonStyle(), tr("Add"));
    m_add->setObjectName("add");
    connect(m_add, &QAbstractButton::clicked, this, &ActionsPage::add);
    row->addWidget(m_add, 0, Qt::AlignVCenter);
    form->addContent(formRow);
    m_error = new ErrorLine(kErrorSize);
    m_error->setObjectName("actionError");
    // The form keeps the line's room while it is hidden: a failed Run would
    // otherwise push the rows down under the pointer, and a second click at
    // the same place would miss its button.
    QSizePolicy keptRoom = m_error->sizePolicy();
    keptRoom.setRetainSizeWhenHidden(true);
    m_error->setSizePolicy(keptRoom);
    form->addContent(m_error);
    addSection(form);

    addSection(new SaveProblemLine(store, AppStore::SavedFile::actions));
    // Thousands of saved actions cost only the rows in sight.
    m_list = savedActionRows<ActionRow>(m_store, this, &ActionsPage::run, &ActionsPage::remove);
    addSection(m_list);

    watch(&m_store, &AppStore::actionsChanged);
    // The list's height changes with every add and delete: the sections
    // above it keep their pixels instead of being repainted each time.
    content()->setAttribute(Qt::WA_StaticContents);
}

QString ActionsPage::name() const
{
    return m_name->text();
}

QString ActionsPage::command() const
{
    return m_command->text();
}

QString ActionsPage::directory() const
{
    return m_directory->text();
}

void ActionsPage::setName(const QString &name)
{
    m_name->setText(name);
}

void ActionsPage::setCommand(const QString &command)
{
    m_command->setText(command);
}

void ActionsPage::setDirectory(const QString &directory)
{
    m_directory->setText(directory);
}

void ActionsPage::add()
{
    if (!ActionCommands::add(m_store, m_name->text(), m_command->text(), m_directory->text()))
        return;
    m_error->setError(QString()); // a failed run's line goes once an act works
    m_name->clear();
    m_command->clear();
    m_directory->clear();
}

void ActionsPage::chooseFolder()
{
    QPointer<ActionsPage> self(this);
    const auto chosen = FolderChoice::choose(m_desktop, window(), m_store.home());
    if (self && chosen)
        m_directory->setText(*chosen);
}

void ActionsPage::run(const QUuid &action)
{
    m_error->setError(ActionCommands::run(m_store, m_desktop, action));
}

QString ActionsPage::error() const
{
    return m_error->error();
}

void ActionsPage::remove(const QUuid &action)
{
    // The keyboard goes on with the next action (else the one before, else
    // the form's Add button): given before the row goes, so that it never
    // passes through the sidebar on the way.
    QWidget *focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused))
        neighbourOf(action)->setFocus(Qt::OtherFocusReason);
    ActionCommands::remove(m_store, action);
    m_error->setError(QString());
}

QWidget *ActionsPage::neighbourOf(const QUuid &action) const
{
    const QList<SavedAction> &actions = m_store.actions();
    QUuid neighbour;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i].id != action)
            continue;
        if (i + 1 < actions.size())
            neighbour = actions[i + 1].id;
        else if (i > 0)
            neighbour = actions[i - 1].id;
    }
    if (QWidget *row = m_list->rows().value(neighbour))
        if (auto *button = row->findChild<QAbstractButton *>(QStringLiteral("delete")))
            return button;
    return m_add;
}

void ActionsPage::refresh()
{
    m_list->refresh();
    m_list->setVisible(!m_store.actions().isEmpty());
}
