/*
 * Paints a heat map of usage in two arrangements, weekday by hour and week by weekday, inside a
 * card with a mode switch, hover pill, legend and streak chips. New figures build one list of
 * cells per mode; layoutCells() copies the current mode's list into the drawn list and gives the
 * cells their rectangles. Painting, hit tests and the accessible parts read that drawn list, so a
 * change of figures, mode or width has to pass through layoutCells(). Hover runs the other way:
 * the grid emits a label and the card fades its pill in or out.
 */
#include "dashboard/overview/activityheatmapcard.h"

#include "core/format.h"
#include "store/spokenfigures.h"
#include "theme/capsulelabel.h"
#include "theme/cardtitle.h"
#include "dashboard/overview/overviewparts.h"
#include "theme/ds.h"
#include "theme/panelcard.h"
#include "theme/plainlabel.h"
#include "theme/segmented.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// --- style
constexpr qreal kPadding = 20;
constexpr qreal kHourGap = 5;
constexpr qreal kCalendarGap = 4;
constexpr qreal kRowLabelWidth = 30;
constexpr qreal kCellRadius = 5;
constexpr qreal kOutline = 1.5;
constexpr qreal kHoverScale = 1.25;
constexpr Spring kHoverSpring{0.25, 0.55};
constexpr qreal kHoverOutlineOpacity = 0.5;
constexpr qreal kAxisHeight = 14;
constexpr qreal kSwatch = 12;
constexpr qreal kChipText = 12.5;
constexpr QMargins kChipPadding{10, 5, 10, 5};
constexpr int kChipSymbolGap = 6;
constexpr qreal kChipFillOpacity = 0.8;
constexpr int kChipSpacing = 10;
constexpr int kChipsTop = 14;
constexpr qreal kAxisFont = 9.5;
constexpr qreal kAxisLabelOverhang = 20; // an hour label may reach this far past its column
constexpr int kAxisEvery = 3;            // hours between labels
constexpr qreal kWeekdayFont = 11;
constexpr qreal kSwatchGap = 5;
constexpr qreal kSwatchRadius = 4;
constexpr qreal kPillFont = 12;
constexpr QMarginsF kPillPadding{9, 4, 9, 4};
constexpr int kHoverHeaderMs = 120;
constexpr int kHeaderGap = 18;
constexpr int kLegendTop = 14;
constexpr int kLegendSpacing = 5;
constexpr qreal kLegendFont = 11.5;
constexpr qreal kLessMoreFont = 11;
constexpr int kPreferredWidth = 600;
// The grids: hours by weekdays, and the last weeks by weekdays.
constexpr int kHours = 24;
constexpr int kDays = 7;
constexpr int kWeeks = 26;

// The widest of the locale's weekday forms whose every name fits the label frame.
QStringList fittingRowLabels()
{
    const QFontMetricsF metrics(ThemeFont::system(kWeekdayFont));
    QStringList labels;
    for (const auto width : {OverviewFigures::WeekdayWidth::abbreviated, OverviewFigures::WeekdayWidth::shorter,
                             OverviewFigures::WeekdayWidth::narrow}) {
        // The widths run from long to short. If even the narrow names are too wide, the loop
        // simply ends and those are returned.
        labels = OverviewFigures::weekdayLabels(QLocale(), width);
        if (std::all_of(labels.cbegin(), labels.cend(),
                        [&](const QString &label) { return metrics.horizontalAdvance(label) <= kRowLabelWidth; }))
            break;
    }
    return labels;
}

