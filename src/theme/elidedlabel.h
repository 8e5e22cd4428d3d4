#pragma once

#include "core/hiddencharacters.h"
#include "theme/paintedparts.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <array>

// A label for outside text: always plain text, never a link or markup. With
// one line (the default) tabs and line breaks show as spaces and the text
// ends in "…" when it does not fit; with more lines it wraps at word
// boundaries (anywhere inside a word too long for a line) and the last
// allowed line ends in "…". It elides again on every resize. A command wraps
// at spaces (or inside a word too long for a line), never after a hyphen, so
// "rm -rf" never reads as "rm -" and "rf"; it is laid out left to right,
// each run of right-to-left letters isolated so that it cannot move the
// words and digits around it. Parts of the text can be marks (code points,
// folds) rather than text: they are drawn in the mark colour.
class QPainter;

class ElidedLabel : public QWidget, public PaintedFigure
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The text and where it holds marks.
    void setText(const QString &text, const HiddenCharacters::Spans &marks);
    const HiddenCharacters::Spans &marks() const { return m_marks; }
    QColor markColor() const { return m_markColor; }
    void setMarkColor(const QColor &color);
    int maximumLines() const { return m_maxLines; }
    // At least 1.
    void setMaximumLines(int lines);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // A wrapping label asks for the text's natural width up to this width
    // (320 by default) and wraps beyond it; the layout may give it less.
    void setPreferredWrapWidth(qreal width);

    enum class Wrap { words, command };
    Wrap wrap() const { return m_wrap; }
    void setWrap(Wrap wrap);

    struct Layout {
        QStringList lines;
        bool elided = false;   // the last line ends in "…" in place of text
        // Where each line starts in the text: its characters (but the "…"
        // that ends an elided line) are the text's from there on.
        QList<qsizetype> starts;
    };
    // The lines text takes in font at width, at most maxLines of them.
    static Layout layoutLines(const QString &text, const QFont &font, qreal width, int maxLines,
                              Wrap wrap = Wrap::words);

    // The lines as shown at the current width.
    QStringList visibleLines() const { return currentLayout().lines; }
    bool isElided() const { return currentLayout().elided; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    QSize measuredSizeHint() const;
    void drawCommandLine(QPainter &painter, const QRectF &box, int line) const;
    const Layout &currentLayout() const;

    QString m_text;
    int m_maxLines = 1;
    Wrap m_wrap = Wrap::words;
    qreal m_preferredWrapWidth;
    HiddenCharacters::Spans m_marks;
    QColor m_color;
    QColor m_markColor;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Laid out again when the width differs (a hidden widget gets no resize event).
    mutable Layout m_layout;
    mutable int m_layoutWidth = -1;
    // The line counts heightForWidth gave for the last few widths.
    struct Measured
    {
        int width = -1;
        int lines = 1;
    };
    mutable std::array<Measured, 4> m_measured;
    mutable QSize m_sizeHint; // kept until the text, the font or the margins change
    mutable int m_nextMeasured = 0;
};
