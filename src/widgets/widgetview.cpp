/*
 * Builds and paints the card of one widget and keeps it in step with the store. A watched store
 * signal, or refresh(), makes WidgetContent::compute run; setContent() drops a result equal to the
 * one shown, and otherwise render() fills the header and hands the body to one of three builders.
 * The body's widgets are thrown away and built anew on each render, so no pointer to them may be
 * kept, while the header's widgets live as long as the card. The height follows from the content
 * through sizeHint(), and the panel around the card resizes to it.
 */
#include "widgets/widgetview.h"

#include "desktop/overlaywindow.h"
#include "store/appstore.h"
#include "theme/agenticon.h"
#include "theme/behindwindowblur.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/limitbar.h"
#include "theme/plainlabel.h"
#include "theme/symbols.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"
#include "theme/visiblerefresh.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kWidth = 290;
constexpr int kPadding = 14;
constexpr int kStackSpacing = 9;
// Equal to kCardRadius in widgetpanel.cpp, which shapes the window's mask and blur region: change
// both together, or the corners painted here no longer match the window's.
constexpr qreal kRadius = 16;
constexpr qreal kStrokeOpacity = 0.10;
constexpr int kHeaderSpacing = 6;
constexpr qreal kHeaderIconSize = 10;
constexpr qreal kHeaderFontSize = 11.5;
constexpr qreal kCounterFontSize = 11;
constexpr int kCloseSide = 18;
constexpr qreal kCloseGlyph = 9;
constexpr qreal kCloseFillOpacity = 0.08;
constexpr int kTaskSpacing = 6;
constexpr int kTaskLineSpacing = 7;
constexpr qreal kTaskFontSize = 12;
// A task wraps in full; the bound only keeps a runaway text from laying out
// (and growing the card) without end.
constexpr int kTaskLines = 60;
constexpr int kUsageSpacing = 8;
constexpr qreal kAgentIconSize = 14;
constexpr int kGaugeLabelWidth = 52;
constexpr int kGaugeLabelSpacing = 3;
constexpr qreal kGaugeNameSize = 11.5;
constexpr qreal kGaugeWindowSize = 10;
constexpr int kPercentWidth = 36;
constexpr qreal kFooterFontSize = 11.5;
constexpr int kRowsSpacing = 5;
constexpr int kRowSpacing = 8;
constexpr int kRowLabelWidth = 42;
constexpr qreal kRowLabelSize = 10;
constexpr qreal kRowValueSize = 12;
constexpr int kRowValueLines = 2;

// The expanding width lets the label take what its fixed neighbours leave in the line; lines
// bounds how far its text may wrap.
ElidedLabel *outsideLabel(const QString &text, const QFont &font, const QColor &color, int lines, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    label->setFont(font);
    label->setColor(color);
    label->setMaximumLines(lines);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

// "xmark" on a faint circle.
class CloseButton : public QAbstractButton
{
public:
    explicit CloseButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(kCloseSide, kCloseSide);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // The button paints only a glyph, so this name is what a screen reader has to read.
        setAccessibleName(QStringLiteral("Close"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::withOpacity(Qt::white, kCloseFillOpacity));
        painter.drawEllipse(QRectF(rect()));
        // (18 - 9) / 2 leaves 4.5 on each side, which centres the glyph in the circle.
        const qreal inset = (kCloseSide - kCloseGlyph) / 2;
        Symbols::paint(painter, QStringLiteral("xmark"), QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                       DS::notchMuted(), QFont::Bold);
    }
};

QWidget *taskLine(const WidgetContent::Task &task, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTaskLineSpacing);
    // A task that is neither completed nor in progress keeps this empty, faint circle.
    QString symbol = QStringLiteral("circle");
    QColor iconColor = DS::notchFaint();
    if (task.state == WidgetContent::TaskState::completed) {
        symbol = QStringLiteral("checkmark.circle.fill");
        iconColor = DS::green();
    } else if (task.state == WidgetContent::TaskState::inProgress) {
        symbol = QStringLiteral("circle.dotted.circle");
        iconColor = DS::blue();
    }
    auto *icon = new SymbolView(symbol, kTaskFontSize, iconColor, line);
    icon->setObjectName(QStringLiteral("taskIcon"));
    QFont font = ThemeFont::system(kTaskFontSize);
    const bool done = task.state == WidgetContent::TaskState::completed;
    font.setStrikeOut(done);
    auto *text = outsideLabel(task.text, font, done ? DS::notchFaint() : DS::notchText(), kTaskLines, line);
    // Aligned to the top, the icon stays beside the first line when the text wraps over several.
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1, Qt::AlignTop);
    return line;
}
}