// The hour labels under every third column of the grid above.
class HourAxis : public QWidget
{
public:
    explicit HourAxis(QWidget *parent) : QWidget(parent) { setFixedHeight(int(kAxisHeight)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(ThemeFont::system(kAxisFont));
        p.setPen(DS::faint());
        // Repeats the column arithmetic of HeatGrid::side(), and the two must change together or
        // the labels drift off their columns. At a width of 600 a slot is (600 - 30 - 24 * 5) / 24
        // = 18.75, and hour 3 starts at 30 + 5 + 3 * 23.75 = 106.25.
        const qreal slot = (width() - kRowLabelWidth - kHours * kHourGap) / kHours;
        for (int h = 0; h < kHours; h += kAxisEvery) {
            const qreal x = kRowLabelWidth + kHourGap + h * (slot + kHourGap);
            // The box reaches past the column equally on both sides, so a label wider than its
            // slot still centres on it and is not squeezed.
            p.drawText(QRectF(x - kAxisLabelOverhang, 0, slot + 2 * kAxisLabelOverhang, kAxisHeight), Qt::AlignCenter,
                       OverviewFigures::hourLabel(h));
        }
    }
};

// The legend's row of colour squares. Its fixed size follows the length of the heat ramp, with a
// gap between squares but none at the end: five colours would take 5 * 12 + 4 * 5 = 80 pixels.
class Swatches : public QWidget
{
public:
    explicit Swatches(QWidget *parent) : QWidget(parent)
    {
        const qsizetype count = DS::heatRamp().size();
        setFixedSize(int(count * kSwatch + (count - 1) * kSwatchGap), int(kSwatch));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QList<QColor> colors = HeatGrid::palette();
        for (int i = 0; i < colors.size(); ++i) {
            p.setBrush(colors[i]);
            p.drawRoundedRect(QRectF(i * (kSwatch + kSwatchGap), 0, kSwatch, kSwatch), kSwatchRadius, kSwatchRadius);
        }
    }
};
} // namespace

// A symbol and a text on a translucent capsule. It stands outside the anonymous namespace because
// the header forward-declares it for the card's list, and its label is public so that the card can
// fill it and hand it out.
class StreakChip : public QWidget
{
public:
    StreakChip(const QString &symbol, const QColor &color, QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kChipPadding);
        row->setSpacing(kChipSymbolGap);
        row->addWidget(new SymbolView(symbol, kChipText, color, this));
        text = plainLabel({}, ThemeFont::system(kChipText, QFont::Medium), DS::text(), this);
        row->addWidget(text);
    }
    QLabel *text;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::withOpacity(DS::track(), kChipFillOpacity));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

QList<QColor> HeatGrid::palette()
{
    return DS::heatRamp();
}

HeatGrid::HeatGrid(QWidget *parent)
    : QWidget(parent)
    , m_dayNames(OverviewFigures::weekdayLabels())
    , m_rowLabels(fittingRowLabels())
    , m_grow(kHoverSpring)
    , m_shrink(kHoverSpring)
{
    PaintedParts::install();
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_growScale = value.toReal();
        update();
    });
    connect(&m_shrink, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shrinkScale = value.toReal();
        update();
    });
    // Back at rest, the square the pointer left is painted with the others again. There is no such
    // handler for m_grow, since the square under the pointer has to stay enlarged after its spring
    // ends.
    connect(&m_shrink, &QAbstractAnimation::finished, this, [this] { m_shrinking = -1; });
    // Without tracking, move events would arrive only while a mouse button is held.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The side of one square. By hour, 24 gaps are taken off, because one lies between the row labels
// and the first column; the calendar has no label column and only 25 gaps for 26 weeks. At a width
// of 600 that gives 18.75 and (600 - 100) / 26, about 19.2. The lower bound of 1 keeps the side
// positive in a very narrow widget.
qreal HeatGrid::side(int width) const
{
    if (m_mode == Mode::byHour)
        return std::max(1.0, (width - kRowLabelWidth - kHours * kHourGap) / kHours);
    return std::max(1.0, (width - (kWeeks - 1) * kCalendarGap) / kWeeks);
}

