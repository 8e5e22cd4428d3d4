#pragma once

#include "notch/notchtab.h"

#include <QWidget>

// Stand-in for a notch tab that is not built yet: the tab's title on a card.
class NotchTabPlaceholder : public QWidget
{
    Q_OBJECT
public:
    NotchTabPlaceholder(NotchTab tab, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NotchTab m_tab;
};
