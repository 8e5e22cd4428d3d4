#pragma once

#include "notch/notchhoverbutton.h"

// A button of the notch tab bar: a symbol in a 34 × 28 capsule that lightens
// on hover (unless it is the selected tab, whose fill is the bar's sliding
// highlight) and shrinks a little while pressed. The sessions button can
// carry the orange dot of a waiting prompt.
class TabIcon : public NotchHoverButton
{
    Q_OBJECT
public:
    static constexpr int kWidth = 34;
    static constexpr int kHeight = 28;

    explicit TabIcon(const QString &symbol, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool hasDot() const { return m_dot; }
    void setDot(bool dot);

    // hover: 0..1 as it eases in.
    static qreal fillOpacity(bool selected, qreal hover, bool pressed);
    static QColor foreground(bool selected, bool hovered);
    // Where the dot sits: at the symbol's top right, 3 px right and 2 px up.
    static QRectF dotRect();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    bool m_selected = false;
    bool m_dot = false;
};
