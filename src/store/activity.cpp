/*
 * Words the activity feed's lines and the desktop notices from session status changes and
 * permission requests. It keeps no state: statusChanges gets the earlier statuses and the time
 * from its caller and returns the lines and notices without touching a feed, and push is what puts
 * an item into one. Free text such as prompts and messages is folded and cut for the feed in a few
 * small helpers, with a longer limit for notices.
 */
#include "store/activity.h"

#include "core/agentkind.h"
#include "core/format.h"
#include "core/textutil.h"
#include "store/commandpreview.h"
#include "store/sessiontexts.h"

namespace Activity {

namespace {

constexpr int detailLength = 80;
constexpr int noticeBodyLength = 140;
constexpr int noticeLines = 3;
// Seconds since its start within which a working session with no earlier status is still announced
// as started.
constexpr double recentStartSeconds = 300;

ActivityItem line(Date now, AgentKind agent, QString title, QString detail, std::optional<QString> trailing,
                  ActivityItem::Tone tone)
{
    ActivityItem item;
    item.date = now;
    item.agent = agent;
    item.title = std::move(title);
    item.detail = std::move(detail);
    item.trailing = std::move(trailing);
    item.tone = tone;
    return item;
}

QString oneLineCut(const QString &text, int length)
{
    return TextUtil::truncated(TextUtil::oneLine(text), length);
}

// A prompt's summary in an activity line: its short form (blank runs and
// hidden characters marked and folded as a prompt shows them), cut.
QString promptDetail(const PermissionRequest &request)
{
    return TextUtil::truncated(CommandPreview(request.summary, noticeLines, detailLength).text(), detailLength);
}

// Only the step out of working counts: idle to done is no finished turn, nor is working to a
// status other than these two.
bool finishedTurn(SessionStatus previous, SessionStatus current)
{
    return previous == SessionStatus::working
        && (current == SessionStatus::idle || current == SessionStatus::done);
}

// The prompt's folder as a piece of a line of our own words.
QString folderOf(const PermissionRequest &request)
{
    return TextUtil::embedded(TextUtil::lastPathComponent(request.cwd));
}

} // namespace

void push(QList<ActivityItem> &feed, ActivityItem item)
{
    feed.prepend(std::move(item));
    // A loop rather than a single removal, so a feed that arrives longer than maxItems is cut down
    // too.
    while (feed.size() > maxItems)
        feed.removeLast();
}

StatusChanges statusChanges(const QList<AgentSession> &sortedSessions,
                            const QHash<QString, SessionStatus> &previousStatus, Date now, bool notifyOnFinish)
{
    StatusChanges changes;
    for (const AgentSession &session : sortedSessions) {
        // The map is only read here. The caller has to store the new statuses before the next
        // call, or the same finished turn is reported again.
        const auto previous = previousStatus.constFind(session.id);
        if (previous != previousStatus.constEnd()) {
            // A known session leaves the loop in this branch either way, so going back to work is
            // never announced as a new session.
            if (!finishedTurn(*previous, session.status))
                continue;
            const QString detail = session.lastMessage ? oneLineCut(*session.lastMessage, detailLength) : session.title;
            changes.lines.append(line(now, session.agent, session.project() + QLatin1String(" finished a turn"), detail,
                                      Format::currency(session.cost), ActivityItem::Tone::good));
            // The feed line above is added regardless; the flag decides on the desktop notice
            // alone.
            if (notifyOnFinish) {
                const QString body = session.lastMessage ? oneLineCut(*session.lastMessage, noticeBodyLength)
                                                         : QStringLiteral("Ready for your next prompt");
                changes.notices.append({Agents::name(session.agent) + QString::fromUtf8(" · ") + TextUtil::oneLineOfAnyBreak(session.project())
                                            + QLatin1String(" is done"),
                                        body});
            }
            continue;
        }
        // Being absent from the map does not prove a session new: with an empty map all of them
        // are absent. The age test keeps long-running ones quiet: 299 seconds after the start is
        // announced, 300 is not.
        if (session.status == SessionStatus::working && now.secondsSince(session.startedAt) < recentStartSeconds) {
            const QString agentName = Agents::name(session.agent);
            const QString detail = session.lastPrompt ? oneLineCut(*session.lastPrompt, detailLength) : agentName;
            changes.lines.append(line(now, session.agent, session.project() + QLatin1String(" started a session"),
                                      detail, agentName, ActivityItem::Tone::neutral));
        }
    }
    return changes;
}

ActivityItem sessionStarted(const QString &folderName, Date now)
{
    return line(now, AgentKind::claude, folderName + QLatin1String(" started a session"), QStringLiteral("Claude Code"),
                QStringLiteral("New"), ActivityItem::Tone::neutral);
}

ActivityItem waiting(const QString &folderName, const QString &message, Date now)
{
    return line(now, AgentKind::claude, folderName + QLatin1String(" is waiting"), message, QStringLiteral("Input"),
                ActivityItem::Tone::warn);
}

ActivityItem permissionNeeded(const PermissionRequest &request, Date now)
{
    return line(now, AgentKind::claude, QString::fromUtf8("Permission needed · ") + folderOf(request),
                promptDetail(request), request.toolName, ActivityItem::Tone::warn);
}

ActivityItem decided(const PermissionRequest &request, PermissionDecision decision, Date now)
{
    // Each decision other than deny takes the "Allowed" wording and the good tone, so a decision
    // value added later would read as allowed unless it is handled here.
    const bool denied = decision == PermissionDecision::deny;
    return line(now, AgentKind::claude,
                QString::fromUtf8(denied ? "Denied · " : "Allowed · ") + folderOf(request),
                promptDetail(request), request.toolName,
                denied ? ActivityItem::Tone::bad : ActivityItem::Tone::good);
}

// Unlike promptDetail, which previews only the summary, this hands the whole request to the
// preview.
Notice permissionNotice(const PermissionRequest &request)
{
    // A notice is drawn by the desktop's notification server: one line, no isolates.
    // The body is the short form of what the answer applies to, with a line
    // saying how much it leaves out.
    const CommandPreview preview = CommandPreview::ofPrompt(request, noticeLines, noticeBodyLength);
    QString body = preview.text();
    // Added after the preview's text is made, so the note comes on top of the preview's own
    // length; the line break is added only when there is a note.
    if (const QString note = CommandPreview::note(preview.leftOut()); !note.isEmpty())
        body += u'\n' + note;
    return {SessionTexts::visibleMarks(TextUtil::oneLineOfAnyBreak(TextUtil::lastPathComponent(request.cwd)))
                + QLatin1String(" needs permission"),
            body};
}

} // namespace Activity
