/*
 * Lays out a card of a header, a row of four figures and a chart once, then refills the same
 * labels on every setFigures(). The constructor pairs each value label with its caption in
 * m_stats, in the order of kLabels; setFigures() writes by that position, while value() searches
 * by caption. Until the first setFigures() the month and the values are empty and the chart is
 * hidden.
 */
#include "notch/usage/activitybox.h"

#include "core/format.h"
#include "notch/usage/dailycostbars.h"
#include "theme/ds.h"
#include "theme/plainlabel.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// --- style
constexpr qreal kTitleSize = 12.5;
constexpr qreal kMonthSize = 11.5;
constexpr qreal kValueSize = 17;
constexpr qreal kLabelSize = 11;
constexpr int kStatSpacing = 2;
constexpr int kRowSpacing = 6;

// The order is shared with the values list in setFigures(): a label added or moved here needs the
// same change there. The texts are also the keys that value() looks for, so they are shown
// untranslated.
const QStringList kLabels{QStringLiteral("Tokens"), QStringLiteral("Cost"), QStringLiteral("Forecast"),
                          QStringLiteral("Active days")};
}

ActivityBox::ActivityBox(QWidget *parent)
    : NotchCard(std::nullopt, parent)
{
    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(kRowSpacing);
    headerRow->addWidget(plainLabel(tr("Activity"), ThemeFont::system(kTitleSize, QFont::DemiBold),
                                        DS::notchText(), header),
                         0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    m_month = plainLabel(QString(), ThemeFont::system(kMonthSize), DS::notchMuted(), header);
    m_month->setObjectName(QStringLiteral("month"));
    headerRow->addWidget(m_month, 0, Qt::AlignVCenter);
    addWidget(header);

    auto *stats = new QWidget(this);
    auto *statRow = new QHBoxLayout(stats);
    statRow->setContentsMargins(0, 0, 0, 0);
    statRow->setSpacing(kRowSpacing);
    for (const QString &label : kLabels) {
        auto *tile = new QWidget(stats);
        auto *stack = new QVBoxLayout(tile);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(kStatSpacing);
        QLabel *value = plainLabel(QString(), ThemeFont::rounded(kValueSize, QFont::DemiBold), DS::notchText(),
                                       tile);
        QLabel *caption = plainLabel(label, ThemeFont::system(kLabelSize), DS::notchMuted(), tile);
        stack->addWidget(value);
        stack->addWidget(caption);
        // Takes up spare height below the caption, so that value and caption stay together at the
        // top.
        stack->addStretch(1);
        // Equal shares of the row, whatever the texts.
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        statRow->addWidget(tile, 1, Qt::AlignTop);
        m_stats.append(qMakePair(value, caption));
    }
    addWidget(stats);

    m_chart = new DailyCostBars(this);
    // Stays hidden until setFigures() has brought enough days.
    m_chart->hide();
    addWidget(m_chart);
}

void ActivityBox::setFigures(const UsageTabFigures &figures, const QString &monthTitle)
{
    m_month->setText(monthTitle);
    // One text per entry of kLabels, in its order. The last joins two counts, such as "12/30" for
    // 12 active days in a span of 30.
    const QStringList values{
        Format::compact(figures.totals.tokens()),
        Format::currency(figures.totals.cost),
        Format::currency(figures.forecast),
        QString::number(figures.activeDays) + u'/' + QString::number(figures.spanDays),
    };
    // Runs over the labels, not the texts, so values must hold at least as many entries as
    // m_stats.
    for (qsizetype i = 0; i < m_stats.size(); ++i)
        m_stats[i].first->setText(values[i]);
    m_chart->setDays(figures.daily);
    // A single day would be one bar of full height or none, as bars are scaled to the costliest
    // day; the chart therefore needs two.
    m_chart->setVisible(figures.daily.size() >= 2);
}

QString ActivityBox::monthTitle() const
{
    return m_month->text();
}

QString ActivityBox::value(const QString &label) const
{
    // An unknown label falls through to the empty string, which is also what a known one gives
    // before the first setFigures().
    for (const auto &[value, caption] : m_stats) {
        if (caption->text() == label)
            return value->text();
    }
    return {};
}
