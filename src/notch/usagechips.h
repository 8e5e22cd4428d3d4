#pragma once

#include <QWidget>

class AppStore;
class UsageChip;
class VisibleRefresh;

// The three usage chips of the notch header: Claude's five-hour window; the
// last Codex window (Claude's seven days when Codex reports none); and the
// month's spending against the budget. They follow the store's buckets,
// Codex limits and settings, and recompute only while shown.
class UsageChips : public QWidget
{
    Q_OBJECT
public:
    explicit UsageChips(AppStore &store, QWidget *parent = nullptr);

    UsageChip *fiveHour() const { return m_fiveHour; }
    UsageChip *second() const { return m_second; }
    UsageChip *month() const { return m_month; }

private:
    void recompute();

    AppStore &m_store;
    UsageChip *m_fiveHour;
    UsageChip *m_second;
    UsageChip *m_month;
    VisibleRefresh *m_refresh;
};
