// Feeds arbitrary bytes as transcript lines to the Claude Code and Codex line
// readers, in two reads split at a line feed, and checks the file state stays sound.
// The same bytes, as a reply the chat shows, go through the inline Markdown
// renderer, whose work must stay linear in the text.

// The readers are compiled into this program, not taken from the core library,
// so that the fuzzer's coverage instrumentation sees their branches.
#include "core/claudereader.cpp"
#include "core/codexreader.cpp"
#include "core/indexfilereader.cpp"
#include "core/indexreading.cpp"
#include "core/indextimestamp.cpp"
#include "core/indextoollabel.cpp"
#include "core/lineparser.cpp"

#include "core/inlinemarkdown.h"

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void readInTwo(AgentKind agent, const uint8_t *data, size_t size)
{
    FileState state;
    state.summary.agent = agent;
    const char *bytes = reinterpret_cast<const char *>(data);
    const void *split = std::memchr(bytes, '\n', size);
    const size_t first = split ? size_t(static_cast<const char *>(split) - bytes) + 1 : size;
    for (const auto &[from, length] : {std::pair{size_t(0), first}, std::pair{first, size - first}}) {
        const simdjson::padded_string block(bytes + from, length);
        RecentKeys keys(state);
        LineContext context([] { return Date::fromUnix(1'750'000'000); });
        IndexFileReader::readBlock(block.data(), block.size(), state, keys, context);
        keys.writeBack(state);
    }
    if (state.recentIds.size() > RecentKeys::kept || state.recentIds.size() != state.recentCounts.size())
        std::abort();
    for (const UsageBucket &bucket : state.buckets) {
        if (std::fmod(bucket.hour.unix(), 3600.0) != 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readInTwo(AgentKind::claude, data, size);
    readInTwo(AgentKind::codex, data, size);
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    qint64 steps = 0;
    InlineMarkdown::toHtml(reply, &steps);
    if (!InlineMarkdown::withinLinearWork(steps, reply.size()))
        std::abort();
    return 0;
}
