/*
 * Lays the cards out as sections, ties the store's signals to one refresh that walks m_cards, and
 * hands login failures to the hooks card, whose error hookError() returns.
 */
#include "dashboard/settings/settingspage.h"

#include "dashboard/settings/equalcolumns.h"
#include "dashboard/settings/hookscard.h"
#include "dashboard/settings/notchsettingscard.h"
#include "dashboard/settings/notificationscard.h"
#include "dashboard/settings/targetscard.h"
#include "dashboard/settings/updatescard.h"
#include "store/appstore.h"
#include "theme/saveproblemline.h"

namespace {
// --- style
constexpr int kCardSpacing = 18;

QWidget *pair(QWidget *left, QWidget *right)
{
    auto *box = new QWidget;
    auto *layout = new EqualColumns(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCardSpacing);
    layout->addWidget(left);
    layout->addWidget(right);
    return box;
}
} // namespace

SettingsPage::SettingsPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : PageFrame(DashPage::settings, store, parent)
{
    addSection(new SaveProblemLine(store, AppStore::SavedFile::settings));
    m_hooks = new HooksCard(store);
    auto *targets = new TargetsCard(store);
    addSection(pair(m_hooks, targets));
    addSection(new UpdatesCard);
    auto *notch = new NotchSettingsCard(store);
    auto *app = new NotificationsCard(store, desktop);
    addSection(pair(notch, app));
    // UpdatesCard stays out of the list: it is no SettingsCard, and its text is fixed when it is
    // built.
    m_cards = {m_hooks, targets, notch, app};
    // Both kinds of failure share the hooks card's one error, so the prefix tells this one from a
    // hooks failure.
    connect(app, &NotificationsCard::launchAtLoginFailed, m_hooks,
            [this](const QString &error) { m_hooks->setError(QStringLiteral("Launch at login: ") + error); });

    // The braced list deduces a single pointer type, so a signal added here must have the same
    // signature as the others.
    for (auto signal : {&AppStore::hooksInstalledChanged, &AppStore::hookServerRunningChanged,
                        &AppStore::hookServerErrorChanged, &AppStore::hookOperationChanged, &AppStore::settingsChanged,
                        &AppStore::bucketsChanged, &AppStore::sessionsChanged})
        watch(&store, signal);
    // Has to come after m_cards is filled, because refresh() walks that list and would update
    // nothing while it is empty.
    refresher()->refreshNow();
}

const std::optional<QString> &SettingsPage::hookError() const
{
    return m_hooks->error();
}

void SettingsPage::refresh()
{
    for (SettingsCard *card : std::as_const(m_cards))
        card->refresh();
}
