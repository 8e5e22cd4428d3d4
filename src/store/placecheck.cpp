#include "store/placecheck.h"

#include "store/routesfigures.h"

#include <QCoreApplication>
#include <QPointer>

#include <thread>

PlaceCheck::PlaceCheck(QObject *parent) : QObject(parent) {}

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
    std::thread([guard = QPointer<PlaceCheck>(this), routes = std::move(routes)] {
        const QSet<QString> existing = RoutesFigures::existingPlaces(routes);
        // Handed to the application object, which outlives this one; the guard
        // is read on the application's thread only.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(app, [guard, existing] {
                if (guard)
                    guard->finished(existing);
            }, Qt::QueuedConnection);
        }
    }).detach();
}

void PlaceCheck::finished(const QSet<QString> &existing)
{
    m_checking = false;
    m_existing = existing;
    if (m_again) {
        QList<AgentRoutes> routes = std::move(*m_again);
        m_again.reset();
        start(std::move(routes));
    }
    emit checked(m_existing);
}
