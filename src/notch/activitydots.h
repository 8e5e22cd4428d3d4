#pragma once

#include <QColor>
#include <QWidget>

// Three small dots of one colour, the lit one stepping from left to right:
// marks a working session. It steps only while it is on screen, on the
// motion clock, so every shown set of dots steps in the same wake (and in
// the same phase) as the others and as the working badge's pulse.
class ActivityDots : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kStepMs = 280;
    static constexpr int kStepTicks = 4; // of the motion clock

    explicit ActivityDots(const QColor &color, QWidget *parent = nullptr);
    ~ActivityDots() override;

    int phase() const { return m_phase; }
    bool isStepping() const { return m_stepping; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void stepAt(qint64 tick);
    void step(bool on);

    QColor m_color;
    int m_phase = 0;
    bool m_stepping = false;
};
