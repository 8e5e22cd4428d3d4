#pragma once

#include "store/dashpage.h"

#include <QString>

#include <optional>

class AppStore;

// What the dashboard's sidebar shows beside its pages and on its user card.
namespace SidebarFigures {

constexpr int kComputerNameLimit = 60;

// What the page rows' badges count.
struct BadgeCounts
{
    qsizetype prompts = 0; // pending permission prompts
    qsizetype servers = 0; // dev servers listening
    qsizetype working = 0; // active sessions at work
    qsizetype active = 0;  // active sessions
};
BadgeCounts badgeCounts(const AppStore &store);
// The badge of a page's row: pending prompts on Sessions, dev servers on
// Servers, "working/active" on Board; none for every other page or a zero count.
std::optional<QString> badge(DashPage page, const BadgeCounts &counts);
// A page's row as a screen reader names it: the page, then its badge in
// words ("Sessions, 1 waiting", "Servers, 2 running", "Board, 0 of 3
// working"); the page alone when it shows no badge.
QString rowName(DashPage page, const BadgeCounts &counts);
// The first word of a user name (split at spaces), "You" when there is none.
QString firstName(const QString &userName);
// A host name cut to its first 60 characters (never inside one), "Computer" when empty.
QString computerName(const QString &hostName);

} // namespace SidebarFigures
