// Avatars over a pack archive: the player avatar loads its changed parts on
// its "Load Avatar" threads and assembles with its weapon on the body's
// joint; faces swap; option avatars load one after another; failed models,
// motions and textures end every wait; the weapon rows and face tables.
#include "GameLayer/model/Avatar.h"

#include <gtest/gtest.h>

#include <string>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/model/ModelComposition.h"
#include "GameLayer/system/GameProgress.h"
#include "ModelFixtures.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "support/CompositionWriter.h"

namespace {

using namespace modeltest;

// The folder of character 1's parts, used both in table records and when names are set directly.
const char* const kPc01 = "/vorlanth/ModelPC/pc01";

// Checks the weapon rows by character, entry and size. A place without a weapon must give empty
// strings and not null, because EXPECT_STREQ tells the two apart.
TEST(AvatarTables, WeaponRows)
{
    struct Case {
        int chrId;
        int entry;
        bool small;
        const char* joint;
        const char* file;
    };
    const Case cases[] = {
        {1, 0, false, "weapon", "pc01_weapon_add.ism2"},
        {0, 0, false, "weapon", "pc01_weapon_add.ism2"},  // id 0 reads character 1
        {12, 0, true, "weapon", "pc01_weapon_s_add.ism2"}, // as does an id above 11
        {11, 0, false, "weapon", "pc01_weapon_add.ism2"},
        {2, 1, false, "", ""},
        {2, 2, false, "joint_wp_p", "pc02_weapon_open_add.ism2"},
        {4, 3, false, "l_weapon", "pc04_l_weapon_add.ism2"},
        {4, 3, true, "l_weapon", "pc04_free_l_weapon_s_add.ism2"},
        {7, 0, false, "l_weapon", "pc07_r_weapon_add.ism2"},
        {8, 2, true, "weapon_on", "pc08_weapon_open_s_add.ism2"},
        {10, 0, false, "", ""},
        {1, 4, false, "", ""},
        {1, -1, false, "", ""},
    };
    for (const Case& c : cases) {
        const AvatarWeaponEntry e = avatarWeaponEntry(c.chrId, c.entry, c.small);
        EXPECT_STREQ(e.joint, c.joint) << c.chrId << " entry " << c.entry;
        EXPECT_STREQ(e.file, c.file) << c.chrId << " entry " << c.entry;
    }
}

TEST(AvatarTables, FaceTextures)
{
    struct Case {
        int composition;
        int set;
        int expression;
        const char* path; // null: none
    };
    // A composition need not use its own folder: 0 and 11 read pc01 and 12 reads pc10, while 11
    // has its own death files for expressions 3 and 4. Set 1 answers for expression 4 but set 2
    // does not, and a composition, set or expression out of range gives no path.
    const Case cases[] = {
        {1, 1, 0, "/vorlanth/ModelPC/pc01/TEXTURE/pc01_face_c.tid"},
        {0, 1, 0, "/vorlanth/ModelPC/pc01/TEXTURE/pc01_face_c.tid"},
        {5, 1, 1, "/vorlanth/ModelPC/pc05/TEXTURE/skill.tid"},
        {11, 1, 0, "/vorlanth/ModelPC/pc01/TEXTURE/pc01_face_c.tid"},
        {11, 1, 3, "/vorlanth/ModelPC/pc01/TEXTURE/death_2.tid"},
        {11, 1, 4, "/vorlanth/ModelPC/pc01/TEXTURE/death_skill.tid"},
        {12, 1, 0, "/vorlanth/ModelPC/pc10/TEXTURE/pc10_face_c.tid"},
        {3, 2, 0, "/vorlanth/ModelPC/pc03/TEXTURE/death_s.tid"},
        {3, 2, 2, "/vorlanth/ModelPC/pc03/TEXTURE/damage_s.tid"},
        {3, 2, 4, nullptr},
        {13, 1, 0, nullptr},
        {-1, 1, 0, nullptr},
        {1, 1, 5, nullptr},
        {1, 3, 0, nullptr},
    };
    for (const Case& c : cases) {
        // The buffer starts as "x" so that a refused lookup is seen to write an empty string and
        // not just leave the old text.
        char path[128] = "x";
        EXPECT_EQ(avatarFacePath(c.composition, c.set, c.expression, path, sizeof path), c.path != nullptr)
            << c.composition << "/" << c.set << "/" << c.expression;
        EXPECT_STREQ(path, c.path != nullptr ? c.path : "");
    }
    // Indexed by composition: 3, 5, 7, 10 and 12 keep the face in texture slot 1, the others in
    // slot 0.
    const int slots[] = {0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1};
    for (int composition = 0; composition < 13; ++composition)
        EXPECT_EQ(avatarFaceTextureSlot(composition), slots[composition]) << composition;
    EXPECT_EQ(avatarFaceTextureSlot(13), 0);
}

TEST(AvatarTables, CompositionOfAPlayerCharacter)
{
    progSetTripResult(0, 0);
    EXPECT_EQ(avatarCompositionOf(0, true), 1);
    EXPECT_EQ(avatarCompositionOf(12, true), 1);
    EXPECT_EQ(avatarCompositionOf(10, true), 10);
    // A trip result of kind 5 changes character 10 alone, and only when the second argument is
    // true: 10 becomes 12, while 9 stays 9.
    progSetTripResult(5, 0);
    EXPECT_EQ(avatarCompositionOf(10, true), 12) << "character 10 after a trip result of kind 5";
    EXPECT_EQ(avatarCompositionOf(10, false), 10);
    EXPECT_EQ(avatarCompositionOf(9, true), 9);
    // The trip result is shared state, so it is put back for the tests that follow.
    progSetTripResult(0, 0);
    // An option avatar index out of range falls back to the first avatar, so callers get no null
    // there. A model slot out of range does give null, as slots end at 11.
    EXPECT_EQ(getOptAvatar(6), getOptAvatar(0));
    EXPECT_EQ(getOptAvatar(-1), getOptAvatar(0));
    EXPECT_EQ(getPlayerAvatar()->getModel(12), nullptr);
}

// Mounts the archive and starts each test with empty tables, character 1 as the player and avatars
// that hold nothing.
class AvatarTest : public ModelRendererTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mountAvatarArchive());
        ModelRendererTest::SetUp();
        compTablesReset();
        progSetTripResult(0, 0);
        chrGetPlayer()->chrId = 1;
        getPlayerAvatar()->reset();
        optAvatarsInit();
    }
    void TearDown() override
    {
        // Avatars are emptied before the base fixture is torn down, so their models go while what
        // they were loaded under is still there.
        optAvatarsReset();
        getPlayerAvatar()->reset();
        compTablesReset();
        ModelRendererTest::TearDown();
    }

    // Record i of both tables: composition i.
    static void loadTables(const std::vector<CompTestRecord>& records)
    {
        // Both tables get the same bytes, so a lookup finds the same record in either. An ASSERT
        // returns from this helper only; the calling test still runs on after a failure.
        const std::vector<std::uint8_t> bytes = compTable(records);
        ASSERT_TRUE(compLoadTableA(bytes.data(), static_cast<std::int32_t>(bytes.size())));
        ASSERT_TRUE(compLoadTableB(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    }
    static CompTestRecord character1(std::vector<std::string> motions = {"bend.anm"})
    {
        return compRecord(kPc01, "pc01.ism2", {}, motions);
    }
};

TEST_F(AvatarTest, ThePlayerAvatarLoadsOnItsThreadsAndAssembles)
{
    // The blank record fills place 0, because character 1 is composition 1 and is looked up at
    // index 1.
    loadTables({CompTestRecord{}, character1({"bend.anm", "none.anm"})});
    CAvatar& avatar = *getPlayerAvatar();
    // -1 marks a slot whose loaded part is not known. It differs from the requested 0 or 1, so the
    // first change has something to load.
    for (int slot : {0, 5, 6, 9})
        EXPECT_EQ(avatar.loaded()[slot], -1) << slot;
    EXPECT_FALSE(avatar.selectPartsForCharacter()) << "character 1 uses no fourth weapon";
    EXPECT_EQ(avatar.requested()[1], 1);
    EXPECT_EQ(avatar.requested()[2], 0);
    EXPECT_EQ(avatar.requested()[11], 1);
    int slot = -1;
    // Reports the first slot whose loaded word differs from the requested one. When none differs
    // it returns 0 and the slot comes back as 12, one past the last.
    EXPECT_EQ(avatar.isChanging(&slot), 1);
    EXPECT_EQ(slot, 0);

    avatar.change(0);
    EXPECT_FALSE(avatar.isLoaded());
    // The load runs on threads, so the test pumps until it ends. This is an ASSERT because the
    // checks below mean nothing before that.
    ASSERT_TRUE(pumpUntil([&] { return avatar.isLoaded(); }));
    EXPECT_EQ(avatar.isChanging(&slot), 0) << "slots 5-11 settle with the load";
    EXPECT_EQ(slot, 12);
    EXPECT_TRUE(avatar.getModel(0)->hasObject());
    EXPECT_TRUE(avatar.getModel(1)->hasObject());
    EXPECT_FALSE(avatar.getModel(2)->hasObject());
    EXPECT_TRUE(avatar.getModel(0)->isAnimationsLoaded());
    // Two motion names were given, and each has its bank.
    EXPECT_EQ(ism2ObjGetAnimationBankCount(avatar.getModel(0)->object()), 2u);
    EXPECT_STREQ(avatar.jointName(1), "weapon");
    EXPECT_STREQ(avatar.fileName(1), "pc01_weapon_add.ism2");
    EXPECT_EQ(avatar.faceSet(1)->loaded, 1);

    // Motion and colour are set before assembling; the checks after it find the body's animation
    // running and the colour on the weapon slot too.
    avatar.playMotion(0, 2, 1.0f);
    avatar.setColor(0.5f, 0.5f, 0.5f, 1.0f);
    avatar.assemble(1.0f);
    EXPECT_EQ(avatar.isAssembled(), 1);
    EXPECT_EQ(avatar.shownWord(), 1);
    EXPECT_EQ(avatar.getModel(0)->getAttachState(), 1);
    EXPECT_EQ(avatar.getModel(0)->getParent(), nullptr);
    EXPECT_EQ(avatar.getModel(1)->getParent(), avatar.getModel(0)) << "the weapon hangs on the body";
    EXPECT_FALSE(avatar.getModel(0)->isAnimationStopped());
    EXPECT_FLOAT_EQ(avatar.slotColor(1)[0], 0.5f);

    // Nothing differs: no reload.
    avatar.change(0);
    // Checked without pumping: when no slot differs, change starts no load and the avatar counts
    // as loaded at once, with its body kept.
    EXPECT_TRUE(avatar.isLoaded());
    EXPECT_TRUE(avatar.getModel(0)->hasObject());

    // Hiding unlinks the models but keeps them loaded, which is why the assemble below needs no
    // new change.
    avatar.hideAll();
    EXPECT_EQ(avatar.shownWord(), 0);
    EXPECT_EQ(avatar.getModel(1)->getAttachState(), 0);
    // Taken apart (a floor change hides it so): put together again, the body
    // is back in the scene with its weapon on it.
    EXPECT_EQ(avatar.isAssembled(), 0);
    avatar.assemble(1.0f);
    EXPECT_EQ(avatar.isAssembled(), 1);
    EXPECT_EQ(avatar.getModel(0)->getAttachState(), 1);
    EXPECT_EQ(avatar.getModel(1)->getParent(), avatar.getModel(0));

    // The reset forgets the loaded body, so the same parts load again.
    avatar.reset();
    EXPECT_FALSE(avatar.getModel(0)->hasObject());
    EXPECT_EQ(avatar.faceSet(1)->loaded, 0);
    EXPECT_EQ(avatar.isChanging(&slot), 1);
    EXPECT_EQ(slot, 0);
}

TEST_F(AvatarTest, FaceExpressionsSwapTheFaceTexture)
{
    loadTables({CompTestRecord{}, character1()});
    CAvatar& avatar = *getPlayerAvatar();
    avatar.change(0);
    ASSERT_TRUE(pumpUntil([&] { return avatar.isLoaded(); }));
    CMdlFacial::FaceSet& face = *avatar.faceSet(1);
    // The face set draws on the body model, so it can only point there once the body is loaded.
    ASSERT_EQ(face.target, avatar.getModel(0));
    EXPECT_EQ(face.textureSlot, 0);
    EXPECT_TRUE(gptTextureIsDrawable(face.textures[1]));
    EXPECT_TRUE(gptTextureIsFailed(face.textures[2])) << "a damaged texture settles too";

    avatar.setExpression(1, 1);
    EXPECT_EQ(face.expression, 1);
    // An expression out of range is refused and the one before it stays.
    avatar.setExpression(1, 5);
    EXPECT_EQ(face.expression, 1) << "no expression 5";
    avatar.setExpression(1, 2);
    EXPECT_EQ(face.expression, 2) << "stored, though its texture failed and is not bound";
    // No face path exists for set 3, so this call only has to return without harm.
    avatar.setExpression(3, 0);
    // Releasing clears the textures and the loaded word but leaves the set itself in the avatar,
    // so the reference can still be read.
    avatar.releaseFaceSet(1);
    EXPECT_EQ(face.textures[1], nullptr);
    EXPECT_EQ(face.loaded, 0);
}

// A missing or damaged body, a motion list that does not fit, a name that
// does not fit: every wait ends and the slot stays empty.
TEST_F(AvatarTest, FailedPartsEndEveryWait)
{
    // With the folder and the body these 33 motions make 35 entries, which fit a record's 37. It
    // is the avatar's own motion list that is too short for them.
    std::vector<std::string> many(33, "bend.anm");
    CompTestRecord longName = character1();
    // Entry 1 is the body, after the folder. The name has 36 characters, which a record's 48 bytes
    // can hold, so the refusal comes from the avatar's shorter name.
    longName.entries[1].name = "a_body_file_name_of_forty_chars.ism2";
    // The place in the list is the character id used below: 1 and 4 name bodies that fail to load,
    // 2 has too many motions and 3 has the long name.
    loadTables({CompTestRecord{}, compRecord("/vorlanth/ModelPC/pc02", "pc02.ism2", {}, {}), character1(many),
                longName, compRecord(kPc01, "none.ism2", {}, {})});
    CAvatar& avatar = *getPlayerAvatar();
    for (int chrId : {1, 2, 3, 4}) {
        SCOPED_TRACE(chrId);
        chrGetPlayer()->chrId = static_cast<std::uint16_t>(chrId);
        // Without the reset the words settled by the character before could match the new request,
        // and nothing would be loaded.
        avatar.reset();
        avatar.selectPartsForCharacter();
        avatar.change(0);
        ASSERT_TRUE(pumpUntil([&] { return avatar.isLoaded(); }));
        EXPECT_FALSE(avatar.getModel(0)->hasObject());
        // Settled words keep a failed part from being asked for again. The slot pointer may be
        // null when only the answer is wanted.
        EXPECT_EQ(avatar.isChanging(nullptr), 0) << "the words settle all the same";
    }
}

TEST_F(AvatarTest, DirectModeLoadsTheNamesInPlace)
{
    // No tables are loaded in this test, so the body can only come from the folder and file name
    // set here.
    CAvatar& avatar = *getPlayerAvatar();
    ASSERT_TRUE(avatar.setFolder(0, kPc01));
    ASSERT_TRUE(avatar.setFileName(0, "pc01.ism2"));
    // A name of 32 characters is too long; the call returns false and the slot's name stays empty.
    EXPECT_FALSE(avatar.setFileName(1, "a_weapon_file_name_of_32_chars.i"));
    EXPECT_STREQ(avatar.fileName(1), "");
    // The pointers are all null, but the count of 33 is already more than the list takes.
    const char* motions[33] = {};
    EXPECT_FALSE(avatar.setMotionNames(0, motions, 33));
    avatar.change(1);
    ASSERT_TRUE(pumpUntil([&] { return avatar.isLoaded(); }));
    EXPECT_TRUE(avatar.getModel(0)->hasObject());
    EXPECT_FALSE(avatar.getModel(0)->isAnimationsLoaded()) << "no motions named";
}

TEST_F(AvatarTest, OptionAvatarsLoadOneAfterAnother)
{
    loadTables({CompTestRecord{}, character1()});
    // Support slots 0 and 2 hold character 1 in the party (active); slot 1
    // is empty.
    for (int slot : {0, 2}) {
        chrGetSupport(slot)->chrId = 1;
        chrGetSupport(slot)->SetActive(1);
    }
    chrGetGhost()->chrId = 1;

    // Fills in composition and requested parts for the party members, so it must come before the
    // change. A support slot that is not active gets composition -1.
    optAvatarsSelectParts();
    for (int slot : {0, 2}) {
        EXPECT_EQ(getOptAvatar(slot)->composition, 1) << "character 1's composition";
        EXPECT_EQ(getOptAvatar(slot)->requested()[1], 1) << "its small weapon row names slot 1";
        EXPECT_EQ(getOptAvatar(slot)->requested()[2], 0) << "and no other";
    }
    EXPECT_EQ(getOptAvatar(1)->composition, -1) << "slot 1 is not in the party";
    optAvatarsChange();
    // Done is reported once for the whole batch, when the last avatar in the queue has ended its
    // load.
    ASSERT_TRUE(pumpUntil([] { return optAvatarsChangeDone(); }));
    EXPECT_TRUE(getOptAvatar(0)->getModel(0)->hasObject());
    EXPECT_TRUE(getOptAvatar(0)->getModel(1)->hasObject());
    EXPECT_TRUE(getOptAvatar(2)->getModel(1)->hasObject());
    // Option avatars take the small weapon file, where the player avatar takes
    // pc01_weapon_add.ism2.
    EXPECT_STREQ(getOptAvatar(2)->fileName(1), "pc01_weapon_s_add.ism2");
    EXPECT_FALSE(getOptAvatar(1)->getModel(0)->hasObject());
    EXPECT_EQ(getOptAvatar(5)->faceSet(2)->loaded, 1) << "the ghost's faces";
    EXPECT_TRUE(gptTextureIsDrawable(getOptAvatar(5)->faceSet(2)->textures[0]));

    optAvatarsChange();
    EXPECT_TRUE(optAvatarsChangeDone()) << "nothing more until a reset";
    optAvatarsAssemble();
    EXPECT_EQ(getOptAvatar(2)->getModel(1)->getParent(), getOptAvatar(2)->getModel(0));
    optAvatarsHideAll();
    EXPECT_EQ(getOptAvatar(2)->shownWord(), 0);

    // One avatar on its own thread: only changed slots load.
    optAvatarInit(1);
    getOptAvatar(1)->composition = 1;
    optAvatarSelectParts(1, 1, 1);
    ASSERT_TRUE(optAvatarChange(1));
    EXPECT_FALSE(optAvatarChange(1)) << "a load is running";
    ASSERT_TRUE(pumpUntil([] { return getOptAvatar(1)->isLoaded(); }));
    EXPECT_TRUE(getOptAvatar(1)->getModel(1)->hasObject());
    optAvatarsReset();
    // The reset also clears the batch's done state, so that a later change loads again.
    EXPECT_FALSE(optAvatarsChangeDone());
    EXPECT_EQ(getOptAvatar(1)->composition, -1);
    EXPECT_FALSE(getOptAvatar(1)->getModel(0)->hasObject());
    // The support records are shared and TearDown does not touch them, so the slots are taken out
    // of the party here.
    for (int slot : {0, 2})
        chrGetSupport(slot)->SetActive(0);
}

} // namespace
