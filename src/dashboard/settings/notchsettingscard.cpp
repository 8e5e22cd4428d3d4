/*
 * Fills a card with two switches and a minutes field, each bound by member pointer to one
 * AppSettings member; the base class saves and refreshes them, so only a constructor is needed
 * here.
 */
#include "dashboard/settings/notchsettingscard.h"

#include "theme/toggleswitch.h"

#include <QVBoxLayout>

namespace {
// --- style
constexpr int kSwitchSpacing = 10;
} // namespace

NotchSettingsCard::NotchSettingsCard(AppStore &store)
    : SettingsCard(store, QStringLiteral("Notch"))
{
    bodyLayout()->setSpacing(kSwitchSpacing);
    addContent(settingSwitch(QStringLiteral("Expand on hover"), &AppSettings::hoverToExpand));
    addContent(settingSwitch(QStringLiteral("Open automatically when an agent needs permission"),
                             &AppSettings::expandOnPermission));
    addContent(numberRow(QStringLiteral("Keep finished sessions visible (minutes)"), &AppSettings::activeWindowMinutes));
}
