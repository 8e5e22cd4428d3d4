#pragma once

#include "core/permissiondecision.h"
#include "core/permissionrequest.h"

#include <QWidget>

class AppStore;
class ArmingGuard;
class ElidedLabel;
class PreviewLabel;
class QLabel;
class StyledButton;

// One pending permission prompt: the folder and tool, the call's summary on
// at most two lines (the whole request in its tooltip), and Deny, Always
// allow and Allow. A prompt is answered once; later clicks do nothing. The
// row takes an answer (click, Space or Return) only once it has been in
// sight where it is for its arming time, its answers dimmed until then.
class PermissionRow : public QWidget
{
    Q_OBJECT
public:
    PermissionRow(AppStore &store, const PermissionRequest &request, QWidget *parent = nullptr);

    const PermissionRequest &request() const { return m_request; }
    QString headline() const;
    ElidedLabel *summary() const;
    PreviewLabel *preview() const { return m_summary; }
    StyledButton *denyButton() const { return m_deny; }
    StyledButton *alwaysButton() const { return m_always; }
    StyledButton *allowButton() const { return m_allow; }
    ArmingGuard *armingGuard() const { return m_guard; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void answer(PermissionDecision decision);

    AppStore &m_store;
    PermissionRequest m_request;
    QLabel *m_headline;
    PreviewLabel *m_summary;
    StyledButton *m_deny;
    StyledButton *m_always;
    StyledButton *m_allow;
    ArmingGuard *m_guard;
    bool m_answered = false;
};
