#pragma once

#include "core/filestate.h"
#include "core/indexjson.h"
#include "core/indexreading.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <optional>

// The usage keys already counted in one Claude Code file, with the counts each
// was counted at. Seeded from the file's state before a read and written back
// after it, keeping the newest 256.
class RecentKeys
{
public:
    static constexpr qsizetype kept = 256;

    RecentKeys() = default;
    explicit RecentKeys(const FileState &state);

    // The counts a key was counted at, or null when the key is new.
    TokenCounts *find(const QByteArray &key);
    // Adds a key not seen before; a known key is left as it is.
    void insert(const QByteArray &key, const TokenCounts &counts);
    void writeBack(FileState &state) const;

private:
    QList<QByteArray> m_keys;
    QList<TokenCounts> m_counts;
    QHash<QByteArray, qsizetype> m_index;
};

// Folds the lines of a Claude Code transcript into its file state.
namespace ClaudeReader {

void handleLine(IndexJson::Object line, FileState &state, RecentKeys &keys, LineContext &context);

// The user's own words in a message content: none for tool results, empty
// texts and texts that begin with "<", "Caveat:" or "[Request interrupted".
std::optional<QString> userText(std::optional<IndexJson::Element> content);

// The trimmed text when it is the user's own words: none for an empty text and
// for text the agent wrote in the user's turn (beginning with "<", "Caveat:" or
// "[Request interrupted").
std::optional<QString> ownWords(const QString &text);

// The number of lines of an edit's text: line feeds + 1, 0 for an empty or missing text.
qint64 lines(std::optional<IndexJson::Element> value);

// Adds the lines that an Edit, MultiEdit or Write call adds and removes.
void countEdits(std::string_view toolName, IndexJson::Object input, FileSummary &summary);

// The elements of value when it is an array whose elements are all objects.
std::optional<QList<IndexJson::Object>> objectList(std::optional<IndexJson::Element> value);

} // namespace ClaudeReader
