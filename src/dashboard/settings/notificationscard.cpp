#include "dashboard/settings/notificationscard.h"

#include "desktop/desktopactions.h"
#include "platform/loginitem.h"
#include "services/storage.h"
#include "store/appstore.h"
#include "store/settingstexts.h"
#include "theme/ds.h"
#include "theme/styledbutton.h"
#include "theme/toggleswitch.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kSwitchSpacing = 10;
} // namespace

NotificationsCard::NotificationsCard(AppStore &store, DesktopActions &desktop)
    : SettingsCard(store, QStringLiteral("Notifications & app"))
    , m_desktop(desktop)
{
    bodyLayout()->setSpacing(kSwitchSpacing);
    addContent(settingSwitch(QStringLiteral("Notify when an agent needs permission"), &AppSettings::notifyOnPermission));
    addContent(settingSwitch(QStringLiteral("Notify when an agent finishes"), &AppSettings::notifyOnFinish));
    addContent(settingSwitch(QStringLiteral("Show menu bar icon"), &AppSettings::showMenuBarIcon));

    m_login = new ToggleSwitch(QStringLiteral("Launch at login"), LoginItem::isEnabled());
    m_login->setFont(bodyFont());
    connect(m_login, &QAbstractButton::toggled, this, &NotificationsCard::setLaunchAtLogin);
    addContent(m_login);

    auto *footer = new QWidget;
    auto *footerRow = row(footer);
    m_footer = smallLabel(DS::faint(), false);
    m_footer->setObjectName(QStringLiteral("indexFooter"));
    auto *reveal = new StyledButton(SoftButtonStyle(), QStringLiteral("Reveal data folder"));
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        if (!m_desktop.reveal(Storage::dir()))
            m_desktop.beep();
    });
    footerRow->addWidget(m_footer);
    footerRow->addStretch(1);
    footerRow->addWidget(reveal);
    addContent(footer);
}

void NotificationsCard::setLaunchAtLogin(bool enabled)
{
    const auto error = LoginItem::setEnabled(enabled, QCoreApplication::applicationFilePath());
    if (!error)
        return;
    // The switch shows the real state, not the wish that failed.
    const QSignalBlocker blocker(m_login);
    m_login->setChecked(LoginItem::isEnabled());
    emit launchAtLoginFailed(*error);
}

void NotificationsCard::refresh()
{
    SettingsCard::refresh();
    m_footer->setText(SettingsTexts::indexFooter(m_store.buckets().size(), m_store.sessions().size()));
}
