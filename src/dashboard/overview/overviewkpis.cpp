/*
 * Lays out two bands of figures: four equally wide tiles, and one card of five columns parted by
 * thin lines. The tiles are kept alike by measuring all of them and giving each the worst result,
 * be it the smallest figure scale, the most caption lines or the lowest body. That runs after new
 * texts and, through an event filter, whenever a watched part moves, shows or resizes. The metric
 * card instead switches between a wide and a narrow padding, and its width sums cancel out the
 * padding in use so that the choice doesn't depend on itself. In both bands figures are matched to
 * widgets by position.
 */
#include "dashboard/overview/overviewkpis.h"

#include "store/spokenfigures.h"
#include "theme/capsulelabel.h"
#include "theme/cozysurface.h"
#include "theme/deltalabel.h"
#include "theme/elidedlabel.h"
#include "dashboard/overview/kpivalue.h"
#include "theme/ds.h"
#include "theme/environment.h"
#include "theme/iconchip.h"
#include "theme/matchedlines.h"
#include "theme/plainlabel.h"
#include "theme/themefont.h"
#include "theme/tickbar.h"
#include "theme/titledcard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// --- style
constexpr int kTileSpacing = 18;
constexpr int kBarPad = 12;
// Shared by the bars and limitGradient(), so that the gradient has one colour for each tick.
constexpr int kTicks = 22;
constexpr int kMetricPadV = 20;
constexpr int kMetricPadH = 20;
constexpr int kMetricPadNarrow = 11;   // between columns in a window too narrow for the full padding
constexpr int kMetricPadEnds = 18;     // at the row's two ends then: a card's padding
constexpr qreal kMetricRadius = 22;
constexpr qreal kMetricValueSize = 25;
constexpr qreal kMetricTextSize = 13.5;
constexpr qreal kVlineWidth = 1.5;
constexpr int kVlineHeight = 64;
constexpr int kMetricSpacing = 10;
constexpr int kMetricLabelSpacing = 7;
constexpr qreal kMetricChip = 20;
constexpr int kMetricValueSpacing = 10;
constexpr qreal kMetricTracking = -0.4;
constexpr int kMetricCaptionLines = 2;


// Used for a column's label and its sub line alike, so both have the same font and the same limit
// of two lines.
ElidedLabel *mutedLine(const QString &text, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    label->setFont(ThemeFont::system(kMetricTextSize));
    label->setColor(DS::muted());
    label->setMaximumLines(kMetricCaptionLines);
    return label;
}

// The font is taken by value, so the caller's own is not changed. The spacing is in pixels, and a
// negative one draws the digits closer together.
QFont tracked(QFont font, qreal spacing)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

class VLine : public QWidget
{
public:
    // A widget is whole pixels wide, so the 1.5 line gets 2 and leaves the last half pixel
    // unpainted.
    explicit VLine(QWidget *parent) : QWidget(parent) { setFixedSize(qCeil(kVlineWidth), kVlineHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::hairline());
        p.drawRoundedRect(QRectF(0, 0, kVlineWidth, kVlineHeight), kVlineWidth / 2, kVlineWidth / 2);
    }
};
} // namespace

// Tick i takes the level at its lower edge: tick 0 asks for 0, tick 11 for 0.5 and the last one
// for 21/22, about 0.95. A level that begins between two edges therefore colours from the next
// tick on.
QList<QColor> OverviewKpis::limitGradient()
{
    using OverviewFigures::LimitLevel;
    QList<QColor> colors;
    for (int i = 0; i < kTicks; ++i) {
        // Without the cast the division would be between integers and give 0 for every tick. Each
        // level has to append exactly one colour, or the later ticks would shift.
        switch (OverviewFigures::limitLevel(double(i) / kTicks)) {
        case LimitLevel::fine: colors.append(DS::green()); break;
        case LimitLevel::warming: colors.append(DS::yellowGreen()); break;
        case LimitLevel::warm: colors.append(DS::amber()); break;
        case LimitLevel::hot: colors.append(DS::orange()); break;
        case LimitLevel::critical: colors.append(DS::red()); break;
        }
    }
    return colors;
}

OverviewKpis::OverviewKpis(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kTileSpacing);
    // setTiles() fills these by index, so the order here and there must match. Only the last tile
    // has a gradient, and with it a marker.
    m_tiles = {addTile("Spend", "Budget", "dollarsign.circle.fill", true, DS::olive(), std::nullopt),
               addTile("Tokens", "Target", "sparkles", false, DS::green(), std::nullopt),
               addTile("Sessions", "Month", "bubble.left.and.bubble.right.fill", false, DS::amber(), std::nullopt),
               addTile("Claude 5h", "Low = good", "timer", false, DS::green(), limitGradient())};
    for (const TileView &tile : m_tiles)
        row->addWidget(tile.card, 1);
    updateMinimumWidth();
}

