/*
 * Builds the card from three switches bound to AppSettings members, a login switch backed by
 * LoginItem instead of the store, and a footer with the index counts and a folder button. The base
 * class keeps the bound switches current, and refresh() adds the counts. A failed login change
 * leaves the card through a signal, while a failed reveal is shown on the card itself.
 */
#include "dashboard/settings/notificationscard.h"

#include "commands/desktopcommands.h"
#include "platform/loginitem.h"
#include "services/storage.h"
#include "store/appstore.h"
#include "store/settingstexts.h"
#include "theme/ds.h"
#include "theme/errorline.h"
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
constexpr qreal kFailureSize = 12;
} // namespace

NotificationsCard::NotificationsCard(AppStore &store, DesktopActions &desktop)
    : SettingsCard(store, QStringLiteral("Notifications & app"))
    , m_desktop(desktop)
{
    bodyLayout()->setSpacing(kSwitchSpacing);
    addContent(settingSwitch(QStringLiteral("Notify when an agent needs permission"), &AppSettings::notifyOnPermission));
    addContent(settingSwitch(QStringLiteral("Notify when an agent finishes"), &AppSettings::notifyOnFinish));
    addContent(settingSwitch(QStringLiteral("Show menu bar icon"), &AppSettings::showMenuBarIcon));

    // Not made with settingSwitch(): its state comes from LoginItem, so it is neither written to
    // the settings nor touched by refresh().
    m_login = new ToggleSwitch(QStringLiteral("Launch at login"), LoginItem::isEnabled());
    m_login->setFont(bodyFont());
    connect(m_login, &QAbstractButton::toggled, this, &NotificationsCard::setLaunchAtLogin);
    addContent(m_login);

    auto *footer = new QWidget;
    auto *footerRow = row(footer);
    m_footer = smallLabel(DS::faint(), false);
    m_footer->setObjectName(QStringLiteral("indexFooter"));
    auto *reveal = new StyledButton(SoftButtonStyle(), QStringLiteral("Reveal data folder"));
    // m_revealFailure is created further down; the lambda reads the member only on a click, when
    // the constructor has set it.
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        m_revealFailure->setError(DesktopCommands::showFolder(m_desktop, Storage::dir(), m_store.home()));
    });
    footerRow->addWidget(m_footer);
    footerRow->addStretch(1);
    footerRow->addWidget(reveal);
    m_reveal = reveal;
    addContent(footer);
    // Why the data folder did not show, under its button.
    m_revealFailure = new ErrorLine(kFailureSize);
    m_revealFailure->setObjectName(QStringLiteral("revealFailure"));
    addContent(m_revealFailure);
}

void NotificationsCard::setLaunchAtLogin(bool enabled)
{
    const auto error = LoginItem::setEnabled(enabled, QCoreApplication::applicationFilePath());
    if (!error)
        return;
    // The switch shows the real state, not the wish that failed.
    const QSignalBlocker blocker(m_login);
    // Without the blocker this would emit toggled and run setLaunchAtLogin() a second time.
    m_login->setChecked(LoginItem::isEnabled());
    emit launchAtLoginFailed(*error);
}

void NotificationsCard::refresh()
{
    SettingsCard::refresh();
    // The label is built without text, so the footer stays empty until the first refresh().
    m_footer->setText(SettingsTexts::indexFooter(m_store.buckets().size(), m_store.sessions().size()));
}
