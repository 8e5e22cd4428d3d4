#pragma once

#include "notch/notchcontroller.h"
#include "support/storefixture.h"

#include <functional>
#include <memory>

// A fixture home, a store on it and the notch over that store (offscreen).
// adjust changes the store's environment before the store is built.
struct NotchFixture
{
    StoreFixture f;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<NotchController> notch;

    explicit NotchFixture(const std::function<void(AppStoreEnvironment &)> &adjust = {})
    {
        AppStoreEnvironment environment = f.environment();
        if (adjust)
            adjust(environment);
        store = std::make_unique<AppStore>(environment);
        notch = std::make_unique<NotchController>(*store);
    }
    ~NotchFixture()
    {
        notch.reset();
        store.reset();
    }
};
