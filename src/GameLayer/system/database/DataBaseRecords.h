// Records of the card layer's data tables and the lookups over them. Record
// pointers come from the tables; every getter takes a record that may be null
// and then answers 0, null or false.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- card parameters: 8 bytes in a card record and in the battle's unit copies ----
struct CardParam {
    std::uint8_t atk;    // 1..99
    std::uint8_t unused;
    std::uint8_t intel;  // 0..99
    std::uint8_t hp;     // 0..99
    std::uint8_t range;  // 1..7
    std::uint8_t byte5;  // 1..7
    std::uint8_t byte6;  // 1..7
    std::uint8_t mana;   // 0..20
};
static_assert(sizeof(CardParam) == 8);

int cardParamGetAtk(const CardParam* p);
int cardParamGetInt(const CardParam* p);
int cardParamGetHp(const CardParam* p);
int cardParamGetRange(const CardParam* p);
int cardParamGetByte5(const CardParam* p);
int cardParamGetByte6(const CardParam* p);
int cardParamGetMana(const CardParam* p);
// Setters and adders clamp to the byte's range.
void cardParamSetAtk(CardParam* p, int v);
void cardParamSetInt(CardParam* p, int v);
void cardParamSetHp(CardParam* p, int v);
void cardParamSetRange(CardParam* p, int v);
void cardParamSetByte5(CardParam* p, int v);
void cardParamSetByte6(CardParam* p, int v);
void cardParamSetMana(CardParam* p, int v);
void cardParamAddAtk(CardParam* p, int v);
void cardParamAddInt(CardParam* p, int v);
void cardParamAddHp(CardParam* p, int v);
void cardParamAddRange(CardParam* p, int v);
void cardParamAddByte5(CardParam* p, int v);
void cardParamAddByte6(CardParam* p, int v);
void cardParamClear(CardParam* p);
bool cardParamHasByte5(const CardParam* p);

// ---- any record --------------------------------------------------------------------------------
std::uint32_t getRecordId(const std::uint8_t* record); // the first word
std::uint32_t dbRecordU32(const std::uint8_t* record, std::size_t offset);
float dbRecordFloat(const std::uint8_t* record, std::size_t offset);
float dbRecordConstant06(const std::uint8_t* record); // 0.6 for any record
void dbRecordSetByte18(std::uint8_t* record, std::uint8_t value);
// Zeroes 20 bytes, then copies at most 18 bytes of the text with its terminator.
void dbCopyName18(char* destination, const char* source);

// ---- cards (mCardRoot, 112 bytes) ----------------------------------------------------------------
const std::uint8_t* dbGetCardRootData(std::uint32_t i);
std::uint32_t dbGetCardRootCount();
// Null for id 0 and for an id no record has.
const std::uint8_t* dbGetCardRootById(std::uint32_t id);
std::int32_t dbGetCardRootIndexOf(const std::uint8_t* card); // -1 when not a card record
std::uint32_t dbGetCardRootKey(const std::uint8_t* card);
std::uint32_t dbGetCardRootId(const std::uint8_t* card);
const char* dbGetCardRootName(const std::uint8_t* card);
const char* dbGetCardRootSortName(const std::uint8_t* card);
int dbGetCardRootDisplayValue(const std::uint8_t* card);
int dbGetCardRootRace(const std::uint8_t* card);
int dbGetCardRootLevel(const std::uint8_t* card);
int dbGetCardRootRare(const std::uint8_t* card);
int dbGetCardRootAura(const std::uint8_t* card);
int dbGetCardRootType(const std::uint8_t* card);
const CardParam* dbGetCardRootParam(const std::uint8_t* card);
int dbGetCardRootAtk(const std::uint8_t* card);
int dbGetCardRootInt(const std::uint8_t* card);
int dbGetCardRootHp(const std::uint8_t* card);
int dbGetCardRootRange(const std::uint8_t* card);
int dbGetCardRootMana(const std::uint8_t* card);
std::uint32_t dbGetCardRootSkillId(const std::uint8_t* card, int i);   // i 0..3
std::uint32_t dbGetCardRootAbilityId(const std::uint8_t* card, int i); // i 0..2
// The card a transform turns this one into (a card id, 0 for none).
std::uint32_t dbGetCardRootTransformTarget(const std::uint8_t* card);
// The transform's price in stones of kind i (0..4); the card face marks a
// card with any of them.
std::uint32_t dbGetCardRootFiveValue(const std::uint8_t* card, int i); // i 0..4
std::uint32_t dbSumFiveValues(const std::uint8_t* card);
// The transform's price in the second currency (the scratch cost).
std::uint32_t dbGetCardRootTransformCost(const std::uint8_t* card);
std::uint32_t dbGetCardRootVoiceIndex(const std::uint8_t* card);
std::uint32_t dbGetCardRootPicture(const std::uint8_t* card);
std::uint32_t dbGetCardRootModelNumber(const std::uint8_t* card);
std::uint32_t dbGetCardRootBonusKind(const std::uint8_t* card);
int dbGetCardRootFlags(const std::uint8_t* card);
bool dbCardIsSellable(const std::uint8_t* card);
std::uint32_t dbGetCardRootTextIndex(const std::uint8_t* card);
const std::uint8_t* dbGetCardAbility(const std::uint8_t* card, int slot);
int dbFindCardAbilitySlot(const std::uint8_t* card, std::uint32_t abilityId);
int dbFindCardSkillSlot(const std::uint8_t* card, std::uint32_t skillId);
// The money one copy brings when sold.
std::int32_t dbCardValue(const std::uint8_t* card);

