#pragma once

#include "theme/elidedlabel.h"

// The sentence saying why the last attempt failed (a run that opened no
// terminal), in red, wrapping to at most three lines; hidden while there is
// nothing to say. Its text is plain text. Screen readers hear it as an
// alert when it appears or changes.
class ErrorLine : public ElidedLabel
{
public:
    explicit ErrorLine(qreal textSize, QWidget *parent = nullptr);

    // Shows the sentence, or hides the line when it is empty.
    void setError(const QString &error);
    // The sentence shown; empty while the line is hidden.
    QString error() const;
};
