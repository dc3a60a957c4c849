/*
 * Keeps a single player callback and forwards sound numbers to it unchanged; registering another
 * replaces it.
 */
#include "SystemLayer/window/SystemSound.h"

namespace {
SystemSoundFunc g_systemSound = nullptr;
}

void uiSetSystemSoundFunc(SystemSoundFunc fn) { g_systemSound = fn; }

void uiPlaySystemSound(std::int32_t n)
{
    if (g_systemSound != nullptr)
        g_systemSound(n);
}
