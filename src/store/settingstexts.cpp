#include "store/settingstexts.h"

namespace SettingsTexts {

QString numberRejected(const QString &field, double low, double high, const QLocale &locale)
{
    return QStringLiteral("%1: enter a number from %2 to %3")
        .arg(field, locale.toString(low, 'f', QLocale::FloatingPointShortest),
             locale.toString(high, 'f', QLocale::FloatingPointShortest));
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
    QString display = rule;
    return display.replace(u'|', QStringLiteral("  "));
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
