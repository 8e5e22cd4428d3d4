/*
 * Keeps the fixed facts about the supported agents in one table and answers lookups from it. A
 * kind's numeric value is its row index, so the table must follow the order of the AgentKind enum.
 * The list of kinds and the lists of process names are built from the table on first use and then
 * shared by reference. JSON uses the raw value as the agent's text form.
 */
#include "core/agentkind.h"

#include "core/json.h"

#include <array>

namespace {

// The table's text is plain ASCII held as C strings, which the accessors turn into a QString on
// request.
struct AgentRow
{
    const char *rawValue;
    const char *name;
    const char *symbol;
    quint32 color;
    std::array<const char *, 2> processNames; // second may be null
};

// Must equal the number of enum cases and table rows. Too small a number does not compile; too
// large a number leaves zeroed rows at the end, which allCases would list as agents.
constexpr std::size_t agentCount = 26;

const std::array<AgentRow, agentCount> &rows()
{
    static const std::array<AgentRow, agentCount> table = {{
        {"claude", "Claude", "asterisk", 0xE8784A, {"claude", nullptr}},
        {"codex", "Codex", "circle.hexagongrid.fill", 0x6C7BF2, {"codex", nullptr}},
        {"cursor", "Cursor", "cursorarrow.rays", 0x3A3A3C, {"cursor-agent", nullptr}},
        {"gemini", "Gemini", "sparkle", 0x4A8CF7, {"gemini", nullptr}},
        {"opencode", "OpenCode", "chevron.left.forwardslash.chevron.right", 0x5C5C66, {"opencode", nullptr}},
        {"aider", "Aider", "a.square", 0x2FA36B, {"aider", nullptr}},
        {"goose", "Goose", "bird", 0x1F1F22, {"goose", nullptr}},
        {"copilot", "Copilot", "airplane", 0x8957E5, {"copilot", nullptr}},
        {"amp", "Amp", "bolt.fill", 0xF0483E, {"amp", nullptr}},
        {"kiro", "Kiro", "moon.stars.fill", 0x8B5CF6, {"kiro-cli", "kiro"}},
        {"cline", "Cline", "terminal", 0x30343B, {"cline", nullptr}},
        {"droid", "Factory Droid", "cpu", 0xF97316, {"droid", nullptr}},
        {"qwen", "Qwen Code", "q.circle.fill", 0x615CED, {"qwen", nullptr}},
        {"kimi", "Kimi Code", "k.square.fill", 0x111111, {"kimi", nullptr}},
        {"grok", "Grok", "xmark", 0x16161A, {"grok", nullptr}},
        {"crush", "Crush", "heart.fill", 0xD946EF, {"crush", nullptr}},
        {"devin", "Devin", "person.crop.square", 0x14B8A6, {"devin", nullptr}},
        {"kilo", "Kilo Code", "k.circle", 0xE5C02B, {"kilocode", "kilo"}},
        {"pi", "Pi", "p.circle", 0x10B981, {"pi", nullptr}},
        {"qoder", "Qoder", "chevron.left.slash.chevron.right", 0x22C55E, {"qodercli", "qoder"}},
        {"codebuddy", "CodeBuddy", "person.2.fill", 0x6366F1, {"codebuddy", nullptr}},
        {"mistral", "Mistral Vibe", "wind", 0xFA520F, {"vibe", nullptr}},
        {"zcode", "ZCode", "z.square.fill", 0x27272A, {"zcode", nullptr}},
        {"hermes", "Hermes", "paperplane.fill", 0xC2410C, {"hermes", nullptr}},
        {"antigravity", "Antigravity", "arrow.up.circle.fill", 0x2563EB, {"antigravity", nullptr}},
        {"roo", "Roo Code", "hare.fill", 0xDC2626, {"roo", nullptr}},
    }};
    return table;
}

const AgentRow &row(AgentKind kind)
{
    // The index is not checked, so the kind must be one of the enum's cases. For example,
    // AgentKind::kiro has the value 9 and picks the tenth row.
    return rows()[std::size_t(kind)];
}

} // namespace

namespace Agents {

const QList<AgentKind> &allCases()
{
    // Filled once by the lambda; later calls return the same list. Casting the index to a kind
    // works because the enum counts up from 0 without gaps.
    static const QList<AgentKind> cases = [] {
        QList<AgentKind> list;
        for (std::size_t i = 0; i < agentCount; ++i)
            list.append(AgentKind(i));
        return list;
    }();
    return cases;
}

std::optional<AgentKind> fromRawValue(QStringView text)
{
    // Raw values must be unique, as the first matching row wins. Unknown or empty text matches no
    // row and gives nullopt.
    for (std::size_t i = 0; i < agentCount; ++i) {
        if (text == QLatin1String(rows()[i].rawValue))
            return AgentKind(i);
    }
    return std::nullopt;
}

QString rawValue(AgentKind kind) { return QLatin1String(row(kind).rawValue); }
QString name(AgentKind kind) { return QLatin1String(row(kind).name); }
QString symbol(AgentKind kind) { return QLatin1String(row(kind).symbol); }
quint32 color(AgentKind kind) { return row(kind).color; }

const QStringList &processNames(AgentKind kind)
{
    // Built for all agents at once, so the returned reference stays valid until the program's
    // statics are destroyed.
    static const std::array<QStringList, agentCount> names = [] {
        std::array<QStringList, agentCount> lists;
        for (std::size_t i = 0; i < agentCount; ++i) {
            for (const char *processName : rows()[i].processNames) {
                // The null second name is skipped: claude gets one entry, while kiro gets
                // "kiro-cli" and then "kiro", in the table's order.
                if (processName)
                    lists[i].append(QLatin1String(processName));
            }
        }
        return lists;
    }();
    return names[std::size_t(kind)];
}

bool hasTranscripts(AgentKind kind)
{
    return kind == AgentKind::claude || kind == AgentKind::codex;
}

} // namespace Agents

void toJson(JsonWriter &w, AgentKind kind)
{
    w.writeString(Agents::rawValue(kind));
}

bool fromJson(const QJsonValue &v, AgentKind &out)
{
    // Passes the lookup as the converter, so reading accepts the same spellings that rawValue
    // writes.
    return Json::readEnum(v, out, &Agents::fromRawValue);
}
