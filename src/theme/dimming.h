#pragma once

#include <QImage>

class QPaintDevice;
class QWidget;

// A widget's dimmed look (an answer not armed yet): the widget drawn at a
// lower opacity as one layer, its parts not showing through each other.
// A widget that paints itself through Dimming::Layer draws that look for no
// more than its own paint. Any other is dimmed by an opacity effect, which
// renders the widget apart and, doing so, walks every widget of its window
// for pending moves at each frame: slow in a window of many rows.
namespace Dimming {

// For a widget's constructor: it paints its dimmed look itself, through Layer.
void paintsItself(QWidget *widget);
void setDimmed(QWidget *widget, bool dimmed);
bool isDimmed(const QWidget *widget);

// Where a paint event draws: the widget itself, or while it is dimmed a
// layer drawn onto the widget, at the dimmed opacity, when the Layer goes
// (after the painter on it has ended).
class Layer
{
public:
    explicit Layer(QWidget *widget);
    ~Layer();
    Layer(const Layer &) = delete;
    Layer &operator=(const Layer &) = delete;

    QPaintDevice *device();

private:
    QWidget *m_widget;
    QImage m_layer;
};

} // namespace Dimming