const std::uint8_t* dbGetCardTextData(std::uint32_t i);
const std::uint8_t* dbGetCardVoiceData(std::uint32_t i);
// A card text record (mCardText, 12 bytes): the description and the illustrator.
const char* dbGetCardTextDescription(const std::uint8_t* text);
const char* dbGetCardTextIllustrator(const std::uint8_t* text);
// A card voice record (mCardVoice, 12 bytes): the voice actor's name.
const char* dbGetCardVoiceActor(const std::uint8_t* voice);

// ---- abilities (mAbilityRoot, 100 bytes, by key) -------------------------------------------------
const std::uint8_t* dbFindAbilityRoot(std::uint32_t id);
std::uint32_t dbGetAbilityRecordArgs(const std::uint8_t* ability, std::uint32_t* a1, std::uint32_t* a2,
                                     std::uint32_t* a3);
std::uint32_t dbGetAbilityTargetFlags(const std::uint8_t* ability);
std::uint32_t dbGetAbilityTargetIndex(const std::uint8_t* ability);
// Name text (word 1), kind 1..3 (word 2), mana cost (word 3), description (word 24).
const char* dbGetAbilityName(const std::uint8_t* ability);
std::uint32_t dbGetAbilityKind(const std::uint8_t* ability);
std::uint32_t dbGetAbilityCost(const std::uint8_t* ability);
const char* dbGetAbilityText(const std::uint8_t* ability);
// Effect slot i (0..3), words 11 + 3i, 12 + 3i, 13 + 3i: where the effect
// plays (0 no effect in the slot, 1..6), its effect number and its sound
// number; 0 for a null record or a slot outside 0..3.
std::uint32_t dbGetAbilityEffectPlace(const std::uint8_t* ability, int i);
std::uint32_t dbGetAbilityEffectNumber(const std::uint8_t* ability, int i);
std::uint32_t dbGetAbilityEffectSound(const std::uint8_t* ability, int i);

// ---- scratch cards (mRabCard, 564 bytes) --------------------------------------------------------
const std::uint8_t* dbGetRabCardData(std::uint32_t i);
std::uint32_t dbGetRabCardCount();
// Word w (0..5) of grid entry (i < 4, j < 5); word k (0..3) of the head.
std::uint32_t dbGetRabCardEntryWord(const std::uint8_t* rab, int i, int j, int w);
std::uint32_t dbGetRabCardHeadWord(const std::uint8_t* rab, int k);
// The scratch fields: the picture code the record applies to, the start
// scale in percent, the target points (the gauge's full value), the start
// position, material value i (0..2) of the normal and the extreme brush and
// the stroke and opening duration in seconds. 0 for a null record.
std::uint32_t dbGetRabCardPictureCode(const std::uint8_t* rab);
std::int32_t dbGetRabCardStartScale(const std::uint8_t* rab);
std::int32_t dbGetRabCardTarget(const std::uint8_t* rab);
std::int32_t dbGetRabCardStartX(const std::uint8_t* rab);
std::int32_t dbGetRabCardStartY(const std::uint8_t* rab);
float dbGetRabCardNormalMaterial(const std::uint8_t* rab, int i);
float dbGetRabCardExtremeMaterial(const std::uint8_t* rab, int i);
float dbGetRabCardDuration(const std::uint8_t* rab);

