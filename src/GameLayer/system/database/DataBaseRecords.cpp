/*
 * Reads typed fields out of raw table records by byte offset and builds card values, pack draws
 * and rule texts from them. A record is first fetched by index or by key, and the pointer is then
 * handed to the getters. Most getters answer 0 or null for a null record, so a failed lookup can
 * run through a chain of calls without a test at each step. Texts are fetched through
 * dbGetRecordText, which has to be told the table the record came from. The offsets are the layout
 * of the stored records, so changing one changes what is read, not where it is stored.
 */
#include "GameLayer/system/database/DataBaseRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "GameLayer/system/ImageFields.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

// The null test here is what lets callers pass on the result of a failed lookup. The offset is in
// bytes and is not checked against the record's size.
std::uint32_t u32At(const std::uint8_t* r, std::size_t offset) { return r != nullptr ? image::get<std::uint32_t>(r, offset) : 0; }
int byteAt(const std::uint8_t* r, std::size_t offset) { return r != nullptr ? r[offset] : 0; }

// Clamps before narrowing: -1 cast straight to a byte would become 255 instead of the lower bound.
void clampSet(std::uint8_t* field, int v, int lo, int hi) { *field = static_cast<std::uint8_t>(std::clamp(v, lo, hi)); }

// Card record fields.
constexpr std::size_t kCardId = 4, kCardName = 12, kCardSortName = 16, kCardDisplay = 21, kCardRace = 22,
                      kCardLevel = 23, kCardRarity = 24, kCardAura = 25, kCardType = 26, kCardParam = 27,
                      kCardSkills = 36, kCardAbilities = 44, kCardTransformTarget = 56, kCardFive = 60,
                      kCardTransformCost = 80, kCardVoice = 88,
                      kCardPicture = 92, kCardModel = 96, kCardBonus = 100, kCardFlags = 104, kCardText = 108;
// A set bit forbids the sale, so dbCardIsSellable tests for it being clear.
constexpr int kCardNotSellable = 0x08;

// The 100 pairs take 8 bytes each, an id and then a rate, so they run from byte 24 up to 824,
// where the first list of three special ids starts. The second list follows 12 bytes later.
constexpr std::size_t kPackDraws = 13, kPackSeriesNumber = 20, kPackPairs = 24, kPackKind1 = 824, kPackKind2 = 836;
constexpr int kPackPairCount = 100;

} // namespace

// ---- card parameters ---------------------------------------------------------------------------

int cardParamGetAtk(const CardParam* p) { return p != nullptr ? p->atk : 0; }
int cardParamGetInt(const CardParam* p) { return p != nullptr ? p->intel : 0; }
int cardParamGetHp(const CardParam* p) { return p != nullptr ? p->hp : 0; }
int cardParamGetRange(const CardParam* p) { return p != nullptr ? p->range : 0; }
int cardParamGetByte5(const CardParam* p) { return p != nullptr ? p->byte5 : 0; }
int cardParamGetByte6(const CardParam* p) { return p != nullptr ? p->byte6 : 0; }
int cardParamGetMana(const CardParam* p) { return p != nullptr ? p->mana : 0; }

// Makes a setter and an adder for one stat, both ignoring a null pointer. The adder sums in long
// long so that an extreme v cannot overflow int, cuts the sum to a range that fits int, and then
// applies the stat's own limits. With limits 1 to 99, 98 + 5 ends at 99 and 3 - 10 ends at 1.
#define CARD_PARAM_OPS(Name, member, lo, hi)                                                                   \
    void cardParamSet##Name(CardParam* p, int v)                                                              \
    {                                                                                                          \
        if (p != nullptr)                                                                                      \
            clampSet(&p->member, v, lo, hi);                                                                   \
    }                                                                                                          \
    void cardParamAdd##Name(CardParam* p, int v)                                                              \
    {                                                                                                          \
        if (p != nullptr)                                                                                      \
            clampSet(&p->member, static_cast<int>(std::clamp<long long>(static_cast<long long>(p->member) + v, \
                                                                        -1000, 1000)),                         \
                     lo, hi);                                                                                  \
    }
// The lower bounds differ on purpose of use: Int and Hp can be brought down to 0, while the other
// five stop at 1.
CARD_PARAM_OPS(Atk, atk, 1, 99)
CARD_PARAM_OPS(Int, intel, 0, 99)
CARD_PARAM_OPS(Hp, hp, 0, 99)
CARD_PARAM_OPS(Range, range, 1, 7)
CARD_PARAM_OPS(Byte5, byte5, 1, 7)
CARD_PARAM_OPS(Byte6, byte6, 1, 7)
#undef CARD_PARAM_OPS

void cardParamSetMana(CardParam* p, int v)
{
    // Mana has a setter only, so a caller that wants to add must read it first and pass the sum.
    if (p != nullptr)
        clampSet(&p->mana, v, 0, 20);
}
// Puts back the struct's default values directly, without going through the limits of the setters.
void cardParamClear(CardParam* p)
{
    if (p != nullptr)
        *p = CardParam{};
}
bool cardParamHasByte5(const CardParam* p) { return p != nullptr && p->byte5 >= 1; }

// ---- any record -------------------------------------------------------------------------------------

