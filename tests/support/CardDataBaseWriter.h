// The card layer's database files built from named fields: the 24 record
// tables ("/DATABASE/%s.gbin") and 7 string tables ("/StringData/%s.gstr") on
// RecordTableWriter. Each table has a plan type listing the fields its
// readers use; a Tables value holds a plan list per table and writes them all.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/RecordTableWriter.h"

namespace testsupport {

using Rtw = RecordTableWriter;

struct CardPlan {
    std::uint32_t key = 0;
    std::uint32_t id = 0;
    std::string name;
    std::string sortName;
    std::uint8_t foil = 0; // the display byte at 21 (0 none, 1 or 2 the shine)
    std::uint8_t race = 0, level = 0, rarity = 0, aura = 0, type = 0;
    std::array<std::uint8_t, 8> param{}; // Atk, unused, Int, Hp, Range, 5, 6, Mana
    std::array<std::uint16_t, 4> skills{};
    std::array<std::uint32_t, 3> abilities{};
    std::uint32_t transformTarget = 0;          // a card id (56)
    std::array<std::uint32_t, 5> bonusValues{}; // the transform's stone costs, whose sum the card face marks
    std::uint32_t transformCost = 0;            // in the second currency (80)
    std::uint32_t voiceIndex = 0, picture = 0, model = 0, bonusKind = 0;
    std::uint8_t flags = 0;
    std::uint32_t textIndex = 0;
};

// The card the drawing tests show: type 3 with Atk 45, Int 12, Hp 23,
// range 3, mana 7, two skills, level 2, aura 2.
inline CardPlan drawnCardPlan()
{
    CardPlan card;
    card.key = card.id = 1;
    card.race = 3;
    card.level = 2;
    card.aura = 2;
    card.type = 3;
    card.param = {45, 0, 12, 23, 3, 1, 1, 7};
    card.skills = {2, 9, 0, 0};
    return card;
}

// mAbilityRoot (100 bytes, by key).
struct AbilityPlan {
    std::uint32_t key = 0;
    std::string name;                    // text at word 1
    std::uint32_t kind = 0, cost = 0;    // words 2 and 3
    std::uint32_t type = 0;              // word 4
    std::array<std::uint32_t, 3> args{}; // words 5..7
    std::uint32_t targetFlags = 0, targetIndex = 0; // words 8 and 9
    // Effect slots (words 11..22): place (0 none, 1..6), effect number, sound number.
    std::array<std::array<std::uint32_t, 3>, 4> effects{};
    std::string text;                    // text at word 24
};

// mCardText (description, illustrator) and mCardVoice (voice number, actor).
struct CardTextPlan {
    std::uint32_t key = 0;
    std::string description, illustrator;
};
struct CardVoicePlan {
    std::uint32_t key = 0, voice = 0;
    std::string actor;
};

struct PackPlan {
    std::uint32_t id = 0;
    std::string name; // text at 4, when given
    std::uint8_t seriesByte = 0, draws = 0;
    std::uint32_t seriesNumber = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs; // card id, rate (at most 100)
    std::array<std::uint32_t, 3> kind1{}, kind2{};
    std::uint32_t price = 0;                    // at 8
    std::uint8_t dupLimit = 0, saleKind = 0;    // bytes 14 and 15
    std::uint32_t flagNo = 0;                   // at 16: the system flag of sale kind 1
};

// A pack series (mCardPacSeries, 8 bytes): its name at 4.
struct SeriesPlan {
    std::uint32_t id = 0;
    std::string name;
};

struct WorldPlan {
    std::uint32_t id = 0;
    std::string name;
    std::uint32_t startPoint = 0;
    std::uint16_t width = 0, height = 0;
};

struct MapPointPlan {
    std::uint32_t id = 0, world = 0;
    std::string name;
    std::uint16_t kind = 0, x = 0, y = 0;
    std::uint32_t eventFlag = 0;
    std::array<std::uint32_t, 4> neighbours{};
};

// Five words: type, then the type's arguments.
using Clause = std::array<std::uint32_t, 5>;

struct EventPlan {
    std::uint32_t id = 0, kind = 0;
    std::array<std::uint32_t, 3> args{};
    std::uint32_t place = 0, world = 0, point = 0;
    std::array<Clause, 4> conditions{};
    std::array<Clause, 4> actions{};
};

struct RuleItemPlan {
    std::uint32_t flags = 1; // bit 0 enabled
    std::string name;
    std::uint32_t kind = 0, displayKind = 0;
};

// A tutorial (mTutorialData, 16 bytes): listed while its system flag is set.
struct TutorialPlan {
    std::uint32_t id = 0, flag = 0;
    std::string name;
    std::uint32_t script = 0;
};

struct MuseumPlan {
    std::uint32_t key = 0, number = 0;
    std::string name;
};

struct ItemPlan {
    std::uint32_t id = 0;
    std::string name;
    std::uint8_t flags = 0;
    std::uint32_t price = 0, kind = 0;
    std::array<std::uint32_t, 4> args{};
    std::uint32_t saleKind = 0, flagNo = 0;
    std::string help;
};

// One reward entry: rule (0 always, 1 by rank, 2 by chance), threshold, reward id, count.
struct EnemyRewardPlan {
    std::int8_t rule = 0;
    std::int16_t threshold = 0;
    std::uint32_t id = 0;
    std::uint8_t count = 0;
};

struct EnemyPlan {
    std::uint32_t key = 0, pictureId = 0; // bit 0 of the key's first byte: a battle against it marks system flag 250 + number
    std::string battlePicture;
    std::string name;                       // text at word 1, when given
    std::string words;                      // text at word 8: what it says at a map event, when given
    std::uint32_t area = 0, variant = 0;    // words 2 and 3
    std::uint32_t number = 0, chara = 0;    // words 4 and 6
    std::uint32_t aiId = 0;                 // word 7
    // The rule (bytes 44..59): number, flags, time limit, second value, life, start mana, max mana, gain.
    std::uint32_t ruleNumber = 0, ruleFlags = 0;
    std::uint16_t ruleTime = 0, ruleValue10 = 0;
    std::array<std::int8_t, 4> ruleBytes{};
    // The rule choice list (bytes 60..91).
    std::uint32_t choiceKind = 0, choiceItem = 0;
    std::array<std::int32_t, 3> choiceValues{-1, -1, -1};
    std::array<float, 3> choiceBonuses{};
    std::uint32_t moneyBase = 0, pointsBase = 0; // bytes 92 and 96
    std::array<EnemyRewardPlan, 15> rewards{};   // items 0..4, packs 5..9, cards 10..14
};

// An NPC program (mEnemyAI, 804 bytes): its id, three life blocks of five
// stages (action, filter, condition 1, condition 2, each a type and a value)
// and a deck of 40 (card id, attribute) pairs.
struct AiStagePlan {
    std::int32_t action = 0, actionValue = 0;
    std::int32_t filter = 0, filterValue = 0;
    std::int32_t condition1 = 0, condition1Value = 0;
    std::int32_t condition2 = 0, condition2Value = 0;
};
struct EnemyAIPlan {
    std::uint32_t id = 0;
    std::array<std::array<AiStagePlan, 5>, 3> blocks{}; // block 0 any life, 1 life 2, 2 life below 2
    std::array<std::pair<std::uint32_t, std::uint32_t>, 40> deck{};
};

// The record's 201 words.
inline std::vector<std::uint32_t> enemyAIWords(const EnemyAIPlan& plan)
{
    std::vector<std::uint32_t> words(201, 0);
    words[0] = plan.id;
    for (std::size_t b = 0; b < 3; ++b)
        for (std::size_t i = 0; i < 5; ++i) {
            const AiStagePlan& st = plan.blocks[b][i];
            const std::int32_t values[8] = {st.action,     st.actionValue,     st.filter,     st.filterValue,
                                            st.condition1, st.condition1Value, st.condition2, st.condition2Value};
            for (std::size_t k = 0; k < 8; ++k)
                words[1 + b * 40 + i * 8 + k] = static_cast<std::uint32_t>(values[k]);
        }
    for (std::size_t i = 0; i < 40; ++i) {
        words[121 + 2 * i] = plan.deck[i].first;
        words[122 + 2 * i] = plan.deck[i].second;
    }
    return words;
}

struct StoreItemPlan {
    std::uint32_t id = 0;
    std::string name;
    std::uint32_t value8 = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> listA, listB;
    std::string packageName, help; // texts at 8 (in place of value8) and 12, when given
};

// A scratch rule record (mRabCard, 564 bytes): the picture code it applies
// to, the view's start, the gauge's target, the level thresholds, the brush
// materials, the duration and four tables of five rules.
struct RabRulePlan {
    std::int32_t region = 0;
    std::int32_t points = 0;
    std::array<std::int32_t, 4> allow{}; // tap, repeated tap, pinch, stroke
};

struct RabCardPlan {
    std::uint32_t id = 0;
    std::uint32_t pictureCode = 0;
    std::int32_t startScale = 100; // percent
    std::int32_t target = 100;
    std::int32_t startX = 0, startY = 0;
    std::array<std::int32_t, 2> thresholds{30, 60}; // percent of the gauge
    std::array<float, 3> normal{1.0f, 1.0f, 1.0f};
    std::array<float, 3> extreme{1.0f, 1.0f, 1.0f};
    float duration = 1.0f;
    std::array<std::array<RabRulePlan, 5>, 4> tables{};
};

// The record's 141 words.
inline std::vector<std::uint32_t> rabCardWords(const RabCardPlan& plan)
{
    std::vector<std::uint32_t> words(141, 0);
    auto bits = [](float f) {
        std::uint32_t u = 0;
        std::memcpy(&u, &f, 4);
        return u;
    };
    words[0] = plan.id;
    words[1] = plan.pictureCode;
    words[2] = static_cast<std::uint32_t>(plan.startScale);
    words[3] = static_cast<std::uint32_t>(plan.target);
    words[4] = static_cast<std::uint32_t>(plan.startX);
    words[5] = static_cast<std::uint32_t>(plan.startY);
    words[6] = static_cast<std::uint32_t>(plan.thresholds[0]);
    words[7] = static_cast<std::uint32_t>(plan.thresholds[1]);
    for (int i = 0; i < 3; ++i) {
        words[8 + i] = bits(plan.normal[i]);
        words[11 + i] = bits(plan.extreme[i]);
    }
    words[14] = bits(plan.duration);
    for (int t = 0; t < 4; ++t)
        for (int r = 0; r < 5; ++r) {
            const RabRulePlan& rule = plan.tables[t][r];
            const std::size_t at = 21 + 30 * t + 6 * r;
            words[at] = static_cast<std::uint32_t>(rule.region);
            words[at + 1] = static_cast<std::uint32_t>(rule.points);
            for (int k = 0; k < 4; ++k)
                words[at + 2 + k] = static_cast<std::uint32_t>(rule.allow[k]);
        }
    return words;
}

// The record's bytes (little-endian), as the table keeps them.
inline std::vector<std::uint8_t> rabCardRecord(const RabCardPlan& plan)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t w : rabCardWords(plan))
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
    return bytes;
}

