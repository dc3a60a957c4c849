// The bank list, in the order the sound engine loads it, and the cue-name
// table: R0 "dummy", R1..R32 the BGM names, R34..R137 the
// sound-effect names (SE cue n is R(33 + n)), a run of four-digit effect names
// from R138 to R529, R530..R567 the voice names (voice cue n is R(530 + n),
// the same for every voice bank) and from R568 the skill-effect names, each
// bank's run starting at its base. Records whose names are defined only by the
// bank files themselves are empty here and select no cue.
#include "SystemLayer/sound/XactTables.h"

#include <array>
#include <iterator>

// Holds the sound engine's constant data: which bank file belongs to which slot, and which cue
// name belongs to which record. The bank list is a plain array for the loader to walk in order, so
// its sequence matters as much as its slot numbers. The name table is built at compile time from
// the short lists below, each copied to a fixed range of records. xactSkillNameBase turns a skill
// bank's slot into its first record, and xactCueName turns a record into text, giving an empty
// string where there is no name.
const XactBankFile kXactBankFiles[] = {
    {5, "SE", false},
    {6, "VOICE_PC01", false}, {7, "VOICE_PC02", false}, {8, "VOICE_PC03", false}, {9, "VOICE_PC04", false},
    {10, "VOICE_PC05", false}, {11, "VOICE_PC06", false}, {12, "VOICE_PC07", false}, {13, "VOICE_PC08", false},
    {14, "VOICE_PC09", false}, {15, "VOICE_PC10", false},
    {25, "VOICE_SR01", false}, {26, "VOICE_SR02", false}, {27, "VOICE_SR03", false}, {28, "VOICE_SR03", false},
    {29, "VOICE_TR01", false}, {30, "VOICE_TR02", false}, {31, "VOICE_TR03", false},
    {16, "VOICE_DV01", false}, {17, "VOICE_DV02", false}, {18, "VOICE_DV03", false}, {19, "VOICE_DV04", false},
    {20, "VOICE_EN01", false}, {21, "VOICE_EN02", false}, {22, "VOICE_EN03", false},
    {23, "VOICE_VX01", false}, {24, "VOICE_VX02", false},
    {32, "VOICE_DK01", false},
    {33, "SKILL_SE01", false}, {34, "SKILL_SE02", false}, {35, "SKILL_SE03", false}, {36, "SKILL_SE04", false},
    {37, "SKILL_SE05", false}, {38, "SKILL_SE06", false}, {39, "SKILL_SE07", false}, {40, "SKILL_SE08", false},
    {41, "SKILL_SE09", false}, {42, "SKILL_SE10", false}, {43, "SKILL_SE11", false}, {44, "SKILL_SE12", false},
    {45, "SKILL_SE13", false}, {46, "SKILL_SE14", false}, {47, "SKILL_SE15", false}, {48, "SKILL_SE16", false},
    {49, "SKILL_SE17", false}, {50, "SKILL_SE18", false}, {51, "SKILL_SE19", false}, {52, "SKILL_SE20", false},
    {53, "SKILL_SE30", false}, {54, "SKILL_SE31", false}, {55, "SKILL_SE32", false}, {56, "SKILL_SE50", false},
    {57, "SKILL_SE51", false}, {58, "SKILL_SE52", false}, {59, "SKILL_SE90", false},
    {60, "VOICE_PC01_EN", false}, {61, "VOICE_PC02_EN", false}, {62, "VOICE_PC03_EN", false},
    {63, "VOICE_PC04_EN", false}, {64, "VOICE_PC05_EN", false}, {65, "VOICE_PC06_EN", false},
    {66, "VOICE_PC07_EN", false}, {67, "VOICE_PC08_EN", false}, {68, "VOICE_PC09_EN", false},
    {71, "VOICE_DK01_EN", false},
    {69, "VOICE_VX01_EN", false}, {70, "VOICE_VX02_EN", false},
    {72, "KVD_SE", false},
    {0, "BGM", true}, {1, "VOICE", true}, {2, "JINGLE", true}, {3, "VOICE_EN", true}, {4, "EVENT_SE", true},
};
// Counted here because the header declares the array without a bound, so std::size cannot work on
// it in other files. It comes to 73: slots 0 to 72 each appear once, which agrees with
// kXactWaveBankSlots.
const int kXactBankFileCount = static_cast<int>(std::size(kXactBankFiles));

