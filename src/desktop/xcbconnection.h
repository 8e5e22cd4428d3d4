#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Xcb {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
// An xcb reply, freed as xcb asks.
template<class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Qt's X connection, or null on any other platform (offscreen, Wayland).
inline xcb_connection_t *connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace Xcb
