#include "dashboard/pageheader.h"

#include "store/analytics.h"
#include "store/appstore.h"
#include "store/pagetexts.h"
#include "theme/capsulelabel.h"
#include "theme/clockfollow.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/fittingplaceholder.h"
#include "theme/focusorder.h"
#include "theme/focusring.h"
#include "theme/paintedparts.h"
#include "theme/plainlabel.h"
#include "theme/segmented.h"
#include "theme/shapes.h"
#include "theme/symbols.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kRowSpacing = 12;
constexpr int kTitleBlockSpacing = 5;
constexpr int kTitleRowSpacing = 10;
constexpr qreal kTitleSize = 28;
constexpr qreal kTitleTracking = -0.5;
constexpr qreal kSubtitleSize = 14.5;
constexpr int kSubtitleLines = 2; // in a narrow window the subtitle wraps rather than being cut
constexpr qreal kPillTextSize = 11.5;
constexpr QMarginsF kPillPadding{10, 4, 10, 4};
constexpr int kSearchWidth = 290;
constexpr int kSearchMinimumWidth = 180;
constexpr int kSearchHeight = 38;
constexpr int kSearchPadding = 14;
constexpr int kSearchSpacing = 8;
constexpr qreal kSearchTextSize = 14;
constexpr qreal kSearchIconSize = 14;
constexpr qreal kHintTextSize = 10.5;
constexpr QMarginsF kHintPadding{6, 2, 6, 2};
constexpr qreal kFocusedBorder = 1.5;
constexpr qreal kFocusedBorderOpacity = 0.4;
constexpr int kBellSide = 38;
constexpr qreal kBellIconSize = 15;
constexpr qreal kDotSide = 9;
constexpr qreal kDotRing = 2;
constexpr qreal kDotInset = 4;

// Strokes a shape's outline inside its edge.
void strokeInside(QPainter &painter, const QRectF &rect, qreal width, const QColor &color)
{
    const qreal half = width / 2;
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::capsule(rect.adjusted(half, half, -half, -half)));
}
} // namespace

// Today's date on a white capsule with a hairline. Where the full date does
// not fit, the longest shorter form that does is shown; the shortest is never
// cut (it is the pill's minimum width).
// Read as a label that says the day is today.
class DatePill : public QWidget, public PaintedFigure
{
public:
    explicit DatePill(QWidget *parent) : QWidget(parent)
    {
        PaintedParts::install();
        // In a narrow window the date gives way before the header's controls move.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

    QString text() const { return m_forms.value(0); }
    // The date, longest form first.
    void setForms(const QStringList &forms)
    {
        if (forms == m_forms)
            return;
        m_forms = forms;
        updateGeometry();
        update();
    }
    QString shownText() const
    {
        const QFontMetricsF metrics(font());
        const qreal room = QRectF(rect()).marginsRemoved(kPillPadding).width() + 0.5;
        for (const QString &form : m_forms)
            if (metrics.horizontalAdvance(form) <= room)
                return form;
        return metrics.elidedText(m_forms.value(m_forms.size() - 1), Qt::ElideRight, room);
    }

    // Room for the shortest form whole, so the layout narrows the search
    // field before it cuts the date.
    QSize minimumSizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSizeF(metrics.horizontalAdvance(m_forms.value(m_forms.size() - 1)) + kPillPadding.left()
                          + kPillPadding.right(),
                      sizeHint().height())
            .toSize()
            .grownBy({0, 0, 1, 0});
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSizeF(metrics.horizontalAdvance(text()) + kPillPadding.left() + kPillPadding.right(),
                      metrics.height() + kPillPadding.top() + kPillPadding.bottom())
            .toSize()
            .grownBy({0, 0, 1, 1});
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::capsule(rect()), DS::card());
        strokeInside(painter, rect(), 1, DS::border());
        painter.setPen(DS::muted());
        painter.drawText(QRectF(rect()).marginsRemoved(kPillPadding), Qt::AlignCenter | Qt::TextSingleLine,
                         shownText());
    }

private:
    QStringList m_forms;
};

