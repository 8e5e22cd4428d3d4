#pragma once

#include "notch/notchhoverbutton.h"

// The notch's round 26 px icon button: a muted symbol on a clear circle that
// lightens on hover and darkens and shrinks when pressed. The active look (a
// white symbol on white at 14 %) marks a switched-on button, such as the pin
// while the panel is pinned. The symbol can be turned about its centre.
class NotchIconButton : public NotchHoverButton
{
    Q_OBJECT
public:
    explicit NotchIconButton(const QString &symbol, bool active = false, QWidget *parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    qreal symbolRotation() const { return m_rotation; }
    // Degrees, clockwise.
    void setSymbolRotation(qreal degrees);
    // A colour the symbol keeps in every state (a red stop symbol); an
    // invalid colour brings back the muted and white looks.
    void setSymbolColor(const QColor &color);

    // The look at a given state, for the views that draw it themselves.
    static QColor foreground(bool active, bool hovered);
    static qreal fillOpacity(bool active, qreal hover, qreal press);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    bool m_active;
    qreal m_rotation = 0;
    QColor m_symbolColor;
};