// Records given as 32-bit words from offset 0, for tables read by position only.
struct WordTable {
    std::uint32_t recordSize = 0;
    std::vector<std::vector<std::uint32_t>> records;
};

inline std::vector<std::uint8_t> cardTable(const std::vector<CardPlan>& cards, bool bigEndian = false)
{
    Rtw w(bigEndian, 112);
    w.field(Rtw::kType32, 0).field(Rtw::kType32, 4).field(Rtw::kTypeString, 12).field(Rtw::kTypeString, 16);
    for (int i = 0; i < 4; ++i)
        w.field(Rtw::kType16, static_cast<std::uint16_t>(36 + 2 * i));
    for (std::uint16_t o = 44; o < 104; o += 4)
        w.field(Rtw::kType32, o);
    w.field(Rtw::kType32, 108);
    for (const CardPlan& c : cards) {
        auto r = w.record();
        r.u32(0, c.key).u32(4, c.id).string(12, c.name).string(16, c.sortName);
        r.u8(21, c.foil).u8(22, c.race).u8(23, c.level).u8(24, c.rarity).u8(25, c.aura).u8(26, c.type);
        for (int i = 0; i < 8; ++i)
            r.u8(static_cast<std::uint32_t>(27 + i), c.param[static_cast<std::size_t>(i)]);
        for (int i = 0; i < 4; ++i)
            r.u16(static_cast<std::uint32_t>(36 + 2 * i), c.skills[static_cast<std::size_t>(i)]);
        for (int i = 0; i < 3; ++i)
            r.u32(static_cast<std::uint32_t>(44 + 4 * i), c.abilities[static_cast<std::size_t>(i)]);
        for (int i = 0; i < 5; ++i)
            r.u32(static_cast<std::uint32_t>(60 + 4 * i), c.bonusValues[static_cast<std::size_t>(i)]);
        r.u32(56, c.transformTarget).u32(80, c.transformCost);
        r.u32(88, c.voiceIndex).u32(92, c.picture).u32(96, c.model).u32(100, c.bonusKind).u8(104, c.flags);
        r.u32(108, c.textIndex);
    }
    return w.buildGbn();
}

