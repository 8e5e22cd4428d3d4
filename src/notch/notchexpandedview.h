#pragma once

#include "notch/notchviewfactory.h"

#include <QWidget>

class NotchController;
class QSpacerItem;
class QVBoxLayout;

// The expanded notch: below the notch, the header, the selected tab's view
// and the tab bar, 640 wide and as high as its content. The tab's view is
// built afresh whenever the selected tab changes.
class NotchExpandedView : public QWidget
{
    Q_OBJECT
public:
    NotchExpandedView(NotchController &controller, const NotchViewFactory &factory, QWidget *parent = nullptr);

    QWidget *tabView() const { return m_tab; }
    void setNotchHeight(qreal height);

private:
    void buildTab();

    NotchController &m_controller;
    const NotchViewFactory &m_factory;
    QVBoxLayout *m_layout;
    QSpacerItem *m_top;
    QWidget *m_tab = nullptr;
};
