#pragma once

#include <QStringList>

// One measured phase of the notch benchmark, run after the opening phase in
// main.cpp. It prints its own figures and returns false when a check failed.
bool benchSessionsTab(const QStringList &arguments);
bool benchUsageTab(const QStringList &arguments);
