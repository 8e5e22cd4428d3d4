#pragma once

#include "core/date.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <optional>

class AppStore;
class QWidget;

// Keeps what a view shows of the clock current while the view is visible:
// the view says when its shown ages or time cut-offs next change
// (ClockSteps), and on the first store tick at or past that moment the
// refresh runs, so the view moves in step with every other view that follows
// the tick. Hidden, it is not connected to the tick and does no work; shown
// again past the moment, it refreshes at once.
class ClockFollow : public QObject
{
    Q_OBJECT
public:
    ClockFollow(QWidget *view, AppStore &store, std::function<void()> refresh);

    // Called by the view after each render; nothing: no change is coming.
    void setNext(std::optional<Date> at) { m_next = at; }
    std::optional<Date> next() const { return m_next; }
    // Runs the refresh when the moment has come (the tick, and tests).
    void check();
    // Refreshes run so far.
    int refreshCount() const { return m_refreshes; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(bool on);

    QWidget *m_view;
    AppStore &m_store;
    std::function<void()> m_refresh;
    std::optional<Date> m_next;
    QMetaObject::Connection m_tick;
    int m_refreshes = 0;
};