std::uint32_t getRecordId(const std::uint8_t* record) { return u32At(record, 0); }
// The caller must keep offset + 4 within the record.
std::uint32_t dbRecordU32(const std::uint8_t* record, std::size_t offset) { return u32At(record, offset); }
float dbRecordFloat(const std::uint8_t* record, std::size_t offset)
{
    if (record == nullptr)
        return 0.0f;
    // Copied byte by byte because the offset need not be aligned for a float, and reading the
    // bytes through a float pointer would break the aliasing rules.
    float v;
    std::memcpy(&v, record + offset, sizeof(v));
    return v;
}
// Reads nothing from the record; the pointer only decides between 0.6 and 0.
float dbRecordConstant06(const std::uint8_t* record) { return record != nullptr ? 0.6f : 0.0f; }
void dbRecordSetByte18(std::uint8_t* record, std::uint8_t value)
{
    if (record != nullptr)
        record[18] = value;
}
// The destination must have room for 20 bytes, all of which are cleared first. The source must
// therefore not overlap it, or the name would be wiped before it is copied. A null source leaves
// an empty name.
void dbCopyName18(char* destination, const char* source)
{
    if (destination == nullptr)
        return;
    std::memset(destination, 0, 20);
    if (source == nullptr)
        return;
    // Looks at no more than 18 bytes, so a longer source is cut there and need not be terminated
    // within them. The count is in bytes, not characters.
    std::size_t n = strnlen(source, 18);
    std::memcpy(destination, source, n); // the zeroed bytes after it terminate
}

// ---- cards -------------------------------------------------------------------------------------------

const std::uint8_t* dbGetCardRootData(std::uint32_t i) { return dbGetRecord(kDbCardRoot, i); }
std::uint32_t dbGetCardRootCount() { return dbGetTableCount(kDbCardRoot); }

// Goes from id to index to record; an unknown id gives null, which the card getters accept.
const std::uint8_t* dbGetCardRootById(std::uint32_t id)
{
    std::uint32_t index = 0;
    return dbFindCardIndex(id, &index) ? dbGetCardRootData(index) : nullptr;
}

std::int32_t dbGetCardRootIndexOf(const std::uint8_t* card) { return dbGetRecordIndex(kDbCardRoot, card); }
// The key is the word at byte 0 and the card id the word at byte 4. Searches such as
// dbGetCardRootById go by the id, so the two must not be swapped.
std::uint32_t dbGetCardRootKey(const std::uint8_t* card) { return u32At(card, 0); }
std::uint32_t dbGetCardRootId(const std::uint8_t* card) { return u32At(card, kCardId); }
const char* dbGetCardRootName(const std::uint8_t* card) { return dbGetRecordText(kDbCardRoot, card, kCardName); }
const char* dbGetCardRootSortName(const std::uint8_t* card) { return dbGetRecordText(kDbCardRoot, card, kCardSortName); }
int dbGetCardRootDisplayValue(const std::uint8_t* card) { return byteAt(card, kCardDisplay); }
int dbGetCardRootRace(const std::uint8_t* card) { return byteAt(card, kCardRace); }
int dbGetCardRootLevel(const std::uint8_t* card) { return byteAt(card, kCardLevel); }
int dbGetCardRootRare(const std::uint8_t* card) { return byteAt(card, kCardRarity); }
int dbGetCardRootAura(const std::uint8_t* card) { return byteAt(card, kCardAura); }
int dbGetCardRootType(const std::uint8_t* card) { return byteAt(card, kCardType); }
// Lays CardParam over the record's own bytes instead of copying them, so the pointer is good only
// as long as the record. It starts at the odd byte 27, which works because the stats are single
// bytes; a wider member would break both the alignment and the layout.
const CardParam* dbGetCardRootParam(const std::uint8_t* card)
{
    return card != nullptr ? reinterpret_cast<const CardParam*>(card + kCardParam) : nullptr;
}
int dbGetCardRootAtk(const std::uint8_t* card) { return cardParamGetAtk(dbGetCardRootParam(card)); }
int dbGetCardRootInt(const std::uint8_t* card) { return cardParamGetInt(dbGetCardRootParam(card)); }
int dbGetCardRootHp(const std::uint8_t* card) { return cardParamGetHp(dbGetCardRootParam(card)); }
int dbGetCardRootRange(const std::uint8_t* card) { return cardParamGetRange(dbGetCardRootParam(card)); }
int dbGetCardRootMana(const std::uint8_t* card) { return cardParamGetMana(dbGetCardRootParam(card)); }
// Skill ids are 16 bits wide, unlike the 32-bit ability ids: four of them fill bytes 36 to 43,
// right before the abilities. A slot outside 0 to 3 reads as 0, the same as an empty one.
std::uint32_t dbGetCardRootSkillId(const std::uint8_t* card, int i)
{
    return card != nullptr && i >= 0 && i <= 3 ? image::get<std::uint16_t>(card, kCardSkills + 2 * std::size_t(i)) : 0;
}
// Three slots from byte 44; a fourth would already be the transform target at 56.
std::uint32_t dbGetCardRootAbilityId(const std::uint8_t* card, int i)
{
    return i >= 0 && i <= 2 ? u32At(card, kCardAbilities + 4 * std::size_t(i)) : 0;
}
std::uint32_t dbGetCardRootTransformTarget(const std::uint8_t* card) { return u32At(card, kCardTransformTarget); }
std::uint32_t dbGetCardRootTransformCost(const std::uint8_t* card) { return u32At(card, kCardTransformCost); }
// Five words from byte 60 to 79, ending where the transform cost begins.
std::uint32_t dbGetCardRootFiveValue(const std::uint8_t* card, int i)
{
    return i >= 0 && i <= 4 ? u32At(card, kCardFive + 4 * std::size_t(i)) : 0;
}
// A null card sums to 0, since each value then reads as 0.
std::uint32_t dbSumFiveValues(const std::uint8_t* card)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < 5; ++i)
        sum += dbGetCardRootFiveValue(card, i);
    return sum;
}
std::uint32_t dbGetCardRootVoiceIndex(const std::uint8_t* card) { return u32At(card, kCardVoice); }
std::uint32_t dbGetCardRootPicture(const std::uint8_t* card) { return u32At(card, kCardPicture); }
std::uint32_t dbGetCardRootModelNumber(const std::uint8_t* card) { return u32At(card, kCardModel); }
std::uint32_t dbGetCardRootBonusKind(const std::uint8_t* card) { return u32At(card, kCardBonus); }
int dbGetCardRootFlags(const std::uint8_t* card) { return byteAt(card, kCardFlags); }
// A null card counts as not sellable, although its flags would read as 0.
bool dbCardIsSellable(const std::uint8_t* card) { return card != nullptr && (card[kCardFlags] & kCardNotSellable) == 0; }
std::uint32_t dbGetCardRootTextIndex(const std::uint8_t* card) { return u32At(card, kCardText); }

