#pragma once

#include <QWidget>

class ElidedLabel;
class QAbstractButton;

// The sentence saying why the last attempt failed (a run that opened no
// terminal), in red, wrapping to at most three lines, with a button that
// dismisses it; hidden while there is nothing to say. Its text is plain text.
// The owner clears it when the next act succeeds. Screen readers hear it as
// an alert when it appears and whenever it is given a sentence again (the
// same failure twice is told twice).
class ErrorLine : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorLine(qreal textSize, QWidget *parent = nullptr);

    // Shows the sentence (a new failure), or hides the line when it is empty.
    void setError(const QString &error);
    // The sentence shown; empty while the line is hidden.
    QString error() const;
    QAbstractButton *dismissButton() const { return m_dismiss; }
    // Whether a sentence scrolls the line into view within the scrolling
    // list that holds it (a card's line below the part in view); off by default.
    void setRevealsItself(bool on);

signals:
    // A sentence was told: the line appeared with it, or said it again.
    void told(const QString &error);

private:
    void revealSoon();

    ElidedLabel *m_text;
    QAbstractButton *m_dismiss;
    bool m_revealsItself = false;
};
