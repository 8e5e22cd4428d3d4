#pragma once

#include "theme/spring.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <optional>

// How a capsule button looks at rest and while pressed.
struct ButtonStyle {
    QFont font;
    QColor foreground;
    QColor fill;
    qreal pressedFillOpacity = 1;
    qreal pressedScale = 1;
    qreal horizontalPadding = 0;
    qreal height = 0;
    bool outlined = false;                // 1 px DS.border inside the edge
    bool symbolAfterText = false;         // a menu's chevron follows its text
    std::optional<Spring> pressSpring;    // none: the press changes at once
};

// The primary button: white 13.5 px semibold on DS.ink, 36 px high; pressed
// it dims to 80 % and shrinks to 96 % on a spring.
struct DarkButtonStyle : ButtonStyle {
    DarkButtonStyle();
};

// The secondary button: DS.text 13 px medium on white with an outline, 32 px
// high; pressed it dims to 60 % and shrinks to 97 %.
struct SoftButtonStyle : ButtonStyle {
    SoftButtonStyle();
};

// A capsule button drawn in a ButtonStyle, labelled with text, a symbol, or
// both (symbol first, or after the text when the style says so).
class StyledButton : public QAbstractButton
{
    Q_OBJECT
public:
    StyledButton(const ButtonStyle &style, const QString &text, const QString &symbol = {},
                 QWidget *parent = nullptr);

    void setForeground(const QColor &color);
    QString symbol() const { return m_symbol; }
    // 0 at rest, 1 fully pressed (animated for springy styles).
    qreal pressAmount() const { return m_press; }

    static void paint(QPainter &painter, const QRectF &rect, const ButtonStyle &style, const QString &text,
                      const QString &symbol, const QColor &foreground, qreal press);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void pressChanged(bool down);

    ButtonStyle m_style;
    QString m_symbol;
    QColor m_foreground;
    qreal m_press = 0;
    SpringAnimation *m_pressAnimation = nullptr;
};
