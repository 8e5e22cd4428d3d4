/*
 * Gives the header date in a full, a spoken and several shorter forms, all formatted from
 * skeletons in the caller's locale, plus two fixed English sentences.
 */
#include "store/pagetexts.h"

#include "core/format.h"

namespace {
const QString kHeaderDateSkeleton = QStringLiteral("EEEEMMMMd");
// Where the full date does not fit: abbreviated names, then month and day.
const QStringList kShorterHeaderDateSkeletons{QStringLiteral("EEEMMMd"), QStringLiteral("MMMd")};
} // namespace

QString PageTexts::headerDate(Date date, const QTimeZone &zone, const QLocale &locale)
{
    return Format::date(date, kHeaderDateSkeleton, zone, locale);
}

QString PageTexts::spokenHeaderDate(Date date, const QTimeZone &zone, const QLocale &locale)
{
    // Nothing here compares date with the current day, so the caller has to pass today's.
    return QStringLiteral("Today, ") + headerDate(date, zone, locale);
}

QStringList PageTexts::shorterHeaderDates(Date date, const QTimeZone &zone, const QLocale &locale)
{
    QStringList forms;
    // The list's order becomes the order of the result, so a caller can take the first form that
    // fits.
    for (const QString &skeleton : kShorterHeaderDateSkeletons)
        forms.append(Format::date(date, skeleton, zone, locale));
    return forms;
}

QString PageTexts::viewsTip()
{
    return QStringLiteral(
        "Tip: views tile terminal windows in xterm and GNOME Terminal. Other terminals open them untiled.");
}

QString PageTexts::connectHooksExplanation()
{
    return QStringLiteral("Connect Claude Code hooks for live tools & permission prompts");
}
