#include "theme/outsidetext.h"

#include "core/textutil.h"

#include <QStringList>

#include <algorithm>

namespace {
// A tooltip whose lines are all this short keeps each on one line.
constexpr qsizetype kOneLineTipLength = 60;
}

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
    return text.first(TextUtil::wholeEnd(text, end)) + QStringLiteral("…");
}

QString toolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QString shown = excerpt(text);
    QString escaped = shown.toHtmlEscaped();
    escaped.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A rich-text tooltip wraps wherever Qt's label finds a narrow width
    // pleasing, even a tip of three words: short lines never wrap.
    const QStringList lines = QString(shown).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    const bool short_ = std::all_of(lines.cbegin(), lines.cend(),
                                    [](const QString &line) { return line.size() <= kOneLineTipLength; });
    // The <qt> tag makes Qt treat the text as rich text even when it holds no
    // tag of its own, so "&lt;" is never shown as typed entities.
    return QStringLiteral("<qt><p style=\"white-space:%1\">").arg(short_ ? "pre" : "pre-wrap") + escaped
        + QStringLiteral("</p></qt>");
}

}
