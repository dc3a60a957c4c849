/*
 * Holds one function pointer for the whole process; a later registration replaces it, null removes
 * it.
 */
#include "GameLayer/system/SystemSound.h"

namespace {
SystemSoundFunc g_function = nullptr;
} // namespace

void systemSoundSetFunc(SystemSoundFunc function) { g_function = function; }

void systemSoundPlay(std::int32_t sound)
{
    if (g_function != nullptr)
        g_function(sound);
}
