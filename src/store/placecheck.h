#pragma once

#include "core/agentroutes.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Finds out off the GUI thread which route places exist, so a place on a hung
// network mount can never freeze a window. check() returns at once; the answer
// comes with checked() on this object's thread. One look-up runs at a time:
// asked again meanwhile, it looks once more, at the newest routes, when that
// one ends. The last answer is kept, and every look-up's answer per place is
// remembered for the whole run, so a view made later shows it at once.
class PlaceCheck : public QObject
{
    Q_OBJECT
public:
    // The places among routes that exist; runs on a worker thread.
    using Look = std::function<QSet<QString>(const QList<AgentRoutes> &routes)>;

    explicit PlaceCheck(QObject *parent = nullptr);
    // Looks with look instead of the file system (tests).
    PlaceCheck(Look look, QObject *parent = nullptr);

    void check(const QList<AgentRoutes> &routes);
    // The places found to exist by the last look-up that ended.
    const QSet<QString> &existing() const { return m_existing; }
    bool isChecking() const { return m_checking; }

    // What the newest look-up that covered path found, by any PlaceCheck of
    // this run: whether it exists, or nothing before it was first looked at.
    // GUI thread only.
    static std::optional<bool> lastAnswer(const QString &path);

signals:
    void checked(const QSet<QString> &existing);

private:
    void start(QList<AgentRoutes> routes);
    void finished(const QList<AgentRoutes> &routes, const QSet<QString> &existing);

    Look m_look;
    QSet<QString> m_existing;
    bool m_checking = false;
    std::optional<QList<AgentRoutes>> m_again;
};
