#pragma once

#include "store/usagetabfigures.h"

#include <QWidget>

class ActivityBox;
class AppStore;
class DarkMenuLabel;
class LimitCard;
class NotchIconButton;
class NotchScroll;
class VisibleRefresh;

// The notch's Usage tab: the Claude and Codex limit cards, a filter bar
// (period, agent, model, project and the pin button) and the activity card
// that adds up the usage of the chosen period and filters. The filters start
// on "Month" and all agents, models and projects with every new tab and are
// kept nowhere; they apply to the activity card only.
class UsageTab : public QWidget
{
    Q_OBJECT
public:
    explicit UsageTab(AppStore &store, QWidget *parent = nullptr);

    const UsageFilters &filters() const { return m_filters; }
    void setPeriod(UsagePeriod period);
    void setAgent(std::optional<AgentKind> agent);
    void setModel(const std::optional<QString> &model);
    void setProject(const std::optional<QString> &project);
    // Pins a usage widget to the desktop unless one is pinned already.
    void pin();

    // The menu labels, in order: period, agent, model, project.
    QList<DarkMenuLabel *> menus() const;
    LimitCard *claudeCard() const { return m_claude; }
    LimitCard *codexCard() const { return m_codex; }
    ActivityBox *activity() const { return m_activity; }
    NotchIconButton *pinButton() const { return m_pin; }
    VisibleRefresh *refresher() const { return m_refresh; }

private:
    void recompute();
    void recomputeLimits();
    void recomputeActivity();
    void updateLabels();
    void fillModelMenu();
    void fillProjectMenu();

    AppStore &m_store;
    UsageFilters m_filters;
    NotchScroll *m_scroll;
    LimitCard *m_claude;
    LimitCard *m_codex;
    DarkMenuLabel *m_period;
    DarkMenuLabel *m_agent;
    DarkMenuLabel *m_model;
    DarkMenuLabel *m_project;
    NotchIconButton *m_pin;
    ActivityBox *m_activity;
    VisibleRefresh *m_refresh;
};