// Id 0 marks an empty slot, so it is answered with null without a search.
const std::uint8_t* dbGetCardAbility(const std::uint8_t* card, int slot)
{
    std::uint32_t id = dbGetCardRootAbilityId(card, slot);
    return id != 0 ? dbFindAbilityRoot(id) : nullptr;
}

// Gives the first matching slot or -1. Asking for id 0 finds the first empty slot.
int dbFindCardAbilitySlot(const std::uint8_t* card, std::uint32_t abilityId)
{
    if (card == nullptr)
        return -1;
    for (int i = 0; i < 3; ++i)
        if (dbGetCardRootAbilityId(card, i) == abilityId)
            return i;
    return -1;
}

// Works like the ability search over four slots, again with 0 finding the first empty one.
int dbFindCardSkillSlot(const std::uint8_t* card, std::uint32_t skillId)
{
    if (card == nullptr)
        return -1;
    for (int i = 0; i < 4; ++i)
        if (dbGetCardRootSkillId(card, i) == skillId)
            return i;
    return -1;
}

// Adds points for rarity, bonus kind, type and the numbers of abilities and skills, then takes a
// twentieth, rounded down. Rarity 5, bonus kind 2, type 1, one ability and two skills give 2500 +
// 200 + 150 + 200 + 200 = 3250, so 162.
std::int32_t dbCardValue(const std::uint8_t* card)
{
    if (card == nullptr)
        return 0;
    // Indexed by the rarity number, where a lower number is worth more; entry 0 is a filler.
    static constexpr std::int32_t kByRarity[17] = {0,    12500, 10000, 7500, 5000, 2500, 1000, 500, 300,
                                                   200,  100,   80,    50,   40,   30,   20,   10};
    // Indexed by the count of filled slots. The sizes 4 and 5 cover 0 to 3 abilities and 0 to 4
    // skills, so another slot on the card would need another entry here.
    static constexpr std::int32_t kByAbilities[4] = {0, 200, 600, 1500};
    static constexpr std::int32_t kBySkills[5] = {0, 100, 200, 400, 800};
    int rarity = dbGetCardRootRare(card);
    // A rarity outside 1 to 16 adds nothing and must not reach the table, as the byte can hold up
    // to 255.
    std::int32_t total = rarity >= 1 && rarity <= 16 ? kByRarity[rarity] : 0;
    switch (dbGetCardRootBonusKind(card)) {
    case 1: total += 50; break;
    case 2: total += 200; break;
    case 3: total += 500; break;
    default: break;
    }
    switch (dbGetCardRootType(card)) {
    case 1: total += 150; break;
    case 2: total += 100; break;
    case 3:
    case 4: total += 50; break;
    default: break;
    }
    // Counts filled slots wherever they are, so a gap between two skills does not matter.
    int abilities = 0, skills = 0;
    for (int i = 0; i < 3; ++i)
        abilities += dbGetCardRootAbilityId(card, i) != 0 ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        skills += dbGetCardRootSkillId(card, i) != 0 ? 1 : 0;
    total += kByAbilities[abilities] + kBySkills[skills];
    return total / 20;
}

const std::uint8_t* dbGetCardTextData(std::uint32_t i) { return dbGetRecord(kDbCardText, i); }
const std::uint8_t* dbGetCardVoiceData(std::uint32_t i) { return dbGetRecord(kDbCardVoice, i); }
const char* dbGetCardTextDescription(const std::uint8_t* text) { return dbGetRecordText(kDbCardText, text, 4); }
const char* dbGetCardTextIllustrator(const std::uint8_t* text) { return dbGetRecordText(kDbCardText, text, 8); }
const char* dbGetCardVoiceActor(const std::uint8_t* voice) { return dbGetRecordText(kDbCardVoice, voice, 8); }

// ---- abilities -----------------------------------------------------------------------------------------

const std::uint8_t* dbFindAbilityRoot(std::uint32_t id) { return dbFindRecordByKey(kDbAbilityRoot, id); }

// Returns the first argument, at byte 16, and hands out the next three through pointers that may
// be null. A null ability sets them to 0.
std::uint32_t dbGetAbilityRecordArgs(const std::uint8_t* ability, std::uint32_t* a1, std::uint32_t* a2,
                                     std::uint32_t* a3)
{
    if (a1 != nullptr)
        *a1 = u32At(ability, 20);
    if (a2 != nullptr)
        *a2 = u32At(ability, 24);
    if (a3 != nullptr)
        *a3 = u32At(ability, 28);
    return u32At(ability, 16);
}
std::uint32_t dbGetAbilityTargetFlags(const std::uint8_t* ability) { return u32At(ability, 32); }
std::uint32_t dbGetAbilityTargetIndex(const std::uint8_t* ability) { return u32At(ability, 36); }
const char* dbGetAbilityName(const std::uint8_t* ability) { return dbGetRecordText(kDbAbilityRoot, ability, 4); }
std::uint32_t dbGetAbilityKind(const std::uint8_t* ability) { return u32At(ability, 8); }
std::uint32_t dbGetAbilityCost(const std::uint8_t* ability) { return u32At(ability, 12); }
const char* dbGetAbilityText(const std::uint8_t* ability) { return dbGetRecordText(kDbAbilityRoot, ability, 96); }

