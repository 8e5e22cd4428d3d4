/*
 * Passes short texts to screen readers through a tiny widget whose accessible name holds the last
 * one.
 */
#include "theme/statusnote.h"

#include "theme/announcement.h"

StatusNote::StatusNote(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    hide();
    Announcement::mark(this, Announcement::Kind::status);
}

void StatusNote::tell(const QString &text)
{
    if (text.isEmpty())
        return;
    // Set first, so that showing or announcing finds the new text.
    setAccessibleName(text);
    if (isHidden())
        show(); // appearing tells it
    else
        Announcement::announce(this);
    emit told(text);
}
