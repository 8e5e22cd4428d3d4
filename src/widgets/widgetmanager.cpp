#include "widgets/widgetmanager.h"

#include "store/appstore.h"
#include "widgets/widgetpanel.h"
#include "widgets/widgetplacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include <cmath>

WidgetManager::WidgetManager(AppStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

WidgetManager::~WidgetManager()
{
    for (const QPointer<WidgetPanel> &panel : std::as_const(m_panels))
        delete panel.data();
}

void WidgetManager::sync()
{
    QSet<QUuid> pinned;
    for (const WidgetSpec &spec : m_store.widgets())
        pinned.insert(spec.id);

    for (auto it = m_panels.begin(); it != m_panels.end();) {
        if (pinned.contains(it.key())) {
            ++it;
            continue;
        }
        // Often called from the panel's own close button: delete it later.
        if (WidgetPanel *panel = it.value()) {
            panel->close();
            panel->deleteLater();
        }
        it = m_panels.erase(it);
    }

    const QList<WidgetSpec> widgets = m_store.widgets();
    for (int i = 0; i < widgets.size(); ++i) {
        if (!m_panels.contains(widgets[i].id))
            open(widgets[i].id, i);
    }
}

void WidgetManager::open(const QUuid &id, int index)
{
    const WidgetSpec *spec = nullptr;
    for (const WidgetSpec &w : m_store.widgets())
        if (w.id == id)
            spec = &w;
    if (!spec)
        return;

    auto *panel = new WidgetPanel(m_store, *spec);
    QList<QRect> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());

    if (spec->x && spec->y && std::isfinite(*spec->x) && std::isfinite(*spec->y)) {
        // Saved positions are clamped on load; one the screens do not wholly
        // show (a smaller or unplugged monitor) opens wholly on a screen, and
        // the saved one is kept until the user drags the widget.
        const QPoint saved(qRound(*spec->x), qRound(*spec->y));
        panel->placeBottomLeft(WidgetPlacement::visibleBottomLeft(saved, panel->size(), screens));
    } else if (QScreen *primary = QGuiApplication::primaryScreen()) {
        panel->placeBottomLeft(WidgetPlacement::defaultBottomLeft(primary->availableGeometry(), index, panel->size()));
    }

    connect(panel, &WidgetPanel::dragFinished, this, [this, id](QPoint corner) { saveDrag(id, corner); });
    connect(panel, &WidgetPanel::exposed, this, &WidgetManager::panelShown);
    m_panels.insert(id, panel);
    panel->show();
    panel->raise();
}

void WidgetManager::saveDrag(const QUuid &id, QPoint bottomLeft)
{
    const bool pinned = std::any_of(m_store.widgets().cbegin(), m_store.widgets().cend(),
                                    [&](const WidgetSpec &w) { return w.id == id; });
    if (!pinned || !m_panels.value(id))
        return;
    // One change, one write of widgets.json, for the whole drag.
    m_store.updateWidgets([&](QList<WidgetSpec> &widgets) {
        for (WidgetSpec &w : widgets) {
            if (w.id == id) {
                w.x = bottomLeft.x();
                w.y = bottomLeft.y();
            }
        }
    });
}
