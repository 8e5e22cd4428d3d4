/*
 * Formats dates, dollar amounts, whole numbers and relative times through ICU, reusing formatters
 * once they are open. A public function hands withFormatter two steps: one finds or opens a
 * formatter in the process-wide Cache, the other writes its result through text. Both run under
 * one lock, because the maps, the language list and the formatters' own settings are shared. A
 * refused skeleton, an unknown language, a formatter that did not open and a failed write all end
 * as std::nullopt.
 */
#include "core/icuformatters.h"

#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace IcuFormatters {

namespace {

// Enough for every formatter in this file; kept so a stray key cannot grow it forever.
constexpr size_t maxCached = 64;

// Lets unique_ptr release an ICU object with its own close function. Being a template argument,
// the function takes no room in the pointer, and unique_ptr does not call it for null.
template <typename T, void (*close)(T *)>
struct Closer
{
    void operator()(T *object) const { close(object); }
};
using DateFormat = std::unique_ptr<UDateFormat, Closer<UDateFormat, udat_close>>;
using NumberFormat = std::unique_ptr<UNumberFormat, Closer<UNumberFormat, unum_close>>;
using RelativeFormat =
    std::unique_ptr<URelativeDateTimeFormatter, Closer<URelativeDateTimeFormatter, ureldatefmt_close>>;
using PatternGenerator = std::unique_ptr<UDateTimePatternGenerator, Closer<UDateTimePatternGenerator, udatpg_close>>;

const UChar *uchars(QStringView text)
{
    // Both types are 16-bit units. The view need not end in a zero, so callers pass the length
    // along with the pointer.
    return reinterpret_cast<const UChar *>(text.utf16());
}

// Runs an ICU call that writes text into a buffer, growing the buffer once if asked.
template <typename Call>
std::optional<QString> text(Call call)
{
    QString out(64, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = call(reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), &status);
    // On overflow ICU returns the length it needs, so the second run has exactly enough room; the
    // call must therefore be repeatable. The status is reset first because ICU functions do
    // nothing when handed a failed one. A result that fills the buffer without a terminating zero
    // is only a warning and passes the check below.
    if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
        out.resize(length);
        status = U_ZERO_ERROR;
        length = call(reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), &status);
    }
    if (U_FAILURE(status) || length <= 0 || length > out.size())
        return std::nullopt;
    out.truncate(length);
    return out;
}

// Skeletons are pattern letters only ("yMMMd"); anything else is refused before ICU sees it.
bool plausibleSkeleton(QStringView skeleton)
{
    if (skeleton.isEmpty() || skeleton.size() > 32)
        return false;
    for (const QChar c : skeleton) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

// The formatter kept under `key`, opened on first use; a formatter that failed to
// open is kept as null so it is not tried again.
template <typename Map, typename Open>
typename Map::mapped_type::pointer cached(Map &map, const std::string &key, Open open)
{
    if (const auto found = map.find(key); found != map.end())
        return found->second.get();
    // Empties the whole map rather than picking an entry to drop. This closes its formatters, so a
    // pointer returned earlier is valid only while the caller still holds the lock it was fetched
    // under. Remembered failures go too and may be tried again.
    if (map.size() >= maxCached)
        map.clear();
    return map.emplace(key, open()).first->second.get();
}

// Owns the open formatters, with one map per kind, each held to maxCached on its own. Its methods
// do not lock; the caller must hold lock from the look-up until it has finished with the returned
// pointer.
class Cache
{
public:
    static Cache &instance()
    {
        static Cache cache;
        return cache;
    }

    std::mutex lock;

    // ICU quietly falls back to its default locale for a language it does not know;
    // such a locale counts as unusable here.
    bool knows(const QByteArray &locale)
    {
        // The language list is filled on the first call, which must also be made under the lock.
        if (m_languages.empty()) {
            for (int32_t i = 0, n = uloc_countAvailable(); i < n; ++i)
                m_languages.insert(language(uloc_getAvailable(i)));
        }
        // Only the language part is compared, so "de_DE" is known as soon as some "de" locale is
        // available, whatever its region.
        return !locale.isEmpty() && m_languages.count(language(locale.constData())) > 0;
    }

    UDateFormat *dateFormat(QStringView skeleton, const QByteArray &zoneId, const QByteArray &locale)
    {
        // Each part changes the result, so each is in the key, as in "de_DE|Europe/Berlin|yMMMd".
        const std::string key =
            locale.toStdString() + '|' + zoneId.toStdString() + '|' + skeleton.toString().toStdString();
        return cached(m_dates, key, [&] { return openDateFormat(skeleton, zoneId, locale); });
    }

    UNumberFormat *currencyFormat(const QByteArray &locale)
    {
        return cached(m_currencies, locale.toStdString(), [&] {
            UErrorCode status = U_ZERO_ERROR;
            NumberFormat format(unum_open(UNUM_CURRENCY, nullptr, 0, locale.constData(), nullptr, &status));
            static const char16_t usd[] = u"USD";
            if (U_SUCCESS(status))
                unum_setTextAttribute(format.get(), UNUM_CURRENCY_CODE, usd, 3, &status);
            // Set once here as it is the same for every call, unlike the fraction digits, which
            // currency sets each time.
            if (U_SUCCESS(status))
                unum_setAttribute(format.get(), UNUM_ROUNDING_MODE, UNUM_ROUND_HALFEVEN);
            // A null returned here is stored by cached as the mark of a failed opening.
            return U_SUCCESS(status) ? std::move(format) : nullptr;
        });
    }

    UNumberFormat *integerFormat(const QByteArray &locale)
    {
        return cached(m_integers, locale.toStdString(), [&] {
            UErrorCode status = U_ZERO_ERROR;
            NumberFormat format(unum_open(UNUM_DECIMAL, nullptr, 0, locale.constData(), nullptr, &status));
            return U_SUCCESS(status) ? std::move(format) : nullptr;
        });
    }

    URelativeDateTimeFormatter *relativeFormat(const QByteArray &locale)
    {
        return cached(m_relatives, locale.toStdString(), [&] {
            UErrorCode status = U_ZERO_ERROR;
            RelativeFormat format(ureldatefmt_open(locale.constData(), nullptr, UDAT_STYLE_LONG,
                                                   UDISPCTX_CAPITALIZATION_NONE, &status));
            return U_SUCCESS(status) ? std::move(format) : nullptr;
        });
    }

private:
    static std::string language(const char *locale)
    {
        char buffer[ULOC_LANG_CAPACITY] = {};
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uloc_getLanguage(locale, buffer, sizeof buffer, &status);
        return U_SUCCESS(status) && length > 0 ? std::string(buffer, size_t(length)) : std::string();
    }

    static DateFormat openDateFormat(QStringView skeleton, const QByteArray &zoneId, const QByteArray &locale)
    {
        UErrorCode status = U_ZERO_ERROR;
        // Needed only to turn the skeleton into the locale's pattern, such as "yMMMd" into "MMM d,
        // y" for en_US. It is closed on return, while the date format stays cached.
        PatternGenerator generator(udatpg_open(locale.constData(), &status));
        if (U_FAILURE(status))
            return nullptr;
        const std::optional<QString> pattern = text([&](UChar *out, int32_t size, UErrorCode *error) {
            return udatpg_getBestPattern(generator.get(), uchars(skeleton), int32_t(skeleton.size()), out, size,
                                         error);
        });
        if (!pattern)
            return nullptr;
        const QString zone = QString::fromLatin1(zoneId);
        // UDAT_PATTERN as the style makes ICU use the pattern passed in instead of one of its
        // predefined styles.
        DateFormat format(udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.constData(), uchars(zone),
                                    int32_t(zone.size()), uchars(*pattern), int32_t(pattern->size()), &status));
        return U_SUCCESS(status) ? std::move(format) : nullptr;
    }

    std::set<std::string> m_languages;
    std::unordered_map<std::string, DateFormat> m_dates;
    std::unordered_map<std::string, NumberFormat> m_currencies;
    std::unordered_map<std::string, NumberFormat> m_integers;
    std::unordered_map<std::string, RelativeFormat> m_relatives;
};

