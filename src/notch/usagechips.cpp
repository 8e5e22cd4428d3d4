/*
 * Fills the three chips from the store's figures. The constructor lays the chips out in a row and
 * has a refresh object watch three store signals; whichever of them arrives, recompute reads every
 * figure again and hands each chip its label, percentage, warning threshold and agent.
 */
#include "notch/usagechips.h"

#include "notch/usagechip.h"
#include "store/appstore.h"
#include "store/usagechipfigures.h"
#include "theme/ds.h"
#include "theme/visiblerefresh.h"

#include <QHBoxLayout>

namespace {
// --- style
constexpr int kSpacing = 5;
constexpr qreal kCalendarOpacity = 0.7;
const QString kCalendar = QStringLiteral("calendar");
}

UsageChips::UsageChips(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_fiveHour(new UsageChip(AgentKind::claude, {}, {}, this))
    , m_second(new UsageChip(AgentKind::claude, {}, {}, this))
    , m_month(new UsageChip(std::nullopt, kCalendar, DS::withOpacity(Qt::white, kCalendarOpacity), this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    row->addWidget(m_fiveHour);
    row->addWidget(m_second);
    row->addWidget(m_month);
    m_refresh = new VisibleRefresh(this, [this] { recompute(); });
    m_refresh->watch(&store, &AppStore::bucketsChanged);
    m_refresh->watch(&store, &AppStore::codexLimitsChanged);
    m_refresh->watch(&store, &AppStore::settingsChanged);
    m_refresh->refreshNow();
}

void UsageChips::recompute()
{
    const AppSettings &settings = m_store.settings();
    const double warnAt = settings.limitWarningPercent;
    m_fiveHour->setReading(QStringLiteral("5H"), m_store.claudeFiveHour().percent, warnAt, AgentKind::claude);
    const QList<LimitWindow> codex = m_store.codexWindows();
    // The last window of the list wins: with a five-hour and a weekly window in that order, the
    // chip shows the weekly one. The check also keeps last() off an empty list. The agent is
    // passed each time because this chip can change from one to the other.
    if (codex.isEmpty())
        m_second->setReading(QStringLiteral("7D"), m_store.claudeWeekly().percent, warnAt, AgentKind::claude);
    else
        m_second->setReading(codex.last().label, codex.last().percent, warnAt, AgentKind::codex);
    // No agent, so the chip keeps the calendar symbol from the constructor.
    m_month->setReading(QStringLiteral("MO"),
                        UsageChipFigures::budgetPercent(m_store.monthTotals().cost, settings.monthlyBudget), warnAt,
                        std::nullopt);
}
