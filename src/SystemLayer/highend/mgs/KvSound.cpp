/*
 * Keeps a table of sound links keyed by playback handle, and one camera-shake record. kvSoundLink
 * stores a link and files it in a group by cue sheet and cue; kvSoundUpdate later turns grouped
 * copies down, empties the groups and drops links whose handle no longer plays. The stop functions
 * leave the links in place for that upkeep to remove. A shake goes from kvShakeStart through
 * kvShakeUpdate, which moves its blend and phases, to kvShakeOffset, which only reads them.
 */
#include "SystemLayer/highend/mgs/KvSound.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "SystemLayer/core/PtrHashTable.h"
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/JsMath.h"
#include "SystemLayer/highend/mgs/KvTime.h"

namespace {

const KvSoundServices* g_sound = nullptr;

// Copies of one cue of one sheet playing at once; rebuilt between two upkeep
// runs from the links made since the last one.
struct SoundGroup {
    std::intptr_t sheet;
    std::intptr_t key; // the second key word: unused, always 0
    std::int32_t cue;
    std::uint32_t members;
    std::int32_t firstMember; // index into the member array, -1 none
};
struct SoundMember {
    KvSoundHandle handle;
    std::int32_t next; // -1 ends the group's list
};

// The two arrays fill from the front, and their counts go back to 0 only in kvSoundUpdate, so
// member indices hold between two upkeep runs.
struct SoundLinks {
    PtrHashTable table;
    SoundGroup* groups = nullptr;
    SoundMember* members = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t groupCount = 0;
    std::uint32_t memberCount = 0;
};
SoundLinks* g_links = nullptr;

KvShake g_shake;

// Turns given speeds into radians: speed 1 moves a phase by about 1.57 at time step 1, so a full
// swing takes about four updates.
constexpr float kHalfPi = 1.570795f;

// Without services this is false, so the next upkeep drops all links.
bool playing(KvSoundHandle handle) { return g_sound && g_sound->isPlaying && g_sound->isPlaying(handle); }

void stopHandle(KvSoundHandle handle)
{
    if (g_sound && g_sound->stop)
        g_sound->stop(handle);
}

// One random factor between the shake's bounds.
float drawFactor()
{
    float r = static_cast<float>(jsmath::random15()) / 32767.0f;
    // The bounds may come in either order: with 0.5 and 1.5, a draw of 0 gives 1.5 and one of
    // 32767 gives 0.5.
    return (1.0f - r) * g_shake.bounds[1] + r * g_shake.bounds[0];
}

// One shared bit is enough to select a link: a mask of 3 takes both effects and voices.
template <typename Match>
void stopMatching(std::uint32_t kinds, Match match)
{
    if (!g_links || kinds == 0)
        return;
    for (std::uint32_t i = 0; i < g_links->table.capacity(); ++i) {
        auto* link = static_cast<KvSoundLink*>(g_links->table.getAt(i));
        if (link && (link->kind & kinds) && match(*link) && playing(link->handle))
            stopHandle(link->handle);
    }
}

} // namespace

void kvSetSoundServices(const KvSoundServices* services) { g_sound = services; }
const KvSoundServices* kvSoundServices() { return g_sound; }

bool kvSoundLinkTableCreate(std::uint32_t capacity)
{
    if (g_links)
        return true;
    auto* links = new SoundLinks;
    if (links->table.init(sizeof(KvSoundLink), capacity) != 0) {
        delete links;
        return false;
    }
    // The arrays follow the table's own capacity, which can be larger than the one asked for.
    links->capacity = links->table.capacity();
    links->groups = static_cast<SoundGroup*>(std::calloc(links->capacity, sizeof(SoundGroup)));
    links->members = static_cast<SoundMember*>(std::calloc(links->capacity, sizeof(SoundMember)));
    if (!links->groups || !links->members) {
        std::free(links->groups);
        std::free(links->members);
        delete links;
        return false;
    }
    // Set only after all allocations succeeded, so g_links is either null or complete.
    g_links = links;
    return true;
}

void kvSoundLinkTableRelease()
{
    if (!g_links)
        return;
    std::free(g_links->groups);
    std::free(g_links->members);
    delete g_links;
    g_links = nullptr;
}

