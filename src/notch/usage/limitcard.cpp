/*
 * Builds a fixed agent column once and keeps a list of gauge rows beside it that grows and shrinks
 * with the data. setGauges() first brings the number of rows in line with the gauges, adding
 * through makeRow() or dropping from the end, and then writes every gauge into the row at its
 * position. Rows carry no identity of their own: when a gauge in the middle goes, the later ones
 * move up a row.
 */
#include "notch/usage/limitcard.h"

#include "theme/agenticon.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/limitbar.h"
#include "theme/plainlabel.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kRowSpacing = 12;
constexpr int kAgentColumnWidth = 92;
constexpr int kAgentSpacing = 8;
constexpr qreal kAgentIconSize = 20;
constexpr qreal kTitleSize = 13;
constexpr int kGaugeSpacing = 8;
constexpr int kGaugePartsSpacing = 4;
constexpr int kCaptionSpacing = 6;
constexpr qreal kCaptionSize = 11.5;
constexpr qreal kResetSize = 11;
}

LimitCard::LimitCard(AgentKind agent, const QString &title, QWidget *parent)
    : NotchCard(std::nullopt, parent)
{
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(kRowSpacing);

    auto *agentColumn = new QWidget(row);
    // A fixed width, whatever the title's length, so that the gauges of cards stacked above each
    // other start at the same x.
    agentColumn->setFixedWidth(kAgentColumnWidth);
    auto *agentRow = new QHBoxLayout(agentColumn);
    agentRow->setContentsMargins(0, 0, 0, 0);
    agentRow->setSpacing(kAgentSpacing);
    agentRow->addWidget(new AgentIcon(agent, kAgentIconSize, agentColumn), 0, Qt::AlignVCenter);
    QLabel *titleLabel = plainLabel(title, ThemeFont::system(kTitleSize, QFont::DemiBold), DS::notchText(),
                                        agentColumn);
    titleLabel->setObjectName(QStringLiteral("title"));
    agentRow->addWidget(titleLabel, 0, Qt::AlignVCenter);
    agentRow->addStretch(1);
    rowLayout->addWidget(agentColumn, 0, Qt::AlignTop);

    auto *gauges = new QWidget(row);
    m_column = new QVBoxLayout(gauges);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kGaugeSpacing);
    // Takes the width left by the agent column; the top alignment keeps the first gauge level with
    // the title's row when there are several.
    rowLayout->addWidget(gauges, 1, Qt::AlignTop);
    addWidget(row);
}

// Needs m_column, so it can run only once the constructor has built the layout. The row it returns
// is a set of plain pointers; the widgets belong to the widget tree.
LimitCard::GaugeRow LimitCard::makeRow()
{
    GaugeRow row;
    // Made without a parent; adding it to m_column below hands it to the widget that holds that
    // layout.
    row.box = new QWidget;
    row.box->setObjectName(QStringLiteral("gauge"));
    auto *stack = new QVBoxLayout(row.box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kGaugePartsSpacing);

    auto *captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->setSpacing(kCaptionSpacing);
    row.caption = new ElidedLabel(QString(), row.box);
    row.caption->setObjectName(QStringLiteral("caption"));
    row.caption->setFont(ThemeFont::mono(kCaptionSize, QFont::Medium));
    row.caption->setColor(DS::notchText());
    // The caption takes the spare width and gives way when room is short, while the reset time
    // keeps its own width at the right.
    captionRow->addWidget(row.caption, 1, Qt::AlignVCenter);
    row.reset = plainLabel(QString(), ThemeFont::system(kResetSize), DS::notchMuted(), row.box);
    row.reset->setObjectName(QStringLiteral("reset"));
    captionRow->addWidget(row.reset, 0, Qt::AlignVCenter);
    stack->addLayout(captionRow);

    // Full and green are placeholders: setGauges() sets the real share and colour straight after
    // making the row.
    row.bar = new LimitBar(1, DS::green(), row.box);
    stack->addWidget(row.bar);
    m_column->addWidget(row.box);
    return row;
}

void LimitCard::setGauges(const QList<LimitGauge> &gauges)
{
    // Equal gauges leave the rows alone, which spares the layout work on refreshes that change
    // nothing here.
    if (gauges == m_gauges && !m_rows.isEmpty())
        return;
    m_gauges = gauges;
    while (m_rows.size() < gauges.size())
        m_rows.append(makeRow());
    while (m_rows.size() > gauges.size()) {
        QWidget *box = m_rows.takeLast().box;
        // deleteLater() acts only once control is back in the event loop; hiding takes the row out
        // of the layout's space at once, so no gap shows meanwhile.
        box->hide();
        box->deleteLater();
    }
    for (qsizetype i = 0; i < gauges.size(); ++i) {
        const LimitGauge &gauge = gauges[i];
        GaugeRow &row = m_rows[i];
        row.caption->setText(gauge.caption);
        row.reset->setText(gauge.resetText);
        // A hidden label takes no room, so without a reset time the caption gets the full width.
        row.reset->setVisible(!gauge.resetText.isEmpty());
        row.bar->set(gauge.fill, gauge.warning ? DS::orange() : DS::green());
    }
}
