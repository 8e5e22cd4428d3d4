#pragma once

#include "desktop/desktopactions.h"
#include "notch/notchhover.h"
#include "notch/notchmodel.h"
#include "notch/notchtab.h"
#include "notch/notchviewfactory.h"
#include "notch/notchwindowshape.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class AppStore;
class NotchPanel;
class NotchRootView;
class PointerWatcher;
class RawInputMonitor;

// Owner of the notch panel for the life of the process: places it at the top
// centre of the primary screen, follows the pointer and clicks elsewhere, and
// opens and closes it (through NotchHover). The panel lets clicks through
// everywhere except over its visible content. With no X display (a Wayland
// session without XWayland) there is no panel and only the state remains.
class NotchController : public QObject
{
    Q_OBJECT
public:
    explicit NotchController(AppStore &store, NotchViewFactory factory = NotchViewFactory::standard(DesktopActions::system()),
                             QObject *parent = nullptr);
    ~NotchController() override;

    void expand(std::optional<NotchTab> tab, bool pin);
    // Opens the panel (pinned) on tab for a prompt that just came, in turns
    // of the event loop of their own: the one that took the prompt does not
    // also build the open look, nor does the one that builds it also picture
    // it for the opening. Open already, it only shows tab.
    void expandForPrompt(NotchTab tab);
    void collapse();
    // "Show Notch Panel": opens the panel (pinned) and gives it the keyboard;
    // when it is open with the keyboard already, closes it. The keyboard goes
    // back to the window that had it when the panel closes (Escape closes it).
    // Nothing else gives the panel the keyboard but a click into one of its
    // fields: not a prompt, not the pointer resting on it.
    void showForKeyboard();
    // The panel's window has the keyboard focus.
    bool hasKeyboard() const;
    // Re-measures the screen and places the panel again (screen changes).
    void reposition();
    // Puts the open panel above every other window again (one of ours that
    // was just mapped, such as a desktop widget); a closed panel stays.
    void raiseIfOpen();

    bool isExpanded() const { return m_model.expanded(); }
    bool isPinned() const { return m_model.pinned(); }
    NotchTab tab() const { return m_model.tab(); }

    NotchModel &model() { return m_model; }
    AppStore &store() { return m_store; }
    NotchHover &hover() { return m_hover; }
    // Null when the notch is off.
    NotchPanel *panel() const { return m_panel.get(); }
    NotchRootView *rootView() const { return m_root; }
    PointerWatcher *pointerWatcher() const { return m_pointer; }
    QRect panelFrame() const { return m_frame; }
    // The window's place, mask and input shape last given to the server.
    const NotchWindowShape &windowShape() const { return m_shape; }

    // Feeds a pointer position or an outside press as the watchers do
    // (global logical pixels).
    void pointerMoved(QPoint globalPos);
    void buttonPressed(QPoint globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel();
    void afterHover();
    void applyShape();
    void expandedChanged();
    bool heldOpen() const;
    // The panel opens once the hover delay has run.
    bool openingDue() const;
    bool ownsWindowAt(QPoint globalPos) const;
    void takeKeyboard();
    void giveKeyboardBack();

    AppStore &m_store;
    NotchModel m_model;
    QElapsedTimer m_clock;
    QPointF m_pointerInPanel{-1e6, -1e6};
    NotchHover m_hover;
    NotchViewFactory m_factory;
    std::unique_ptr<NotchPanel> m_panel;
    NotchRootView *m_root = nullptr;
    PointerWatcher *m_pointer = nullptr;
    RawInputMonitor *m_rawInput = nullptr;
    QTimer m_due;
    QRect m_frame; // where the 780 × 600 panel hangs, in global coordinates
    NotchWindowShape m_shape;
    bool m_shapeApplied = false;
    bool m_shapeForOpening = false; // the applied shape was grown for an opening
    bool m_exposed = false; // the shape went to the server again after the first expose
    quint32 m_focusBefore = 0; // the X window that had the keyboard before the panel took it
    bool m_tookFocus = false;
    bool m_promptOpeningDue = false;
};
