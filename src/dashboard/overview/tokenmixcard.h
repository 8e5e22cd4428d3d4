#pragma once

#include "store/overviewfigures.h"

#include <QWidget>

class HatchedBar;
class QLabel;
class ShareBar;

// "Token mix": the period's spend, a share bar of the four token classes and
// one row per class with its tokens, its cost at the model prices and a bar.
class TokenMixCard : public QWidget
{
    Q_OBJECT
public:
    explicit TokenMixCard(QWidget *parent = nullptr);
    void setFigures(const Totals &totals, const OverviewFigures::ClassCosts &costs, TimeRange range);

    struct Row
    {
        QLabel *count = nullptr;
        QLabel *cost = nullptr;
        HatchedBar *bar = nullptr;
    };
    const QList<Row> &rows() const { return m_rows; }
    QLabel *spend() const { return m_spend; }

private:
    QLabel *m_spend;
    QLabel *m_period;
    ShareBar *m_share;
    QList<Row> m_rows;
};
