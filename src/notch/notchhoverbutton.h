#pragma once

#include "theme/spring.h"

#include <QAbstractButton>
#include <QVariantAnimation>

#include <optional>

class SpringAnimation;

// The base of the notch's symbol buttons: a symbol, a hover amount that eases
// in and out while the pointer is over the button, and a press amount that
// follows the press (on a spring when one is given, else at once). Both run
// only while the button is visible; hidden, they jump to their targets.
class NotchHoverButton : public QAbstractButton
{
    Q_OBJECT
public:
    NotchHoverButton(const QString &symbol, std::optional<Spring> pressSpring, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    bool isHovered() const { return m_hovered; }
    // 0..1, animated.
    qreal hoverAmount() const { return m_hover; }
    qreal pressAmount() const { return m_press; }
    // The escaped tooltip of a fixed or outside text (empty: none).
    void setTip(const QString &text);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setHovered(bool hovered);
    void pressChanged(bool down);

    QString m_symbol;
    bool m_hovered = false;
    qreal m_hover = 0;
    qreal m_press = 0;
    QVariantAnimation m_hoverAnimation;
    SpringAnimation *m_pressAnimation = nullptr;
    QString m_tipName; // the accessible name the tip gave
};
