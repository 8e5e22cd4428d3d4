#pragma once

#include "dashboard/settings/settingscard.h"
#include "store/hookoperation.h"

#include <QStringList>

class ColourDot;
class RulesList;
class StyledButton;

// The settings card for Claude Code's hooks: whether they are installed, the
// listener they talk to, the last failure of a hooks action, and the
// always-allow rules with a button to remove each. While a hooks action runs
// its button keeps the focus (it ignores presses rather than being disabled);
// screen readers hear the outcome: the new status, or the failure as an alert.
class HooksCard : public SettingsCard
{
    Q_OBJECT
public:
    explicit HooksCard(AppStore &store);

    // The last failure shown on the card; none when it was built or after a
    // hooks action succeeded.
    const std::optional<QString> &error() const { return m_error; }
    void setError(std::optional<QString> error);

    void refresh() override;

private:
    void connectHooks();
    void disconnectHooks();
    // Shows how a hooks action ended and tells screen readers.
    void finish(const HookOutcome &outcome);

    std::optional<QString> m_error;
    QLabel *m_explanation = nullptr;
    ColourDot *m_dot = nullptr;
    QLabel *m_listenerText = nullptr;
    StyledButton *m_disconnect = nullptr;
    StyledButton *m_connect = nullptr;
    QWidget *m_listenerErrorRow = nullptr;
    QLabel *m_listenerError = nullptr;
    QLabel *m_errorLabel = nullptr;
    RulesList *m_rules = nullptr;
};
