#include "theme/outsidetext.h"

#include "core/textutil.h"

#include <algorithm>

namespace OutsideText {

QString oneLine(const QString &text)
{
    return TextUtil::oneLineOfAnyBreak(text);
}

QString menuText(const QString &text)
{
    QString line = oneLine(text);
    line.replace(QLatin1Char('&'), QLatin1String("&&"));
    return line;
}

QString excerpt(const QString &text)
{
    qsizetype end = std::min(text.size(), kExcerptCharacters);
    qsizetype lines = 0;
    for (qsizetype i = 0; i < end; ++i) {
        if (text.at(i) == u'\n' && ++lines == kExcerptLines) {
            end = i;
            break;
        }
    }
    if (end == text.size())
        return text;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.first(end) + QStringLiteral("…");
}

QString toolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString escaped = excerpt(text).toHtmlEscaped();
    escaped.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The <qt> tag makes Qt treat the text as rich text even when it holds no
    // tag of its own, so "&lt;" is never shown as typed entities.
    return QStringLiteral("<qt><p style=\"white-space:pre-wrap\">") + escaped + QStringLiteral("</p></qt>");
}

}
