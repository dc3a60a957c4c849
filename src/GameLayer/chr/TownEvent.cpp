/*
 * Decides whether a town activity triggers an event and which one, and prepares the dungeon run
 * some of them lead to. Rows are loaded first, then sorted into per-category lists;
 * townEventChoose draws from those lists, or takes an event queued beforehand, and starts it. The
 * shared picker carries the choice between calls: a pendingId of -1 means nothing is waiting, and
 * townEventFinish is polled until the event ends and frees that slot. The id last started is kept
 * in the growth word, which is compared to turn down an immediate repeat.
 */
#include "GameLayer/chr/TownEvent.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/CopyTable.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

constexpr int kRequestEventKindTown = 7;
constexpr int kSoundEventStart = 17;
// Game-mode bits: no town events, every event fires, one category forced
// (the game-mode record's byte selects it).
constexpr int kModeBitNoEvents = 23;
constexpr int kModeBitAlwaysEvents = 52;
constexpr int kModeBitForcedCategory = 53;
constexpr int kStoryCategory = 5;
constexpr int kChrIdListedApart = 11;

struct TownEvents {
    TownEventRow rows[kTownEventCapacity];
    int count;
    std::int16_t lists[kTownEventLists][kTownEventListCapacity];
    int listLengths[kTownEventLists];
};

TownEvents g_events{};
TownEventPicker g_picker = {{-1, -1, -1, -1, -1}, 0, -1, 0, 0, 0, 0, 0};

// The category value that goes with the forcing bit: 0..3 categories 1..4, 4 the story list.
int forcedCategory() { return gameModeGet().modeByte; }

int townEventParamInt(int n)
{
    return truncToInt32(paramGetFloat(n));
}

int playerChrId()
{
    const PC_CHR* player = chrGetPlayer();
    return player ? player->GetChrId() : 0;
}

bool flag(int n)
{
    return progTestFlag(n) != 0;
}

bool allFlags(int first, int last)
{
    for (int n = first; n <= last; ++n)
        if (!flag(n))
            return false;
    return true;
}

// The chance of categories 1..4: their tuning parameter, or while system
// flag 53 is set 100 for the one category its value selects and 0 for the rest.
int categoryChance(int category)
{
    if (gameModeTestBit(kModeBitForcedCategory))
        return forcedCategory() == category - 1 ? 100 : 0;
    // Categories 1 to 4 read parameters 220, 219, 218 and 217.
    return townEventParamInt(221 - category);
}

// Draws a row of a category's list; -1 for an empty list.
int drawRow(int category)
{
    int n = g_events.listLengths[category - 1];
    if (n == 0)
        return -1;
    int row = g_events.lists[category - 1][mgsRandInt(0, n - 1)];
    // The draw is recorded before its conditions are checked, so picks also holds rejected rows.
    g_picker.picks[category - 1] = static_cast<std::int16_t>(row);
    return row;
}

bool startedLast(const TownEventRow& row)
{
    return row.eventId == progGetGrowthWord();
}

bool storyEventReady(const TownEventRow& row)
{
    switch (row.code) {
    case 99:
        for (int c = 2; c <= 10; ++c)
            if (progIsCharaFlagSet(c) == 0)
                return false;
        return progHasClearData() && allFlags(207, 215) && !flag(321);
    case 100:
    case 101:
        return g_picker.activity == 3;
    case 102: {
        const PC_CHR* player = chrGetPlayer();
        bool hurt = false;
        for (int n = 1; n <= 4 && player; ++n)
            hurt = hurt || player->HasCondition(n);
        return progIsCharaFlagSet(8) == 1 && hurt;
    }
    // Codes 107 to 110 form a chain over flags 229 to 232: each after the first waits for the
    // previous flag, and each stops once its own is set. With 390, 229 and 230 set and 231 clear,
    // only 109 of these is ready.
    case 107: {
        int state = progIsCharaFlagSet(9);
        return !flag(229) && flag(390) && (state == 1 || state == 2);
    }
    case 108: return flag(229) && flag(390) && !flag(230);
    case 109: return flag(230) && flag(390) && !flag(231);
    case 110: return flag(231) && flag(390) && !flag(232) && flag(20) && !flag(206);
    default: return false;
    }
}

