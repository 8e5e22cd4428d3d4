#include "store/sessiontexts.h"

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
    return TextUtil::truncated(oneLine.trimmed(), limit);
}

QString activity(const AgentSession &session)
{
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
        if (session.id == request.sessionId)
            return TextUtil::truncated(visibleMarks(TextUtil::oneLineOfAnyBreak(session.title)), kPermissionTitleLength);
    }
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

QString permissionText(const PermissionRequest &request)
{
    return request.identifyingText.isEmpty() ? request.summary : request.identifyingText;
}

namespace {
bool isBidiControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}
} // namespace

QString visibleMarks(const QString &text)
{
    // Every mark stands for a character of the Basic Multilingual Plane, so
    // the text is read by UTF-16 units; a text without any is returned shared.
    const auto marked = [](QChar ch) {
        const char16_t c = ch.unicode();
        return (c < 0x20 && c != u'\n' && c != u'\t') || (c >= 0x7F && c <= 0x9F) || isBidiControl(c);
    };
    const auto first = std::find_if(text.cbegin(), text.cend(), marked);
    if (first == text.cend())
        return text;
    QString shown;
    shown.reserve(text.size() + 16);
    shown.append(QStringView(text.cbegin(), first));
    for (auto it = first; it != text.cend(); ++it) {
        if (marked(*it))
            shown.append(QStringLiteral("<U+%1>").arg(QString::number(it->unicode(), 16).toUpper().rightJustified(4, u'0')));
        else
            shown.append(*it);
    }
    return shown;
}

} // namespace SessionTexts
