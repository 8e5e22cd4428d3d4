#pragma once

#include "services/storage.h"

#include <atomic>

// While it lives, moving a saved file aside fails as it does in a folder that
// refuses renames, also when the tests run as root; it counts the refusals.
class RefusedRenames
{
public:
    RefusedRenames()
        : m_previous(Storage::setRename([this](const QString &, const QString &) {
            ++m_refused;
            return false;
        }))
    {
    }
    ~RefusedRenames() { Storage::setRename(m_previous); }
    RefusedRenames(const RefusedRenames &) = delete;
    RefusedRenames &operator=(const RefusedRenames &) = delete;

    int refused() const { return m_refused; }

private:
    std::atomic<int> m_refused = 0;
    Storage::Rename m_previous;
};
