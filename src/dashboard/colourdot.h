#pragma once

#include <QColor>
#include <QWidget>

class QFont;
class QLabel;

// A filled circle of one colour: the agent's or a column's dot.
class ColourDot : public QWidget
{
    Q_OBJECT
public:
    ColourDot(int side, const QColor &color = Qt::transparent, QWidget *parent = nullptr);
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// A label for outside text in one font and colour: always plain text.
QLabel *plainTextLabel(const QFont &font, const QColor &color, const QString &text = {});
