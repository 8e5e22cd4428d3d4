#pragma once

#include <QAccessible>

class QWidget;

// Lines a screen reader tells as soon as they appear or change, though the
// focus is elsewhere: an error line ("Could not save: …", a run that failed)
// is an alert, a result line (an answer arrived, "3 sessions found") a
// status. The line is an element named by its text (plain, without bidi
// isolates). An alert has the notification role: a screen reader speaks an
// element of that role when it shows, whichever toolkit made it (the alert
// role it speaks only for some toolkits, not Qt's). A status is a status bar. Appearing,
// a line is announced by the showing event every widget sends; a line
// already shown calls announce() after its text changed, which sends the
// alert event, the name change and the showing event again.
//
//     Announcement::mark(errorLine, Announcement::Kind::alert);
//     …
//     errorLine->setText(why);
//     Announcement::announce(errorLine);
namespace Announcement {

enum class Kind { alert, status };

// Gives widget the role of kind (once; it keeps it).
void mark(QWidget *widget, Kind kind);
// The role a marked widget has on the accessibility bus.
QAccessible::Role role(Kind kind);
// Tells screen readers that widget's text is new, if widget shows.
void announce(QWidget *widget);

} // namespace Announcement