// Makes a single draw; a row that is not ready is not replaced by another. Forcing bypasses the
// row's own conditions and the repeat check. townEventValidate is not used here, so activity mask
// and money play no part.
bool tryStory()
{
    int index = drawRow(kStoryCategory);
    if (index < 0)
        return false;
    const TownEventRow& row = g_events.rows[index];
    bool ready;
    if (gameModeTestBit(kModeBitForcedCategory))
        ready = forcedCategory() == 4;
    else
        ready = !startedLast(row) && storyEventReady(row);
    if (ready)
        g_picker.pendingId = static_cast<std::int16_t>(row.eventId);
    return ready;
}

// Filters the drawn row first and calls townEventValidate last, because a successful validation
// already stores the pending event and its run settings; a refusal after it would leave those
// behind.
bool tryCategory(int category)
{
    if (mgsRandInt(0, 100) >= categoryChance(category))
        return false;
    int index = drawRow(category);
    if (index < 0)
        return false;
    const TownEventRow& row = g_events.rows[index];
    // Category 4 checks a list of used codes instead of the last started event. A code is added
    // only after validation, so a refused row can be drawn again later.
    if (category == 4) {
        if (row.code >= 111 && row.code <= 115 && progIsCleared())
            return false;
        if (progIdListContains(row.code))
            return false;
        if (!townEventValidate(index))
            return false;
        progAddIdToList(row.code);
        return true;
    }
    if (startedLast(row))
        return false;
    if (category == 3 && (row.code == 3 || row.code == 4) && !flag(15))
        return false;
    if (!townEventValidate(index))
        return false;
    if (category == 2 && row.code == 12)
        g_picker.special = 12;
    if (category == 2 && row.code == 64)
        g_picker.skipNext = 1;
    if (category == 3 && (row.code == 3 || row.code == 4))
        g_picker.special = static_cast<std::int16_t>(row.code);
    return true;
}

} // namespace

TownEventPicker& townEventGetPicker()
{
    return g_picker;
}

// The lists hold indexes into these rows, so townEventBuildLists has to run again after a load.
bool townEventLoad(const void* block, std::int32_t length)
{
    return copyTableLoad(g_events.rows, &g_events.count, block, length);
}

int townEventGetCount()
{
    return g_events.count;
}

// An index out of range falls back to row 0, so townEventValidate and townEventQueue would act on
// that row.
const TownEventRow& townEventGetRow(int i)
{
    return g_events.rows[i >= 0 && i < g_events.count ? i : 0];
}

// The lists reflect the player and flag 465 as they are now; a change in either shows up only
// after another call.
void townEventBuildLists()
{
    std::memset(g_events.listLengths, 0, sizeof g_events.listLengths);
    bool listedApart = playerChrId() == kChrIdListedApart;
    for (int i = 0; i < g_events.count; ++i) {
        const TownEventRow& row = g_events.rows[i];
        if (listedApart && row.forChr11 == 0)
            continue;
        if (row.needsFlag465 != 0 && !flag(465))
            continue;
        if (row.category < 1 || row.category > kTownEventLists)
            continue;
        int& length = g_events.listLengths[row.category - 1];
        if (length < kTownEventListCapacity)
            g_events.lists[row.category - 1][length++] = static_cast<std::int16_t>(i);
    }
}

int townEventListLength(int category)
{
    return category >= 1 && category <= kTownEventLists ? g_events.listLengths[category - 1] : 0;
}

int townEventListRow(int category, int i)
{
    if (i < 0 || i >= townEventListLength(category))
        return -1;
    return g_events.lists[category - 1][i];
}

// Leaves the chance and skipNext as they are.
void townEventReset()
{
    for (std::int16_t& pick : g_picker.picks)
        pick = -1;
    g_picker.activity = 0;
    g_picker.pendingId = -1;
    g_picker.startRun = 0;
    g_picker.runFloor = 0;
    g_picker.special = 0;
}

// The mode bit is read here, not at the roll, so switching it later takes effect with the next
// call.
void townEventSetChance(int percent)
{
    g_picker.chance = static_cast<std::int16_t>(gameModeTestBit(kModeBitAlwaysEvents) ? 100 : percent);
}