WidgetView::WidgetView(AppStore &store, const WidgetSpec &spec, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_spec(spec)
{
    setFixedWidth(kWidth);
    // With both directions fixed, a layout gives the card exactly its sizeHint(), so the height
    // computed there is the one used.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(kStackSpacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(kHeaderSpacing);
    // Created without symbol or text: the refresh at the end of the constructor fills the header
    // in.
    m_icon = new SymbolView(QString(), kHeaderIconSize, DS::notchMuted(), this);
    m_icon->setWeight(QFont::Bold);
    m_header = outsideLabel(QString(), ThemeFont::mono(kHeaderFontSize, QFont::DemiBold), DS::notchText(), 1, this);
    m_counter = plainLabel(QString(), ThemeFont::mono(kCounterFontSize), DS::notchMuted(), this);
    m_counter->hide();
    m_close = new CloseButton(this);
    header->addWidget(m_icon, 0, Qt::AlignVCenter);
    // The only stretch in the header: the title takes the spare width and pushes the counter and
    // the close button to the right edge.
    header->addWidget(m_header, 1, Qt::AlignVCenter);
    header->addWidget(m_counter, 0, Qt::AlignVCenter);
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_body);

    connect(m_close, &QAbstractButton::clicked, this, [this] {
        // Unpinning closes this widget's window from inside this click: the
        // window is deleted later, so nothing here runs on a freed object.
        m_store.unpinWidget(m_spec.id);
    });

    // A signal that changes nothing this widget shows costs one compute and no rebuild, as
    // setContent() compares first.
    m_refresh = new VisibleRefresh(this, [this] { setContent(WidgetContent::compute(m_spec, m_store)); });
    // The signals watched must cover what compute reads for the kind; content resting on anything
    // else would go stale until the next refresh.
    if (m_spec.kind == WidgetKind::usage) {
        m_refresh->watch(&store, &AppStore::settingsChanged);
        m_refresh->watch(&store, &AppStore::bucketsChanged);
        m_refresh->watch(&store, &AppStore::codexLimitsChanged);
        // The five-hour estimate and the month roll with the clock.
        m_refresh->watch(&store, &AppStore::tickCountChanged);
    } else {
        m_refresh->watch(&store, &AppStore::sessionsChanged);
    }

    // Needs m_refresh, so it comes last. The card has its real content before the constructor
    // returns, and WidgetPanel can size its window to it at once.
    refresh();
}

void WidgetView::refresh()
{
    m_refresh->refreshNow();
}

void WidgetView::setContent(const WidgetContent &content)
{
    // Without m_hasContent, a first content equal to a default-constructed one would be taken as
    // already shown and never rendered.
    if (m_hasContent && content == m_content)
        return;
    m_content = content;
    m_hasContent = true;
    render();
}

void WidgetView::render()
{
    ++m_renders;
    m_icon->setSymbol(m_content.icon);
    m_header->setText(m_content.header);
    m_counter->setText(m_content.counter.value_or(QString()));
    m_counter->setVisible(m_content.counter.has_value());

    // Deleting a layout item does not delete its widget, so both are let go. The widget is hidden
    // first because deleteLater() waits for the event loop, and the old lines would show among the
    // new ones until then.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    switch (m_content.kind) {
    case WidgetKind::todos:
        buildTasks();
        break;
    case WidgetKind::usage:
        buildGauges();
        break;
    case WidgetKind::activity:
        buildRows();
        break;
    }
    // Only activity content without rows leaves the body empty, as tasks have a placeholder and
    // usage has its footer. Hiding it also drops the stack's spacing below the header.
    m_body->setVisible(m_bodyLayout->count() > 0);
    update();
}

void WidgetView::buildTasks()
{
    // The body's layout outlives its lines, so each builder sets the spacing of its own kind.
    m_bodyLayout->setSpacing(kTaskSpacing);
    if (m_content.tasks.isEmpty()) {
        m_bodyLayout->addWidget(plainLabel(QStringLiteral("No task list in this session yet."),
                                           ThemeFont::system(kTaskFontSize), DS::notchMuted(), m_body));
        return;
    }
    for (const WidgetContent::Task &task : m_content.tasks)
        m_bodyLayout->addWidget(taskLine(task, m_body));
}

