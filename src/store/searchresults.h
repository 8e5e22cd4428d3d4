#pragma once

#include <QString>

// What a page's search found, in words a screen reader tells once the
// results settle: "3 sessions found", "1 project found", "No servers found";
// after the search is cleared, what the page lists again: "6 sessions".
namespace SearchResults {

enum class Noun { session, project, server };

// How many of what a page lists under the search.
struct Count
{
    int count = 0;
    Noun noun = Noun::session;
};

QString text(int count, Noun noun, bool searching);
inline QString text(Count found, bool searching) { return text(found.count, found.noun, searching); }

} // namespace SearchResults
