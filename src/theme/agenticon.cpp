/*
 * Paints the square tile of an agent: a decoded logo when the table row yields one, else a white
 * symbol on the agent's colour. The widget and the short paint() both end in the long paint(),
 * which takes the row and the cache as arguments. AgentLogoCache turns Base64 text into an SVG
 * renderer or an image and keeps each success by agent. A null logo is the one signal for every
 * kind of failure, and it selects the symbol.
 */
#include "theme/agenticon.h"

#include "theme/ds.h"
#include "theme/shapes.h"
#include "theme/symbols.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {
// --- style
// Shares of the tile's side.
constexpr qreal kCornerShare = 0.24;
constexpr qreal kPadShare = 0.2;
constexpr qreal kGlyphShare = 0.58;
// The tile's faint white rim, drawn just inside its edge.
constexpr qreal kRimInset = 0.25;
constexpr qreal kRimOpacity = 0.12;
} // namespace

QSizeF AgentLogoCache::Logo::size() const
{
    // An SVG without a usable view box falls back to the renderer's default size. Only the
    // proportions matter to paint(), which scales the logo to its area.
    if (svg)
        return svg->viewBoxF().size().isEmpty() ? QSizeF(svg->defaultSize()) : svg->viewBoxF().size();
    return raster.size();
}

const AgentLogoCache::Logo *AgentLogoCache::logo(AgentKind agent, const AgentLogoData::Entry &entry)
{
    // The agent alone is the key: once a logo is kept, entry is no longer looked at, even if its
    // text differs.
    const auto it = m_logos.constFind(agent);
    if (it != m_logos.constEnd())
        return &*it;
    // Counts attempts, not successes, so a logo that fails adds one each time it is asked for.
    ++m_decodes;
    // With this option a stray character makes the decoding fail instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(entry.base64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return nullptr;
    const QByteArray &bytes = decoded.decoded;
    Logo logo;
    // The PNG signature decides the format; other bytes are tried as SVG.
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        logo.raster = QImage::fromData(bytes, "PNG");
        if (logo.raster.isNull())
            return nullptr;
    } else {
        auto svg = std::make_shared<QSvgRenderer>(bytes);
        if (!svg->isValid())
            return nullptr;
        svg->setAspectRatioMode(Qt::KeepAspectRatio);
        logo.svg = std::move(svg);
    }
    if (logo.size().isEmpty())
        return nullptr;
    // Points at the map's own entry, not the local logo. Entries are not replaced later, since
    // insert is reached only after a miss.
    return &*m_logos.insert(agent, logo);
}

AgentLogoCache &AgentLogoCache::shared()
{
    static AgentLogoCache cache;
    return cache;
}

AgentIcon::AgentIcon(AgentKind agent, qreal size, QWidget *parent) : QWidget(parent), m_agent(agent), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AgentIcon::setAgent(AgentKind agent)
{
    m_agent = agent;
    update();
}

QSize AgentIcon::sizeHint() const
{
    // Rounded up so that a fractional tile fits: 15.5 asks for 16 pixels, while paintEvent() still
    // draws 15.5.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void AgentIcon::paint(QPainter &painter, const QRectF &rect, AgentKind agent)
{
    const auto &entries = AgentLogoData::entries();
    const auto it = entries.constFind(agent);
    paint(painter, rect, agent, it == entries.constEnd() ? nullptr : &*it, AgentLogoCache::shared());
}

void AgentIcon::paint(QPainter &painter, const QRectF &rect, AgentKind agent, const AgentLogoData::Entry *entry,
                      AgentLogoCache &cache)
{
    // The largest centred square: a 40 × 24 area gives a 24 tile with 8 left free on either side.
    const qreal s = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s);
    const QPainterPath shape = Shapes::roundedRect(square, kCornerShare * s);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Intersecting keeps a clip the caller has set; the tile is only cut further, to its rounded
    // corners.
    painter.setClipPath(shape, Qt::IntersectClip);
    const AgentLogoCache::Logo *logo = entry ? cache.logo(agent, *entry) : nullptr;
    if (logo) {
        painter.fillRect(square, DS::fromRgb(entry->tile & 0xFFFFFF));
        // A padded logo on a 100 tile gets the inner 60 × 60, so one twice as wide as high is
        // drawn 60 × 30. In the other mode it gets the full square.
        const QRectF area = entry->mode == AgentLogoData::Mode::pad ? square.adjusted(kPadShare * s, kPadShare * s, -kPadShare * s, -kPadShare * s)
                                                                    : square;
        const QSizeF fitted = logo->size().scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        if (logo->svg)
            logo->svg->render(&painter, target);
        else
            painter.drawImage(target, logo->raster);
    } else {
        painter.fillRect(square, DS::fromRgb(Agents::color(agent)));
        const qreal glyph = kGlyphShare * s;
        Symbols::paint(painter, Agents::symbol(agent),
                       QRectF(square.center().x() - glyph / 2, square.center().y() - glyph / 2, glyph, glyph),
                       Qt::white, QFont::Bold);
    }
    painter.restore();

    // The rim is drawn after the clip is dropped. Its line is 0.5 wide and centred 0.25 inside the
    // edge, so it ends exactly at the edge; the corner radius shrinks by the same 0.25 to stay
    // parallel.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(Shapes::roundedRect(square.adjusted(kRimInset, kRimInset, -kRimInset, -kRimInset), kCornerShare * s - kRimInset),
                       QPen(DS::withOpacity(Qt::white, kRimOpacity), 2 * kRimInset));
    painter.restore();
}

void AgentIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_agent);
}
