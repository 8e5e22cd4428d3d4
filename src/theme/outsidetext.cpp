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
    // A rich-text tooltip wraps wherever Qt's label finds a narrow width
    // pleasing, even a tip of three words: short lines never wrap.
    const QStringList lines = QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    const bool short_ = std::all_of(lines.cbegin(), lines.cend(),
                                    [](const QString &line) { return line.size() <= kOneLineTipLength; });
    // The <qt> tag makes Qt treat the text as rich text even when it holds no
    // tag of its own, so "&lt;" is never shown as typed entities.
    return QStringLiteral("<qt><p style=\"white-space:%1\">").arg(short_ ? "pre" : "pre-wrap") + escaped
        + QStringLiteral("</p></qt>");
}

}
