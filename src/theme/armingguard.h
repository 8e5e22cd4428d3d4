#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRegion>

#include <functional>
#include <optional>

class QKeyEvent;
class QTimer;
class QWidget;
class WindowCovers;

// Keeps an answer from being given to something the user has not seen. The
// card (or row) it watches is disarmed for the arming time from the first
// frame that shows it at its place: when it arrives, comes into view (is
// shown, scrolled or uncovered into sight), moves (itself or with what holds
// it) or changes size; a card that stays where it was shown stays armed.
// While disarmed, presses and the activating keys (Space, Return, Enter) on
// its guarded buttons are ignored and the buttons show dimmed; a press the
// guard lets through clicks on its own release, as buttons do. A key that
// answered, or was ignored, does nothing more on any guarded button until it
// was let go (whatever X says about auto-repeat).
//
// The guard tells a frame from a picture taken of the card (grab, render) by
// the card being visible in an exposed window, and checks at each press that
// the card still lies where it was last drawn. Another program's window that
// lay over the card hid it without a frame to tell: the desktop says so
// (setWindowCovers), and the card's time starts when that window left it.
class ArmingGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr int kArmingMs = 500;

    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;

    explicit ArmingGuard(QWidget *watched);
    ~ArmingGuard() override;

    // Presses and activating keys on button go through the guard.
    void guard(QWidget *button);
    bool isArmed() const;
    // When a frame first showed the card where it is (none: not shown there yet).
    std::optional<qint64> shownSince() const { return m_shownAt; }
    // Whether an answer may be given now (arms the card when its time has come).
    bool mayAnswer();
    // The part of the card (in its own coordinates) that must lie wholly in
    // view for the card to count as shown; unset, any part of it in view
    // will do. A card cut short of that part is out of view.
    void setMustShow(std::function<QRect()> part);

    // Whether a key press on button may act on it: always for a button no
    // guard watches, or a key that does not activate buttons.
    static bool takesKey(QWidget *button, const QKeyEvent &event);

    // The clock of every guard (tests stand in their own; empty: the steady clock).
    static void setClock(Clock clock);
    static qint64 now();
    // Each card a frame showed that no longer lies there is seen anew by the next frame.
    static void checkShownPlaces();
    // What the desktop knows of windows lying over ours (none: nothing; not owned).
    static void setWindowCovers(WindowCovers *covers);

signals:
    void armedChanged(bool armed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the card lies in its window, and which of it shows there.
    struct Placement
    {
        QPointer<QWidget> window;
        QRect rect;
        QRegion visible;
        int timesHidden = 0; // how often its window went out of sight before
        bool operator==(const Placement &other) const
        {
            return window == other.window && rect == other.rect && visible == other.visible
                && timesHidden == other.timesHidden;
        }
    };

    Placement placement() const;
    bool isOnScreen() const;
    void shownAt(const Placement &place);
    // A window that lay over the card since it was shown: its time starts
    // anew when that window left (and not while one lies over it).
    void checkCovered();
    static void checkAllCovered();
    void unseen();
    bool takesKey(const QKeyEvent &event);
    void armWhenDue();
    void arm();
    void setDisarmed();
    void setDimmed(bool dimmed);
    static void dim(QWidget *button, bool dimmed);

    QWidget *m_watched;
    std::function<QRect()> m_mustShow;
    QList<QWidget *> m_buttons; // children of the watched widget, gone with it
    QTimer *m_timer;
    std::optional<Placement> m_shown;  // where the last frame showed it
    std::optional<qint64> m_shownAt;   // when it was first shown there
    bool m_disarmed = true;            // until shown
    bool m_dimmed = true;
    bool m_covered = false;            // another window lies over it now
};
