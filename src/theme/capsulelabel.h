#pragma once

#include "theme/paintedparts.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QWidget>

// One line of plain text on a capsule. When given less width than it asks
// for, the text is cut at the tail with "…". Its accessible name is the
// whole text, or the words given for it (a count "1/3" said "1 of 3
// working"); while cut, its accessible description is the text as shown.
class CapsuleLabel : public QWidget, public PaintedFigure
{
    Q_OBJECT
public:
    CapsuleLabel(const QString &text, const QFont &font, const QMarginsF &padding, const QColor &textColor,
                 const QColor &fill, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // What a screen reader says for the text; empty: the text itself.
    void setSpokenText(const QString &spoken);
    void setColors(const QColor &textColor, const QColor &fill);
    QColor textColor() const { return m_textColor; }
    QColor fillColor() const { return m_fill; }
    // The text as drawn at the current width, and whether it was cut.
    QString shownText() const;
    bool isElided() const;
    // How far it has entered, 0 to 1: drawn faded by that much and scaled
    // from 90 % about its centre. Its size in a layout does not change.
    void setPresence(qreal presence);
    qreal presence() const { return m_presence; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void publishText();

    QString m_text;
    QString m_spoken;
    QFont m_font;
    QMarginsF m_padding;
    QColor m_textColor;
    QColor m_fill;
    qreal m_presence = 1;
};
