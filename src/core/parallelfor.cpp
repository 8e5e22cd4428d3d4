/*
 * Spreads a loop over pool threads that draw indexes from one shared atomic counter, with the
 * calling thread drawing too.
 */
#include "core/parallelfor.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>

void parallelFor(QThreadPool *pool, int helpers, qsizetype count, const std::function<void(qsizetype)> &work)
{
    // The caller works as well, so 4 items need at most 3 helpers.
    helpers = int(std::clamp<qsizetype>(helpers, 0, std::max<qsizetype>(0, count - 1)));
    if (!pool || helpers == 0) {
        for (qsizetype i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<qsizetype> next{0};
    const auto drain = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            work(i);
    };
    for (int i = 0; i < helpers; ++i)
        pool->start(drain);
    drain();
    // The helpers use next and work by reference, so returning before they finish would leave them
    // with dead objects. The wait covers everything else running in this pool too.
    pool->waitForDone();
}
