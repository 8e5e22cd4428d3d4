#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class JsonWriter;
class QJsonValue;

// The supported agents, in display order.
enum class AgentKind : quint8 {
    claude, codex, cursor, gemini, opencode, aider, goose, copilot, amp, kiro,
    cline, droid, qwen, kimi, grok, crush, devin, kilo, pi, qoder, codebuddy, mistral, zcode, hermes,
    antigravity, roo
};

namespace Agents {

const QList<AgentKind> &allCases();
// Exact, case-sensitive match of the raw value.
std::optional<AgentKind> fromRawValue(QStringView text);
QString rawValue(AgentKind kind);
QString name(AgentKind kind);
// Symbol name drawn on the agent's colour when there is no logo.
QString symbol(AgentKind kind);
// Brand colour as 0xRRGGBB.
quint32 color(AgentKind kind);
// Executable names the process scanner matches; the first one starts the agent.
const QStringList &processNames(AgentKind kind);
// Whether the transcript index reads this agent's transcripts.
bool hasTranscripts(AgentKind kind);

} // namespace Agents

void toJson(JsonWriter &w, AgentKind kind);
bool fromJson(const QJsonValue &v, AgentKind &out);
