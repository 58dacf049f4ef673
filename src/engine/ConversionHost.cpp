/*
 * Keeps the registered host in an atomic pointer that any thread may read.
 */
#include "engine/ConversionHost.h"

#include <atomic>

namespace {
std::atomic<ConversionHost*> g_host{nullptr};
}

void SetConversionHost(ConversionHost* host) {
    g_host.store(host);
}

ConversionHost* GetConversionHost() {
    return g_host.load();
}