int HeatGrid::heightForWidth(int width) const
{
    const qreal gap = m_mode == Mode::byHour ? kHourGap : kCalendarGap;
    // Rounded up so that the last row is not cut: by hour at 600 the height is 7 * 18.75 + 6 * 5 =
    // 161.25, which becomes 162.
    return int(std::ceil(kDays * side(width) + (kDays - 1) * gap));
}

QSize HeatGrid::sizeHint() const
{
    return QSize(kPreferredWidth, heightForWidth(kPreferredWidth));
}

// Fills the cells row by row, so a cell's index is 24 * weekday + hour. layoutCells() takes the
// index apart the same way, and a screen reader meets the squares in this order.
void HeatGrid::setByHour(const OverviewFigures::HourOfWeek &grid)
{
    m_hours = grid;
    m_hourCells.clear();
    QList<SpokenFigures::Point> points;
    for (int r = 0; r < kDays; ++r) {
        for (int h = 0; h < kHours; ++h) {
            Cell cell;
            cell.level = OverviewFigures::level(grid.totals[r][h], grid.max);
            points.append(SpokenFigures::hourCell(m_dayNames.value(r), h, grid.totals[r][h]));
            cell.label = points.last().label + " · " + points.last().value;
            cell.spoken = SpokenFigures::point(points.last());
            m_hourCells.append(cell);
        }
    }
    // Has to be set before layoutCells(), which names the chart from it.
    m_hourSummary = SpokenFigures::hourGridSummary(points);
    layoutCells();
}

// Fills the cells week by week, so a cell's index is 7 * week + weekday. The last entry of the
// days counts as today and the squares after it are blank: with 180 days, index 179 is today and
// 180 and 181 are blank. The list must not exceed 182 days, or today's square would not be
// reached.
void HeatGrid::setCalendar(const OverviewFigures::Calendar &calendar, const QTimeZone &zone)
{
    m_calendarCells.clear();
    QList<SpokenFigures::Point> points;
    for (int w = 0; w < kWeeks; ++w) {
        for (int d = 0; d < kDays; ++d) {
            Cell cell;
            const qsizetype index = kDays * w + d;
            if (index >= calendar.days.size()) {
                cell.blank = true;
            } else {
                const DayPoint &day = calendar.days[index];
                cell.level = OverviewFigures::level(day.tokens, calendar.max);
                cell.today = index == calendar.days.size() - 1;
                // Blank squares add no point, so the summary is drawn from real days only.
                points.append(SpokenFigures::calendarDay(day.date, day.tokens, zone));
                cell.label = points.last().label + " · " + points.last().value;
                cell.spoken = SpokenFigures::point(points.last());
            }
            m_calendarCells.append(cell);
        }
    }
    m_calendarSummary = SpokenFigures::calendarSummary(points);
    layoutCells();
}

void HeatGrid::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // The same index means another square in the other mode, so hover and both springs are dropped
    // and not carried over.
    m_hover = m_growing = m_shrinking = -1;
    m_grow.stop();
    m_shrink.stop();
    // The two modes differ in height at the same width, 162 against 159 pixels at 600, so the
    // layout has to ask again.
    updateGeometry();
    layoutCells();
}

void HeatGrid::layoutCells()
{
    const qreal s = side(width());
    // Rectangles are set on this copy only; the lists per mode keep labels and levels and can be
    // laid out again for any width.
    m_cells = m_mode == Mode::byHour ? m_hourCells : m_calendarCells;
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        if (m_mode == Mode::byHour) {
            // Index 30 is row 1, hour 6 here, while in the calendar below it is week 4, day 2,
            // with weeks running across and days down.
            const int r = int(i / kHours), h = int(i % kHours);
            m_cells[i].rect = QRectF(kRowLabelWidth + kHourGap + h * (s + kHourGap), r * (s + kHourGap), s, s);
        } else {
            const int w = int(i / kDays), d = int(i % kDays);
            m_cells[i].rect = QRectF(w * (s + kCalendarGap), d * (s + kCalendarGap), s, s);
        }
    }
    // paintEvent() uses these indices unchecked, so none may outlive a shorter list. When the
    // count stays the same, a refresh of the figures leaves the hovered square enlarged.
    if (std::max({m_hover, m_growing, m_shrinking}) >= m_cells.size()) {
        m_hover = m_growing = m_shrinking = -1;
        m_grow.stop();
        m_shrink.stop();
    }
    nameChart();
    update();
}