// Builds one card from top to bottom and returns pointers to its parts. The widgets belong to the
// card or its body, so TileView owns none of them.
OverviewKpis::TileView OverviewKpis::addTile(const QString &title, const QString &trailing, const QString &icon,
                                             bool hero, const QColor &barColor, std::optional<QList<QColor>> gradient)
{
    TileView v;
    v.card = new TitledCard(title, trailing, std::nullopt, icon, hero, this);
    v.card->setTrailingWraps(true);
    // The four tiles share the band equally, whatever their texts ask for.
    v.card->setSizePolicy(QSizePolicy::Ignored, v.card->sizePolicy().verticalPolicy());
    QWidget *body = v.card->body();
    // The body moves down when the header above it grows, for instance when the trailing text
    // wraps. The filter catches that move to line the bodies up again.
    body->installEventFilter(this);
    // Starts at no height, and lineUpBodies() grows it. The layout owns it once added; v.lineUp
    // only points to it.
    v.lineUp = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    v.card->bodyLayout()->addSpacerItem(v.lineUp);

    v.headline = new KPIValue(hero, body);
    v.value = v.headline->figure();
    v.value->installEventFilter(this);
    v.sub = v.headline->qualifier();
    v.card->addContent(v.headline);

    // The marker exists only along with a gradient, and show() keeps to the same rule.
    v.bar = new TickBar(0, barColor, kTicks, gradient, gradient ? std::optional<double>(0) : std::nullopt, body);
    v.card->bodyLayout()->addSpacing(kBarPad);
    v.card->addContent(v.bar);
    v.card->bodyLayout()->addSpacing(kBarPad);

    v.footer = new KPIFooter(hero, body);
    v.footer->installEventFilter(this);
    v.left = v.footer->caption();
    v.right = v.footer->pill();
    v.card->addContent(v.footer);
    return v;
}

// Only watches: the event still goes on to its widget. A Resize arrives once the widget has its
// new geometry, so the measurements below already see the new width.
bool OverviewKpis::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Show)
        lineUpBodies();
    if (event->type() == QEvent::Resize && qobject_cast<FigureLabel *>(watched))
        matchFigureSizes();
    if (event->type() == QEvent::Resize && qobject_cast<KPIFooter *>(watched))
        matchFooterLines();
    return QWidget::eventFilter(watched, event);
}

// With needs of 1, 2, 1 and 1 all four footers become two lines tall. All are measured before any
// is set, and a later pass can bring them back to one.
void OverviewKpis::matchFooterLines()
{
    // A caption that does not fit wraps between words: every footer then
    // takes as many lines, so the tiles stay alike.
    int lines = 1;
    for (const TileView &tile : std::as_const(m_tiles))
        lines = std::max(lines, tile.footer->linesNeeded());
    for (const TileView &tile : std::as_const(m_tiles))
        tile.footer->setLines(lines);
}

// Scales that fit of 1, 0.8, 1 and 0.9 give all four 0.8. It asks for fittingScale(), which leaves
// out the cap: shownScale() would include the cap set last time, and the figures could never grow
// back.
void OverviewKpis::matchFigureSizes()
{
    // The four figures read as one row: all at the size of the one that
    // has to shrink most to fit its tile.
    qreal common = 1;
    for (const TileView &tile : std::as_const(m_tiles))
        common = std::min(common, tile.value->fittingScale());
    for (const TileView &tile : std::as_const(m_tiles))
        tile.value->setScaleCap(common);
}

// With bodies at y 40, 58, 40 and 40 the spacers become 18, 0, 18 and 18, so the four headlines
// start level. The spacer sits inside the body and pushes down what follows it there.
void OverviewKpis::lineUpBodies()
{
    int lowest = 0;
    for (const TileView &tile : std::as_const(m_tiles))
        lowest = std::max(lowest, tile.card->body()->y());
    for (const TileView &tile : std::as_const(m_tiles)) {
        const int room = lowest - tile.card->body()->y();
        // Leaves a settled tile alone. Otherwise each pass would ask for a new layout, and the
        // moves from that could start another pass.
        if (tile.lineUp->sizeHint().height() == room)
            continue;
        tile.lineUp->changeSize(0, room, QSizePolicy::Minimum, QSizePolicy::Fixed);
        // Changing a spacer's size doesn't tell its layout, which would go on using the old
        // height.
        tile.card->bodyLayout()->invalidate();
    }
}

