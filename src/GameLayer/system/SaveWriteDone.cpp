/*
 * Holds one process-wide flag that a worker sets and the main thread polls and then clears.
 */
#include "GameLayer/system/SaveWriteDone.h"

#include <atomic>

namespace {
std::atomic<bool> g_writeDone{false};
}

void saveSetWriteDone() { g_writeDone.store(true, std::memory_order_release); }
bool saveIsWriteDone() { return g_writeDone.load(std::memory_order_acquire); }
void saveClearWriteDone() { g_writeDone.store(false, std::memory_order_release); }
