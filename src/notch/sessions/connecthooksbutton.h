#pragma once

#include <QAbstractButton>

class ElidedLabel;

// The row that offers to connect the hooks: a symbol, what connecting gives,
// and "Connect", on a faint rounded box. Its texts are plain: the "&" in
// them is shown, not taken as a mnemonic. While the hooks are being written
// it reads "Connecting…" and keeps the focus (its owner ignores presses
// meanwhile rather than disabling it).
class ConnectHooksButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ConnectHooksButton(QWidget *parent = nullptr);

    void setConnecting(bool connecting);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ElidedLabel *m_action;
    bool m_connecting = false;
};
