#pragma once

#include <QAbstractButton>

// The selection box of table rows and of their select-all header: a 16 px
// rounded square, dark with a white check mark when checked, white when not.
class CheckBox : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kSide = 16;

    explicit CheckBox(bool checked = false, QWidget *parent = nullptr);

    // Paints the box in side × side at the top-left of face.
    static void paint(QPainter &painter, const QRectF &face, bool checked);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    static void paintBox(QPainter &painter, const QRectF &box, bool checked);

};
