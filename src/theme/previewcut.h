#pragma once

#include "theme/elidedlabel.h"

#include <QString>

class QFont;

// A preview cut to the lines a label shows at a width: the lines kept (the
// last followed by "…" when more would follow) and how much of the preview
// they show, so that what they leave out can be counted.
struct PreviewCut
{
    QString text;
    qsizetype shownLength = 0; // characters of the preview shown, from its start

    static PreviewCut of(const QString &preview, const QFont &font, qreal width, int maxLines,
                         ElidedLabel::Wrap wrap);
};
