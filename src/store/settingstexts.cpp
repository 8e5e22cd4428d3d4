/*
 * Fills the settings page's fixed sentences with the values passed in, writing bounds, stored
 * values and the bucket count in the given locale, and the port and session count as plain digits.
 */
#include "store/settingstexts.h"

namespace SettingsTexts {

QString numberRejected(const QString &field, double low, double high, const QLocale &locale)
{
    // All three values go into one arg() call, which replaces them in a single pass, so a "%2"
    // inside the field's name would stay as text.
    return QStringLiteral("%1: enter a number from %2 to %3")
        .arg(field, locale.toString(low, 'f', QLocale::FloatingPointShortest),
             locale.toString(high, 'f', QLocale::FloatingPointShortest));
}

QString numberClamped(const QString &field, double stored, double low, double high, const QLocale &locale)
{
    const QString value = locale.toString(stored, 'f', QLocale::FloatingPointShortest);
    // The bound is recognised from the stored value, so this expects the number after clamping:
    // 100 with a high of 100 reads as the largest allowed. If low and high are equal, the largest
    // wins.
    if (stored >= high)
        return QStringLiteral("%1: set to %2, the largest allowed").arg(field, value);
    if (stored <= low)
        return QStringLiteral("%1: set to %2, the smallest allowed").arg(field, value);
    return QStringLiteral("%1: set to %2").arg(field, value);
}

QString hooksExplanation(qint64 port)
{
    return QStringLiteral("Hooks let Tarnwick see tool calls live and answer permission prompts from the notch. "
                          "They are added to ~/.claude/settings.json (a backup is saved next to it) and only talk "
                          "to 127.0.0.1:")
        + QString::number(port) + u'.';
}

QString ruleDisplay(const QString &rule)
{
    // Only the separator: the summary's own pipes are part of what is allowed.
    const qsizetype separator = rule.indexOf(u'|');
    // "Bash|a | b" becomes "Bash  a | b", as only the first pipe is replaced. A rule without one
    // is returned unchanged.
    return separator < 0 ? rule : rule.first(separator) + QStringLiteral("  ") + rule.sliced(separator + 1);
}

QString indexFooter(qsizetype buckets, qsizetype sessions, const QLocale &locale)
{
    return QStringLiteral("Index: ") + locale.toString(qint64(buckets)) + QStringLiteral(" usage buckets · ")
        + QString::number(sessions) + QStringLiteral(" sessions");
}

QString updatesNotice()
{
    return QStringLiteral("Updates come from your package manager.");
}

} // namespace SettingsTexts