// The search capsule: icon, borderless field and the shortcut hint. The
// border darkens while the field has focus. Where the field is too narrow for
// its prompt, the prompt shows in a shorter form that fits ("Search
// sessions…", "Search…") rather than cut inside a word.
class SearchField : public QWidget
{
public:
    SearchField(const QString &prompt, QWidget *parent)
        : QWidget(parent)
        , m_prompts(promptForms(prompt))
    {
        // 290 wide; in a narrow window it gives up some width before the
        // header's buttons would leave the page.
        setFixedHeight(kSearchHeight);
        setMinimumWidth(kSearchMinimumWidth);
        setMaximumWidth(kSearchWidth);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kSearchPadding, 0, kSearchPadding, 0);
        row->setSpacing(kSearchSpacing);
        row->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), kSearchIconSize, DS::muted(), this));

        m_edit = new QLineEdit(this);
        m_edit->setFrame(false);
        m_edit->setFont(ThemeFont::system(kSearchTextSize));
        m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
        FocusRing::markDrawsOwn(m_edit); // the capsule's border darkens with the focus
        m_edit->setAccessibleName(QStringLiteral("Search"));
        // Read whole, whichever form of the prompt fits on screen.
        m_edit->setAccessibleDescription(prompt);
        QPalette p = m_edit->palette();
        p.setColor(QPalette::Base, Qt::transparent);
        p.setColor(QPalette::Text, DS::text());
        p.setColor(QPalette::PlaceholderText, DS::faint());
        m_edit->setPalette(p);
        m_edit->installEventFilter(this);
        row->addWidget(m_edit, 1);
        showFittingPrompt();

        const QString hint = QKeySequence(Qt::CTRL | Qt::Key_K).toString(QKeySequence::NativeText);
        row->addWidget(new CapsuleLabel(hint, ThemeFont::system(kHintTextSize, QFont::Medium), kHintPadding,
                                        DS::faint(), DS::track(), this));
    }

    QLineEdit *edit() const { return m_edit; }
    QSize sizeHint() const override { return {kSearchWidth, kSearchHeight}; }
    QSize minimumSizeHint() const override { return {kSearchMinimumWidth, kSearchHeight}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        if (watched == m_edit && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
            showFittingPrompt();
        // Escape clears the search; on an empty field it leaves it.
        if (watched == m_edit && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            if (m_edit->text().isEmpty()) {
                focusNextChild();
            } else {
                m_edit->clear();
                emit m_edit->textEdited(QString());
            }
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::capsule(rect()), DS::card());
        if (m_edit->hasFocus())
            strokeInside(painter, rect(), kFocusedBorder, DS::withOpacity(DS::ink(), kFocusedBorderOpacity));
        else
            strokeInside(painter, rect(), 1, DS::border());
    }

private:
    // The prompt, then its part before the first comma, then its first word,
    // each of the shorter ones ending in "…".
    static QStringList promptForms(const QString &prompt)
    {
        QStringList forms{prompt};
        const QString ellipsis = QStringLiteral("…");
        QString bare = prompt;
        if (bare.endsWith(ellipsis))
            bare.chop(ellipsis.size());
        for (const QChar stop : {QChar(u','), QChar(u' ')}) {
            const qsizetype end = bare.indexOf(stop);
            if (end > 0 && !forms.contains(bare.left(end) + ellipsis))
                forms.append(bare.left(end) + ellipsis);
        }
        return forms;
    }

    void showFittingPrompt()
    {
        // QLineEdit keeps a few pixels of its width for its frame and caret.
        constexpr int kEditMargins = 6;
        FittingPlaceholder::show(*m_edit, m_prompts, m_edit->contentsRect().width() - kEditMargins);
    }

    QStringList m_prompts;
    QLineEdit *m_edit;
};

