#pragma once

#include "theme/paintedparts.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class SpringAnimation;

// A capsule segmented picker: one segment per option, in order; the
// selected segment sits on a white capsule that slides to a newly chosen
// segment. A selection that is none of the options shows no capsule.
// Screen readers see a group of radio buttons (PaintedParts), named by the
// widget's accessible name: set it to what the picker switches.
class Segmented : public QWidget, public PaintedParts
{
    Q_OBJECT
public:
    using Label = std::function<QString(const QVariant &)>;

    Segmented(const QVariantList &options, const QVariant &selection, Label label = {}, QWidget *parent = nullptr);

    QVariantList options() const { return m_options; }
    QVariant selection() const { return m_selection; }
    // Sets the selection from outside; no signal.
    void setSelection(const QVariant &selection);
    std::optional<int> selectedIndex() const;
    // Chooses the option at index as a click on its segment does.
    void choose(int index);
    // The text a segment shows for option.
    QString labelFor(const QVariant &option) const;

    // Segment frames in widget coordinates, and where the capsule is drawn now
    // (none when nothing is selected).
    QList<QRectF> segmentRects() const;
    std::optional<QRectF> capsuleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int partCount() const override { return int(m_options.size()); }
    Part part(int index) const override;
    void pressPart(int index) override { choose(index); }
    std::optional<int> focusedPart() const override { return selectedIndex(); }

signals:
    void selectionChanged(const QVariant &selection);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Tells screen readers which segments changed their checked state.
    void announce(std::optional<int> before);

    QVariantList m_options;
    QVariant m_selection;
    Label m_label;
    SpringAnimation *m_slide = nullptr;
    std::optional<QRectF> m_animatedCapsule;
};
