/*
 * Builds the short strings on the session and permission cards. Session texts are mostly cut to a
 * fixed length; the permission label and headlines pass titles, folders and tool names through
 * visibleMarks(), which writes hidden characters out as visible codes. Status words come from
 * SessionsFigures, apart from the one for working.
 */
#include "store/sessiontexts.h"

#include "core/inlinemarkdown.h"
#include "core/textutil.h"
#include "store/sessionsfigures.h"

#include <QLocale>

#include <algorithm>

namespace SessionTexts {

QString title(const QString &title)
{
    return TextUtil::truncated(title, kTitleLength);
}

QString cleaned(const QString &text, int limit)
{
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Trimming comes before the cut, so blanks at the ends don't use up the limit.
    return TextUtil::truncated(oneLine.trimmed(), limit);
}

QString lastMessage(const QString &text)
{
    // Marks never make a text longer: a head of a few lines' worth is all a card can show.
    constexpr qsizetype kReadChars = 4 * kMessageLength;
    // At most 4 * 220 = 880 characters are parsed, however long the message. The Markdown is read
    // before the cut so that its marks don't count towards the 220.
    return cleaned(InlineMarkdown::toPlainText(text.left(kReadChars)), kMessageLength);
}

QString activity(const AgentSession &session)
{
    // A current tool is shown whatever the status is; "$ ls" becomes "ls".
    if (session.currentTool) {
        const QString &tool = *session.currentTool;
        return tool.startsWith(QLatin1String("$ ")) ? tool.mid(2) : tool;
    }
    if (session.status == SessionStatus::working)
        return QStringLiteral("Thinking…");
    return QStringLiteral("—");
}

QString statusWord(SessionStatus status)
{
    return status == SessionStatus::working ? QStringLiteral("Running") : SessionsFigures::statusWord(status);
}

QString permissionLabel(const PermissionRequest &request, const QList<AgentSession> &sessions)
{
    for (const AgentSession &session : sessions) {
        // The cut comes last, so the limit of 40 applies to the title with its hidden characters
        // already written out, which makes it longer.
        if (session.id == request.sessionId)
            return TextUtil::truncated(visibleMarks(TextUtil::oneLineOfAnyBreak(session.title)), kPermissionTitleLength);
    }
    // With an unknown session and no folder, the label is empty.
    return request.cwd.isEmpty() ? QString()
                                 : visibleMarks(TextUtil::oneLineOfAnyBreak(TextUtil::lastPathComponent(request.cwd)));
}

QString permissionHeadline(const QString &toolName)
{
    return QStringLiteral("PERMISSION PENDING · ") + TextUtil::embedded(visibleMarks(toolName.toUpper()));
}

QString lengthNote(qsizetype characters)
{
    return QLocale(QLocale::English).toString(qint64(characters)) + QStringLiteral(" characters in all");
}

QString permissionRowHeadline(const PermissionRequest &request)
{
    const QString folder = request.cwd.isEmpty() ? QString() : TextUtil::lastPathComponent(request.cwd);
    const QString tool = TextUtil::embedded(visibleMarks(request.toolName));
    return folder.isEmpty() ? tool : TextUtil::embedded(visibleMarks(folder)) + QStringLiteral(" · ") + tool;
}

QString permissionText(const PermissionRequest &request)
{
    return request.identifyingText.isEmpty() ? request.summary : request.identifyingText;
}

QString visibleMarks(const QString &text, HiddenCharacters::Spans *marks)
{
    using namespace HiddenCharacters;
    // A text without any mark is returned shared.
    qsizetype first = 0;
    for (; first < text.size(); ++first) {
        // Printable ASCII, the bulk of a command, is never marked; any other
        // character needs its properties.
        const char16_t c = text.at(first).unicode();
        if ((c >= 0x20 && c < 0x7F) || c == u'\n' || c == u'\t')
            continue;
        const char32_t code = codePointAt(text, first);
        // The scan stops at the first combining mark even though it may turn out to be shown as
        // itself: marks have to be counted from the first one on, and the loop below does that.
        if (isMarked(code) || isCombining(code))
            break;
        // A code point above 0xFFFF takes two UTF-16 units; without the extra step the next round
        // would start in the middle of the pair.
        if (code > 0xFFFF)
            ++first;
    }
    // Cleared before the early return, so that spans from an earlier text don't survive one
    // without marks.
    if (marks)
        marks->clear();
    if (first == text.size())
        return text;
    QString shown;
    shown.reserve(text.size() + 16);
    shown.append(QStringView(text).first(first));
    qsizetype combining = 0; // combining marks on the current character
    for (qsizetype i = first; i < text.size();) {
        const char32_t c = codePointAt(text, i);
        const qsizetype units = c > 0xFFFF ? 2 : 1;
        // The count rises with each combining mark and goes back to 0 at any other character. With
        // five on one letter, the first three pass this test and the fourth and fifth are written
        // as codes.
        const bool stacked = isCombining(c) && ++combining > kCombiningShown;
        if (!isCombining(c))
            combining = 0;
        if (isMarked(c) || stacked) {
            if (marks)
                marks->append({shown.size(), 0});
            shown.append(mark(c));
            // The length is known only once the code has been appended, so the span is added with
            // 0 and completed here.
            if (marks)
                marks->back().length = shown.size() - marks->back().start;
        } else {
            shown.append(QStringView(text).sliced(i, units));
        }
        i += units;
    }
    return shown;
}

} // namespace SessionTexts
