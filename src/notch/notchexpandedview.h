#pragma once

#include "notch/notchviewfactory.h"

#include <QWidget>

#include <optional>

class NotchController;
class QSpacerItem;
class QVBoxLayout;

// The expanded notch: below the notch, the header, the selected tab's view
// and the tab bar, 640 wide and as high as its content. The tab's view is
// built afresh whenever the selected tab changes. The tab bar floats 12 above
// the lower edge of the frame the panel shows: while that frame moves (to the
// height of another tab) the bar rides its edge, over the content or above
// empty glass, and the view may be taller than its content meanwhile.
class NotchExpandedView : public QWidget
{
    Q_OBJECT
public:
    NotchExpandedView(NotchController &controller, const NotchViewFactory &factory, QWidget *parent = nullptr);

    QWidget *tabView() const { return m_tab; }
    QWidget *tabBar() const { return m_bar; }
    void setNotchHeight(qreal height);
    // The lower edge of the frame shown, in this view's coordinates; none:
    // the view's own lower edge (settled).
    void setShownBottom(std::optional<qreal> bottom);
    qreal shownBottom() const;
    // The rows from here down hold only the tab bar and its shadow.
    int footerTop() const;
    // Puts the keyboard focus, with its ring, on the first card waiting for
    // an answer, else on the selected tab's button; once shown, when hidden.
    void focusEntry();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildTab();
    void placeBar();

    NotchController &m_controller;
    const NotchViewFactory &m_factory;
    QVBoxLayout *m_layout;
    QSpacerItem *m_top;
    QWidget *m_tab = nullptr;
    QWidget *m_bar = nullptr;
    QWidget *m_barShadow = nullptr;
    std::optional<qreal> m_shownBottom;
    bool m_focusEntryDue = false;
};