namespace {
// Four effects of three words each start at word 11, byte 44; k picks place, number or sound.
// Effect 1 with k = 2 is word 16, byte 64. Only i is checked here, as the callers pass a fixed k.
std::uint32_t abilityEffectWord(const std::uint8_t* ability, int i, int k)
{
    return i >= 0 && i < 4 ? u32At(ability, 4 * std::size_t(11 + 3 * i + k)) : 0;
}
} // namespace

std::uint32_t dbGetAbilityEffectPlace(const std::uint8_t* ability, int i) { return abilityEffectWord(ability, i, 0); }
std::uint32_t dbGetAbilityEffectNumber(const std::uint8_t* ability, int i) { return abilityEffectWord(ability, i, 1); }
std::uint32_t dbGetAbilityEffectSound(const std::uint8_t* ability, int i) { return abilityEffectWord(ability, i, 2); }

// ---- scratch cards -----------------------------------------------------------------------------------

const std::uint8_t* dbGetRabCardData(std::uint32_t i) { return dbGetRecord(kDbRabCard, i); }
std::uint32_t dbGetRabCardCount() { return dbGetTableCount(kDbRabCard); }
// A block of 4 by 5 by 6 words that starts at word 21, byte 84. One step of i skips 30 words and
// one of j skips 6, so i = 1, j = 2, w = 3 is word 66, byte 264. An index out of range must be
// refused, since it would otherwise land in a neighbouring entry.
std::uint32_t dbGetRabCardEntryWord(const std::uint8_t* rab, int i, int j, int w)
{
    if (i < 0 || i >= 4 || j < 0 || j >= 5 || w < 0 || w >= 6)
        return 0;
    return u32At(rab, 4 * std::size_t(21 + 30 * i + 6 * j + w));
}
// Raw words from byte 24 to 39. The last two are the same bytes that dbGetRabCardNormalMaterial
// reads as floats.
std::uint32_t dbGetRabCardHeadWord(const std::uint8_t* rab, int k)
{
    return k >= 0 && k < 4 ? u32At(rab, 4 * std::size_t(6 + k)) : 0;
}
std::uint32_t dbGetRabCardPictureCode(const std::uint8_t* rab) { return u32At(rab, 4); }
// The cast brings back negative numbers, which the unsigned read would show as huge ones.
std::int32_t dbGetRabCardStartScale(const std::uint8_t* rab) { return static_cast<std::int32_t>(u32At(rab, 8)); }
std::int32_t dbGetRabCardTarget(const std::uint8_t* rab) { return static_cast<std::int32_t>(u32At(rab, 12)); }
std::int32_t dbGetRabCardStartX(const std::uint8_t* rab) { return static_cast<std::int32_t>(u32At(rab, 16)); }
std::int32_t dbGetRabCardStartY(const std::uint8_t* rab) { return static_cast<std::int32_t>(u32At(rab, 20)); }
// Three floats from byte 32; the extreme set follows at 44 and the duration at 56.
float dbGetRabCardNormalMaterial(const std::uint8_t* rab, int i)
{
    return i >= 0 && i < 3 ? dbRecordFloat(rab, 32 + 4 * std::size_t(i)) : 0.0f;
}
float dbGetRabCardExtremeMaterial(const std::uint8_t* rab, int i)
{
    return i >= 0 && i < 3 ? dbRecordFloat(rab, 44 + 4 * std::size_t(i)) : 0.0f;
}
float dbGetRabCardDuration(const std::uint8_t* rab) { return dbRecordFloat(rab, 56); }

// ---- card packs ------------------------------------------------------------------------------------------

const std::uint8_t* dbGetCardPacRootByIndex(std::uint32_t i) { return dbGetRecord(kDbCardPacRoot, i); }
std::uint32_t dbGetCardPacCount() { return dbGetTableCount(kDbCardPacRoot); }
// Searches by pack id, while dbGetCardPacRootByIndex takes a position in the table.
const std::uint8_t* dbGetCardPacRootData(std::uint32_t packId) { return dbFindRecordByKey(kDbCardPacRoot, packId); }
int dbGetCardPacSeries(const std::uint8_t* pack) { return byteAt(pack, 12); }
int dbGetCardPacCardCount(const std::uint8_t* pack) { return byteAt(pack, kPackDraws); }
int dbGetCardPacDupLimit(const std::uint8_t* pack) { return byteAt(pack, 14); }
int dbGetCardPacSaleKind(const std::uint8_t* pack) { return byteAt(pack, 15); }
std::uint32_t dbGetCardPacPrice(const std::uint8_t* pack) { return u32At(pack, 8); }
std::uint32_t dbGetCardPacFlagNo(const std::uint8_t* pack) { return u32At(pack, 16); }
std::uint32_t dbGetCardPacSeriesNumber(const std::uint8_t* pack) { return u32At(pack, kPackSeriesNumber); }

// Tells which special list of the pack holds the card: 2, 1, or 0 for neither. The list for 2 is
// searched first, so a card in both answers 2.
int dbGetPackCardKind(const std::uint8_t* pack, const std::uint8_t* card)
{
    if (pack == nullptr || card == nullptr)
        return 0;
    std::uint32_t id = dbGetCardRootId(card);
    for (int i = 0; i < 3; ++i)
        if (u32At(pack, kPackKind2 + 4 * std::size_t(i)) == id)
            return 2;
    for (int i = 0; i < 3; ++i)
        if (u32At(pack, kPackKind1 + 4 * std::size_t(i)) == id)
            return 1;
    return 0;
}

