#pragma once

#include "notch/notchtab.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>

// The small observable state the notch views read and write. Assigning an
// equal value notifies nobody.
class NotchModel : public QObject
{
    Q_OBJECT
public:
    explicit NotchModel(QObject *parent = nullptr);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    NotchTab tab() const { return m_tab; }
    void setTab(NotchTab tab);
    QSizeF notchSize() const { return m_notchSize; }
    void setNotchSize(const QSizeF &size);
    bool hasNotch() const { return m_hasNotch; }
    void setHasNotch(bool hasNotch);
    // The frame of the visible content in the panel (origin top left); null
    // until the root view has laid itself out.
    QRectF hitRect() const { return m_hitRect; }
    void setHitRect(const QRectF &rect);
    // The frame the panel shows at this instant: the hit rectangle once the
    // opening, closing or resizing motion has settled, on its way there while
    // it runs. The outline, window mask and input shape follow it.
    QRectF shownRect() const { return m_shownRect; }
    void setShownRect(const QRectF &rect);
    bool pinned() const { return m_pinned; }
    void setPinned(bool pinned);

signals:
    void expandedChanged();
    void tabChanged();
    void notchSizeChanged();
    void hasNotchChanged();
    void hitRectChanged();
    void shownRectChanged();
    void pinnedChanged();

private:
    bool m_expanded = false;
    NotchTab m_tab = NotchTab::sessions;
    QSizeF m_notchSize{200, 32};
    bool m_hasNotch = true;
    QRectF m_hitRect;
    QRectF m_shownRect;
    bool m_pinned = false;
};
