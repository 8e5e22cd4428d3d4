#pragma once

#include <QLineEdit>

// The single-line text field of the notch tabs: typed text in the notch's
// text colour (monospaced for commands and paths), a faint placeholder, on a
// dark rounded well with a faint border, 30 px high. A press in it gives the
// panel the keyboard (the notch controller does that for every field).
class NotchField : public QLineEdit
{
    Q_OBJECT
public:
    NotchField(const QString &placeholder, bool mono = false, QWidget *parent = nullptr);

    bool isMono() const { return m_mono; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_mono;
};