// Draws one card id, weighted by the rates in the pack. n is only checked against the pack's card
// count and does not steer the draw, so each call is independent and ids can repeat. Returns 0
// when nothing can be drawn.
std::uint32_t dbGetCardPacRootCardID(const std::uint8_t* pack, int n)
{
    if (pack == nullptr || n < 0 || n >= dbGetCardPacCardCount(pack))
        return 0;
    std::uint32_t ids[kPackPairCount], rates[kPackPairCount];
    int collected = 0;
    std::uint64_t total = 0;
    for (int i = 0; i < kPackPairCount; ++i) {
        // Pairs with id 0 or without a card record are left out along with their rate, so the
        // chances are shared among the cards that remain.
        std::uint32_t id = u32At(pack, kPackPairs + 8 * std::size_t(i));
        if (id == 0 || dbGetCardRootById(id) == nullptr)
            continue;
        ids[collected] = id;
        rates[collected] = u32At(pack, kPackPairs + 8 * std::size_t(i) + 4);
        // A 64-bit sum, because a hundred 32-bit rates could overflow a 32-bit one and slip past
        // the check below.
        total += rates[collected];
        ++collected;
    }
    // The draw is over a signed range: a total past it would wrap.
    if (collected == 0 || total == 0 || total > INT32_MAX)
        return collected == 0 || total == 0 ? 0 : ids[0];
    // Walks the rates, taking each off r until r falls inside one. With rates 50, 30 and 20, an r
    // of 60 passes the first, leaves 10 and picks the second card. A rate of 0 is always passed
    // over here.
    std::uint64_t r = static_cast<std::uint64_t>(mgsRandInt(0, static_cast<int>(total - 1)));
    for (int i = 0; i < collected; ++i) {
        if (r < rates[i])
            return ids[i];
        r -= rates[i];
    }
    // Reached only when r was not below the total.
    return ids[0];
}

// Counts the different series numbers among the packs, so 3, 3, 5 gives 2. Record 0 is left out,
// and the count stops at 999, the size of the list of numbers seen.
int dbCountPackSeries()
{
    std::uint32_t seen[999];
    int distinct = 0;
    std::uint32_t count = dbGetCardPacCount();
    for (std::uint32_t i = 1; i < count && distinct < 999; ++i) {
        std::uint32_t number = dbGetCardPacSeriesNumber(dbGetCardPacRootByIndex(i));
        if (std::find(seen, seen + distinct, number) == seen + distinct)
            seen[distinct++] = number;
    }
    return distinct;
}

const std::uint8_t* dbGetCardPacSeriesByIndex(std::uint32_t i) { return dbGetRecord(kDbCardPacSeries, i); }
std::uint32_t dbGetCardPacSeriesCount() { return dbGetTableCount(kDbCardPacSeries); }
// Returns the word at byte 0 and hands out the one at byte 4 if asked; both are 0 for a null
// series.
std::uint32_t dbGetCardPacSeriesData(const std::uint8_t* series, std::uint32_t* second)
{
    if (second != nullptr)
        *second = u32At(series, 4);
    return u32At(series, 0);
}

const std::uint8_t* dbGetDefaultDeckData(std::uint32_t i) { return dbGetRecord(kDbDefaultDeck, i); }
std::uint32_t dbGetDefaultDeckCount() { return dbGetTableCount(kDbDefaultDeck); }

const std::uint8_t* dbGetEventCharaData(std::uint32_t i) { return dbGetRecord(kDbEventChara, i); }
std::uint32_t dbGetEventCharaCount() { return dbGetTableCount(kDbEventChara); }
const std::uint8_t* dbGetCutinCharaData(std::uint32_t i) { return dbGetRecord(kDbCutinChara, i); }
std::uint32_t dbGetCutinCharaCount() { return dbGetTableCount(kDbCutinChara); }
const std::uint8_t* dbFindCutinChara(std::uint32_t key) { return dbFindRecordByKey(kDbCutinChara, key); }

// ---- opponents -------------------------------------------------------------------------------------------

const std::uint8_t* dbGetEnemyRootData(std::uint32_t i) { return dbGetRecord(kDbEnemyRoot, i); }
std::uint32_t dbGetEnemyRootCount() { return dbGetTableCount(kDbEnemyRoot); }
std::uint32_t dbGetEnemyPictureId(const std::uint8_t* enemy) { return u32At(enemy, 20); }
namespace {
// Points into the record at one of five 12-byte entries. The three groups lie end to end from
// bytes 100, 160 and 220, up to the picture name at 280.
const std::uint8_t* enemyGroup(const std::uint8_t* enemy, std::size_t offset, int i)
{
    return enemy != nullptr && i >= 0 && i <= 4 ? enemy + offset + 12 * std::size_t(i) : nullptr;
}
} // namespace
const std::uint8_t* dbGetEnemyGroup0(const std::uint8_t* enemy, int i) { return enemyGroup(enemy, 100, i); }
const std::uint8_t* dbGetEnemyGroup1(const std::uint8_t* enemy, int i) { return enemyGroup(enemy, 160, i); }
const std::uint8_t* dbGetEnemyGroup2(const std::uint8_t* enemy, int i) { return enemyGroup(enemy, 220, i); }
const char* dbGetEnemyBattlePicName(const std::uint8_t* enemy) { return dbGetRecordText(kDbEnemyRoot, enemy, 280); }
const char* dbGetEnemyRootName(const std::uint8_t* enemy) { return dbGetRecordText(kDbEnemyRoot, enemy, 4); }
const char* dbGetEnemyRootWords(const std::uint8_t* enemy) { return dbGetRecordText(kDbEnemyRoot, enemy, 32); }
std::uint32_t dbGetEnemyRootArea(const std::uint8_t* enemy) { return u32At(enemy, 8); }
std::uint32_t dbGetEnemyRootVariant(const std::uint8_t* enemy) { return u32At(enemy, 12); }
std::uint32_t dbGetEnemyRootNumber(const std::uint8_t* enemy) { return u32At(enemy, 16); }
std::uint32_t dbGetEnemyRootChara(const std::uint8_t* enemy) { return u32At(enemy, 24); }
std::uint32_t dbGetEnemyRootAiId(const std::uint8_t* enemy) { return u32At(enemy, 28); }
std::uint32_t dbGetEnemyRootMoneyBase(const std::uint8_t* enemy) { return u32At(enemy, 92); }
std::uint32_t dbGetEnemyRootPointsBase(const std::uint8_t* enemy) { return u32At(enemy, 96); }
// Both are needed: a nonzero picture id and a name that is not empty. A null enemy fails the
// first.
bool dbEventHasBattlePic(const std::uint8_t* enemy)
{
    const char* name = dbGetEnemyBattlePicName(enemy);
    return dbGetEnemyPictureId(enemy) != 0 && name != nullptr && name[0] != 0;
}

