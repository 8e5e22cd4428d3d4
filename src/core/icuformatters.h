#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <unicode/ureldatefmt.h>

#include <optional>

// ICU formatters, opened once per locale (and zone and skeleton) and kept for the
// next call. An ICU formatter must not be used by two threads at once, so every call
// holds one lock while it formats; any thread may call. std::nullopt means ICU has
// no data for the locale, cannot use the skeleton, or failed.
namespace IcuFormatters {

std::optional<QString> date(double unixMsecs, QStringView skeleton, const QByteArray &zoneId,
                            const QByteArray &locale);

// US dollars with exactly `digits` fraction digits, rounded half to even.
std::optional<QString> currency(double amount, int digits, const QByteArray &locale);

// A whole number with the locale's digit grouping: "3,037", "3.037".
std::optional<QString> integer(qint64 value, const QByteArray &locale);

// offset < 0 is in the past: (-5, minutes) → "5 minutes ago".
std::optional<QString> relative(double offset, URelativeDateTimeUnit unit, const QByteArray &locale);

} // namespace IcuFormatters