bool townEventCondition(int code)
{
    switch (code) {
    case 99: return flag(20) && !flag(206);
    case 100: return flag(22);
    case 101: return flag(390);
    case 102: return flag(20);
    // Code 8 also refuses state 4, which the default case accepts.
    case 8: {
        int state = progIsCharaFlagSet(8);
        return state != 0 && state != 2 && state != 4;
    }
    default: {
        if (code <= 0)
            return true;
        int state = progIsCharaFlagSet(code);
        return state != 0 && state != 2;
    }
    }
}

// The picker is written only after every check has passed, so a refused row changes nothing in it.
bool townEventValidate(int index)
{
    const TownEventRow& row = townEventGetRow(index);
    // With both codes the first is looked at and then the second decides.
    bool met = true;
    if (row.conditionA != 0)
        met = townEventCondition(row.conditionA);
    if (row.conditionB != 0)
        met = townEventCondition(row.conditionB);
    if (!met)
        return false;
    // Bit n of the mask permits activity n: a mask of 5 (binary 101) allows activities 0 and 2 but
    // not 1.
    if (g_picker.activity > 15 || (row.activityMask >> g_picker.activity & 1) == 0)
        return false;
    if (getMoneyCounter()->GetAmount() < row.money)
        return false;
    g_picker.pendingId = static_cast<std::int16_t>(row.eventId);
    if (row.startsRun != 0) {
        g_picker.startRun = 1;
        g_picker.runFloor = static_cast<std::int16_t>(row.runFloor);
        // Kind 4 is the one for which townEventFloor may choose a deeper floor.
        runSetDungeonKind(row.code == 65 ? 3 : 4);
    }
    return true;
}

bool townEventChoose(int activity)
{
    if (gameModeTestBit(kModeBitNoEvents) || activity < 0 || activity > 3)
        return false;
    if (g_picker.skipNext != 0) {
        g_picker.skipNext = 0;
        return false;
    }
    g_picker.activity = static_cast<std::uint16_t>(activity);
    if (g_picker.pendingId == -1) {
        if (mgsRandInt(1, 100) > g_picker.chance)
            return false;
        // The first success ends the chain, so at most one event becomes pending; the story list
        // comes first, then category 4, then 1, 2 and 3.
        if (!tryStory() && !tryCategory(4) && !tryCategory(1) && !tryCategory(2) && !tryCategory(3))
            return false;
    } else if (g_picker.pendingId == progGetGrowthWord()) {
        return false;
    }
    presentation().sndPlaySe(kSoundEventStart);
    reqEveStart(kRequestEventKindTown, g_picker.pendingId);
    progSetGrowthWord(g_picker.pendingId);
    if (g_picker.startRun != 0) {
        int floor = g_picker.runFloor != 0 ? townEventFloor(g_picker.pendingId, g_picker.runFloor) : dunGetStartFloor();
        runSetTrainCount(runGetTrainCount() + 1);
        runSetStartFloorId(floor);
        runSetEntryPoint(0);
    }
    return true;
}

// Returns 2 when nothing is pending, 0 while the event runs and 1 on the call that finds it
// finished. startRun and special are untouched; townEventReset clears them.
int townEventFinish()
{
    if (g_picker.pendingId == -1)
        return 2;
    if (reqEveUpdate() != 0)
        return 0;
    if (g_picker.pendingId == 108)
        achTrigger06();
    for (std::int16_t& pick : g_picker.picks)
        pick = -1;
    g_picker.activity = 0;
    g_picker.runFloor = 0;
    g_picker.pendingId = -1;
    return 1;
}

// A pending event is kept, so the first one queued wins. Conditions, activity and money are not
// checked, and townEventChoose later takes the event without a roll.
void townEventQueue(int index)
{
    if (g_picker.pendingId != -1)
        return;
    const TownEventRow& row = townEventGetRow(index);
    if (playerChrId() == kChrIdListedApart && row.forChr11 == 0)
        return;
    g_picker.pendingId = static_cast<std::int16_t>(row.eventId);
}

int townEventFloor(int id, int floor)
{
    if (runGetDungeonKind() != 4 || id < 84 || id > 89)
        return floor;
    // A step of 0 floors would divide by zero: the floor then stays.
    int step = townEventParamInt(330);
    if (step == 0)
        return floor;
    // With parameter 330 at 10 and 331 at 5, floor 20 at level 35 becomes 23; at level 90 the sum
    // of 29 is capped to 24.
    int deeper = floor + progGetLevel() / step;
    return std::min(deeper, floor + townEventParamInt(331) - 1);
}
