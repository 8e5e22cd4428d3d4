#pragma once

#include <QString>

// What a page's search found, in words a screen reader tells once the
// results settle: "3 sessions found", "1 project found", "No servers found";
// after the search is cleared, what the page lists again: "6 sessions".
namespace SearchResults {

enum class Noun { session, project, server };

QString text(int count, Noun noun, bool searching);

} // namespace SearchResults
