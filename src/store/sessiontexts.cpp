#include "store/sessiontexts.h"

#include "core/textutil.h"
#include "store/sessionsfigures.h"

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
            return TextUtil::truncated(session.title, kPermissionTitleLength);
    }
    return request.cwd.isEmpty() ? QString() : TextUtil::lastPathComponent(request.cwd);
}

QString permissionHeadline(const QString &toolName)
{
    return QStringLiteral("PERMISSION PENDING · ") + toolName.toUpper();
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
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const bool control = (c < 0x20 && c != U'\n' && c != U'\t') || (c >= 0x7F && c <= 0x9F);
        if (control || isBidiControl(c))
            shown.append(QStringLiteral("<U+%1>").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0')));
        else
            shown.append(QString::fromUcs4(&c, 1));
    }
    return shown;
}

} // namespace SessionTexts