namespace {

// Position i lands in record 34 + i, so "DECIDE" is R34 and "0131" is R137. Reordering or
// inserting shifts the later cues. The explicit 104 must match the number of strings: one too few
// would leave a null pointer at the end, which would replace the empty string in the table.
constexpr const char* kSoundEffects[104] = {
    "DECIDE", "CURSOR", "CANCEL", "WINDOW_OPEN", "WINDOW_CLOSE", "ERROR", "SCROLL_WORD", "REWARD", "HEART_UP", "TOUCH",
    "BIG_HEART", "SMALL_HEART", "NO_HEART", "DAY_CHANGE", "AWAKE_VORLANTH", "SALLY", "EVENT_START", "GACHA_START",
    "GACHA_ROLL", "CAPSULE_OPEN", "GACHA_NORMAL", "GACHA_REA", "TRANING_1ST", "TRANING_2ND", "TRANING_3RD",
    "TRAINING_SUCCES_HYPER", "TRAINING_SUCCES_BIG", "TRAINING_SUCCES", "TRAINING_MISS", "INJURY", "TRAINING_RESULT",
    "FEVER", "DOUBLEUP_CHANCE", "DOUBLEUP_SLOT_START", "DOUBLEUP_SLOT_ROLL", "DOUBLEUP_SLOT_STOP", "EQUIP_SET",
    "STATUS_SET", "STATUS_MOVE", "SHOP", "BLACKSMITH_STEPUP", "BLACKSMITH_SLOT", "BLACKSMITH_MARKSET", "SENJIN_START",
    "ATTACK_TREASUREBOX", "TREASUREBOX", "DEATH", "JUDGE_START", "VORLANTH_BATTLE_START", "MOVE_01", "MOVE_02",
    "MOVE_03", "MOVE_04", "HEAL", "SKILL_UPPER", "SKILL_DOWNER", "HIT_VORLANTH", "HIT_NORMAL", "ATTACK_PC01",
    "ATTACK_PC08", "ATTACK_PC02", "ATTACK_PC03", "ATTACK_PC04", "ATTACK_PC05", "ATTACK_PC06", "ATTACK_PC07",
    "ATTACK_PC09", "ATTACK_PC10", "ATTACK_NORMAL", "VORLANTH_MOVE01", "VORLANTH_MOVE02", "VORLANTH_MOVE03", "ESCAPE",
    "AREA_PATH", "LIKEDEATH_START", "LIKEDEATH_DEATH", "ADVANCE_EAT", "ADVANCE_LOST", "ADVANCE_SLEEP",
    "INTERCAHNGE_2ND", "ORDER_KIRAKIRA", "ORDER_COIN", "VORBUAL_START", "ADVANCE_START", "ADVANCE_VORLANTH_ICON",
    "ADVANCE_RED_ALERT", "ADVANCE_SLEEP_STR", "ADVANCE_END", "BOMB", "JUMP", "KAZEKIRI", "RUPTURE", "CHARGE_2", "PULL",
    "BOSHUN", "FIRE_BIG", "MIGIC_WIND_BIG", "BOMB_5", "SLASH_3", "BOMB_4", "SONIC", "FLY", "MAGIC_ICE", "0131",
};

// Position i lands in record 530 + i, from "ATTACK" at R530 to "REVOLVING_LOVE" at R567, just
// below the first skill record. As above, the count and the order are part of the data.
constexpr const char* kVoices[38] = {
    "ATTACK", "SKL_PHYSCAL", "SKL_MAGIC", "SKL_HEAL", "SKL_SUPPORT", "CRITICAL", "MISS", "ST_ORG_SKL", "ED_ORG_SKL",
    "VOR_CRUSH", "VOR_CRUSH_LOVE", "EM_CRUSH", "DAMAGE", "BIG_DAMAGE", "AVOID", "DYING", "USE_ITEM_PC", "USE_ITEM_DVL",
    "USE_ITEM_VOR", "USE_ITEM_EM", "SUPPORT_DVL", "BAD_STATUS", "RECOVER_STATUS", "DEAD_DVL", "PARTS_BREAK", "VICTORY",
    "VICTORY_2ND", "LOSE", "LOSE_2ND", "PULLOUT", "GET_ITEM", "FINAL_SKILL_01", "FINAL_SKILL_02", "FINAL_SKILL_03",
    "FINAL_SKILL_04", "FINAL_SKILL_05", "REVOLVING", "REVOLVING_LOVE",
};

// Ties one skill-effect bank slot to its stretch of the name table. No length is stored: a run
// ends where the next base starts, so slot 33 covers 568 to 586, 19 records.
struct SkillRun {
    int slot;
    int base;
    // Name of the record at base, the one record of the run that gets text here.
    const char* first;
};
// Bases rise with the slot and the last run, from 815, ends at R823, the end of the table. Slots
// 53 to 55 have one record each, all named "VOICE", so a name alone does not identify a record.
constexpr SkillRun kSkillRuns[] = {
    {33, 568, "BEAM"},       {34, 587, "WIND"},         {35, 603, "THUNDER"},      {36, 608, "SPLASH_1"},
    {37, 619, "FREEZING"},   {38, 628, "SLASH_1"},      {39, 647, "SHOOTING"},     {40, 651, "WAVE"},
    {41, 666, "FIST"},       {42, 678, "VIBRATION"},    {43, 687, "BUN"},          {44, 690, "THORN"},
    {45, 696, "SMALL_BOMB_1"}, {46, 714, "LIGHT"},      {47, 722, "JUMP"},         {48, 730, "FIRING"},
    {49, 742, "MAGIC_HIT_1"}, {50, 749, "BREAK_ITEM"},  {51, 754, "SLOW_SPEAR_1"}, {52, 760, "SHOOT_1"},
    {53, 762, "VOICE"},      {54, 763, "VOICE"},        {55, 764, "VOICE"},        {56, 765, "SWING"},
    {57, 781, "SONIC_LASER"}, {58, 798, "FORK"},        {59, 815, "RELEASE"},
};

// Fills the whole table in a constexpr constructor, so the names are ready before any run-time
// initialisation, and an index beyond the array would stop the build.
struct NameTable {
    std::array<const char*, kXactCueNameCount> names;