void HeatGrid::nameChart()
{
    const QString &name = m_mode == Mode::byHour ? m_hourSummary : m_calendarSummary;
    // This runs on every layout, so a plain resize does not set the same name again.
    if (name != accessibleName())
        setAccessibleName(name);
}

int HeatGrid::partCount() const
{
    // Blank squares (the rest of this week) come last and are not read.
    return int(std::count_if(m_cells.cbegin(), m_cells.cend(), [](const Cell &cell) { return !cell.blank; }));
}

// The part index is used directly as a cell index. That holds only while the blanks stay at the
// end of the list, since partCount() leaves them out.
PaintedParts::Part HeatGrid::part(int index) const
{
    const Cell &cell = m_cells.at(index);
    return {QAccessible::StaticText, cell.spoken, cell.rect};
}

// The current scale of a square; -1 stands for no square and gives 1, so setHover() can ask
// without checking first.
qreal HeatGrid::cellScale(int cell) const
{
    if (cell < 0)
        return 1;
    if (cell == m_growing)
        return m_growScale;
    if (cell == m_shrinking)
        return m_shrinkScale;
    return 1;
}

void HeatGrid::setHover(int cell)
{
    if (cell == m_hover)
        return;
    const int left = m_hover;
    // Read before the indices change, so motion goes on from what is on screen: a square
    // re-entered while it shrinks through 1.1 grows from 1.1 and does not jump back to 1.
    const qreal enteredScale = cellScale(cell), leftScale = cellScale(left);
    m_hover = cell;
    // Both springs stop before the new indices and scales are stored, because their handlers write
    // to m_growScale, m_shrinkScale and m_shrinking.
    m_grow.stop();
    m_shrink.stop();
    m_growing = cell;
    // Just one square can shrink at a time. If the pointer moves on to a third square before the
    // first is back at rest, the first is drawn at scale 1 at once.
    m_shrinking = left;
    m_growScale = enteredScale;
    m_shrinkScale = leftScale;
    // Unseen, the change skips the springs and takes its end state.
    if (!isVisible()) {
        m_growScale = kHoverScale;
        m_shrinking = -1;
    } else {
        if (cell >= 0)
            m_grow.animateTo(enteredScale, kHoverScale);
        if (left >= 0)
            m_shrink.animateTo(leftScale, 1.0);
    }
    update();
}

void HeatGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCells();
}

void HeatGrid::mouseMoveEvent(QMouseEvent *event)
{
    int found = -1;
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        // Blank squares are passed over like gaps, having no label to publish.
        if (!m_cells[i].blank && m_cells[i].rect.contains(event->position())) {
            found = int(i);
            break;
        }
    }
    // Between squares the last label stays, so moving to a neighbour never
    // empties the pill.
    if (found >= 0 && found != m_hover) {
        setHover(found);
        emit hoverChanged(m_cells[found].label);
    }
}

void HeatGrid::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // The empty label tells the card to fade the pill out. Nothing is sent if no square was
    // entered.
    if (m_hover >= 0) {
        setHover(-1);
        emit hoverChanged({});
    }
}

void HeatGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<QColor> colors = palette();
    if (m_mode == Mode::byHour) {
        p.setFont(ThemeFont::system(kWeekdayFont));
        p.setPen(DS::faint());
        // The same side as in layoutCells(), so each weekday name is centred on its row.
        const qreal s = side(width());
        for (int r = 0; r < kDays; ++r)
            p.drawText(QRectF(0, r * (s + kHourGap), kRowLabelWidth, s), Qt::AlignLeft | Qt::AlignVCenter,
                       m_rowLabels.value(r));
    }
    // The outline of the square under the pointer grows in with its scale.
    const auto paintCell = [&](const Cell &cell, qreal scale) {
        QRectF r = cell.rect;
        const QPointF c = r.center();
        // Scaling about the centre spreads the growth evenly: 18.75 at full scale becomes about
        // 23.4, some 2.3 pixels more on each side, which stays within the gap of 5.
        r.setSize(r.size() * scale);
        r.moveCenter(c);
        p.setPen(Qt::NoPen);
        p.setBrush(colors[cell.level]);
        p.drawRoundedRect(r, kCellRadius, kCellRadius);
        // How far the square has grown, from 0 at rest to 1 at full scale: 1.125 gives 0.5 and so
        // an outline opacity of 0.25. The clamp covers scales outside that range.
        const qreal over = std::clamp((scale - 1) / (kHoverScale - 1), 0.0, 1.0);
        if (cell.today || over > 0) {
            p.setBrush(Qt::NoBrush);
            // Today's square has a full outline whether hovered or not; the others get theirs only
            // while enlarged.
            p.setPen(QPen(cell.today ? DS::ink() : DS::withOpacity(DS::ink(), kHoverOutlineOpacity * over), kOutline));
            // Moving in by half the pen width keeps the whole stroke inside the filled square.
            const qreal in = kOutline / 2;
            p.drawRoundedRect(r.adjusted(in, in, -in, -in), kCellRadius - in, kCellRadius - in);
        }
    };
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        if (!m_cells[i].blank && i != m_growing && i != m_shrinking)
            paintCell(m_cells[i], 1);
    }
    // Growing or shrinking squares lie above their neighbours.
    if (m_shrinking >= 0)
        paintCell(m_cells[m_shrinking], m_shrinkScale);
    // Painted last, so the square under the pointer also lies above the one still shrinking.
    if (m_growing >= 0)
        paintCell(m_cells[m_growing], m_growScale);
}

ActivityHeatmapCard::ActivityHeatmapCard(QWidget *parent) : QWidget(parent)
{
    PanelCard *card = OverviewParts::cardIn(this, kPadding);

    auto *header = new QWidget(card);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(new CardTitle("Work rhythm", QStringLiteral("square.grid.3x3.fill"), header));
    m_pill = new CapsuleLabel({}, ThemeFont::system(kPillFont, QFont::Medium), kPillPadding, Qt::white, DS::ink(), header);
    m_pill->hide();
    headerLayout->addWidget(m_pill, 0, Qt::AlignVCenter);
    headerLayout->addStretch(1);
    m_mode = new Segmented({0, 1}, 0, [](const QVariant &v) { return v.toInt() == 0 ? "By hour" : "Calendar"; },
                           header);
    m_mode->setAccessibleName(QStringLiteral("Work rhythm view"));
    headerLayout->addWidget(m_mode);
    card->addContent(header);
    card->contentLayout()->addSpacing(kHeaderGap);

    m_grid = new HeatGrid(card);
    card->addContent(m_grid);
    card->contentLayout()->addSpacing(kHourGap);
    m_axis = new HourAxis(card);
    card->addContent(m_axis);

    m_chips = new QWidget(card);
    auto *chipLayout = new QHBoxLayout(m_chips);
    chipLayout->setContentsMargins(0, kChipsTop - int(kCalendarGap), 0, 0);
    chipLayout->setSpacing(kChipSpacing);
    // The order is relied on by setFigures(), which fills the chips by index: current streak, best
    // streak, active days.
    m_chipList = {new StreakChip("flame.fill", DS::orange(), m_chips),
                  new StreakChip("trophy.fill", DS::amber(), m_chips),
                  new StreakChip("calendar", DS::green(), m_chips)};
    for (StreakChip *chip : m_chipList)
        chipLayout->addWidget(chip);
    chipLayout->addStretch(1);
    card->addContent(m_chips);

    auto *legend = new QWidget(card);
    auto *legendLayout = new QHBoxLayout(legend);
    legendLayout->setContentsMargins(0, kLegendTop, 0, 0);
    legendLayout->setSpacing(kLegendSpacing);
    m_legendText = plainLabel({}, ThemeFont::system(kLegendFont), DS::faint(), legend);
    legendLayout->addWidget(m_legendText);
    legendLayout->addStretch(1);
    legendLayout->addWidget(plainLabel("Less", ThemeFont::system(kLessMoreFont), DS::faint(), legend));
    legendLayout->addWidget(new Swatches(legend));
    legendLayout->addWidget(plainLabel("More", ThemeFont::system(kLessMoreFont), DS::faint(), legend));
    card->addContent(legend);
    card->contentLayout()->addStretch(1);

    connect(m_grid, &HeatGrid::hoverChanged, this, &ActivityHeatmapCard::showHover);
    connect(&m_pillMotion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_pill->setPresence(value.toReal()); });
    connect(&m_pillMotion, &QAbstractAnimation::finished, this, [this] {
        // One animation serves both directions, so the end of a fade in must not hide the pill;
        // only a presence of 0 does.
        if (m_pill->presence() == 0)
            m_pill->hide();
    });
    connect(m_mode, &Segmented::selectionChanged, this, [this] { applyMode(); });
    // Called once by hand to bring the axis, chips and legend in line with the switch's initial
    // selection.
    applyMode();
}