const std::uint8_t* dbGetEnemyAIData(std::uint32_t id) { return dbFindRecordByKey(kDbEnemyAI, id); }
// Skips the 4-byte key. The stage and pair getters below count from this body, so giving them the
// whole record would shift each read by 4 bytes.
const std::uint8_t* dbGetEnemyAIBody(const std::uint8_t* ai) { return ai != nullptr ? ai + 4 : nullptr; }
const std::uint8_t* dbGetEnemyAIStage(const std::uint8_t* body, int level, int i)
{
    if (body == nullptr || i < 0 || i > 4)
        return nullptr;
    // The stored order of the groups differs from that of the levels: 2 uses group 1, anything
    // lower group 2, anything higher group 0. Each group is five stages of 32 bytes, so level 1
    // with i = 3 is at 320 + 96 = 416.
    int group = level == 2 ? 1 : level < 2 ? 2 : 0;
    return body + 160 * std::size_t(group) + 32 * std::size_t(i);
}
// Forty pairs of words follow the three stage groups, which end at byte 480 of the body.
std::uint32_t dbGetEnemyAIPairFirst(const std::uint8_t* body, int i)
{
    return i >= 0 && i < 40 ? u32At(body, 480 + 8 * std::size_t(i)) : 0;
}
std::uint32_t dbGetEnemyAIPairSecond(const std::uint8_t* body, int i)
{
    return i >= 0 && i < 40 ? u32At(body, 484 + 8 * std::size_t(i)) : 0;
}

// ---- rules -----------------------------------------------------------------------------------------------

const std::uint8_t* dbGetRuleItemData(std::uint32_t i) { return dbGetRecord(kDbRuleItem, i); }
std::uint32_t dbGetRuleItemCount() { return dbGetTableCount(kDbRuleItem); }

// Sets one part of a rule by number. The numbers are the same as the kinds in dbRuleText, so a
// change of meaning has to be made in both. Numbers outside 2 to 14 do nothing.
void dbSetRuleValue(BattleRule* rule, int which, std::int32_t value)
{
    if (rule == nullptr)
        return;
    auto setBit = [rule](int bit, bool on) {
        if (on)
            rule->flags |= 1u << bit;
        else
            rule->flags &= ~(1u << bit);
    };
    // Not in rising order: 13 uses bit 4, ahead of the bits for 10 to 12. The table kBits in
    // dbRuleText must agree with entries 1 to 5.
    static constexpr int kSwitchBits[6] = {3, 5, 6, 7, 4, 8}; // which 9..14
    if (which == 2) {
        // Bit 0 records whether there is a limit value at all; dbRuleText shows the number only
        // when it is set.
        rule->value8 = static_cast<std::uint16_t>(value);
        setBit(0, value != 0);
    } else if (which >= 3 && which <= 6) {
        // Numbers 3 to 6 fill bytes 0 to 3, keeping the low 8 bits of the value. They have no
        // switch bit.
        rule->bytes[which - 3] = static_cast<std::uint8_t>(value);
    } else if (which == 7 || which == 8) {
        // Numbers 7 and 8 share this one value, and bit 1 or 2 tells which is on. Setting one
        // leaves the other's bit as it was. A value of 0 or less stores 0 and turns the bit off.
        rule->value10 = value > 0 ? static_cast<std::uint16_t>(value) : 0;
        setBit(which == 7 ? 1 : 2, value > 0);
    } else if (which >= 9 && which <= 14) {
        setBit(kSwitchBits[which - 9], value != 0);
    }
}

bool dbGetEnemyRootRule(const std::uint8_t* enemy, BattleRule* rule)
{
    if (rule == nullptr)
        return false;
    *rule = BattleRule{};
    // The rule has been reset by now, so a missing enemy leaves default values and not those of an
    // earlier call.
    if (enemy == nullptr)
        return false;
    rule->word0 = u32At(enemy, 44);
    rule->flags = u32At(enemy, 48);
    rule->value8 = image::get<std::uint16_t>(enemy, 52);
    rule->value10 = image::get<std::uint16_t>(enemy, 54);
    for (int i = 0; i < 4; ++i)
        rule->bytes[i] = enemy[56 + i];
    return true;
}

// Fills the choice from three value and bonus pairs of 8 bytes each: pair 2 has its value at byte
// 84 and its float bonus at 88. As with the rule, a null enemy leaves the defaults.
bool dbGetEnemyRootRuleChoice(const std::uint8_t* enemy, EnemyRuleChoice* choice)
{
    if (choice == nullptr)
        return false;
    *choice = EnemyRuleChoice{};
    if (enemy == nullptr)
        return false;
    choice->kind = u32At(enemy, 60);
    choice->ruleItem = u32At(enemy, 64);
    for (std::size_t i = 0; i < 3; ++i) {
        choice->values[i] = static_cast<std::int32_t>(u32At(enemy, 68 + 8 * i));
        choice->bonuses[i] = dbRecordFloat(enemy, 72 + 8 * i);
    }
    return true;
}