    constexpr NameTable() : names()
    {
        // Every record gets an empty string first, so that gaps such as R33 or R140 to R528 read
        // as "" and not as a null pointer.
        for (const char*& name : names)
            name = "";
        names[0] = "dummy";
        constexpr const char* kMusic[32] = {"MD01", "MD02", "MD03", "MD04", "MD05", "MD06", "MD07", "MD08",
                                            "MD09", "MD10", "MD11", "MD12", "MD13", "MD14", "MD15", "MD16",
                                            "MD17", "MD18", "MD19", "MD20", "MD21", "MD22", "MD23", "MD24",
                                            "MD25", "MD26", "MD27", "MD28", "MD29", "MD30", "MD31", "MD32"};
        for (int i = 0; i < 32; ++i)
            names[1 + i] = kMusic[i];
        for (int i = 0; i < 104; ++i)
            names[34 + i] = kSoundEffects[i];
        names[138] = "0142";
        names[139] = "0144";
        names[529] = "9228";
        for (int i = 0; i < 38; ++i)
            names[530 + i] = kVoices[i];
        // Marks just the start of each run; the records between two bases keep the empty string,
        // for example R569 to R586.
        for (const SkillRun& run : kSkillRuns)
            names[run.base] = run.first;
    }
};

constexpr NameTable kNames;

} // namespace

const char* xactCueName(int record)
{
    // Tested while the number is still signed: after the cast below, -1 would become a huge index.
    if (record < 0 || record >= kXactCueNameCount)
        return "";
    return kNames.names[static_cast<std::size_t>(record)];
}

// Scans the runs for the slot: 35 gives 603, while 5 or 60 gives -1. Test for -1 before adding a
// cue offset, since -1 + 1 would select R0, "dummy".
int xactSkillNameBase(int slot)
{
    for (const SkillRun& run : kSkillRuns) {
        if (run.slot == slot)
            return run.base;
    }
    return -1;
}
