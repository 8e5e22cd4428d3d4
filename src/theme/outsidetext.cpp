#include "theme/outsidetext.h"

#include "core/textutil.h"

namespace OutsideText {

QString oneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\v' || c == u'\f')
            c = u' ';
    }
    return TextUtil::oneLine(line);
}

QString menuText(const QString &text)
{
    QString line = oneLine(text);
    line.replace(QLatin1Char('&'), QLatin1String("&&"));
    return line;
}

QString toolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The <qt> tag makes Qt treat the text as rich text even when it holds no
    // tag of its own, so "&lt;" is never shown as typed entities.
    return QStringLiteral("<qt><p style=\"white-space:pre-wrap\">") + escaped + QStringLiteral("</p></qt>");
}

}
