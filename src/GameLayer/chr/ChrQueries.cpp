// Lookups that read a character's own status record or great-boss data.
#include <algorithm>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"

namespace {

// The root body of a multi-part character: its parent links followed to the
// end (the character itself without a parent). Parts hang one level or two
// below their body; the walk stops after the map's slot count in any case.
const CHR_BASE& linkRoot(const CHR_BASE& chr)
{
    const CHR_BASE* root = &chr;
    for (int steps = 0; root->parentPart && steps < 110; ++steps)
        root = root->parentPart;
    return *root;
}

ChrStatusRecord statusOf(const CHR_BASE& chr)
{
    return chrGetStatusRecord(chr.chrId);
}

} // namespace

// ---- status-record shortcuts ---------------------------------------------------

int chrGetSpeedRow(CHR_BASE& chr)
{
    return chrFindSpeedRow(chr.GetSpd());
}

int chrGetSpeedValue(CHR_BASE& chr)
{
    return chrGetSpeedRowPtr(chrGetSpeedRow(chr))->speedValue;
}

int chrGetEnemyEventFlag(const CHR_BASE* chr)
{
    if (!chr)
        return 0;
    // The three cases differ: null gives 0, a character that is not an enemy gives 1, and an enemy
    // gives the flag of its record.
    if (chr->kind != kChrEnemy)
        return 1;
    return statusOf(*chr).enemyEventFlag();
}

int chrGetStatusByte251(const CHR_BASE& chr)
{
    return statusOf(chr).byte251();
}

int chrGetStatusByte272(const CHR_BASE& chr)
{
    return statusOf(chr).byte272();
}

void chrGetModelValues(const CHR_BASE& chr, float* a, float* b, float* c)
{
    // One record serves all three values; a caller passes null for those it does not want.
    ChrStatusRecord r = statusOf(chr);
    if (a)
        *a = r.modelValue(0);
    if (b)
        *b = r.modelValue(1);
    if (c)
        *c = r.modelValue(2);
}

void chrGetStatusPair(const CHR_BASE& chr, std::int32_t* a, std::int32_t* b)
{
    ChrStatusRecord r = statusOf(chr);
    if (a)
        *a = r.pairA();
    if (b)
        *b = r.pairB();
}

int chrGetStatusWord264(const CHR_BASE& chr)
{
    return statusOf(chr).word264();
}

int chrGetStatusWord266(const CHR_BASE& chr)
{
    return statusOf(chr).word266();
}

// ---- great bosses ----------------------------------------------------------------------

bool chrIsVorlanthEnemy(const CHR_BASE* chr)
{
    // Both tests are needed: a character with a great boss's id but another map-object kind, such
    // as 2 for a support, does not count.
    return chr && chr->objKind == 3 && chrIsVorlanth(chr->chrId);
}

int chrGetVorlanthIndexOf(const CHR_BASE* chr)
{
    return chr ? chrGetVorlanthIndex(chr->chrId) : 0;
}

bool chrIsRoleChr(const CHR_BASE* chr)
{
    return chrGetRole(chr) != 0;
}

int chrGetRole(const CHR_BASE* chr)
{
    return chr ? statusOf(*chr).role() : 0;
}

bool chrIsVorlanthPose(const CHR_BASE* chr, int* motion)
{
    if (!chrIsVorlanthEnemy(chr))
        return false;
    // The motion comes from the root body, so a part reports its body's pose, while the class
    // below is chosen by the part's own id.
    int rootMotion = linkRoot(*chr).motion;
    // Written even when the answer turns out false, but left untouched when chr is null or no
    // great-boss enemy.
    if (motion)
        *motion = rootMotion;
    // The same motion can differ by class: 15 is a pose for classes 1 and 2 but not for 3, and 29
    // for classes 2 and 3 but not for 1.
    switch (chrGetVorlanthClassOf(chr->chrId)) {
    case 1:
        return rootMotion == 10 || rootMotion == 15;
    case 2:
        return rootMotion == 15 || rootMotion == 29;
    case 3:
        return rootMotion == 29;
    }
    return false;
}

std::uint64_t chrGetVorlanthHpTotal(CHR_BASE* chr)
{
    if (!chrIsVorlanthEnemy(chr))
        return 0;
    // The index comes from the run's boss, not from chr's own id. The sum is then held to that
    // boss's cap: 500 HP with 2000 in the pool and a cap of 2200 gives 2200.
    int k = chrGetVorlanthIndex(chrGetRunBossChrId());
    std::uint64_t total = chr->GetHp() + chrGetPoolAfter(k);
    return std::min(total, chrGetPoolCap(k));
}

std::uint64_t chrGetVorlanthHpCap(const CHR_BASE* chr)
{
    if (!chrIsVorlanthEnemy(chr))
        return 0;
    // Uses the same index as chrGetVorlanthHpTotal, so for an unchanged run boss the total cannot
    // exceed this cap.
    return chrGetPoolCap(chrGetVorlanthIndex(chrGetRunBossChrId()));
}

RecordBytes chrGetActionRecord(const CHR_BASE* chr)
{
    // Null must leave here, since chrGetVorlanthIndexOf would turn it into index 0 and a table
    // entry would be read for it.
    if (!chr)
        return {};
    return vorlanthDataTable().GetEntry(chrGetVorlanthIndexOf(chr)).GetActionRecord(chr->actionIndex);
}

RecordBytes chrGetActionRecordBody(const CHR_BASE* chr)
{
    RecordBytes record = chrGetActionRecord(chr);
    // The body starts after the first 32 bytes. The check keeps the unsigned subtraction below
    // from wrapping; a 48-byte record leaves 16 bytes, and one of exactly 32 leaves none.
    if (record.size() < 32)
        return {};
    return RecordBytes(record.data() + 32, record.size() - 32);
}
