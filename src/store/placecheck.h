#pragma once

#include "core/agentroutes.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// Finds out off the GUI thread which route places exist, so a place on a hung
// network mount can never freeze a window. check() returns at once; the answer
// comes with checked() on this object's thread. One look-up runs at a time:
// asked again meanwhile, it looks once more, at the newest routes, when that
// one ends. The last answer is kept.
class PlaceCheck : public QObject
{
    Q_OBJECT
public:
    explicit PlaceCheck(QObject *parent = nullptr);

    void check(const QList<AgentRoutes> &routes);
    // The places found to exist by the last look-up that ended.
    const QSet<QString> &existing() const { return m_existing; }
    bool isChecking() const { return m_checking; }

signals:
    void checked(const QSet<QString> &existing);

private:
    void start(QList<AgentRoutes> routes);
    void finished(const QSet<QString> &existing);

    QSet<QString> m_existing;
    bool m_checking = false;
    std::optional<QList<AgentRoutes>> m_again;
};
