#include "store/dashpage.h"

#include <array>

namespace {

struct PageInfo
{
    const char *title;
    const char *symbol;
};

constexpr std::array<PageInfo, 11> pageTable{{
    {"Overview", "house"},
    {"Usage", "chart.line.uptrend.xyaxis"},
    {"Sessions", "rectangle.stack"},
    {"Board", "rectangle.split.3x1"},
    {"Chat", "bubble.left.and.bubble.right"},
    {"Servers", "server.rack"},
    {"Routes", "folder"},
    {"Actions", "bolt"},
    {"Views", "macwindow.on.rectangle"},
    {"Widgets", "square.grid.2x2"},
    {"Settings", "gearshape"},
}};

} // namespace

namespace DashPages {

const QList<DashPage> &allCases()
{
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

} // namespace DashPages
