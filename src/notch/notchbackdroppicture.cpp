#include "notch/notchbackdroppicture.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace {
// Rows and columns past the curves that are copied, not stretched:
// antialiasing reaches a little beyond them.
constexpr int kSlack = 2;

int ceiling(qreal value)
{
    return int(std::ceil(value - 1e-9));
}

// One axis of the nine pieces, in device pixels: the start piece, one
// stretched pixel, the end piece.
struct Slices {
    int start = 0; // pixels of the start piece
    int end = 0;   // pixels of the end piece
    int total = 0; // pixels of the picture
    // Source and target ranges of the three pieces for a target of length length.
    std::array<std::pair<int, int>, 3> source() const { return {{{0, start}, {start, 1}, {total - end, end}}}; }
    std::array<std::pair<int, int>, 3> target(int length) const
    {
        return {{{0, start}, {start, length - start - end}, {length - end, end}}};
    }
};
} // namespace

QRectF NotchBackdropPicture::snapped(const QRectF &frame, qreal s)
{
    const auto snap = [s](qreal v) { return std::round(v * s) / s; };
    return QRectF(QPointF(snap(frame.left()), snap(frame.top())), QPointF(snap(frame.right()), snap(frame.bottom())));
}

void NotchBackdropPicture::paint(QPainter &painter, const NotchBackdrop &backdrop, const QRectF &frame, qreal s)
{
    const QRectF rect = snapped(frame, s);
    if (backdrop.expanded) {
        // The shadow's reach around the frame, and the pieces, in device pixels.
        const int margin = ceiling(NotchBackdrop::shadowMargin() * s) + 1;
        const int ends = ceiling((backdrop.topRadius + backdrop.bottomRadius) * s) + kSlack;
        const int top = ceiling((NotchBackdrop::shadowOffset() + backdrop.topRadius) * s) + kSlack;
        const int bottom = ceiling(backdrop.bottomRadius * s) + kSlack;
        const Slices columns{margin + ends, margin + ends, 2 * (margin + ends) + 1};
        const Slices rows{top, bottom + margin, top + bottom + margin + 1};
        const int width = int(std::round(rect.width() * s)) + 2 * margin;
        const int height = int(std::round(rect.height() * s)) + margin;
        if (width > columns.total && height > rows.total) {
            const Key key{backdrop.topRadius, backdrop.bottomRadius, s};
            if (!(key == m_key) || m_shadow.isNull()) {
                m_key = key;
                m_shadow = QImage(columns.total, rows.total, QImage::Format_ARGB32_Premultiplied);
                m_shadow.setDevicePixelRatio(s);
                m_shadow.fill(Qt::transparent);
                QPainter shadow(&m_shadow);
                backdrop.paintShadow(shadow, QRectF(margin / s, 0, (columns.total - 2 * margin) / s,
                                                    (rows.total - margin) / s));
            }
            const QPoint origin(int(std::round(rect.left() * s)) - margin, int(std::round(rect.top() * s)));
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.scale(1 / s, 1 / s);
            for (int row = 0; row < 3; ++row) {
                const auto [sy, sh] = rows.source()[row];
                const auto [ty, th] = rows.target(height)[row];
                for (int column = 0; column < 3; ++column) {
                    const auto [sx, sw] = columns.source()[column];
                    const auto [tx, tw] = columns.target(width)[column];
                    painter.drawImage(QRect(origin + QPoint(tx, ty), QSize(tw, th)), m_shadow, QRect(sx, sy, sw, sh));
                }
            }
            painter.restore();
        } else {
            backdrop.paintShadow(painter, rect);
        }
    }
    backdrop.paintBody(painter, rect);
}
