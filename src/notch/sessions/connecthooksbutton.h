#pragma once

#include <QAbstractButton>

// The row that offers to connect the hooks: a symbol, what connecting gives,
// and "Connect", on a faint rounded box. Its texts are plain: the "&" in
// them is shown, not taken as a mnemonic.
class ConnectHooksButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ConnectHooksButton(QWidget *parent = nullptr);

    static QString explanation();

protected:
    void paintEvent(QPaintEvent *event) override;
};
