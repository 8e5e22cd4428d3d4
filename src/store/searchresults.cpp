/*
 * Builds a count phrase from a singular and plural pair picked by the noun, wording zero or less
 * as "No" with the plural.
 */
#include "store/searchresults.h"

namespace SearchResults {

QString text(int count, Noun noun, bool searching)
{
    const auto [one, many] = [noun]() -> std::pair<QString, QString> {
        switch (noun) {
        case Noun::session:
            return {QStringLiteral("session"), QStringLiteral("sessions")};
        case Noun::project:
            return {QStringLiteral("project"), QStringLiteral("projects")};
        case Noun::server:
            return {QStringLiteral("server"), QStringLiteral("servers")};
        }
        return {};
    }();
    // The singular is for exactly 1: 0 gives "No servers", 1 gives "1 server", 2 gives "2
    // servers".
    const QString amount = count <= 0 ? QStringLiteral("No ") + many
                                      : QString::number(count) + ' ' + (count == 1 ? one : many);
    return searching ? amount + QStringLiteral(" found") : amount;
}

} // namespace SearchResults