int kvSoundLink(std::uint32_t kind, int object, std::intptr_t owner, KvSoundHandle handle)
{
    if (!g_links || !handle)
        return -1;
    const JointObject* o = jsGetObject(object);
    KvSoundLink link{kind, o ? o->serial : 0u, object, owner, handle, 1.0f};
    if (g_links->table.insert(handle, &link) < 0)
        return -1;
    std::intptr_t sheet = g_sound && g_sound->cueSheet ? g_sound->cueSheet(handle) : 0;
    std::int32_t cue = g_sound && g_sound->cueId ? g_sound->cueId(handle) : -1;
    // A sound without a sheet or cue stays linked but joins no group, so the upkeep does not turn
    // it down.
    if (sheet == 0 || cue == -1)
        return 0;
    SoundGroup* group = nullptr;
    for (std::uint32_t g = 0; g < g_links->groupCount && !group; ++g)
        if (g_links->groups[g].sheet == sheet && g_links->groups[g].cue == cue)
            group = &g_links->groups[g];
    if (!group) {
        // The link is already in the table here; only the grouping is refused.
        if (g_links->groupCount == g_links->capacity)
            return -1;
        group = &g_links->groups[g_links->groupCount++];
        *group = {sheet, 0, cue, 0, -1};
    }
    if (g_links->memberCount == g_links->capacity)
        return -1;
    std::int32_t m = static_cast<std::int32_t>(g_links->memberCount++);
    // New members go in front: the first copy, at index 0, gets next -1; the second, at index 1,
    // gets next 0 and becomes firstMember.
    g_links->members[m] = {handle, group->firstMember};
    group->firstMember = m;
    group->members += 1;
    return 0;
}

KvSoundLink* kvSoundFindLink(KvSoundHandle handle)
{
    return g_links && handle ? static_cast<KvSoundLink*>(g_links->table.find(handle)) : nullptr;
}

std::uint32_t kvSoundLinkCount() { return g_links ? g_links->table.count() : 0; }

void kvSoundSetVolume(KvSoundHandle handle, float volume, bool fade)
{
    KvSoundLink* link = kvSoundFindLink(handle);
    if (!link)
        return;
    link->volume = volume;
    if (g_sound && g_sound->setVolume)
        g_sound->setVolume(handle, volume, fade);
}

void kvSoundMarkPositional(KvSoundHandle handle, int, bool marker)
{
    KvSoundLink* link = kvSoundFindLink(handle);
    if (!link)
        return;
    link->kind |= kKvSoundPositional | (marker ? kKvSoundMarker : 0u);
}

void kvSoundStopControl(const KvControl* control, std::uint32_t kinds)
{
    if (!control)
        return;
    stopMatching(kinds, [control](const KvSoundLink& link) {
        // An object number can be in use again by another object; the serial check keeps a link
        // from matching that newcomer's control.
        const JointObject* o = jsGetObject(link.object);
        return o && o->state != 0 && o->serial == link.serial && o->control == control;
    });
}

void kvSoundStopOwner(std::intptr_t owner, std::uint32_t kinds)
{
    stopMatching(kinds, [owner](const KvSoundLink& link) { return link.owner == owner; });
}

void kvSoundUpdate()
{
    if (!g_links)
        return;
    for (std::uint32_t g = 0; g < g_links->groupCount; ++g) {
        const SoundGroup& group = g_links->groups[g];
        if (group.members <= 1)
            continue;
        const float n = static_cast<float>(group.members);
        // This is 1.3 / n: two copies get 0.65 each and three about 0.43, so equal copies add up
        // to 1.3 times one copy.
        const float factor = 1.0f / n * 0.3f + 1.0f / n;
        for (std::int32_t m = group.firstMember; m >= 0; m = g_links->members[m].next) {
            KvSoundHandle handle = g_links->members[m].handle;
            float current = g_sound && g_sound->currentVolume ? g_sound->currentVolume(handle) : 1.0f;
            float volume = current * factor;
            if (g_sound && g_sound->setVolume)
                g_sound->setVolume(handle, volume, false);
            if (KvSoundLink* link = kvSoundFindLink(handle))
                link->volume = volume;
        }
    }
    // Emptying the groups makes the reduction happen once per linked copy; otherwise the factor
    // would be applied again to an already lowered volume on each run.
    g_links->groupCount = 0;
    g_links->memberCount = 0;
    for (std::uint32_t i = 0; i < g_links->table.capacity(); ++i) {
        auto* link = static_cast<KvSoundLink*>(g_links->table.getAt(i));
        if (link && !playing(link->handle))
            g_links->table.removeAt(i);
    }
}

// ---- camera shake ----------------------------------------------------------------------

void kvShakeReset()
{
    g_shake = KvShake{};
    g_shake.object = -1;
    for (float& f : g_shake.factor)
        f = 1.0f;
}

const KvShake& kvShakeGet() { return g_shake; }

