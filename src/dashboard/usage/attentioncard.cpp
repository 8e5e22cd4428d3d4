/*
 * Shows a forecast, a list of alerts and a button that leads to the page where they can be dealt
 * with. Store signals and a clock both end in recompute(), which gathers the inputs, lets
 * UsagePageFigures::attention() work out texts and rows, and writes the result into the widgets.
 * syncRows() then brings the row views in line with the new rows by key. The views decide nothing
 * but the tag's colour; the button picks its page from the store at the moment of the click.
 */
#include "dashboard/usage/attentioncard.h"

#include "store/appstore.h"
#include "theme/clockfollow.h"
#include "theme/ds.h"
#include "theme/keyedrows.h"
#include "theme/elidedlabel.h"
#include "theme/plainlabel.h"
#include "theme/symbols.h"
#include "theme/themefont.h"
#include "theme/visiblerefresh.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

namespace {
// --- style
constexpr qreal kArrowGap = 12; // between the button's text and its arrow
constexpr int kMinHeight = 380;
constexpr qreal kForecastSize = 21;
constexpr qreal kNoteSize = 13.5;
constexpr int kForecastSpacing = 4;
constexpr int kDividerSpace = 14;
constexpr int kRowSpacing = 16;
constexpr int kMinFlex = 20;
constexpr int kButtonSpace = 16;
constexpr qreal kTitleSize = 15.5;
constexpr qreal kDetailSize = 13.5;
constexpr int kTitleSpacing = 3;
constexpr qreal kTagSize = 16;
constexpr qreal kButtonFont = 13.5;
constexpr qreal kButtonPadH = 14;
constexpr int kButtonHeight = 42;
constexpr qreal kButtonRadius = 9;
constexpr qreal kArrowSize = 13.5;
constexpr int kRowGap = 8;  // between the texts and the tag

// The kind is part of the key, so the same id under two kinds stays two rows: kind 2 with id abc
// gives 2:abc. The number holds no colon, so two different pairs cannot give the same key.
QString keyOf(const UsagePageFigures::AttentionRow &row)
{
    return QString::number(int(row.kind)) + u':' + row.id;
}
} // namespace

AttentionButton::AttentionButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize AttentionButton::sizeHint() const
{
    const QFontMetricsF metrics(ThemeFont::system(kButtonFont));
    // Rounded up so the text is never short of a fraction of a pixel: a text 100.2 wide needs
    // 100.2 + 28 + 13.5 + 12 = 153.7, so 154.
    return QSize(qCeil(metrics.horizontalAdvance(text()) + 2 * kButtonPadH + kArrowSize + kArrowGap), kButtonHeight);
}

// The full hint is also the minimum, or a layout could squeeze the button until the text ran under
// the arrow.
QSize AttentionButton::minimumSizeHint() const { return sizeHint(); }

void AttentionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is one wide and centred on the path; half a pixel inwards puts the outline on whole
    // pixels and keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(DS::border(), 1));
    p.setBrush(isDown() ? DS::track() : DS::cardOuter());
    p.drawRoundedRect(box, kButtonRadius, kButtonRadius);
    p.setFont(ThemeFont::system(kButtonFont));
    p.setPen(DS::muted());
    p.drawText(box.adjusted(kButtonPadH, 0, -kButtonPadH, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    const QRectF arrow(box.right() - kButtonPadH - kArrowSize, box.center().y() - kArrowSize / 2, kArrowSize,
                       kArrowSize);
    Symbols::paint(p, QStringLiteral("arrow.right"), arrow, DS::muted());
}

AttentionRowView::AttentionRowView(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowGap);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(kTitleSpacing);
    m_title = new ElidedLabel({}, this);
    m_title->setFont(ThemeFont::system(kTitleSize));
    m_title->setColor(DS::text());
    m_detail = new ElidedLabel({}, this);
    m_detail->setFont(ThemeFont::system(kDetailSize));
    m_detail->setColor(DS::muted());
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    // The texts take the spare width, while the tag keeps its own and stays level with the title.
    row->addLayout(texts, 1);
    m_tag = plainLabel({}, ThemeFont::system(kTagSize, QFont::Medium), DS::text(), this);
    row->addWidget(m_tag, 0, Qt::AlignTop);
}

QColor AttentionRowView::tagColor() const
{
    using Kind = UsagePageFigures::AttentionRow::Kind;
    // There is no default case, so a compiler can warn when a kind is added without a colour. The
    // return after the switch covers a value outside the enum.
    switch (m_row.kind) {
    case Kind::permission: return DS::orange();
    case Kind::fiveHour:
    case Kind::codex: return DS::red();
    case Kind::waiting: return DS::text();
    case Kind::allClear: return DS::green();
    }
    return DS::text();
}

void AttentionRowView::setRow(const UsagePageFigures::AttentionRow &row)
{
    // Stored first, because tagColor() below reads the kind from m_row.
    m_row = row;
    m_title->setText(row.title);
    m_detail->setText(row.detail);
    m_tag->setText(row.tag);
    // Changes one role in a copy of the label's palette, so its other colours stay. Set on each
    // call, since a reused view may get a row of another kind.
    QPalette palette = m_tag->palette();
    palette.setColor(QPalette::WindowText, tagColor());
    m_tag->setPalette(palette);
}

