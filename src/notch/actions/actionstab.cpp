/*
 * Puts a form, two message lines and a list of saved actions into one scroll area and passes what
 * the user does to ActionCommands, together with the store. Adding and removing never touch the
 * rows here: the store's actionsChanged signal is watched by m_refresh, whose callback syncRows
 * brings the list up to date. Add, run and remove all write to the same error line.
 */
#include "notch/actions/actionstab.h"

#include "commands/actioncommands.h"
#include "notch/actions/savedactionrow.h"
#include "notch/notchfield.h"
#include "notch/notchiconbutton.h"
#include "notch/notchscroll.h"
#include "store/appstore.h"
#include "theme/errorline.h"
#include "theme/saveproblemline.h"
#include "theme/savedactionrows.h"
#include "theme/visiblerefresh.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kFormSpacing = 8;
constexpr qreal kErrorSize = 11.5;
}

ActionsTab::ActionsTab(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_desktop(desktop)
    , m_scroll(new NotchScroll(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    auto *form = new QWidget;
    auto *formRow = new QHBoxLayout(form);
    formRow->setContentsMargins(0, 0, 0, 0);
    formRow->setSpacing(kFormSpacing);
    m_name = new NotchField(tr("Action name"));
    m_name->setObjectName("name");
    m_name->setAccessibleDescription(tr("Shown on the action's row"));
    // Both fields have the stretch factor 1, so they share the width that the button leaves.
    formRow->addWidget(m_name, 1);
    m_command = new NotchField(tr("Command"), true);
    m_command->setObjectName("command");
    m_command->setAccessibleDescription(tr("Runs in a terminal window"));
    formRow->addWidget(m_command, 1);
    auto *addButton = new NotchIconButton("plus", true);
    addButton->setObjectName("add");
    addButton->setAccessibleName(tr("Add action"));
    connect(addButton, &QAbstractButton::clicked, this, &ActionsTab::add);
    formRow->addWidget(addButton);
    m_scroll->addWidget(form);
    m_error = new ErrorLine(kErrorSize);
    m_error->setObjectName("actionError");
    m_scroll->addWidget(m_error);
    m_scroll->addWidget(new SaveProblemLine(m_store, AppStore::SavedFile::actions, true));

    // The list is handed the members to call for running and removing, so a row needs no knowledge
    // of the tab.
    m_list = savedActionRows<SavedActionRow>(m_store, this, &ActionsTab::run, &ActionsTab::remove);
    m_list->setObjectName("actionRows");
    m_scroll->addWidget(m_list);

    // syncRows uses m_list, so this has to come after the list is made. The watch covers later
    // changes of the store, and the call below covers the actions it already holds.
    m_refresh = new VisibleRefresh(this, [this] { syncRows(); });
    m_refresh->watch(&m_store, &AppStore::actionsChanged);
    m_refresh->refreshNow();
}

QString ActionsTab::name() const
{
    return m_name->text();
}

QString ActionsTab::command() const
{
    return m_command->text();
}

void ActionsTab::setName(const QString &name)
{
    m_name->setText(name);
}

void ActionsTab::setCommand(const QString &command)
{
    m_command->setText(command);
}

void ActionsTab::add()
{
    // When the command declines, the typed text and the error line stay as they are, so the user
    // can go on editing.
    if (!ActionCommands::add(m_store, m_name->text(), m_command->text()))
        return;
    m_error->setError(QString()); // a failed run's line goes once an act works
    m_name->clear();
    m_command->clear();
}

void ActionsTab::run(const QUuid &action)
{
    // The result is set even when it is empty, which is how a run that works removes the message
    // of an earlier one.
    m_error->setError(ActionCommands::run(m_store, m_desktop, action));
}

QString ActionsTab::error() const
{
    return m_error->error();
}

void ActionsTab::remove(const QUuid &action)
{
    ActionCommands::remove(m_store, action);
    m_error->setError(QString());
}

void ActionsTab::syncRows()
{
    m_list->refresh();
    // The list is hidden while the store holds no action and comes back with the first one; it is
    // refreshed before that, so it does not appear with old rows.
    m_list->setVisible(!m_store.actions().isEmpty());
}
