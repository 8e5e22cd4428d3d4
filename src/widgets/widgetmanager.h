#pragma once

#include "widgets/widgetpanel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>

class AppStore;

// Owner of the floating windows of the pinned widgets: one window per widget
// in the store's list, keyed by the widget's id. It opens the missing ones at
// their saved corner or in the default stack, closes the unpinned ones, and
// saves a window's corner when the user has dragged it.
class WidgetManager : public QObject
{
    Q_OBJECT
public:
    explicit WidgetManager(AppStore &store, QObject *parent = nullptr);
    ~WidgetManager() override;

    // Closes the window of every widget no longer pinned and opens one for
    // each pinned widget that has none yet; open windows stay as they are.
    void sync();

    WidgetPanel *panel(const QUuid &id) const { return m_panels.value(id); }
    QList<QUuid> openPanels() const { return m_panels.keys(); }

signals:
    // A widget's window came onto the screen (or back), possibly above the
    // open notch panel, which stays above the widgets.
    void panelShown();

private:
    void open(const QUuid &id, int index);
    void saveDrag(const QUuid &id, QPoint bottomLeft);

    AppStore &m_store;
    QHash<QUuid, QPointer<WidgetPanel>> m_panels;
};