// The round bell, with a red dot while prompts or activity lines are waiting.
class BellButton : public QAbstractButton
{
public:
    explicit BellButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(kBellSide, kBellSide);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Notifications"));
    }

    bool dot() const { return m_dot; }
    void setDot(bool dot)
    {
        if (dot == m_dot)
            return;
        m_dot = dot;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = rect();
        painter.setBrush(DS::card());
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(circle);
        painter.setPen(QPen(DS::border(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        const qreal icon = kBellIconSize;
        Symbols::paint(painter, QStringLiteral("bell"),
                       QRectF(circle.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), DS::text());
        if (m_dot) {
            // The ring is centred on the dot's edge.
            const QRectF dot(circle.right() - kDotInset - kDotSide, circle.top() + kDotInset,
                             kDotSide, kDotSide);
            painter.setBrush(DS::red());
            painter.setPen(QPen(DS::panel(), kDotRing));
            painter.drawEllipse(dot);
        }
    }

private:
    bool m_dot = false;
};

PageHeader::PageHeader(AppStore &store, const QString &title, const QString &subtitle, const QString &searchPrompt,
                       QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_clock(new ClockFollow(this, store, [this] { showDate(); })) // the date turns at midnight
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(kRowSpacing);

    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(kTitleBlockSpacing);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(kTitleRowSpacing);
    QFont titleFont = ThemeFont::rounded(kTitleSize, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, kTitleTracking);
    m_title = plainLabel(title, titleFont, this);
    titleRow->addWidget(m_title);
    m_datePill = new DatePill(this);
    m_datePill->setObjectName(QStringLiteral("headerDate"));
    m_datePill->setFont(ThemeFont::system(kPillTextSize, QFont::Medium));
    titleRow->addWidget(m_datePill);
    titleRow->addStretch(1);
    titleBlock->addLayout(titleRow);
    auto *subtitleLabel = new ElidedLabel(subtitle, this);
    subtitleLabel->setFont(ThemeFont::system(kSubtitleSize));
    subtitleLabel->setColor(DS::muted());
    subtitleLabel->setMaximumLines(kSubtitleLines);
    // One line wherever the header has room for it; a second only where it has not.
    subtitleLabel->setPreferredWrapWidth(QWIDGETSIZE_MAX);
    subtitleLabel->setVisible(!subtitle.isEmpty());
    titleBlock->addWidget(subtitleLabel);
    m_row->addLayout(titleBlock);
    m_row->addStretch(1);

    m_search = new SearchField(searchPrompt, this);
    m_row->addWidget(m_search);
    m_bell = new BellButton(this);
    m_row->addWidget(m_bell);

    QLineEdit *edit = m_search->edit();
    edit->setText(store.search());
    connect(edit, &QLineEdit::textEdited, &store, &AppStore::setSearch);
    connect(&store, &AppStore::searchChanged, edit, [edit, &store] {
        // Only a different text is written back, so the caret stays where it is.
        if (edit->text() != store.search())
            edit->setText(store.search());
    });

    auto *focusSearch = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    focusSearch->setContext(Qt::WindowShortcut);
    connect(focusSearch, &QShortcut::activated, edit, [edit] {
        edit->setFocus(Qt::ShortcutFocusReason);
        edit->selectAll();
    });

    const auto updateDot = [this] { m_bell->setDot(!m_store.permissions().isEmpty() || !m_store.activity().isEmpty()); };
    updateDot();
    connect(&store, &AppStore::permissionsChanged, m_bell, updateDot);
    connect(&store, &AppStore::activityChanged, m_bell, updateDot);
    connect(m_bell, &QAbstractButton::clicked, &store, [&store] {
        // The page swap this causes removes this header later, never here.
        if (store.dashPage() != DashPage::sessions)
            store.setDashPage(DashPage::sessions);
    });

    showDate();
}

QList<TimeRange> PageHeader::defaultRanges()
{
    return {TimeRange::d7, TimeRange::w4, TimeRange::y1};
}

void PageHeader::setRange(TimeRange current, const QList<TimeRange> &ranges)
{
    QVariantList options;
    for (TimeRange range : ranges)
        options.append(QVariant::fromValue(range));
    auto *picker = new Segmented(options, QVariant::fromValue(current),
                                 [](const QVariant &option) { return TimeRanges::rawValue(option.value<TimeRange>()); },
                                 this);
    picker->setAccessibleName(QStringLiteral("Time range"));
    connect(picker, &Segmented::selectionChanged, this,
            [this](const QVariant &selection) { emit rangeChanged(selection.value<TimeRange>()); });
    const int index = m_row->indexOf(m_bell) + 1;
    if (m_range) {
        m_row->replaceWidget(m_range, picker);
        m_range->deleteLater();
    } else {
        m_row->insertWidget(index, picker);
    }
    m_range = picker;
    orderTabStops();
}

std::optional<TimeRange> PageHeader::range() const
{
    if (!m_range || !m_range->selection().isValid())
        return std::nullopt;
    return m_range->selection().value<TimeRange>();
}

void PageHeader::setTrailing(QWidget *trailing)
{
    if (m_trailing) {
        m_row->removeWidget(m_trailing);
        m_trailing->deleteLater();
    }
    m_trailing = trailing;
    if (trailing)
        m_row->addWidget(trailing);
    orderTabStops();
}

void PageHeader::orderTabStops()
{
    // Made after the page's cards, they would come last in the Tab order:
    // Tab goes on from the bell to what sits beside it.
    QWidget *last = m_bell;
    for (QWidget *next : {static_cast<QWidget *>(m_range), m_trailing}) {
        if (!next)
            continue;
        QWidget::setTabOrder(last, next);
        last = FocusOrder::lastStop(next);
    }
}

QLineEdit *PageHeader::searchEdit() const
{
    return m_search->edit();
}

QString PageHeader::dateText() const
{
    return m_datePill->text();
}

QAbstractButton *PageHeader::bell() const
{
    return m_bell;
}

bool PageHeader::showsBellDot() const
{
    return m_bell->dot();
}

QString PageHeader::shownDateText() const
{
    return m_datePill->shownText();
}

void PageHeader::showDate()
{
    QStringList forms{PageTexts::headerDate(m_store.now(), m_store.zone())};
    forms.append(PageTexts::shorterHeaderDates(m_store.now(), m_store.zone()));
    m_datePill->setForms(forms);
    m_datePill->setAccessibleName(PageTexts::spokenHeaderDate(m_store.now(), m_store.zone()));
    m_clock->setNext(Analytics::startOfDay(Analytics::localDate(m_store.now(), m_store.zone()).addDays(1), m_store.zone()));
}

void PageHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showDate();
}
