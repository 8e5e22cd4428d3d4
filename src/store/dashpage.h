#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The dashboard's pages; the raw value is the page title.
enum class DashPage { overview, usage, sessions, board, chat, servers, routes, actions, views, widgets, settings };

namespace DashPages {

const QList<DashPage> &allCases();
QString rawValue(DashPage page);
// Exact, case-sensitive match of a title.
std::optional<DashPage> fromRawValue(QStringView title);
// Symbol name drawn beside the title in the sidebar.
QString symbol(DashPage page);
// The line under the title in the page header.
QString subtitle(DashPage page);
// The placeholder of the header's search field on the page.
QString searchPrompt(DashPage page);

} // namespace DashPages
