#pragma once

#include "core/filestate.h"
#include "core/indexjson.h"
#include "core/indexreading.h"

// Folds the lines of a Codex transcript into its file state: the session digest,
// usage increments from the running token totals, and rate-limit windows.
namespace CodexReader {

void handleLine(IndexJson::Object line, FileState &state, LineContext &context);

// The texts of the blocks of a completed item of the type ("UserMessage",
// "AgentMessage") joined by line feeds; none for another item or an empty text.
std::optional<QString> itemText(IndexJson::Object payload, std::string_view itemType);

// One rate-limit window: none unless it is an object with a numeric "used_percent".
std::optional<RateWindow> window(std::optional<IndexJson::Element> value);

} // namespace CodexReader