// The texts go in first because the minimum width and both matches are measured from them. A new
// text need not resize anything, so the matches are called here and not left to the filter. While
// setTiles() is under way the later tiles still hold old texts; the last call settles all four.
void OverviewKpis::show(TileView &view, const OverviewFigures::Tile &tile)
{
    view.headline->setTexts(tile.value, tile.sub);
    // Changes a copy of the bar's present parameters, so the gradient and whatever else was set at
    // the start are kept.
    TickBar::Params params = view.bar->params();
    params.progress = tile.progress;
    params.marker = params.gradient ? tile.marker : std::nullopt;
    view.bar->setParams(params);
    view.footer->setTexts(tile.left, tile.right);
    updateMinimumWidth();
    matchFigureSizes();
    matchFooterLines();
}

// The cards' Ignored policy keeps their minimum widths from the row's layout, so it is worked out
// here. If the widest tile needs 200, the band needs 200 * 4 + 18 * 3 = 854.
void OverviewKpis::updateMinimumWidth()
{
    // Equal shares: the band is as narrow as four of its widest tile minimum.
    int widest = 0;
    for (const TileView &tile : std::as_const(m_tiles))
        widest = std::max(widest, tile.card->minimumSizeHint().width());
    const int tiles = int(m_tiles.size());
    setMinimumWidth(widest * tiles + kTileSpacing * std::max(0, tiles - 1));
}

void OverviewKpis::setTiles(const OverviewFigures::Tiles &tiles)
{
    show(m_tiles[0], tiles.spend);
    show(m_tiles[1], tiles.tokens);
    show(m_tiles[2], tiles.sessions);
    show(m_tiles[3], tiles.claudeFiveHour);
    // The spoken names come in the order of the tiles above, so one index serves both.
    const std::array<QString, 4> bars = SpokenFigures::tileBars(tiles);
    for (qsizetype i = 0; i < m_tiles.size(); ++i)
        m_tiles[i].bar->setAccessibleName(bars[size_t(i)]);
}

// The row's layout has to be in place before addColumn(), which adds each column to it.
OverviewMetricRow::OverviewMetricRow(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    // The minimum comes from minimumSizeHint(), which counts on the narrow padding. The layout
    // must not hold the row to the padding in use at the moment.
    row->setSizeConstraint(QLayout::SetNoConstraint);
    row->setContentsMargins(0, kMetricPadV, 0, kMetricPadV);
    row->setSpacing(0);
    // setMetrics() lists its figures in this order. The last two flags are whether the change is
    // inverted and whether the column shows one at all.
    const struct
    {
        const char *icon, *label, *suffix;
        bool invert, delta;
    } specs[] = {{"sparkle", "Tokens used", "%", false, true},
                 {"bolt.fill", "Cache hit rate", " pts", false, true},
                 {"circle.grid.2x2.fill", "Sessions", "%", false, true},
                 {"cup.and.saucer.fill", "Avg cost", "%", true, true},
                 {"wand.and.stars", "Forecast", "", false, false}};
    for (const auto &spec : specs) {
        // Each column but the first gets a line before it, so five columns have four lines and
        // none at the ends.
        if (!m_columns.isEmpty())
            row->addWidget(new VLine(this), 0, Qt::AlignVCenter);
        m_columns.append(addColumn(spec.icon, spec.label, spec.suffix, spec.invert, spec.delta));
    }
    // A caption too long for its column wraps; the captions of a kind take
    // as many lines in every column, so the figures stay in one row.
    QList<ElidedLabel *> labels, subs;
    for (const Column &column : std::as_const(m_columns)) {
        labels << column.label;
        subs << column.sub;
    }
    new MatchedLines(this, labels);
    new MatchedLines(this, subs);
}

// Also records the column's layout in m_columnLayouts, through which fitPadding() changes the
// padding later.
OverviewMetricRow::Column OverviewMetricRow::addColumn(const QString &icon, const QString &text, const QString &suffix,
                                                       bool invert, bool hasDelta)
{
    Column c;
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(kMetricPadH, 0, kMetricPadH, 0);
    layout->setSpacing(kMetricSpacing);
    m_columnLayouts.append(layout);

    // In a narrow window the label and the sub line wrap; the figure stays.
    auto *top = new QHBoxLayout;
    top->setSpacing(kMetricLabelSpacing);
    top->addWidget(new IconChip(icon, DS::track(), DS::ink(), kMetricChip, column));
    c.label = mutedLine(text, column);
    // The caption wraps between its words, never inside one ("Forecas" "t").
    qreal longestWord = 0;
    // Measured with the label's own font, so this has to come after mutedLine() has set it. For
    // "Cache hit rate" the minimum is the width of the widest of its three words.
    const QFontMetricsF metrics(c.label->font());
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
    // Rounded up, since losing even a fraction of a pixel would leave the word too little room.
    c.label->setMinimumWidth(int(std::ceil(longestWord)));
    top->addWidget(c.label, 1);
    layout->addLayout(top);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(kMetricValueSpacing);
    c.value = plainLabel({}, tracked(ThemeFont::rounded(kMetricValueSize, QFont::DemiBold), kMetricTracking),
                                   DS::text(), column);
    middle->addWidget(c.value, 0, Qt::AlignBaseline);
    if (hasDelta) {
        c.delta = new DeltaLabel(0, suffix, invert, column);
        middle->addWidget(c.delta, 0, Qt::AlignVCenter);
    }
    middle->addStretch(1);
    layout->addLayout(middle);

    c.sub = mutedLine({}, column);
    c.sub->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(c.sub);
    // The member needs this-> because a local variable has the same name. The cast holds as the
    // constructor installs a QHBoxLayout.
    static_cast<QHBoxLayout *>(this->layout())->addWidget(column, 1);
    return c;
}

