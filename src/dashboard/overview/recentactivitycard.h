#pragma once

#include "core/activityitem.h"
#include "core/date.h"

#include <QWidget>

class AppStore;
class ClockSteps;
class ElidedLabel;
class EmptyHint;
class QVBoxLayout;

// "Recent activity": the six newest feed lines with icon, tone dot, title,
// age and trailing text; "See all" leads to the sessions page.
class RecentActivityCard : public QWidget
{
    Q_OBJECT
public:
    explicit RecentActivityCard(AppStore &store, QWidget *parent = nullptr);
    void setFeed(const QList<ActivityItem> &feed, Date now);
    // Brings the shown ages to now, and adds them to steps.
    void showAges(Date now);
    void addClockSteps(ClockSteps &steps) const;
    QList<QWidget *> lines() const { return m_lines; }
    EmptyHint *emptyHint() const { return m_empty; }

private:
    EmptyHint *m_empty;
    QVBoxLayout *m_list;
    QList<QWidget *> m_lines;
    QList<std::pair<ElidedLabel *, Date>> m_ages;
};
