/*
 * Stacks six number fields, each tied to a double member of AppSettings, above a wrapping note
 * about the limits. The base class parses, saves and shows the values again, so the card has no
 * code beyond its constructor.
 */
#include "dashboard/settings/targetscard.h"

#include "theme/ds.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kNumberRowSpacing = 10;
constexpr int kNoteTop = 8;
} // namespace

TargetsCard::TargetsCard(AppStore &store)
    : SettingsCard(store, QStringLiteral("Targets & budgets"), QStringLiteral("Used by Overview"))
{
    bodyLayout()->setSpacing(kNumberRowSpacing);
    addContent(numberRow(QStringLiteral("Monthly budget ($)"), &AppSettings::monthlyBudget));
    addContent(numberRow(QStringLiteral("Monthly token target"), &AppSettings::monthlyTokenTarget));
    addContent(numberRow(QStringLiteral("Monthly session target"), &AppSettings::monthlySessionTarget));
    addContent(numberRow(QStringLiteral("Limit warning (%)"), &AppSettings::limitWarningPercent));
    addContent(numberRow(QStringLiteral("Claude 5h token limit (0 = auto)"), &AppSettings::claudeFiveHourTokenLimit));
    addContent(numberRow(QStringLiteral("Claude weekly token limit (0 = auto)"), &AppSettings::claudeWeeklyTokenLimit));
    // The layout still puts its own spacing of 10 between the last field and the note, so a spacer
    // of 8 - 10 = -2 brings that gap to 8.
    bodyLayout()->addSpacing(kNoteTop - kNumberRowSpacing);
    addContent(smallLabel(DS::faint(), true,
                          QStringLiteral("Claude limits are estimated from local transcripts: with 0, your "
                                         "busiest past window counts as 100%. Codex limits come straight "
                                         "from Codex.")));
}
