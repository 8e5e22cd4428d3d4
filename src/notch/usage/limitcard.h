#pragma once

#include "core/agentkind.h"
#include "notch/notchcard.h"
#include "notch/usage/limitgauge.h"

#include <QList>

class QLabel;
class QVBoxLayout;
class ElidedLabel;
class LimitBar;

// One agent's rate limits on the usage tab: the agent's icon and title on the
// left, and one gauge per limit window on the right (a caption with the
// remaining share and the reset time over a thin bar). Gauges are updated in
// place by position.
class LimitCard : public NotchCard
{
    Q_OBJECT
public:
    LimitCard(AgentKind agent, const QString &title, QWidget *parent = nullptr);

    void setGauges(const QList<LimitGauge> &gauges);
    const QList<LimitGauge> &gauges() const { return m_gauges; }

private:
    struct GaugeRow {
        QWidget *box;
        ElidedLabel *caption;
        QLabel *reset;
        LimitBar *bar;
    };
    GaugeRow makeRow();

    QVBoxLayout *m_column;
    QList<GaugeRow> m_rows;
    QList<LimitGauge> m_gauges;
};