inline std::vector<std::uint8_t> abilityTable(const std::vector<AbilityPlan>& abilities)
{
    Rtw w(false, 100);
    w.field(Rtw::kTypeString, 4).field(Rtw::kTypeString, 96);
    for (const AbilityPlan& a : abilities) {
        auto r = w.record();
        r.u32(0, a.key).u32(8, a.kind).u32(12, a.cost).u32(16, a.type);
        for (std::uint32_t i = 0; i < 3; ++i)
            r.u32(20 + 4 * i, a.args[i]);
        r.u32(32, a.targetFlags).u32(36, a.targetIndex);
        for (std::uint32_t i = 0; i < 4; ++i)
            for (std::uint32_t k = 0; k < 3; ++k)
                r.u32(static_cast<std::uint16_t>(44 + 12 * i + 4 * k), a.effects[i][k]);
        if (!a.name.empty())
            r.string(4, a.name);
        else
            r.noString(4);
        if (!a.text.empty())
            r.string(96, a.text);
        else
            r.noString(96);
    }
    return w.buildGbn();
}

inline std::vector<std::uint8_t> cardTextTable(const std::vector<CardTextPlan>& texts)
{
    Rtw w(false, 12);
    w.field(Rtw::kTypeString, 4).field(Rtw::kTypeString, 8);
    for (const CardTextPlan& t : texts)
        w.record().u32(0, t.key).string(4, t.description).string(8, t.illustrator);
    return w.buildGbn();
}

