/*
 * Records the positions of the first kListed line feeds and the total count, so that next() can
 * answer by binary search and scans the text only past the list. The positions ascend, which that
 * search relies on, and next() must be given the same text that of() read.
 */
#include "core/linefeeds.h"

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Counted eight at a time where the processor allows.
qsizetype counted(QStringView text)
{
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    qsizetype count = 0;
#ifdef __SSE2__
    const __m128i feed = _mm_set1_epi16(u'\n');
    for (; end - at >= 8; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        count += std::popcount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(units, feed))));
    }
    count /= 2; // two mask bits per unit
#endif
    // Takes the last units, fewer than eight after the SSE2 loop, or the whole text without it.
    return count + std::count(at, end, u'\n');
}

} // namespace

LineFeeds LineFeeds::of(QStringView text)
{
    LineFeeds feeds;
    qsizetype from = 0;
    while (feeds.first.size() < kListed) {
        const qsizetype feed = text.indexOf(u'\n', from);
        if (feed < 0) {
            feeds.count = feeds.first.size();
            return feeds;
        }
        feeds.first.append(feed);
        from = feed + 1;
    }
    feeds.count = feeds.first.size() + counted(text.sliced(from));
    return feeds;
}

qsizetype LineFeeds::next(QStringView text, qsizetype from) const
{
    const auto listed = std::lower_bound(first.cbegin(), first.cend(), from);
    if (listed != first.cend())
        return *listed;
    // The list holds every feed, so none is left at or after from and no scan is needed.
    if (count == first.size())
        return -1;
    return text.indexOf(u'\n', std::max(from, first.isEmpty() ? 0 : first.last() + 1));
}