// ---- card packs (mCardPacRoot, 852 bytes) and series (mCardPacSeries, 8 bytes) -------------------
const std::uint8_t* dbGetCardPacRootByIndex(std::uint32_t i);
std::uint32_t dbGetCardPacCount();
const std::uint8_t* dbGetCardPacRootData(std::uint32_t packId);
int dbGetCardPacSeries(const std::uint8_t* pack);    // byte 12
int dbGetCardPacCardCount(const std::uint8_t* pack); // byte 13: draws a pack gives
int dbGetCardPacDupLimit(const std::uint8_t* pack);  // byte 14
int dbGetCardPacSaleKind(const std::uint8_t* pack);  // byte 15
std::uint32_t dbGetCardPacPrice(const std::uint8_t* pack);  // offset 8
std::uint32_t dbGetCardPacFlagNo(const std::uint8_t* pack); // offset 16: the system flag of sale kind 1
std::uint32_t dbGetCardPacSeriesNumber(const std::uint8_t* pack); // offset 20
// 2 when the card's id is in the list at 836, 1 in the list at 824, else 0.
int dbGetPackCardKind(const std::uint8_t* pack, const std::uint8_t* card);
// A card id drawn by rate from the pack's pairs; 0 when n is not below the draw count.
std::uint32_t dbGetCardPacRootCardID(const std::uint8_t* pack, int n);
// Distinct series numbers among pack records 1 .. count - 1 (at most 999).
int dbCountPackSeries();
const std::uint8_t* dbGetCardPacSeriesByIndex(std::uint32_t i);
std::uint32_t dbGetCardPacSeriesCount();
std::uint32_t dbGetCardPacSeriesData(const std::uint8_t* series, std::uint32_t* second);

// ---- default decks (mDefaultDeck, 8 bytes) --------------------------------------------------------
const std::uint8_t* dbGetDefaultDeckData(std::uint32_t i);
std::uint32_t dbGetDefaultDeckCount();

// ---- event and cut-in characters -------------------------------------------------------------------
const std::uint8_t* dbGetEventCharaData(std::uint32_t i);
std::uint32_t dbGetEventCharaCount();
const std::uint8_t* dbGetCutinCharaData(std::uint32_t i);
std::uint32_t dbGetCutinCharaCount();
const std::uint8_t* dbFindCutinChara(std::uint32_t key);

// ---- opponents (mEnemyRoot, 284 bytes) and their programs (mEnemyAI, 804 bytes) ---------------------
const std::uint8_t* dbGetEnemyRootData(std::uint32_t i);
std::uint32_t dbGetEnemyRootCount();
std::uint32_t dbGetEnemyPictureId(const std::uint8_t* enemy);
const std::uint8_t* dbGetEnemyGroup0(const std::uint8_t* enemy, int i); // 12-byte entries, i 0..4
const std::uint8_t* dbGetEnemyGroup1(const std::uint8_t* enemy, int i);
const std::uint8_t* dbGetEnemyGroup2(const std::uint8_t* enemy, int i);
const char* dbGetEnemyBattlePicName(const std::uint8_t* enemy);
// The fields a card battle reads: name text (word 1), stage area (2), stage
// variant (3), enemy number (4, 0..511), character number (6), NPC program id
// (7, an mEnemyAI key), money and points bases (bytes 92 and 96).
const char* dbGetEnemyRootName(const std::uint8_t* enemy);
std::uint32_t dbGetEnemyRootArea(const std::uint8_t* enemy);
std::uint32_t dbGetEnemyRootVariant(const std::uint8_t* enemy);
std::uint32_t dbGetEnemyRootNumber(const std::uint8_t* enemy);
std::uint32_t dbGetEnemyRootChara(const std::uint8_t* enemy);
std::uint32_t dbGetEnemyRootAiId(const std::uint8_t* enemy);
std::uint32_t dbGetEnemyRootMoneyBase(const std::uint8_t* enemy);
std::uint32_t dbGetEnemyRootPointsBase(const std::uint8_t* enemy);
bool dbEventHasBattlePic(const std::uint8_t* enemy);
// What the opponent says when a map event introduces it (text word 8), null for none.
const char* dbGetEnemyRootWords(const std::uint8_t* enemy);
const std::uint8_t* dbGetEnemyAIData(std::uint32_t id);
const std::uint8_t* dbGetEnemyAIBody(const std::uint8_t* ai);
// Entry i (0..4) of the group a level selects: 2 the second, below 2 the third, above 2 the first.
const std::uint8_t* dbGetEnemyAIStage(const std::uint8_t* body, int level, int i);
std::uint32_t dbGetEnemyAIPairFirst(const std::uint8_t* body, int i); // i 0..39
std::uint32_t dbGetEnemyAIPairSecond(const std::uint8_t* body, int i);