inline std::vector<std::uint8_t> cardVoiceTable(const std::vector<CardVoicePlan>& voices)
{
    Rtw w(false, 12);
    w.field(Rtw::kTypeString, 8);
    for (const CardVoicePlan& v : voices)
        w.record().u32(0, v.key).u32(4, v.voice).string(8, v.actor);
    return w.buildGbn();
}

inline std::vector<std::uint8_t> packTable(const std::vector<PackPlan>& packs)
{
    Rtw w(false, 852);
    for (const PackPlan& p : packs) {
        auto r = w.record();
        r.u32(0, p.id).u8(12, p.seriesByte).u8(13, p.draws).u32(20, p.seriesNumber);
        r.u32(8, p.price).u8(14, p.dupLimit).u8(15, p.saleKind).u32(16, p.flagNo);
        if (!p.name.empty())
            r.string(4, p.name);
        for (std::size_t i = 0; i < p.pairs.size() && i < 100; ++i)
            r.u32(static_cast<std::uint32_t>(24 + 8 * i), p.pairs[i].first)
                .u32(static_cast<std::uint32_t>(28 + 8 * i), p.pairs[i].second);
        for (std::uint32_t i = 0; i < 3; ++i)
            r.u32(824 + 4 * i, p.kind1[i]).u32(836 + 4 * i, p.kind2[i]);
    }
    return w.buildGbn();
}

