#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Turns a burst of change notifications into one refresh of a view, made
// only while the view is visible: a change while hidden marks it dirty and
// the refresh runs synchronously when it is shown again, so it never shows
// stale content.
class VisibleRefresh : public QObject
{
    Q_OBJECT
public:
    VisibleRefresh(QWidget *view, std::function<void()> refresh);

    // Calls schedule() on every emission of the signal.
    template<typename Sender, typename Signal>
    void watch(const Sender *sender, Signal signal)
    {
        connect(sender, signal, this, &VisibleRefresh::schedule);
    }

    // Marks the view dirty and queues one refresh if it is visible.
    void schedule();
    // Runs a pending refresh now (tests and benchmarks), with a slice
    // budget of its own.
    void flush();
    // Runs the refresh now whatever the state.
    void refreshNow();
    bool isDirty() const { return m_dirty; }
    QWidget *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_view;
    std::function<void()> m_refresh;
    bool m_dirty = true;
    bool m_wanted = false; // a refresh is due in the next turn
    bool m_posted = false; // the call that makes it is on its way
};