void kvShakeStart(std::uint32_t flags, float duration, const float speeds[3], const float amplitudes[3],
                  float firstBound, float secondBound, int object)
{
    KvShake& s = g_shake;
    if (duration > 0.0f) {
        s.remaining = s.total = duration;
        // The blend starts from the values in force now, so starting over a running shake does not
        // jump.
        for (int k = 0; k < 3; ++k) {
            s.startSpeed[k] = s.speed[k];
            s.startAmplitude[k] = s.amplitude[k];
            s.targetSpeed[k] = speeds[k] * kHalfPi;
            s.targetAmplitude[k] = amplitudes[k];
        }
    } else {
        s.remaining = s.total = 0.0f;
        for (int k = 0; k < 3; ++k) {
            s.speed[k] = speeds[k] * kHalfPi;
            s.amplitude[k] = amplitudes[k];
        }
    }
    s.flags = flags | kKvShakeActive;
    s.bounds[0] = firstBound;
    s.bounds[1] = secondBound;
    const JointObject* o = jsGetObject(object);
    if (o && o->state != 0) {
        s.object = object;
        s.serial = o->serial;
    } else {
        s.object = -1;
    }
    if (s.flags & kKvShakeRandomFactors)
        for (float& f : s.factor)
            f = drawFactor();
}

void kvShakeUpdate()
{
    KvShake& s = g_shake;
    if (!(s.flags & kKvShakeActive))
        return;
    if (s.object >= 0) {
        const JointObject* o = jsGetObject(s.object);
        // A shake tied to an object ends at once, without a fade, when that object is gone or its
        // number has a new serial.
        if (!o || o->state == 0 || o->serial != s.serial) {
            kvShakeReset();
            return;
        }
    }
    const float step = kvGetTimeStep().current;
    if (s.remaining > 0.0f) {
        s.remaining -= step;
        // With total 10 and step 1, the first update leaves 9 and e = 0.9: nine tenths start, one
        // tenth target. At or below 0, e is 0 and the targets are met exactly.
        float e = s.total > 0.0f && s.remaining > 0.0f ? s.remaining / s.total : 0.0f;
        for (int k = 0; k < 3; ++k) {
            s.speed[k] = s.startSpeed[k] * e + s.targetSpeed[k] * (1.0f - e);
            s.amplitude[k] = s.startAmplitude[k] * e + s.targetAmplitude[k] * (1.0f - e);
        }
    } else if (s.flags & kKvShakeClearAtEnd) {
        // Tested before the fade-out flag, so it wins when both are set; this is also how a
        // finished fade ends. With neither flag the shake goes on at its targets.
        s.flags = 0;
        return;
    } else if (s.flags & kKvShakeFadeOut) {
        // The blend to stillness, after which the record clears itself.
        s.remaining = s.total = 60.0f;
        for (int k = 0; k < 3; ++k) {
            s.startSpeed[k] = s.speed[k];
            s.startAmplitude[k] = s.amplitude[k];
            s.targetSpeed[k] = 0.0f;
            s.targetAmplitude[k] = 0.0f;
        }
        // The clear flag makes the next expiry end the shake instead of starting another fade.
        // Dropping the object lets the fade finish even if that object goes away.
        s.flags = (s.flags & kKvShakeRandomFactors) | kKvShakeActive | kKvShakeFadeOut | kKvShakeClearAtEnd;
        s.object = -1;
    }
    for (int k = 0; k < 3; ++k) {
        // Phases stay near -pi to pi by at most one turn per update, which assumes a move of less
        // than a full turn.
        s.phase[k] += s.speed[k] * step;
        bool wrapped = false;
        if (s.speed[k] >= 0.0f && s.phase[k] > 3.14159f) {
            s.phase[k] -= 6.28318f;
            wrapped = true;
        } else if (s.speed[k] < 0.0f && s.phase[k] < -3.14159f) {
            s.phase[k] += 6.28318f;
            wrapped = true;
        }
        // A new factor is drawn where the sine is near zero, so the change of swing hardly shows.
        if (wrapped && (s.flags & kKvShakeRandomFactors))
            s.factor[k] = drawFactor();
    }
}

int kvShakeOffset(int k, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    const KvShake& s = g_shake;
    if (!(s.flags & kKvShakeActive) || k < 0 || k > 2)
        return 0;
    float a[3];
    bool still = true;
    for (int axis = 0; axis < 3; ++axis) {
        // k picks the amplitude for all three axes, while the random factor belongs to the axis.
        a[axis] = s.amplitude[k] * ((s.flags & kKvShakeRandomFactors) ? s.factor[axis] : 1.0f);
        if (std::fabs(a[axis]) >= 0.001f)
            still = false;
    }
    if (still)
        return 0;
    // This case uses no sine: an amplitude of 1.5 with factor 1 gives a steady 1.0.
    if (k == 2) {
        out[0] = a[0] < 0.0f ? 0.0f : a[0] > 1.0f ? 1.0f : a[0];
        return 1;
    }
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = std::sin(s.phase[axis]) * a[axis];
    return 1;
}
