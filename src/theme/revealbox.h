#pragma once

#include <QVariantAnimation>
#include <QWidget>

// Shows or hides its one child by growing or shrinking its own height between
// 0 and the child's (plus a gap above it) over an ease-out; the child keeps its
// full height and is clipped meanwhile. Closed and settled, the box is hidden,
// so a layout gives it no spacing either. Not visible, it changes at once.
class RevealBox : public QWidget
{
    Q_OBJECT
public:
    RevealBox(QWidget *content, int gapAbove, int durationMs, QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    // Animated only when asked and the box's parent is visible.
    void setOpen(bool open, bool animated = true);
    // How much of the way open it is now, 0 to 1.
    qreal openness() const { return m_openness; }
    QVariantAnimation &motion() { return m_motion; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setOpenness(qreal openness);
    int contentHeight() const;
    int fullHeight() const;

    QWidget *m_content;
    int m_gap;
    int m_durationMs;
    bool m_open = false;
    qreal m_openness = 0;
    QVariantAnimation m_motion;
};