void WidgetView::buildGauges()
{
    m_bodyLayout->setSpacing(kUsageSpacing);
    for (const WidgetContent::Gauge &gauge : m_content.gauges) {
        // Everything in the line is parented to it, directly or through labels, so render() frees
        // it all by deleting the line.
        auto *line = new QWidget(m_body);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kUsageSpacing);
        layout->addWidget(new AgentIcon(gauge.agent, kAgentIconSize, line), 0, Qt::AlignVCenter);

        auto *labels = new QWidget(line);
        // Fixed widths here and for the percentage make the bars of all gauges line up. Of the 290
        // the padding leaves 262; less icon 14, labels 52, percentage 36 and three gaps of 8, the
        // bar gets 136.
        labels->setFixedWidth(kGaugeLabelWidth);
        auto *labelStack = new QVBoxLayout(labels);
        labelStack->setContentsMargins(0, 0, 0, 0);
        labelStack->setSpacing(kGaugeLabelSpacing);
        labelStack->addWidget(plainLabel(gauge.name, ThemeFont::system(kGaugeNameSize, QFont::Medium),
                                         DS::notchText(), labels));
        labelStack->addWidget(plainLabel(gauge.window, ThemeFont::system(kGaugeWindowSize), DS::notchFaint(), labels));
        layout->addWidget(labels, 0, Qt::AlignVCenter);

        auto *bar = new LimitBar(gauge.fill, gauge.warning ? DS::orange() : DS::green(), line);
        bar->setObjectName(QStringLiteral("gauge"));
        layout->addWidget(bar, 1, Qt::AlignVCenter);

        QLabel *percent = plainLabel(gauge.percentText, ThemeFont::mono(kCounterFontSize), DS::notchMuted(), line);
        percent->setFixedWidth(kPercentWidth);
        percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(percent, 0, Qt::AlignVCenter);
        m_bodyLayout->addWidget(line);
    }

    // Added after the loop, so the month's cost shows even when there are no gauges.
    auto *footer = new QWidget(m_body);
    auto *layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    const QFont font = ThemeFont::mono(kFooterFontSize);
    layout->addWidget(plainLabel(QStringLiteral("This month"), font, DS::notchMuted(), footer));
    layout->addStretch(1);
    layout->addWidget(plainLabel(m_content.monthCost, font, DS::notchText(), footer));
    m_bodyLayout->addWidget(footer);
}

void WidgetView::buildRows()
{
    m_bodyLayout->setSpacing(kRowsSpacing);
    for (const WidgetContent::Row &row : m_content.rows) {
        auto *line = new QWidget(m_body);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kRowSpacing);
        QLabel *label = plainLabel(row.label, ThemeFont::mono(kRowLabelSize, QFont::DemiBold), DS::notchFaint(), line);
        // One width for all labels starts the values in one column, with 262 - 42 - 8 = 212 left
        // to wrap in.
        label->setFixedWidth(kRowLabelWidth);
        layout->addWidget(label, 0, Qt::AlignTop);
        layout->addWidget(outsideLabel(row.value, ThemeFont::system(kRowValueSize), DS::notchText(), kRowValueLines,
                                       line),
                          1, Qt::AlignTop);
        m_bodyLayout->addWidget(line);
    }
}

QSize WidgetView::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // The plain hint does not measure wrapped texts at the card's real width, so the height is
    // asked of the layout again for kWidth, padding included.
    if (layout() && layout()->hasHeightForWidth())
        hint.setHeight(layout()->totalHeightForWidth(kWidth));
    return hint;
}

bool WidgetView::isBackground(const QPoint &pos) const
{
    // childAt() gives the deepest child at pos, or null over the padding. Texts, icons and bars
    // count as background too, so a drag may start on them; just the close button and anything
    // inside it do not.
    const QWidget *hit = childAt(pos);
    return !hit || (hit != m_close && !m_close->isAncestorOf(hit));
}

void WidgetView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is 1 wide and centred on its path: half a pixel inwards, it fills the outermost
    // pixels instead of being cut in half at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    // The glass of the notch panel: opaque unless a compositor blurs what lies behind.
    BehindWindowBlur::paint(painter, shape, OverlayWindow::isBlurredBehind(this));
    // Painted over the glass and under the outline; all three use the same shape, so their edges
    // coincide.
    painter.fillPath(shape, DS::notchCard());
    painter.setPen(QPen(DS::withOpacity(Qt::white, kStrokeOpacity), 1));
    painter.drawPath(shape);
}

