#pragma once

#include <QObject>
#include <QSet>
#include <QUuid>

class AppStore;

// Owner of the floating panels of the pinned widgets: one panel per widget
// in the store's list, keyed by the widget's id.
class WidgetManager : public QObject
{
    Q_OBJECT
public:
    explicit WidgetManager(AppStore &store, QObject *parent = nullptr);

    // Closes the panel of every widget no longer pinned and opens one for each
    // pinned widget that has none yet.
    void sync();

    QSet<QUuid> openPanels() const { return m_open; }

private:
    AppStore &m_store;
    QSet<QUuid> m_open;
};
