#pragma once

#include "store/dashpage.h"

#include <QString>

#include <optional>

class AppStore;

// What the dashboard's sidebar shows beside its pages and on its user card.
namespace SidebarFigures {

constexpr int kComputerNameLimit = 60;

// The badge of a page's row: pending prompts on Sessions, dev servers on
// Servers, "working/active" on Board; none for every other page or a zero count.
std::optional<QString> badge(DashPage page, const AppStore &store);
// The first word of a user name (split at spaces), "You" when there is none.
QString firstName(const QString &userName);
// A host name cut to its first 60 characters (never inside one), "Computer" when empty.
QString computerName(const QString &hostName);

} // namespace SidebarFigures
