#pragma once

#include "theme/paintedparts.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QVariantAnimation;

class CapsuleLabel;
class ElidedLabel;
class RollingText;

// A one-line figure that shrinks to fit its width, down to a floor of its
// font size, before it is cut with "…". A new figure rolls its changed digits
// into place while the label shows (see RollingText).
class FigureLabel : public QWidget, public PaintedFigure
{
    Q_OBJECT
public:
    FigureLabel(const QFont &font, const QColor &color, qreal floor, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The width of the whole text at full size, and at the floor size.
    qreal fullWidth() const;
    qreal floorWidth() const;
    // The scale of the font (1 down to the floor), the font and the text as
    // drawn at the current width.
    qreal shownScale() const;
    // The scale at which the figure would fit its width by itself.
    qreal fittingScale() const;
    // The largest scale the figure shows at, so that figures side by side
    // can share one size (1: its full size when it fits).
    void setScaleCap(qreal cap);

signals:
    // The cap changed: the figure shows at another size.
    void scaleCapChanged();

public:
    QFont shownFont() const;
    QString shownText() const;
    bool isElided() const { return shownText() != m_text; }
    bool isRolling() const;
    // The roll's motion, for a test to step through its frames.
    QVariantAnimation &rollMotion();
    // The distance from the top to the baseline of the full-size text.
    int baseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The scale, font and text that fit the width, worked out once for each
    // text and width (a roll paints many frames of the same figure).
    struct Fit
    {
        QString text;
        int width = -1;
        qreal scale = 1;
        qreal fitting = 1; // the scale before the cap
        QFont font;
        QString shown;
    };
    const Fit &fit() const;
    void publishText();

    QString m_text;
    QFont m_font;
    QColor m_color;
    qreal m_floor;
    qreal m_cap = 1;
    qreal m_fullWidth = 0;
    qreal m_floorWidth = 0;
    int m_baseline;
    mutable Fit m_fit;
    RollingText *m_rolling;
};

// A line of a tile that places its two parts itself, on every change of
// its width or its texts.
class KPILine : public QWidget
{
    Q_OBJECT
protected:
    explicit KPILine(QWidget *parent);
    // After the texts changed: a new size hint and the parts placed again.
    void relayout();
    virtual void place() = 0;
    void resizeEvent(QResizeEvent *event) override;
};

// A tile's headline: the figure with its qualifier beside it on one baseline.
// When the width runs short the figure shrinks towards its floor size to keep
// the qualifier whole; where even that leaves too little room the qualifier
// goes whole (never a bare figure of it beside the figure), and only below its
// floor size is the figure cut. No figure ever loses digits.
class KPIValue : public KPILine
{
    Q_OBJECT
public:
    explicit KPIValue(bool onHero, QWidget *parent = nullptr);

    void setTexts(const QString &value, const QString &sub);
    FigureLabel *figure() const { return m_value; }
    ElidedLabel *qualifier() const { return m_sub; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void place() override;
    int qualifierWidth() const;

    FigureLabel *m_value;
    ElidedLabel *m_sub;
    QString m_subText;
};

// A tile's bottom line: a caption on the left and a status pill at the
// trailing edge. The pill stays whole; the caption wraps between words when
// the width runs short (up to three lines), and only then is cut.
class KPIFooter : public KPILine
{
    Q_OBJECT
public:
    explicit KPIFooter(bool onHero, QWidget *parent = nullptr);

    void setTexts(const QString &left, const QString &right);
    ElidedLabel *caption() const { return m_left; }
    CapsuleLabel *pill() const { return m_right; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The lines the caption needs at the footer's present width (1 to 3),
    // and the lines the footer is tall for (tiles side by side share it).
    int linesNeeded() const;
    void setLines(int lines);

private:
    void place() override;
    int captionWidth(int width) const;

    int m_lines = 1;
    ElidedLabel *m_left;
    CapsuleLabel *m_right;
};
