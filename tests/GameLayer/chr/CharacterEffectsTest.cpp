#include "CharacterFixture.h"

#include "GameLayer/dungeon/TurnPhaseCtrl.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class CharacterEffects : public CharacterWorld {
protected:
    CharacterEffects()
    {
        loadSkillTable();
        // Character 4 is great boss 1; character 5 an ordinary enemy.
        std::vector<testsupport::StatusRecordFields> records(6);
        records[4].bossIndex = 1;
        status_ = testsupport::statusTable(records);
        EXPECT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));
        player.SetKind(kChrPlayer);
        player.SetChrId(1);
        player.SetCapacity(300);
        support.SetKind(kChrSupport);
        support.SetChrId(2);
        support.SetCapacity(8);
        shown.clear();
    }

    PC_CHR& player = *chrGetPlayer();
    SUP_CHR& support = *chrGetSupport(0);
    std::vector<std::uint8_t> status_;
};

} // namespace

TEST_F(CharacterEffects, AnAddedEffectStartsItsVisualOnTheCharacter)
{
    EXPECT_TRUE(player.AddEffect(10, 20, 3, 2));
    EXPECT_THAT(shown.lines(), ElementsAre("effect+ 10 player"));
    EXPECT_EQ(shown.currentChr(), nullptr);
    shown.clear();
    EXPECT_TRUE(player.AddEffect(3, 5, 3, 2)); // an ailment: the player's voice 21 first
    EXPECT_THAT(shown.lines(), ElementsAre("voice speaker 1 21 1000", "effect+ 3 player"));
    shown.clear();
    EXPECT_TRUE(player.RemoveEffect(10));
    EXPECT_THAT(shown.lines(), ElementsAre("effect- 10 none", "effect- 10 player"));
}

TEST_F(CharacterEffects, ResistanceByKind)
{
    // The player's weapon guards against poison (code 9) at the first slot
    // holding it: a roll of 39 is below parameter 183 = 40, 40 is not.
    player.GetWeapon() = item(1, {9});
    setParam(183, 40);
    const int rolls[] = {39, 40};
    mgsRandTestQueue(rolls, 2);
    EXPECT_FALSE(player.AddEffect(3, 5, 3, 3));
    EXPECT_TRUE(player.AddEffect(3, 5, 3, 3));
    EXPECT_TRUE(player.AddEffect(6, 5, 3, 3)); // the weapon does not guard against 6

    // A support holding skill 89 refuses effects 7 and 9 and accepts 8.
    support.AddSkill(89);
    EXPECT_FALSE(support.AddEffect(7, 1, 3, 2));
    EXPECT_FALSE(support.AddEffect(9, 1, 3, 2));
    EXPECT_TRUE(support.AddEffect(8, 1, 3, 2));
    support.AddSkill(85);
    EXPECT_FALSE(support.AddEffect(3, 1, 3, 2));

    // A great-boss enemy takes an ailment for 3 turns on the turn key.
    CHR_BASE& boss = enemy(0, 4, 100, 100);
    EXPECT_TRUE(boss.AddEffect(6, 1, 10, 3));
    EXPECT_EQ(boss.GetEffectTurns(6), 3);
    EXPECT_EQ(boss.GetEffectClearKey(6), 2);
    EXPECT_TRUE(boss.AddEffect(10, 1, 10, 3)); // not an ailment: as given
    EXPECT_EQ(boss.GetEffectTurns(10), 10);
    CHR_BASE& common = enemy(1, 5, 100, 100);
    EXPECT_TRUE(common.AddEffect(6, 1, 10, 3));
    EXPECT_EQ(common.GetEffectTurns(6), 10);

    // A record of no kind takes nothing.
    CHR_BASE& empty = *mapGetChrSlot(2);
    EXPECT_FALSE(empty.AddEffect(10, 1, 3, 2));
}

