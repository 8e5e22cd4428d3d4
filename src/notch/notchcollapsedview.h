#pragma once

#include "notch/notchglance.h"
#include "theme/paintedparts.h"

#include <QSizeF>
#include <QWidget>

class ActivityDots;
class AgentIcon;
class AttentionMark;

// The collapsed notch between the root view's ear margins: the gap of the
// notch flanked by two ears (the headline agent with its dots on the left;
// the attention mark, the working count or an idle dot on the right), closed
// when nothing is going on. On a screen without a notch the product name is
// written into the tab. A screen reader reads it as a label that says what
// the ears show ("Claude working, 2 sessions working").
class NotchCollapsedView : public QWidget, public PaintedFigure
{
    Q_OBJECT
public:
    explicit NotchCollapsedView(QWidget *parent = nullptr);

    void setGlance(const NotchGlance &glance);
    void setNotch(const QSizeF &notchSize, bool hasNotch);
    const NotchGlance &glance() const { return m_glance; }
    // Width and height of the look: the notch plus both ears.
    QSizeF contentSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeChildren();
    QRectF rightEar() const;
    QRectF idleDotRect() const;
    // Where the product name is written on a screen without a notch (kept until the next resize).
    QRectF productNameRect() const;

    NotchGlance m_glance;
    QSizeF m_notchSize{200, 32};
    bool m_hasNotch = true;
    AgentIcon *m_icon;
    ActivityDots *m_dots;
    AttentionMark *m_mark;
    mutable QRectF m_productNameRect;
};
