#pragma once

#include <QAbstractButton>

class SpringAnimation;

// A settings toggle drawn as a switch: the label (plain text, one line,
// "…" when cut) on the left, the switch at the right edge. The knob slides
// on a spring while the switch is visible and jumps while it is hidden.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr qreal kTrackWidth = 36;
    static constexpr qreal kTrackHeight = 20;
    static constexpr qreal kKnobInset = 2;

    explicit ToggleSwitch(const QString &label = {}, bool checked = false, QWidget *parent = nullptr);

    // 0 with the knob on the left (off), 1 on the right (on).
    qreal knobPosition() const { return m_position; }
    bool isAnimating() const;

    QRectF trackRect() const;
    // The switch alone, at position 0..1, in track.
    static void paintSwitch(QPainter &painter, const QRectF &track, qreal position, bool enabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // The label's lines at the current width: two at most, the second
    // ending in "…" when even two are too few.
    QStringList labelLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Called by every setChecked(), also with signals blocked: the knob
    // follows the state, never only the toggled() signal.
    void checkStateSet() override;
    void nextCheckState() override;
    void hideEvent(QHideEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void follow(bool checked);

    qreal m_position = 0;
    SpringAnimation *m_slide = nullptr;
};