TEST_F(CharacterEffects, ThePlayersOwnPhaseAddsATurn)
{
    // The turn order in the player's phase: its turn has not ended.
    TurnPhaseCtrl::Init(TurnCallbacks{});
    TurnPhaseCtrl::Reset(false);
    TurnPhaseCtrl::Update();
    ASSERT_TRUE(TurnPhaseCtrl::IsPhase(1));
    EXPECT_TRUE(player.AddEffect(10, 1, 3, 2));
    EXPECT_EQ(player.GetEffectTurns(10), 4);
    EXPECT_TRUE(player.AddEffect(12, 1, 3, 3));
    EXPECT_EQ(player.GetEffectTurns(12), 3);
    // On to the enemies' phase: the player's and the party's end at once.
    TurnCallbacks quick;
    quick.playerDone = [] { return true; };
    quick.partyDone = [] { return true; };
    TurnPhaseCtrl::Init(quick);
    TurnPhaseCtrl::Reset(false);
    TurnPhaseCtrl::Update();
    ASSERT_TRUE(TurnPhaseCtrl::IsPhase(3));
    EXPECT_TRUE(player.AddEffect(14, 1, 3, 2));
    EXPECT_EQ(player.GetEffectTurns(14), 3);
    EXPECT_TRUE(support.AddEffect(10, 1, 3, 2));
    EXPECT_EQ(support.GetEffectTurns(10), 3);
    TurnPhaseCtrl::Init(TurnCallbacks{});
    TurnPhaseCtrl::Reset(false);
}

TEST_F(CharacterEffects, TheLastAilmentEndingPlaysVoice22)
{
    CHR_BASE& foe = enemy(0, 5, 100, 100);
    shown.name(&foe, "foe");
    struct Case {
        CHR_BASE* chr;
        const char* voice;
    } cases[] = {{&player, "voice speaker 1 22 1000"}, {&support, "voice support 2 22 1000"},
                 {&foe, "voice data 5 22 1000"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.chr->AddEffect(6, 1, 1, 2));
        ASSERT_TRUE(c.chr->AddEffect(13, 1, 2, 2)); // a second ailment lasts a tick longer
        shown.clear();
        c.chr->TickEffects(2);
        EXPECT_THAT(shown.lines("voice"), IsEmpty());
        c.chr->TickEffects(2);
        EXPECT_THAT(shown.lines("voice"), ElementsAre(c.voice));
    }
}

TEST_F(CharacterEffects, ListedVisualsWaitUntilStarted)
{
    for (int id = 1; id <= 32; ++id)
        support.pendingVisuals[id - 1] = static_cast<std::uint8_t>(id);
    support.pendingVisualCount = 32;
    EXPECT_TRUE(support.AddEffectListed(16, 1, 3, 2)); // active, but not listed: the list is full
    EXPECT_EQ(support.GetPendingVisualCount(), 32);

    support.pendingVisualCount = 0;
    EXPECT_TRUE(support.AddEffectListed(12, 1, 3, 2));
    EXPECT_TRUE(support.AddEffectListed(14, 1, 3, 2));
    EXPECT_TRUE(support.AddEffectListed(10, 1, 3, 2));
    EXPECT_TRUE(support.RemoveEffect(14)); // leaves the list too
    shown.clear();
    support.StartListedEffects();
    EXPECT_THAT(shown.lines(), ElementsAre("effect+ 12 support0", "effect+ 10 support0"));
    EXPECT_EQ(support.GetPendingVisualCount(), 0);

    shown.clear();
    support.RefreshEffectVisuals(); // icons of the active effects, lowest first
    EXPECT_THAT(shown.lines(), ElementsAre("effect+ 10 support0", "effect+ 12 support0", "effect+ 16 support0"));
}

TEST_F(CharacterEffects, ClearingAllEffectsStopsTheRegisteredHandles)
{
    player.handles[2] = 17;
    player.handles[9] = 40;
    player.extraActions = 2;
    ASSERT_TRUE(player.AddEffect(10, 1, 3, 2));
    shown.clear();
    chrClearAllEffects(player);
    EXPECT_THAT(shown.lines(), ElementsAre("effect stop 17", "effect stop 40"));
    EXPECT_FALSE(player.HasEffect(10));
    EXPECT_EQ(player.extraActions, 0);
    EXPECT_EQ(player.handles[2], -1);
}
