/*
 * Drives one KV effect through a work pointer and a control that the caller owns. Loading resets
 * the control and asks the loader for a work; starting places the control and plays the package on
 * it. The setters write into the control, and those that change its placement rebuild the matrix
 * afterwards. A null work means there is nothing to play, so starting and reading flags answer
 * false while the loaded check answers true.
 */
#include "GameLayer/system/SysEffect.h"

#include "SystemLayer/core/Diagnostics.h"

namespace {

// The request priority of an effect load.
constexpr std::int32_t kEffectPriority = 2;

// Writes the position only; the caller has to run kvControlUpdateMatrix afterwards for the matrix
// to follow.
void placeAt(SysEffect* effect, float x, float y, float z)
{
    effect->control.position[0] = x;
    effect->control.position[1] = y;
    effect->control.position[2] = z;
}

} // namespace

bool sysEffectLoad(SysEffect* effect, std::int32_t archiveId, const char* path)
{
    if (effect == nullptr)
        return false;
    kvControlInit(&effect->control);
    effect->work = kvlLoad(archiveId, path, kEffectPriority, false, true);
    if (effect->work == nullptr) {
        diagPrint("sysEffectLoad : Failed [%s]\n", path != nullptr ? path : "");
        return false;
    }
    return true;
}

bool sysEffectIsLoaded(const SysEffect* effect)
{
    // An effect whose load was refused has a null work and counts as loaded, so a polling owner
    // does not wait forever; sysEffectStart then answers false.
    return effect == nullptr || effect->work == nullptr || kvlIsLoaded(effect->work);
}

bool sysEffectStart(SysEffect* effect, float x, float y, float z)
{
    if (effect == nullptr || effect->work == nullptr)
        return false;
    placeAt(effect, x, y, z);
    // A scale set before the start is lost here, so sysEffectSetScale belongs after
    // sysEffectStart. The colour is not touched.
    for (int k = 0; k < 3; ++k) {
        effect->control.rotation[k] = 0.0f;
        effect->control.scale[k] = 1.0f;
    }
    kvControlUpdateMatrix(&effect->control, nullptr, false);
    return kvlStartDefault(effect->work, &effect->control, nullptr) == 0;
}

void sysEffectSetPosition(SysEffect* effect, float x, float y, float z)
{
    if (effect == nullptr)
        return;
    placeAt(effect, x, y, z);
    kvControlUpdateMatrix(&effect->control, nullptr, false);
}

void sysEffectSetScale(SysEffect* effect, float x, float y, float z)
{
    if (effect == nullptr)
        return;
    effect->control.scale[0] = x;
    effect->control.scale[1] = y;
    effect->control.scale[2] = z;
    kvControlUpdateMatrix(&effect->control, nullptr, false);
}

void sysEffectSetColor(SysEffect* effect, float r, float g, float b)
{
    if (effect == nullptr)
        return;
    effect->control.control.colour[0] = r;
    effect->control.control.colour[1] = g;
    effect->control.control.colour[2] = b;
    // Each tint also puts alpha back to 1, whatever it was before.
    effect->control.control.alpha = 1.0f;
}

void sysEffectSetControlFlag(SysEffect* effect, int n, std::int32_t value)
{
    if (effect != nullptr)
        kvlSetControlFlag(&effect->control, n, value);
}

bool sysEffectGetControlFlags(SysEffect* effect, std::int32_t flags[4])
{
    if (effect == nullptr || effect->work == nullptr)
        return false;
    if (!kvControlIsPlaying(&effect->control)) {
        kvControlStop(&effect->control, true);
        return false;
    }
    for (int n = 0; n < 4; ++n)
        flags[n] = kvlGetControlFlag(&effect->control, n);
    return true;
}

void sysEffectStop(SysEffect* effect)
{
    // An effect's sounds end with it.
    if (effect != nullptr && kvControlIsPlaying(&effect->control))
        kvControlStop(&effect->control, true);
}

void sysEffectRelease(SysEffect* effect)
{
    if (effect == nullptr || effect->work == nullptr)
        return;
    // Clearing the pointer makes a second release do nothing.
    kvlRelease(effect->work);
    effect->work = nullptr;
}