// Runs `format` with the formatter `get` returns, under the lock, for a locale ICU knows.
template <typename Get, typename Format>
std::optional<QString> withFormatter(const QByteArray &locale, Get get, Format format)
{
    Cache &cache = Cache::instance();
    // Held until the function returns, so no other call can clear the map or change the
    // formatter's settings between the look-up and the last write.
    const std::lock_guard guard(cache.lock);
    if (!cache.knows(locale))
        return std::nullopt;
    auto *formatter = get(cache);
    if (!formatter)
        return std::nullopt;
    return text([&](UChar *out, int32_t size, UErrorCode *error) { return format(formatter, out, size, error); });
}

} // namespace

std::optional<QString> date(double unixMsecs, QStringView skeleton, const QByteArray &zoneId,
                            const QByteArray &locale)
{
    // Checked before the lock is taken, so a refused skeleton neither waits nor enters the cache.
    if (!plausibleSkeleton(skeleton))
        return std::nullopt;
    return withFormatter(
        locale, [&](Cache &cache) { return cache.dateFormat(skeleton, zoneId, locale); },
        [&](UDateFormat *format, UChar *out, int32_t size, UErrorCode *error) {
            return udat_format(format, unixMsecs, out, size, nullptr, error);
        });
}

std::optional<QString> currency(double amount, int digits, const QByteArray &locale)
{
    return withFormatter(
        locale, [&](Cache &cache) { return cache.currencyFormat(locale); },
        [&](UNumberFormat *format, UChar *out, int32_t size, UErrorCode *error) {
            // The formatter is shared by all calls for its locale and keeps the digits of the
            // previous one, so both limits are set before each use. With 0 digits, 2.5 is a tie
            // and goes to the even 2; with 2 digits it keeps a padded "2.50" in en_US.
            unum_setAttribute(format, UNUM_MIN_FRACTION_DIGITS, digits);
            unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, digits);
            return unum_formatDouble(format, amount, out, size, nullptr, error);
        });
}

std::optional<QString> integer(qint64 value, const QByteArray &locale)
{
    return withFormatter(
        locale, [&](Cache &cache) { return cache.integerFormat(locale); },
        [&](UNumberFormat *format, UChar *out, int32_t size, UErrorCode *error) {
            return unum_formatInt64(format, value, out, size, nullptr, error);
        });
}

std::optional<QString> relative(double offset, URelativeDateTimeUnit unit, const QByteArray &locale)
{
    return withFormatter(
        locale, [&](Cache &cache) { return cache.relativeFormat(locale); },
        [&](URelativeDateTimeFormatter *format, UChar *out, int32_t size, UErrorCode *error) {
            // The numeric form keeps the number: -1 day reads "1 day ago" in English, not
            // "yesterday".
            return ureldatefmt_formatNumeric(format, offset, unit, out, size, error);
        });
}

} // namespace IcuFormatters
