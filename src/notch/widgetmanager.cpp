/*
 * Mirrors the ids of the store's widgets in a set that each sync replaces whole.
 */
#include "notch/widgetmanager.h"

#include "store/appstore.h"

WidgetManager::WidgetManager(AppStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

void WidgetManager::sync()
{
    QSet<QUuid> pinned;
    for (const WidgetSpec &spec : m_store.widgets())
        pinned.insert(spec.id);
    m_open = pinned;
}
