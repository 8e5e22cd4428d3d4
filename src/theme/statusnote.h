#pragma once

#include <QWidget>

// A line only screen readers hear: the outcome of an act whose result the
// eye sees at once but a reader does not ("Sorted by date, newest first",
// "4 sessions"). It draws nothing and takes no input; each tell() is told,
// also the same text again, as the status a reader speaks though the focus
// stays where it is.
class StatusNote : public QWidget
{
    Q_OBJECT
public:
    explicit StatusNote(QWidget *parent);

    void tell(const QString &text);
    QString text() const { return accessibleName(); }

signals:
    // Each time a text is told.
    void told(const QString &text);
};
