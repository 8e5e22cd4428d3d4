#pragma once

#include "core/appsettings.h"
#include "dashboard/pageframe.h"

#include <QList>
#include <QLocale>
#include <QPointer>

#include <optional>

class AppStore;
class DesktopActions;
class ElidedLabel;
class KPICard;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class StyledButton;
class ToggleSwitch;

// The settings page: Claude Code's hooks and the listener, the always-allow
// rules, targets and limits, the version, the notch, notifications, the tray
// icon and launch at login. Every control writes its member of the store's
// settings at once; the store clamps and saves.
class SettingsPage : public PageFrame
{
    Q_OBJECT
public:
    SettingsPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    // The last failure of a hooks action or of launch at login; none when the
    // page was built or after a hooks action succeeded.
    const std::optional<QString> &hookError() const { return m_hookError; }

    // The rule as a row shows it: "|" between tool and summary as two spaces.
    static QString ruleDisplay(const QString &rule);
    static QString explanation(qint64 port);
    // "Index: <grouped buckets> usage buckets · <sessions> sessions".
    static QString indexFooter(qsizetype buckets, qsizetype sessions, const QLocale &locale = QLocale());


private:
    struct NumberRow
    {
        QLineEdit *field;
        double AppSettings::*member;
    };

    KPICard *buildHooksCard();
    KPICard *buildTargetsCard();
    KPICard *buildNotchCard();
    KPICard *buildAppCard();
    QWidget *numberRow(const QString &label, double AppSettings::*member);
    ToggleSwitch *settingSwitch(const QString &label, bool AppSettings::*member);
    void commitNumber(const NumberRow &row);

    void connectHooks();
    void disconnectHooks();
    void setLaunchAtLogin(bool enabled);
    void removeRule(const QString &rule);
    void setHookError(std::optional<QString> error);

    void refresh() override;
    void refreshRules();

    AppStore &m_store;
    DesktopActions &m_desktop;
    std::optional<QString> m_hookError;

    KPICard *m_hooksCard = nullptr;
    QLabel *m_explanation = nullptr;
    QWidget *m_dot = nullptr;
    QLabel *m_listenerText = nullptr;
    StyledButton *m_disconnect = nullptr;
    StyledButton *m_connect = nullptr;
    QWidget *m_listenerErrorRow = nullptr;
    QLabel *m_listenerError = nullptr;
    QLabel *m_hookErrorLabel = nullptr;
    QWidget *m_rulesBox = nullptr;
    QVBoxLayout *m_rulesLayout = nullptr;
    QStringList m_shownRules;
    QList<NumberRow> m_numbers;
    QList<QPair<ToggleSwitch *, bool AppSettings::*>> m_switches;
    ToggleSwitch *m_login = nullptr;
    QLabel *m_footer = nullptr;
};