// Both modes are filled whichever one shows, so a later switch needs no new figures.
void ActivityHeatmapCard::setFigures(const OverviewFigures::HourOfWeek &grid, const OverviewFigures::Calendar &calendar,
                                     const QTimeZone &zone)
{
    m_grid->setByHour(grid);
    m_grid->setCalendar(calendar, zone);
    m_chipList[0]->text->setText(QString::number(calendar.streaks.current) + " day streak");
    m_chipList[1]->text->setText("Best: " + QString::number(calendar.streaks.best) + " days");
    m_chipList[2]->text->setText(QString::number(calendar.streaks.active) + " active days");
}

void ActivityHeatmapCard::showHover(const QString &label)
{
    const bool entering = !label.isEmpty();
    if (entering)
        m_pill->setText(label);
    const qreal target = entering ? 1 : 0;
    // Hidden, the card has no fade to show, so the pill goes straight to its end state.
    if (!isVisible()) {
        m_pillMotion.stop();
        m_pill->setPresence(target);
        m_pill->setVisible(entering);
        return;
    }
    // A hidden pill counts as fully gone, whatever presence it last had.
    const qreal from = m_pill->isVisible() ? m_pill->presence() : 0;
    if (entering && !m_pill->isVisible()) {
        m_pill->setPresence(0);
        m_pill->show();
    }
    // Moving between squares with the pill fully in gives 1 for both, so only the text changes. A
    // pill caught at 0.4 while leaving fades back in from 0.4.
    if (from != target)
        Motion::easeFraction(m_pillMotion, from, target, kHoverHeaderMs);
}

QList<QLabel *> ActivityHeatmapCard::chipTexts() const
{
    QList<QLabel *> texts;
    for (StreakChip *chip : m_chipList)
        texts.append(chip->text);
    return texts;
}

void ActivityHeatmapCard::applyMode()
{
    const bool byHour = m_mode->selection().toInt() == 0;
    m_grid->setMode(byHour ? HeatGrid::Mode::byHour : HeatGrid::Mode::calendar);
    // The hour labels fit only the hourly columns; under the calendar the streak chips show
    // instead.
    m_axis->setVisible(byHour);
    m_chips->setVisible(!byHour);
    m_legendText->setText(byHour ? "Last 4 weeks" : "Last 6 months");
}
