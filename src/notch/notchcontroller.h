#pragma once

#include "notch/notchtab.h"

#include <QObject>

#include <optional>

// Owner of the notch panel. For now it keeps the panel's state (expanded,
// selected tab, pinned) that the delegate and the store drive; the panel's
// window and views attach to this state.
class NotchController : public QObject
{
    Q_OBJECT
public:
    explicit NotchController(QObject *parent = nullptr);

    void expand(std::optional<NotchTab> tab, bool pin);
    void collapse();
    // Re-measures the screen and places the panel again (screen changes).
    void reposition();

    bool isExpanded() const { return m_expanded; }
    bool isPinned() const { return m_pinned; }
    NotchTab tab() const { return m_tab; }

signals:
    void changed();

private:
    bool m_expanded = false;
    bool m_pinned = false;
    NotchTab m_tab = NotchTab::sessions;
};
