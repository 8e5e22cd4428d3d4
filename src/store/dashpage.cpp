/*
 * Gives each dashboard page its title, symbol and subtitle from one table, with the enum's numeric
 * value as the row index; looking up a title walks the same rows and turns the index back into a
 * page.
 */
#include "store/dashpage.h"

#include <array>

namespace {

struct PageInfo
{
    const char *title;
    const char *symbol;
    const char *subtitle;
};

// Rows must stand in the order of DashPage: board has the value 3 and reads the fourth row. A page
// added or moved there needs the same change here, since a missing row would leave null texts and
// a swapped one would give a page another's title.
constexpr std::array<PageInfo, 11> pageTable{{
    {"Overview", "house", "Here's how your agents are performing."},
    {"Usage", "chart.line.uptrend.xyaxis", "Track spend and catch limits before they hit."},
    {"Sessions", "rectangle.stack", "Every agent session on this computer, newest first."},
    {"Board", "rectangle.split.3x1", "Sessions grouped by status."},
    {"Chat", "bubble.left.and.bubble.right", ""},
    {"Servers", "server.rack", "Local dev servers listening on this computer."},
    {"Routes", "folder", "Jump to agent skills, commands, rules and config."},
    {"Actions", "bolt", "Saved shell commands, one click away."},
    {"Views", "macwindow.on.rectangle", "Terminal workspaces that open your agents side by side."},
    {"Widgets", "square.grid.2x2", "Pin details beside your work. Drag widgets anywhere."},
    {"Settings", "gearshape", "Local-first. Nothing leaves your computer."},
}};

} // namespace

namespace DashPages {

const QList<DashPage> &allCases()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<DashPage> pages = [] {
        QList<DashPage> list;
        for (std::size_t i = 0; i < pageTable.size(); ++i)
            list.append(DashPage(i));
        return list;
    }();
    return pages;
}

QString rawValue(DashPage page)
{
    return QLatin1String(pageTable[std::size_t(page)].title);
}

std::optional<DashPage> fromRawValue(QStringView title)
{
    for (std::size_t i = 0; i < pageTable.size(); ++i) {
        if (title == QLatin1String(pageTable[i].title))
            return DashPage(i);
    }
    return std::nullopt;
}

QString symbol(DashPage page)
{
    return QLatin1String(pageTable[std::size_t(page)].symbol);
}

QString subtitle(DashPage page)
{
    return QString::fromUtf8(pageTable[std::size_t(page)].subtitle);
}

QString searchPrompt(DashPage page)
{
    // The usage page's search narrows only its sessions table.
    return page == DashPage::usage ? QStringLiteral("Search sessions") : QStringLiteral("Search sessions, projects…");
}

} // namespace DashPages
