#include "store/placecheck.h"

#include "store/routesfigures.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

#include <thread>

namespace {
// Read and written on the application's thread only.
QHash<QString, bool> &answers()
{
    static QHash<QString, bool> known;
    return known;
}
} // namespace

PlaceCheck::PlaceCheck(QObject *parent) : PlaceCheck(&RoutesFigures::existingPlaces, parent) {}

PlaceCheck::PlaceCheck(Look look, QObject *parent) : QObject(parent), m_look(std::move(look)) {}

std::optional<bool> PlaceCheck::lastAnswer(const QString &path)
{
    const auto found = answers().constFind(path);
    if (found == answers().cend())
        return std::nullopt;
    return *found;
}

void PlaceCheck::check(const QList<AgentRoutes> &routes)
{
    if (m_checking) {
        m_again = routes;
        return;
    }
    start(routes);
}

void PlaceCheck::start(QList<AgentRoutes> routes)
{
    m_checking = true;
    // A thread of its own that nobody waits for: a stat stuck on a dead mount
    // holds neither a shared pool nor the application's exit.
    std::thread([guard = QPointer<PlaceCheck>(this), look = m_look, routes = std::move(routes)] {
        const QSet<QString> existing = look(routes);
        // Handed to the application object, which outlives this one; the guard
        // is read on the application's thread only.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(app, [guard, routes, existing] {
                if (guard)
                    guard->finished(routes, existing);
            }, Qt::QueuedConnection);
        }
    }).detach();
}

void PlaceCheck::finished(const QList<AgentRoutes> &routes, const QSet<QString> &existing)
{
    m_checking = false;
    m_existing = existing;
    for (const AgentRoutes &agent : routes) {
        for (const RouteItem &item : agent.items)
            answers().insert(item.path, existing.contains(item.path));
    }
    if (m_again) {
        QList<AgentRoutes> newest = std::move(*m_again);
        m_again.reset();
        start(std::move(newest));
    }
    emit checked(m_existing);
}
