#pragma once

#include "core/hiddencharacters.h"
#include "theme/elidedlabel.h"

#include <QString>

class CommandPreview;
class QFont;

// A preview cut to the lines a label shows at a width: the lines kept (the
// last followed by "…" when more would follow), where they hold marks, and
// how much of the preview they show, so that what they leave out can be
// counted. At no width (a label not laid out yet) the whole preview.
struct PreviewCut
{
    QString text;
    qsizetype shownLength = 0; // characters of the preview shown, from its start
    HiddenCharacters::Spans marks;

    static PreviewCut of(const CommandPreview &preview, const QFont &font, qreal width, int maxLines,
                         ElidedLabel::Wrap wrap);
};
