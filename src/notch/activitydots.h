#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// Three small dots of one colour, the lit one stepping from left to right:
// marks a working session. It steps only while it is on screen.
class ActivityDots : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kStepMs = 280;

    explicit ActivityDots(const QColor &color, QWidget *parent = nullptr);

    int phase() const { return m_phase; }
    bool isStepping() const { return m_timer.isActive(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    int m_phase = 0;
    QTimer m_timer;
};