AttentionCard::AttentionCard(AppStore &store, QWidget *parent)
    : TitledCard(QStringLiteral("Needs attention"), QStringLiteral("0 alerts"), std::nullopt, std::nullopt, false, parent),
      m_store(store)
{
    setMinimumHeight(kMinHeight);
    auto *content = new QWidget(body());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_forecast = plainLabel({}, ThemeFont::system(kForecastSize, QFont::Medium), DS::text(), content);
    m_note = plainLabel({}, ThemeFont::system(kNoteSize), DS::muted(), content);
    column->addWidget(m_forecast);
    column->addSpacing(kForecastSpacing);
    column->addWidget(m_note);
    column->addSpacing(kDividerSpace);
    auto *divider = new QFrame(content);
    divider->setFixedHeight(1);
    // The line is just a strip one pixel high, filled with the Window colour set below; without
    // the fill it would not show.
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, DS::hairline());
    divider->setPalette(palette);
    column->addWidget(divider);
    column->addSpacing(kDividerSpace);

    m_rowList = new QVBoxLayout;
    m_rowList->setContentsMargins(0, 0, 0, 0);
    m_rowList->setSpacing(kRowSpacing);
    column->addLayout(m_rowList);
    // The fixed gap is the least space under the rows and the stretch takes what is left, so the
    // button sits at the bottom. With kButtonSpace, rows and button are at least 20 + 16 = 36
    // apart.
    column->addSpacing(kMinFlex);
    column->addStretch(1);
    column->addSpacing(kButtonSpace);
    m_button = new AttentionButton(content);
    column->addWidget(m_button);
    addContent(content);
    // An empty alignment lets the content fill its cell instead of keeping to its size hint, and
    // the stretch gives it the spare height, which the button's place at the bottom depends on.
    // The stretch goes by index, so the content has to be the first item of the body.
    bodyLayout()->setAlignment(content, Qt::Alignment());
    bodyLayout()->setStretch(0, 1);

    connect(m_button, &QAbstractButton::clicked, this, &AttentionCard::openTarget);

    // These signals cover changes of the store's data; changes that come with time alone arrive
    // through m_clock. recompute() uses m_clock, so it must not run before that is made below.
    m_refresh = new VisibleRefresh(this, [this] { recompute(); });
    m_refresh->watch(&store, &AppStore::permissionsChanged);
    m_refresh->watch(&store, &AppStore::sessionsChanged);
    m_refresh->watch(&store, &AppStore::settingsChanged);
    m_refresh->watch(&store, &AppStore::codexLimitsChanged);
    m_refresh->watch(&store, &AppStore::bucketsChanged);
    m_clock = new ClockFollow(this, store, [this] { m_refresh->refreshNow(); });
}

void AttentionCard::flush() { m_refresh->flush(); }

void AttentionCard::openTarget()
{
    // Permissions are read now, not from the figures last computed: with at least one waiting the
    // sessions page opens, with none the board.
    m_store.setDashPage(m_store.permissions().isEmpty() ? DashPage::board : DashPage::sessions);
}

void AttentionCard::recompute()
{
    ++m_recomputes;
    // attention() is handed plain values and no store, so its result depends only on these inputs
    // and the zone. The time is read once, so forecast and rows are worked out for the same
    // moment.
    UsagePageFigures::AttentionInputs in;
    in.permissions = m_store.permissions();
    in.fiveHour = m_store.claudeFiveHour();
    in.codexWindows = m_store.codexWindows();
    in.sessions = m_store.sessions();
    in.settings = m_store.settings();
    in.monthForecast = m_store.monthForecast();
    in.now = m_store.now();
    m_figures = UsagePageFigures::attention(in, m_store.zone());
    // Set anew on each run, because the next moment of change depends on the figures just worked
    // out.
    m_clock->setNext(m_figures.nextChange);

    setTrailing(m_figures.trailing);
    m_forecast->setText(m_figures.forecast);
    m_note->setText(m_figures.forecastNote);
    m_button->setText(m_figures.buttonText);
    m_button->setAccessibleName(m_figures.buttonText);
    // Comes after m_figures is replaced, as the rows are taken from there.
    syncRows();
}

void AttentionCard::syncRows()
{
    using Row = UsagePageFigures::AttentionRow;
    // The callbacks give a row's key, make a view for a new row and write a row into a view that
    // is kept. The factory fills the view before returning it, so a new row does not start out
    // blank.
    KeyedRows::sync(
        m_rowList, m_rows, m_figures.rows, [](const Row &row) { return keyOf(row); },
        [this](const Row &row) {
            auto *view = new AttentionRowView(this);
            view->setRow(row);
            return view;
        },
        [](const AttentionRowView &, const Row &) { return false; },
        [](AttentionRowView &view, const Row &row) { view.setRow(row); });
}

// Walks the layout, so the views come in the order shown. Items without a row view are skipped:
// widget() is null for a spacer, and qobject_cast passes null on.
QList<AttentionRowView *> AttentionCard::rows() const
{
    QList<AttentionRowView *> shown;
    for (int i = 0; i < m_rowList->count(); ++i) {
        if (auto *view = qobject_cast<AttentionRowView *>(m_rowList->itemAt(i)->widget()))
            shown.append(view);
    }
    return shown;
}


// Reads the label, so it gives the note of the last recompute(), and an empty text before the
// first.
QString AttentionCard::forecastNote() const { return m_note->text(); }
