#include "theme/previewcut.h"

#include "store/commandpreview.h"

#include <QFont>

PreviewCut PreviewCut::of(const CommandPreview &preview, const QFont &font, qreal width, int maxLines,
                          ElidedLabel::Wrap wrap)
{
    const QString &text = preview.text();
    if (width <= 0)
        return {text, text.size(), preview.marks()};
    const ElidedLabel::Layout layout = ElidedLabel::layoutLines(text, font, width, maxLines + 1, wrap);
    if (layout.lines.size() <= maxLines)
        return {text, text.size(), preview.marks()};
    // Cut after the last kept line, never joining the lines after it into
    // it: a joined line would read as one command. Each kept line is the
    // preview's text from its start (the label shows tabs as spaces).
    PreviewCut cut;
    for (qsizetype i = 0; i < maxLines; ++i) {
        if (i > 0)
            cut.text += u'\n';
        const QString &line = layout.lines.at(i);
        const qsizetype start = layout.starts.at(i);
        cut.marks += HiddenCharacters::spansWithin(preview.marks(), start, line.size(), cut.text.size());
        cut.text += line;
        cut.shownLength = start + line.size();
    }
    cut.text += QStringLiteral("…");
    return cut;
}
