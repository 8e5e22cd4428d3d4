#include "theme/previewcut.h"

#include <QFont>

PreviewCut PreviewCut::of(const QString &preview, const QFont &font, qreal width, int maxLines,
                          ElidedLabel::Wrap wrap)
{
    const QStringList lines = ElidedLabel::layoutLines(preview, font, width, maxLines + 1, wrap).lines;
    if (lines.size() <= maxLines)
        return {preview, preview.size()};
    // Each kept line is found in the preview after the one before; the label
    // shows tabs as spaces. A line not found counts as not shown.
    QString plain = preview;
    plain.replace(u'\t', u' ');
    qsizetype shown = 0;
    for (qsizetype i = 0; i < maxLines; ++i) {
        const qsizetype at = plain.indexOf(lines.at(i), shown);
        if (at < 0)
            break;
        shown = at + lines.at(i).size();
    }
    // Cut after the last kept line, never joining the lines after it into
    // it: a joined line would read as one command.
    return {QStringList(lines.mid(0, maxLines)).join(u'\n') + QStringLiteral("…"), shown};
}
