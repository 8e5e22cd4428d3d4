/*
 * Shows how a period's tokens divide into four classes, with the total spend, one shared bar and a
 * row per class. The constructor builds the rows once and setFigures only refills them. Both rely
 * on one fixed class order, which ties the specs, the counts, the costs and the stored rows
 * together by index.
 */
#include "dashboard/overview/tokenmixcard.h"

#include "core/format.h"
#include "store/spokenfigures.h"
#include "dashboard/colourdot.h"
#include "theme/cardtitle.h"
#include "dashboard/overview/overviewparts.h"
#include "theme/ds.h"
#include "theme/hatchedbar.h"
#include "theme/panelcard.h"
#include "theme/plainlabel.h"
#include "theme/sharebar.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {
// --- style
constexpr qreal kPadding = 20;
constexpr int kSpendTop = 10;
constexpr int kSpendSpacing = 8;
constexpr int kShareTop = 16;
constexpr int kListTop = 18;
constexpr int kRowSpacing = 16;
constexpr int kRowLineSpacing = 8;
constexpr int kLineSpacing = 8;
constexpr qreal kHeadlineSize = 26;
constexpr qreal kTextSize = 13.5;
constexpr qreal kCostSize = 12.5;
constexpr qreal kShareHeight = 38;
constexpr int kDot = 8;

// The dot and the share bar use color and the row's own bar uses barColor; they differ only for
// cache reads.
struct ClassSpec
{
    const char *label;
    QColor color;
    QColor barColor;
};

// The order here is the index used throughout the card. Moving, adding or removing a class means
// changing both arrays and the loop bound in setFigures too.
QList<ClassSpec> classes()
{
    return {{"Output", DS::brand(), DS::brand()},
            {"Fresh input", DS::amber(), DS::amber()},
            {"Cache write", DS::green(), DS::green()},
            {"Cache read", DS::cacheGrey(), DS::muted()}};
}

} // namespace

TokenMixCard::TokenMixCard(QWidget *parent) : QWidget(parent)
{
    PanelCard *card = OverviewParts::cardIn(this, kPadding);
    card->addContent(new CardTitle("Token mix", QStringLiteral("chart.pie.fill"), card));

    auto *spendRow = new QWidget(card);
    auto *spendLayout = new QHBoxLayout(spendRow);
    spendLayout->setContentsMargins(0, kSpendTop, 0, 0);
    spendLayout->setSpacing(kSpendSpacing);
    m_spend = plainLabel({}, ThemeFont::rounded(kHeadlineSize, QFont::DemiBold), DS::text(), spendRow);
    m_period = plainLabel({}, ThemeFont::system(kTextSize), DS::muted(), spendRow);
    spendLayout->addWidget(m_spend, 0, Qt::AlignBaseline);
    spendLayout->addWidget(m_period, 0, Qt::AlignBaseline);
    spendLayout->addStretch(1);
    card->addContent(spendRow);

    card->contentLayout()->addSpacing(kShareTop);
    m_share = new ShareBar({}, kShareHeight, card);
    card->addContent(m_share);
    card->contentLayout()->addSpacing(kListTop);

    auto *list = new QWidget(card);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(kRowSpacing);
    // Rows are appended in the order of classes(), so m_rows[i] belongs to class i. Their texts
    // are empty and their bars at 0 until setFigures runs.
    for (const ClassSpec &spec : classes()) {
        auto *rowWidget = new QWidget(list);
        auto *column = new QVBoxLayout(rowWidget);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kRowLineSpacing);
        auto *line = new QHBoxLayout;
        line->setSpacing(kLineSpacing);
        line->addWidget(new ColourDot(kDot, spec.color, rowWidget), 0, Qt::AlignVCenter);
        line->addWidget(plainLabel(spec.label, ThemeFont::system(kTextSize), DS::muted(), rowWidget));
        line->addStretch(1);
        Row row;
        row.count = plainLabel({}, ThemeFont::rounded(kTextSize, QFont::DemiBold), DS::text(), rowWidget);
        row.cost = plainLabel({}, ThemeFont::system(kCostSize), DS::faint(), rowWidget);
        line->addWidget(row.count, 0, Qt::AlignBaseline);
        line->addWidget(row.cost, 0, Qt::AlignBaseline);
        column->addLayout(line);
        row.bar = new HatchedBar(0, spec.barColor, rowWidget);
        column->addWidget(row.bar);
        listLayout->addWidget(rowWidget);
        m_rows.append(row);
    }
    card->addContent(list);
    // Takes up spare height, so the content stays at the top when the card is stretched.
    card->contentLayout()->addStretch(1);
}

// The headline spend comes from totals and the row costs from costs; they are separate inputs, and
// the card shows each as given.
void TokenMixCard::setFigures(const Totals &totals, const OverviewFigures::ClassCosts &costs, TimeRange range)
{
    m_spend->setText(Format::currency(totals.cost));
    m_period->setText("spent in " + OverviewFigures::mixPeriodWords(range));
    // Listed in the order of classes(), output first; a different order would put figures beside
    // the wrong label.
    const qint64 counts[] = {totals.output, totals.input, totals.cacheWrite, totals.cacheRead};
    const double classCosts[] = {costs.output, costs.input, costs.cacheWrite, costs.cacheRead};
    const double largest = double(*std::max_element(std::begin(counts), std::end(counts)));
    // Each count becomes a double before adding, so the sum cannot overflow qint64.
    const double total = double(totals.output) + double(totals.input) + double(totals.cacheWrite)
        + double(totals.cacheRead);
    const QList<ClassSpec> specs = classes();
    QList<ShareBar::Part> parts;
    QList<SpokenFigures::Point> shares;
    for (int i = 0; i < 4; ++i) {
        parts.append({specs[i].label, double(counts[i]), specs[i].color});
        // With no tokens at all there is no percentage to work out, so the spoken summary gets an
        // empty list while the rows still show zeros.
        if (total > 0)
            shares.append({specs[i].label, QString::number(ShareBar::percent(double(counts[i]), total)) + u'%',
                           double(counts[i])});
        m_rows[i].count->setText(Format::compact(counts[i]));
        m_rows[i].cost->setText("· " + Format::currency(classCosts[i]));
        // Bars are relative to the largest class, not to the total, and the square root keeps
        // small classes visible. With a largest count of 1,000,000, a count of 10,000 fills 0.1 of
        // the bar instead of 0.01. The order of sizes is kept, but lengths are not proportional;
        // when all counts are 0 the bars are empty.
        m_rows[i].bar->setFraction(largest > 0 ? std::sqrt(double(counts[i]) / largest) : 0);
        // Reads back the count label, so it must follow the line that sets it.
        m_rows[i].bar->setAccessibleName(SpokenFigures::point(
            {specs[i].label, m_rows[i].count->text() + " tokens, " + Format::currency(classCosts[i])}));
    }
    m_share->setParts(parts);
    m_share->setAccessibleName(
        SpokenFigures::summary("Token mix, " + OverviewFigures::mixPeriodWords(range), shares, false));
}
