#pragma once

#include "core/widgetspec.h"
#include "dashboard/pageframe.h"

#include <QHash>
#include <QMap>
#include <QUuid>

#include <optional>

class AppStore;
class DesktopActions;
class PinnedWidgetRow;
class QAbstractButton;
class QVBoxLayout;

// The dashboard's Widgets page: one card per widget kind that pins a desktop
// widget of that kind, and the list of pinned widgets, each removed with one
// click. It follows the store's widgets, so a widget closed from its own
// panel or pinned elsewhere shows here at once. The search text does not apply.
class WidgetsPage : public PageFrame
{
    Q_OBJECT
public:
    WidgetsPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    // Pins a widget of the kind: for the usage gauges without a session, for
    // the others on the first active session (none when there is none).
    void pin(WidgetKind kind);
    void remove(const QUuid &widget);

    QAbstractButton *pinButton(WidgetKind kind) const { return m_pinButtons.value(kind); }

protected:
    void refresh() override;

private:
    QWidget *kindCard(WidgetKind kind);

    AppStore &m_store;
    QMap<WidgetKind, QAbstractButton *> m_pinButtons;
    QWidget *m_pinnedBox;
    QVBoxLayout *m_pinnedRows;
    QHash<QUuid, PinnedWidgetRow *> m_rows;
};
