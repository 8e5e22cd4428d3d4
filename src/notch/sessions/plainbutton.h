#pragma once

#include <QAbstractButton>
#include <QColor>

// A borderless button of the notch cards: an optional symbol and a text in
// one colour, a little brighter under the pointer. The text is shown as
// given: no character becomes a mnemonic.
class PlainButton : public QAbstractButton
{
    Q_OBJECT
public:
    PlainButton(const QString &symbol, const QString &text, const QFont &font, const QColor &color,
                QWidget *parent = nullptr);

    // The text as shown. Kept apart from QAbstractButton::text, which would
    // take the character after an "&" as a mnemonic.
    QString label() const { return m_label; }
    void setLabel(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_symbol;
    QString m_label;
    QColor m_color;
    bool m_hovered = false;
};