// ---- rules (mRuleItem, 36 bytes) and the battle's rule set ----------------------------------------
const std::uint8_t* dbGetRuleItemData(std::uint32_t i);
std::uint32_t dbGetRuleItemCount();
struct BattleRule {
    std::uint32_t word0;
    std::uint32_t flags;
    std::uint16_t value8;
    std::uint16_t value10;
    std::uint8_t bytes[4]; // 12..15
};
static_assert(sizeof(BattleRule) == 16);
void dbSetRuleValue(BattleRule* rule, int which, std::int32_t value);
// An opponent's rule (bytes 44..59 of its mEnemyRoot record), read field by
// field; false (and a zero rule) for a null record.
bool dbGetEnemyRootRule(const std::uint8_t* enemy, BattleRule* rule);
// An opponent's rule choice list (bytes 60..91): a choice kind, a rule item
// id and three choices of {value, bonus}, value -1 marking a free slot.
struct EnemyRuleChoice {
    std::uint32_t kind;
    std::uint32_t ruleItem;
    std::int32_t values[3];
    float bonuses[3];
};
bool dbGetEnemyRootRuleChoice(const std::uint8_t* enemy, EnemyRuleChoice* choice);
// The rule pieces joined by "#n"; false when nothing was written.
bool dbRuleText(char* buffer, std::int32_t worldValue, const BattleRule* rule, std::size_t size);
bool dbRuleBonusText(const std::uint8_t* ruleItem, std::int32_t value, float bonus, char* buffer, std::size_t size);

// ---- sound test, tutorials, version, museum -------------------------------------------------------
const std::uint8_t* dbGetSoundTestData(std::uint32_t i);
std::uint32_t dbGetSoundTestCount();
bool dbGetSoundTestUnlocked(const std::uint8_t* track);
const std::uint8_t* dbGetTutorialData(std::uint32_t i);
std::uint32_t dbGetTutorialCount();
// The tutorial's name (its name text), null for none.
const char* dbGetTutorialName(const std::uint8_t* tutorial);
std::uint32_t dbGetVersionNumber();
std::int32_t dbFindMuseumCgIndex(std::uint32_t number);    // -1 when absent
std::int32_t dbFindMuseumMovieIndex(std::uint32_t number); // -1 when absent
std::uint32_t dbGetMuseumCgCount();
std::uint32_t dbGetMuseumMovieCount();
std::uint32_t dbGetMuseumCgKey(std::uint32_t i);
std::uint32_t dbGetMuseumCgNumber(std::uint32_t i);
const char* dbGetMuseumCgName(std::uint32_t i);
std::uint32_t dbGetMuseumMovieKey(std::uint32_t i);
std::uint32_t dbGetMuseumMovieNumber(std::uint32_t i);
const char* dbGetMuseumMovieName(std::uint32_t i);

// ---- items (mItemRoot, by id) ----------------------------------------------------------------------
const std::uint8_t* dbGetItemRootById(std::uint32_t id);
std::int32_t dbGetItemRootIndexOf(const std::uint8_t* item); // -1 when not an item record
const char* dbGetItemRootName(const std::uint8_t* item);
int dbGetItemRootFlags(const std::uint8_t* item);
std::uint32_t dbGetItemRootPrice(const std::uint8_t* item);
std::uint32_t dbGetItemRootKind(const std::uint8_t* item);
bool dbGetItemRecordArgs(const std::uint8_t* item, std::uint32_t* a0, std::uint32_t* a1, std::uint32_t* a2,
                         std::uint32_t* a3);
std::uint32_t dbGetItemRootSaleKind(const std::uint8_t* item);
std::uint32_t dbGetItemRootFlagNo(const std::uint8_t* item);
const char* dbGetItemRootHelp(const std::uint8_t* item);
std::uint32_t dbGetItemSaleValue(const std::uint8_t* item);
const std::uint8_t* dbGetItemAbility(const std::uint8_t* item);

// ---- texts -------------------------------------------------------------------------------------------
const char* dbGetStrSystemFrom104(std::int32_t n);
const char* dbGetStrSystemFrom88(std::int32_t n);
// The text when non-empty, else battle text 221.
const char* dbNameOrDefault(const char* text);
