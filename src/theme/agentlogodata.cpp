/*
 * Holds the fixed table of tile colour, logo mode and image text that AgentIcon looks up by agent.
 */
#include "theme/agentlogodata.h"

namespace AgentLogoData {
const QMap<AgentKind, Entry> &entries()
{
    // Built on the first call and constant afterwards, so callers may keep references and pointers
    // to its rows for the rest of the run.
    static const QMap<AgentKind, Entry> table = [] {
        using A = AgentKind;
        const Mode pad = Mode::pad, bleed = Mode::bleed;
        // Each row is tile, mode, image text. AgentIcon uses the tile colour and mode only when
        // the image decodes; otherwise the background comes from Agents::color(), so changing a
        // tile here shows no difference.
        return QMap<AgentKind, Entry>{
            {A::claude, {0xD97757, pad, {}}},   {A::codex, {0xFFFFFF, bleed, {}}},
            {A::cursor, {0x000000, pad, {}}},   {A::gemini, {0x000000, pad, {}}},
            {A::opencode, {0x000000, pad, {}}}, {A::aider, {0x14B014, bleed, {}}},
            {A::goose, {0x000000, pad, {}}},    {A::copilot, {0x000000, pad, {}}},
            {A::amp, {0x000000, pad, {}}},      {A::kiro, {0x9046FF, bleed, {}}},
            {A::cline, {0x000000, pad, {}}},    {A::droid, {0x000000, bleed, {}}},
            {A::qwen, {0x615CED, pad, {}}},     {A::kimi, {0x000000, pad, {}}},
            {A::grok, {0x000000, pad, {}}},     {A::crush, {0x6B50FF, bleed, {}}},
            {A::devin, {0x000000, pad, {}}},    {A::kilo, {0x000000, pad, {}}},
            {A::pi, {0x000000, pad, {}}},       {A::qoder, {0x000000, pad, {}}},
            {A::codebuddy, {0x6C4DFF, bleed, {}}}, {A::mistral, {0x000000, pad, {}}},
            {A::zcode, {0x000000, pad, {}}},    {A::hermes, {0xFFFFFF, pad, {}}},
            {A::antigravity, {0x000000, pad, {}}}, {A::roo, {0x000000, pad, {}}},
        };
    }();
    return table;
}
}