inline std::vector<std::uint8_t> seriesTable(const std::vector<SeriesPlan>& series)
{
    Rtw w(false, 8);
    w.field(Rtw::kTypeString, 4);
    for (const SeriesPlan& s : series)
        w.record().u32(0, s.id).string(4, s.name);
    return w.buildGbn();
}

inline std::vector<std::uint8_t> worldTable(const std::vector<WorldPlan>& worlds)
{
    Rtw w(false, 16);
    w.field(Rtw::kTypeString, 4);
    for (const WorldPlan& s : worlds)
        w.record().u32(0, s.id).string(4, s.name).u32(8, s.startPoint).u16(12, s.width).u16(14, s.height);
    return w.buildGbn();
}

inline std::vector<std::uint8_t> mapPointTable(const std::vector<MapPointPlan>& points)
{
    Rtw w(false, 40);
    w.field(Rtw::kTypeString, 8);
    for (const MapPointPlan& p : points) {
        auto r = w.record();
        r.u32(0, p.id).u32(4, p.world).string(8, p.name).u16(12, p.kind).u16(14, p.x).u16(16, p.y);
        r.u32(20, p.eventFlag);
        for (std::uint32_t i = 0; i < 4; ++i)
            r.u32(24 + 4 * i, p.neighbours[i]);
    }
    return w.buildGbn();
}

inline std::vector<std::uint8_t> eventTable(const std::vector<EventPlan>& events)
{
    Rtw w(false, 192);
    for (const EventPlan& e : events) {
        auto r = w.record();
        r.u32(0, e.id).u32(4, e.kind).u32(8, e.args[0]).u32(12, e.args[1]).u32(16, e.args[2]);
        r.u32(20, e.place).u32(24, e.world).u32(28, e.point);
        for (std::uint32_t c = 0; c < 4; ++c)
            for (std::uint32_t k = 0; k < 5; ++k) {
                r.u32(32 + 20 * c + 4 * k, e.conditions[c][k]);
                r.u32(112 + 20 * c + 4 * k, e.actions[c][k]);
            }
    }
    return w.buildGbn();
}

inline std::vector<std::uint8_t> ruleItemTable(const std::vector<RuleItemPlan>& items)
{
    Rtw w(false, 36);
    w.field(Rtw::kTypeString, 4);
    for (const RuleItemPlan& s : items)
        w.record().u32(0, s.flags).string(4, s.name).u32(8, s.kind).u32(12, s.displayKind);
    return w.buildGbn();
}

inline std::vector<std::uint8_t> tutorialTable(const std::vector<TutorialPlan>& tutorials)
{
    Rtw w(false, 16);
    w.field(Rtw::kTypeString, 8);
    for (const TutorialPlan& s : tutorials)
        w.record().u32(0, s.id).u32(4, s.flag).string(8, s.name).u32(12, s.script);
    return w.buildGbn();
}

inline std::vector<std::uint8_t> museumTable(const std::vector<MuseumPlan>& records)
{
    Rtw w(false, 12);
    w.field(Rtw::kTypeString, 8);
    for (const MuseumPlan& s : records)
        w.record().u32(0, s.key).u32(4, s.number).string(8, s.name);
    return w.buildGbn();
}

