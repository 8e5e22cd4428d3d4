#pragma once

#include <QLocale>
#include <QString>

// The fixed sentences and formats the settings page's cards show.
namespace SettingsTexts {

// Why a settings field went back to the stored value: "Monthly budget ($):
// enter a number from 0 to 100" (the bounds in the locale's digits).
QString numberRejected(const QString &field, double low, double high, const QLocale &locale = QLocale());
// Why a settings field shows another number than the one typed, which was
// saved as the nearest allowed: "Limit warning (%): set to 100, the largest
// allowed" (or the smallest).
QString numberClamped(const QString &field, double stored, double low, double high,
                      const QLocale &locale = QLocale());

// What connecting the hooks does, ending in the address they talk to.
QString hooksExplanation(qint64 port);
// The rule as a row shows it: the "|" between tool and summary as two
// spaces; the summary's own pipes stay.
QString ruleDisplay(const QString &rule);
// "Index: <grouped buckets> usage buckets · <sessions> sessions".
QString indexFooter(qsizetype buckets, qsizetype sessions, const QLocale &locale = QLocale());
// Where updates come from.
QString updatesNotice();

} // namespace SettingsTexts
