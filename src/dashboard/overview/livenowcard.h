#pragma once

#include "core/date.h"
#include "store/overviewfigures.h"

#include <QHash>
#include <QWidget>

class AppStore;
class ClockSteps;
class CapsuleLabel;
class EmptyHint;
class QLabel;
class QVBoxLayout;

// "Live now": the dark card of the five newest active sessions with a status
// badge each, the working/total badge and the three tallies. A row click
// switches the dashboard to the board.
class LiveNowCard : public QWidget
{
    Q_OBJECT
public:
    explicit LiveNowCard(AppStore &store, QWidget *parent = nullptr);
    void setFigures(const OverviewFigures::Live &live, Date now);
    // Adds the shown ages to steps.
    void addClockSteps(ClockSteps &steps) const;

    CapsuleLabel *badge() const { return m_badge; }
    QList<QWidget *> rows() const { return m_rowWidgets; }
    EmptyHint *emptyHint() const { return m_empty; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppStore &m_store;
    CapsuleLabel *m_badge;
    EmptyHint *m_empty;
    QVBoxLayout *m_rows;
    QHash<QString, QWidget *> m_rowsById;
    QList<QWidget *> m_rowWidgets;
    QList<Date> m_shownAges;
    QList<QLabel *> m_tallies;
};