inline std::vector<std::uint8_t> itemTable(const std::vector<ItemPlan>& items)
{
    Rtw w(false, 56);
    w.field(Rtw::kTypeString, 4).field(Rtw::kTypeString, 52);
    for (const ItemPlan& s : items) {
        auto r = w.record();
        r.u32(0, s.id).string(4, s.name).u8(16, s.flags).u32(20, s.price).u32(24, s.kind);
        for (std::uint32_t i = 0; i < 4; ++i)
            r.u32(28 + 4 * i, s.args[i]);
        r.u32(44, s.saleKind).u32(48, s.flagNo).string(52, s.help);
    }
    return w.buildGbn();
}

inline std::vector<std::uint8_t> enemyTable(const std::vector<EnemyPlan>& enemies)
{
    Rtw w(false, 284);
    w.field(Rtw::kTypeString, 4).field(Rtw::kTypeString, 32).field(Rtw::kTypeString, 280);
    for (const EnemyPlan& s : enemies) {
        auto r = w.record();
        r.u32(0, s.key).u32(20, s.pictureId).string(280, s.battlePicture);
        if (!s.name.empty())
            r.string(4, s.name);
        else
            r.noString(4);
        if (!s.words.empty())
            r.string(32, s.words);
        else
            r.noString(32);
        r.u32(8, s.area).u32(12, s.variant).u32(16, s.number).u32(24, s.chara).u32(28, s.aiId);
        r.u32(44, s.ruleNumber).u32(48, s.ruleFlags).u16(52, s.ruleTime).u16(54, s.ruleValue10);
        for (std::uint32_t i = 0; i < 4; ++i)
            r.u8(56 + i, static_cast<std::uint8_t>(s.ruleBytes[i]));
        r.u32(60, s.choiceKind).u32(64, s.choiceItem);
        for (std::uint32_t i = 0; i < 3; ++i) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &s.choiceBonuses[i], 4);
            r.s32(68 + 8 * i, s.choiceValues[i]).u32(72 + 8 * i, bits);
        }
        r.u32(92, s.moneyBase).u32(96, s.pointsBase);
        for (std::uint32_t i = 0; i < 15; ++i) {
            const EnemyRewardPlan& e = s.rewards[i];
            r.u8(100 + 12 * i, static_cast<std::uint8_t>(e.rule)).u16(102 + 12 * i, static_cast<std::uint16_t>(e.threshold));
            r.u32(104 + 12 * i, e.id).u8(108 + 12 * i, e.count);
        }
    }
    return w.buildGbn();
}

inline std::vector<std::uint8_t> storeItemTable(const std::vector<StoreItemPlan>& items)
{
    Rtw w(false, 304);
    w.field(Rtw::kTypeString, 4);
    for (const StoreItemPlan& s : items) {
        auto r = w.record();
        r.u32(0, s.id).string(4, s.name).u32(8, s.value8);
        if (!s.packageName.empty())
            r.string(8, s.packageName);
        if (!s.help.empty())
            r.string(12, s.help);
        for (std::uint32_t i = 0; i < s.listA.size() && i < 20; ++i)
            r.u32(24 + 8 * i, s.listA[i].first).u32(28 + 8 * i, s.listA[i].second);
        for (std::uint32_t i = 0; i < s.listB.size() && i < 15; ++i)
            r.u32(184 + 8 * i, s.listB[i].first).u32(188 + 8 * i, s.listB[i].second);
    }
    return w.buildGbn();
}

inline std::vector<std::uint8_t> wordTable(const WordTable& table)
{
    Rtw w(false, table.recordSize);
    for (const std::vector<std::uint32_t>& words : table.records) {
        auto r = w.record();
        for (std::size_t i = 0; i < words.size() && 4 * (i + 1) <= table.recordSize; ++i)
            r.u32(static_cast<std::uint32_t>(4 * i), words[i]);
    }
    return w.buildGbn();
}