void OverviewMetricRow::setMetrics(const OverviewFigures::Metrics &metrics)
{
    const OverviewFigures::Metric *all[] = {&metrics.tokens, &metrics.cacheHit, &metrics.sessions, &metrics.avgCost,
                                            &metrics.forecast};
    for (int i = 0; i < m_columns.size(); ++i) {
        m_columns[i].value->setText(all[i]->value);
        m_columns[i].value->setAccessibleName(all[i]->value);
        // Both sides are optional: a column can be built without a delta label, and a metric can
        // come without a change.
        if (m_columns[i].delta && all[i]->delta)
            m_columns[i].delta->setValue(*all[i]->delta, all[i]->spokenDelta);
        m_columns[i].sub->setText(all[i]->sub);
    }
}

// The padding in use is read back from the first column and not stored apart. That works because
// fitPadding() gives all columns the same one.
int OverviewMetricRow::padding() const
{
    return m_columnLayouts.isEmpty() ? kMetricPadH : m_columnLayouts.first()->contentsMargins().left();
}

int OverviewMetricRow::innerGaps() const
{
    // The padding between columns (two sides each); the first column's
    // left and the last one's right keep the card's padding.
    return 2 * std::max(0, int(m_columnLayouts.size()) - 1);
}

// For five columns the wide padding takes 8 * 20 + 2 * 20 = 200 and the narrow one 8 * 11 + 2 * 18
// = 124. The ends stay at 18 in the narrow case, partly through the row's own margin.
int OverviewMetricRow::paddingWidth(int pad) const
{
    const int ends = pad == kMetricPadH ? pad : kMetricPadEnds;
    return innerGaps() * pad + 2 * ends;
}

QSize OverviewMetricRow::minimumSizeHint() const
{
    // As narrow as the columns get with the narrow padding between them.
    QSize size = QWidget::minimumSizeHint();
    // The base hint includes the padding in use. From the wide one 200 - 124 = 76 is taken off,
    // from the narrow one nothing, so the result is the same in either state. Without this the row
    // could not be made narrow enough to switch.
    size.rwidth() -= paddingWidth(padding()) - paddingWidth(kMetricPadNarrow);
    return size;
}

void OverviewMetricRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitPadding();
}

// Changing the padding itself leads to another layout request. The early return in fitPadding()
// ends that round.
bool OverviewMetricRow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // New figures change what the columns need without a change of width.
    if (event->type() == QEvent::LayoutRequest)
        fitPadding();
    return handled;
}

void OverviewMetricRow::fitPadding()
{
    // The width needed with wide padding, whichever is in use. A minimum of 700 under the narrow
    // one gives 700 + 200 - 124 = 776, and under the wide one the minimum is 776 already. A limit
    // that moved with the padding could make the row flip back and forth.
    const int wide = QWidget::minimumSizeHint().width() + paddingWidth(kMetricPadH) - paddingWidth(padding());
    const int pad = width() >= wide ? kMetricPadH : kMetricPadNarrow;
    if (pad == padding())
        return;
    // The row's own margin makes up a card's padding at its two ends.
    const int ends = pad == kMetricPadH ? 0 : kMetricPadEnds - pad;
    layout()->setContentsMargins(ends, kMetricPadV, ends, kMetricPadV);
    for (QVBoxLayout *layout : std::as_const(m_columnLayouts)) {
        layout->setContentsMargins(pad, 0, pad, 0);
        // The row's layout keeps each column's minimum until the column says it changed.
        layout->parentWidget()->updateGeometry();
    }
}

void OverviewMetricRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    CozySurface::paintSurface(p, QRectF(rect()), DS::card(), kMetricRadius);
}