namespace {
// Passing null for a %s is undefined, so a missing text is turned into an empty one.
const char* textOr(const char* text) { return text != nullptr ? text : ""; }
} // namespace

// Goes through the rule items in table order, writes a piece for each that applies, and joins them
// with "#n". False with an empty text means no item applied; with a null argument or size 0 the
// buffer is not touched.
bool dbRuleText(char* buffer, std::int32_t worldValue, const BattleRule* rule, std::size_t size)
{
    if (buffer == nullptr || size == 0 || rule == nullptr)
        return false;
    std::string joined;
    std::uint32_t count = std::min<std::uint32_t>(dbGetRuleItemCount(), 15);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* item = dbGetRuleItemData(i);
        // Bit 0 of the item's first word decides whether it is listed at all.
        if ((u32At(item, 0) & 1) == 0)
            continue;
        const char* name = textOr(dbGetRecordText(kDbRuleItem, item, 4));
        std::uint32_t kind = u32At(item, 8);
        auto bit = [rule](int b) { return (rule->flags & (1u << b)) != 0; };
        // Starts empty for each item; a case that writes nothing leaves it so, and the item is
        // then skipped below.
        char piece[256] = {};
        switch (kind) {
        case 1:
            if (worldValue >= 1)
                std::snprintf(piece, sizeof(piece), "%s %s", name,
                              textOr(dbGetWorldRootName(dbGetWorldRootData(static_cast<std::uint32_t>(worldValue)))));
            break;
        case 2:
            // This kind gives a piece either way: the number with its unit text, or another
            // wording when bit 0 is off.
            if (bit(0))
                std::snprintf(piece, sizeof(piece), "%s %d%s", name, rule->value8, textOr(dbGetStrBattle(224)));
            else
                std::snprintf(piece, sizeof(piece), "%s%s", name, textOr(dbGetStrBattle(225)));
            break;
        case 3:
        case 4:
        case 5:
        case 6:
            // Shown even when the byte is 0, as these kinds have no switch bit. Kind 3 reads byte
            // 0 and kind 6 byte 3.
            std::snprintf(piece, sizeof(piece), "%s %d", name, rule->bytes[kind - 3]);
            break;
        case 7:
        case 8:
            // Both kinds print the shared value10, each only under its own bit.
            if (bit(kind == 7 ? 1 : 2))
                std::snprintf(piece, sizeof(piece), "%s %d%s", name, rule->value10, textOr(dbGetStrBattle(226)));
            break;
        case 9:
            if (bit(3))
                std::snprintf(piece, sizeof(piece), "%s ", name);
            break;
        case 10:
        case 11:
        case 12:
        case 13:
        case 14: {
            static constexpr int kBits[5] = {5, 6, 7, 4, 8};
            if (bit(kBits[kind - 10]))
                std::snprintf(piece, sizeof(piece), "%s", name);
            break;
        }
        default:
            break;
        }
        if (piece[0] == 0)
            continue;
        // The separator goes only between pieces, so two pieces A and B give "A#nB".
        std::string next = joined.empty() ? std::string(piece) : joined + "#n" + piece;
        // Stops at the first piece that would not fit, so later items are dropped even if they are
        // shorter.
        if (next.size() >= 1024)
            break; // the joined text holds 1023 characters
        joined = std::move(next);
    }
    // Cuts the text to the caller's size; the answer tells only whether there was any text, not
    // whether it fitted.
    std::snprintf(buffer, size, "%s", joined.c_str());
    return !joined.empty();
}

// Writes one rule item with its value and bonus, as in "name 3 (Bonus+0.50)". The answer is true
// once the arguments are usable, even if the text was cut to the buffer.
bool dbRuleBonusText(const std::uint8_t* ruleItem, std::int32_t value, float bonus, char* buffer, std::size_t size)
{
    if (ruleItem == nullptr || buffer == nullptr || size == 0)
        return false;
    const char* name = textOr(dbGetRecordText(kDbRuleItem, ruleItem, 4));
    double b = bonus;
    // The wording is chosen by the word at byte 12, not by the kind at byte 8 that dbRuleText
    // uses.
    switch (u32At(ruleItem, 12)) {
    case 3:
        if (value != 0)
            std::snprintf(buffer, size, "%s%d%s (Bonus+%.2f)", name, value, textOr(dbGetStrBattle(224)), b);
        else
            std::snprintf(buffer, size, "%s%s (Bonus+%.2f)", name, textOr(dbGetStrBattle(225)), b);
        break;
    case 4:
        std::snprintf(buffer, size, "%s %d%s (Bonus+%.2f)", name, value, textOr(dbGetStrBattle(226)), b);
        break;
    case 5:
        // Shown as a switch: any nonzero value picks text 227, and 0 picks 228.
        std::snprintf(buffer, size, "%s %s (Bonus+%.2f)", name, textOr(dbGetStrBattle(value != 0 ? 227 : 228)), b);
        break;
    default:
        std::snprintf(buffer, size, "%s %d (Bonus+%.2f)", name, value, b);
        break;
    }
    return true;
}

// ---- sound test, tutorials, version, museum ---------------------------------------------------------------