// A string table whose record n (and key n) holds text n; the records
// between hold no string.
inline std::vector<std::uint8_t> stringTable(const std::map<int, std::string>& texts)
{
    Rtw w(false, 12);
    w.field(Rtw::kType32, 4).field(Rtw::kTypeString, 8);
    int next = 0;
    for (const auto& [key, text] : texts) {
        for (; next < key; ++next)
            w.record().s32(4, next).noString(8);
        w.record().s32(4, key).string(8, text);
        next = key + 1;
    }
    return w.buildGst();
}

// Every table of the database. Tables left empty are written with no records.
struct Tables {
    std::vector<CardPlan> cards;
    std::vector<CardTextPlan> cardTexts;   // table 1 when given, else its word table
    std::vector<CardVoicePlan> cardVoices; // table 2 when given, else its word table
    std::vector<AbilityPlan> abilities;    // table 3 when given, else its word table
    std::vector<PackPlan> packs;
    std::vector<SeriesPlan> series; // table 6 when given, else its word table
    std::vector<WorldPlan> worlds;
    std::vector<MapPointPlan> mapPoints;
    std::vector<EventPlan> events;
    std::vector<RuleItemPlan> ruleItems;
    std::vector<MuseumPlan> museumCg, museumMovie;
    std::vector<TutorialPlan> tutorials; // table 18 when given, else its word table
    std::vector<ItemPlan> items;
    std::vector<EnemyPlan> enemies;
    std::vector<StoreItemPlan> storeItems;
    std::vector<RabCardPlan> rabCards;
    std::vector<EnemyAIPlan> enemyAIs; // table 15 when given, else its word table
    // Tables read by position: id -> words (ids 1, 2, 3, 4, 6, 7, 12, 13, 15, 17, 18, 19, 23).
    std::map<int, WordTable> wordTables;
    std::array<std::map<int, std::string>, 7> strings;

    // The file of table id (0..23).
    std::vector<std::uint8_t> table(int id) const
    {
        static const std::uint32_t kSizes[24] = {112, 12, 12, 100, 564, 852, 8,  8,  56, 16, 40, 192,
                                                  52,  20, 284, 804, 36,  12, 16, 4,  12, 12, 304, 8};
        switch (id) {
        case 0: return cardTable(cards);
        case 1:
            if (!cardTexts.empty())
                return cardTextTable(cardTexts);
            break;
        case 2:
            if (!cardVoices.empty())
                return cardVoiceTable(cardVoices);
            break;
        case 3:
            if (!abilities.empty())
                return abilityTable(abilities);
            break;
        case 4:
            if (!rabCards.empty()) {
                WordTable rab{564, {}};
                for (const RabCardPlan& plan : rabCards)
                    rab.records.push_back(rabCardWords(plan));
                return wordTable(rab);
            }
            break;
        case 15:
            if (!enemyAIs.empty()) {
                WordTable ai{804, {}};
                for (const EnemyAIPlan& plan : enemyAIs)
                    ai.records.push_back(enemyAIWords(plan));
                return wordTable(ai);
            }
            break;
        case 5: return packTable(packs);
        case 6:
            if (!series.empty())
                return seriesTable(series);
            break;
        case 8: return itemTable(items);
        case 9: return worldTable(worlds);
        case 10: return mapPointTable(mapPoints);
        case 11: return eventTable(events);
        case 14: return enemyTable(enemies);
        case 16: return ruleItemTable(ruleItems);
        case 18:
            if (!tutorials.empty())
                return tutorialTable(tutorials);
            break;
        case 20: return museumTable(museumCg);
        case 21: return museumTable(museumMovie);
        case 22: return storeItemTable(storeItems);
        default: break;
        }
        auto found = wordTables.find(id);
        return wordTable(found != wordTables.end() ? found->second : WordTable{kSizes[id], {}});
    }
};

} // namespace testsupport
