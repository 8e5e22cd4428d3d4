/*
 * Looks paths up on worker threads and keeps the latest answer for each. check() queues paths,
 * startWaiting() moves them to running while slots are free, and finished() stores the answer and
 * refills the slot before it emits checked().
 */
#include "store/placecheck.h"

#include "core/replyto.h"
#include "store/routesfigures.h"

PlaceCheck::PlaceCheck(Look look, QObject *parent)
    : QObject(parent)
    , m_look(look ? std::move(look) : Look(&RoutesFigures::placeExists))
{
}

std::optional<bool> PlaceCheck::answer(const QString &path) const
{
    const auto found = m_answers.constFind(path);
    if (found == m_answers.cend())
        return std::nullopt;
    return *found;
}

void PlaceCheck::check(const QList<AgentRoutes> &routes)
{
    for (const AgentRoutes &agent : routes) {
        for (const RouteItem &item : agent.items) {
            // m_again is a set, so several requests during one look-up lead to a single repeat.
            if (m_running.contains(item.path))
                m_again.insert(item.path);
            else if (!m_waiting.contains(item.path))
                m_waiting.append(item.path);
        }
    }
    startWaiting();
}

void PlaceCheck::startWaiting()
{
    while (m_running.size() < kMaxLookUps && !m_waiting.isEmpty()) {
        const QString path = m_waiting.takeFirst();
        m_running.insert(path);
        // The worker gets its own copies of the function and the path, so it reads no member.
        runDetached(this, [look = m_look, path] { return look(path); },
                    [this, path](bool exists) { finished(path, exists); });
    }
}

void PlaceCheck::finished(const QString &path, bool exists)
{
    m_running.remove(path);
    m_answers.insert(path, exists);
    if (m_again.remove(path))
        m_waiting.append(path);
    startWaiting();
    emit checked();
}
