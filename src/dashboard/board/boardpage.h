#pragma once

#include "dashboard/pageframe.h"

class AppStore;
class BoardColumn;
class ClockFollow;
class DesktopActions;
class ErrorLine;

// The sessions still of interest in three columns: working, needing the user
// (or idle) and done within the last day. It follows the store's sessions and
// the dashboard's search; while visible, its ages and the day's cut-off
// follow the clock.
class BoardPage : public PageFrame
{
    Q_OBJECT
public:
    BoardPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    BoardColumn *working() const { return m_working; }
    BoardColumn *needsYou() const { return m_needsYou; }
    BoardColumn *done() const { return m_done; }
    // Why a card's folder or terminal did not open, as the line above the
    // columns says it; empty while it shows nothing.
    QString failure() const;
    // The first card, in the columns' order; the title when there is none.
    QWidget *firstFocus() const override;

protected:
    void refresh() override;
    std::optional<SearchResults::Count> searchResults() const override;

private:
    AppStore &m_store;
    BoardColumn *m_working;
    BoardColumn *m_needsYou;
    BoardColumn *m_done;
    ClockFollow *m_clock;
    ErrorLine *m_failure;
};