const std::uint8_t* dbGetSoundTestData(std::uint32_t i) { return dbGetRecord(kDbSoundTest, i); }
std::uint32_t dbGetSoundTestCount() { return dbGetTableCount(kDbSoundTest); }
// The track holds the number of a system flag at byte 4, and that flag decides. A null track
// counts as locked.
bool dbGetSoundTestUnlocked(const std::uint8_t* track) { return track != nullptr && dbGetSystemFlag(u32At(track, 4)); }
const std::uint8_t* dbGetTutorialData(std::uint32_t i) { return dbGetRecord(kDbTutorialData, i); }
std::uint32_t dbGetTutorialCount() { return dbGetTableCount(kDbTutorialData); }
const char* dbGetTutorialName(const std::uint8_t* tutorial) { return dbGetRecordText(kDbTutorialData, tutorial, 8); }
std::uint32_t dbGetVersionNumber() { return u32At(dbGetRecord(kDbVersionData, 0), 0) ; }

namespace {
// Searches for the number at byte 4, not the key at byte 0, and gives the first index that has it,
// or -1. The caller must test for -1 before using it as an unsigned index.
std::int32_t findNumber(int table, std::uint32_t number)
{
    std::uint32_t count = dbGetTableCount(table);
    for (std::uint32_t i = 0; i < count; ++i)
        if (u32At(dbGetRecord(table, i), 4) == number)
            return static_cast<std::int32_t>(i);
    return -1;
}
} // namespace

std::int32_t dbFindMuseumCgIndex(std::uint32_t number) { return findNumber(kDbMuseumCg, number); }
std::int32_t dbFindMuseumMovieIndex(std::uint32_t number) { return findNumber(kDbMuseumMovie, number); }
std::uint32_t dbGetMuseumCgCount() { return dbGetTableCount(kDbMuseumCg); }
std::uint32_t dbGetMuseumMovieCount() { return dbGetTableCount(kDbMuseumMovie); }
std::uint32_t dbGetMuseumCgKey(std::uint32_t i) { return u32At(dbGetRecord(kDbMuseumCg, i), 0); }
std::uint32_t dbGetMuseumCgNumber(std::uint32_t i) { return u32At(dbGetRecord(kDbMuseumCg, i), 4); }
// The record is fetched by index first, since dbGetRecordText takes the record and not its
// position.
const char* dbGetMuseumCgName(std::uint32_t i) { return dbGetRecordText(kDbMuseumCg, dbGetRecord(kDbMuseumCg, i), 8); }
std::uint32_t dbGetMuseumMovieKey(std::uint32_t i) { return u32At(dbGetRecord(kDbMuseumMovie, i), 0); }
std::uint32_t dbGetMuseumMovieNumber(std::uint32_t i) { return u32At(dbGetRecord(kDbMuseumMovie, i), 4); }
const char* dbGetMuseumMovieName(std::uint32_t i)
{
    return dbGetRecordText(kDbMuseumMovie, dbGetRecord(kDbMuseumMovie, i), 8);
}

// ---- items ----------------------------------------------------------------------------------------------

const std::uint8_t* dbGetItemRootById(std::uint32_t id) { return id != 0 ? dbFindRecordByKey(kDbItemRoot, id) : nullptr; }
std::int32_t dbGetItemRootIndexOf(const std::uint8_t* item) { return dbGetRecordIndex(kDbItemRoot, item); }
const char* dbGetItemRootName(const std::uint8_t* item) { return dbGetRecordText(kDbItemRoot, item, 4); }
int dbGetItemRootFlags(const std::uint8_t* item) { return byteAt(item, 16); }
std::uint32_t dbGetItemRootPrice(const std::uint8_t* item) { return u32At(item, 20); }
std::uint32_t dbGetItemRootKind(const std::uint8_t* item) { return u32At(item, 24); }
// Hands out up to four words from byte 28, skipping null pointers. The outputs are set to 0 for a
// null item, and only the answer tells that apart from real zeros.
bool dbGetItemRecordArgs(const std::uint8_t* item, std::uint32_t* a0, std::uint32_t* a1, std::uint32_t* a2,
                         std::uint32_t* a3)
{
    std::uint32_t* outs[4] = {a0, a1, a2, a3};
    for (int i = 0; i < 4; ++i)
        if (outs[i] != nullptr)
            *outs[i] = u32At(item, 28 + 4 * std::size_t(i));
    return item != nullptr;
}
std::uint32_t dbGetItemRootSaleKind(const std::uint8_t* item) { return u32At(item, 44); }
std::uint32_t dbGetItemRootFlagNo(const std::uint8_t* item) { return u32At(item, 48); }
const char* dbGetItemRootHelp(const std::uint8_t* item) { return dbGetRecordText(kDbItemRoot, item, 52); }
// A tenth of the price, rounded down: 255 gives 25, and a price under 10 gives 0. Items with flag
// bit 0 set are worth 0 whatever their price.
std::uint32_t dbGetItemSaleValue(const std::uint8_t* item)
{
    if (item == nullptr || (dbGetItemRootFlags(item) & 1) != 0)
        return 0;
    return dbGetItemRootPrice(item) / 10;
}
// Only an item of kind 4 whose first argument is 0 leads to an ability, and its second argument is
// then the ability's id. A null item reads as kind 0 and drops out at the first test.
const std::uint8_t* dbGetItemAbility(const std::uint8_t* item)
{
    std::uint32_t a0 = 0, a1 = 0;
    if (dbGetItemRootKind(item) != 4 || !dbGetItemRecordArgs(item, &a0, &a1, nullptr, nullptr) || a0 != 0)
        return nullptr;
    return dbFindAbilityRoot(a1);
}

// ---- texts --------------------------------------------------------------------------------------------------

const char* dbGetStrSystemFrom104(std::int32_t n) { return dbGetStrSystem(104 + n); }
// n counts from text 88 and is not checked here, so the caller has to keep it in the group it
// means.
const char* dbGetStrSystemFrom88(std::int32_t n) { return dbGetStrSystem(88 + n); }
// Falls back to battle text 221 for an empty name as well as for null.
const char* dbNameOrDefault(const char* text) { return text != nullptr && text[0] != 0 ? text : dbGetStrBattle(221); }
