#pragma once

#include "notch/notchcard.h"
#include "store/usagetabfigures.h"

#include <QString>

class DailyCostBars;
class QLabel;

// The usage tab's activity card: "Activity" and the current month over four
// figures (tokens, cost, forecast, active days) and, for two days or more of
// usage, the daily cost bars.
class ActivityBox : public NotchCard
{
    Q_OBJECT
public:
    explicit ActivityBox(QWidget *parent = nullptr);

    // monthTitle: the current month and year in the user's locale.
    void setFigures(const UsageTabFigures &figures, const QString &monthTitle);

    QString monthTitle() const;
    // "Tokens", "Cost", "Forecast", "Active days" → their shown values.
    QString value(const QString &label) const;
    DailyCostBars *chart() const { return m_chart; }

private:
    QLabel *m_month;
    QList<QPair<QLabel *, QLabel *>> m_stats; // value, label
    DailyCostBars *m_chart;
};
