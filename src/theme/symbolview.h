/*
 * Declares a widget that keeps a symbol's name, size, colour and weight between paints.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// One symbol (see Symbols) drawn at a size in one colour.
class SymbolView : public QWidget
{
    Q_OBJECT
public:
    SymbolView(const QString &symbol, qreal size, const QColor &color, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    void setColor(const QColor &color);
    void setWeight(QFont::Weight weight);
    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    // Set once by the constructor and used for the size hint; painting fits the symbol to the
    // widget's actual rectangle.
    qreal m_size;
    QColor m_color;
    QFont::Weight m_weight = QFont::Normal;
};
