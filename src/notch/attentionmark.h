#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The orange exclamation mark of the collapsed notch, pulsing while it is on
// screen (and only then).
class AttentionMark : public QWidget
{
    Q_OBJECT
public:
    explicit AttentionMark(QWidget *parent = nullptr);

    bool isPulsing() const { return m_pulse.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation m_pulse;
};
