#pragma once

#include "core/agentroutes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Finds out off the GUI thread which route places exist, so a place on a hung
// network mount can never freeze a window. One check serves the whole program
// (the store holds it), for the notch and the dashboard alike. check() returns
// at once; the answers come with checked() on this object's thread and are kept
// for the whole run, so a view made later shows them at once.
//
// A look-up that hangs keeps its thread for good, so the threads are bounded:
// a place is looked at by one look-up at a time, and at most kMaxLookUps run
// at once; the rest wait for a free one.
class PlaceCheck : public QObject
{
    Q_OBJECT
public:
    // Whether something is at path; runs on a worker thread.
    using Look = std::function<bool(const QString &path)>;
    static constexpr int kMaxLookUps = 4;

    // look: the file system (RoutesFigures::placeExists) when empty.
    explicit PlaceCheck(Look look = {}, QObject *parent = nullptr);

    // Looks at every place of routes again; a place whose look-up is still
    // running is looked at once more when it ends.
    void check(const QList<AgentRoutes> &routes);
    // What the newest look-up of path found; nothing before the first one ended.
    std::optional<bool> answer(const QString &path) const;
    // Whether a look-up runs or waits for a thread.
    bool isChecking() const { return !m_running.isEmpty() || !m_waiting.isEmpty(); }

signals:
    // One or more answers came in.
    void checked();

private:
    void startWaiting();
    void finished(const QString &path, bool exists);

    Look m_look;
    QHash<QString, bool> m_answers;
    QSet<QString> m_running;
    QSet<QString> m_again;    // asked for again while running
    QList<QString> m_waiting; // in the order asked, none running
};
