// The add-on adaptation in the real frame loop: the add-ons switched on that
// the game has not received are given, those switched off that it has are
// taken back, each after its message, in add-on order; an add-on whose
// contents do not all fit stays pending; then the town, or the prepare menu
// for a save made there.
#include "RoadGame.h"

#include <algorithm>
#include <string>

#include "GameLayer/front/Addon.h"
#include "GameLayer/front/AddonState.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/system/SystemData.h"
#include "support/ByteWriter.h"
#include "support/HoldingEntries.h"

using namespace roadgame;

namespace {

using testsupport::Entries;
using testsupport::entries;

constexpr std::uint16_t kHerb = 100;

class AddonAdaptation : public RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        ASSERT_TRUE(loadPlainItems());
        // Add-on 0 gives two herbs, add-on 1 one, add-on 2 two.
        testsupport::ByteWriter contents;
        contents.u16(0).u16(kAddonItem).u16(kHerb).u16(2);
        contents.u16(1).u16(kAddonItem).u16(kHerb).u16(1);
        contents.u16(2).u16(kAddonItem).u16(kHerb).u16(2);
        ASSERT_TRUE(addonLoadContents(contents.bytes().data(), static_cast<std::int32_t>(contents.bytes().size())));
    }
    void TearDown() override
    {
        addonContentsReset();
        for (int i = 0; i < 9; ++i)
            sysDataClearFlag(i);
        addonClearSwitches();
        RoadTest::TearDown();
    }
};

struct AdaptationCase {
    const char* name;
    std::vector<int> switchedOn;
    std::vector<int> givenBefore;
    bool boxesFull; // neither the storage nor the bag can take two more herbs
    int saveKind;
    std::vector<std::string> messages;
    std::vector<int> givenAfter;
    Entries storageAfter;
    int markA;
    int nextPart;
};

TEST_F(AddonAdaptation, SwitchedAddonsAreGivenOrTakenBackAfterTheirMessagesThenTheGameGoesOn)
{
    const std::vector<AdaptationCase> cases = {
        {"every switch matches its given-flag: nothing to say", {1}, {1}, false, 0, {}, {1}, {{kHerb, 5}}, 0, 80},
        {"add-on 0 off but given, add-on 1 on: taken back, then given with its mark",
         {1}, {0}, false, 0, {"Add-on 0 taken back.", "Add-on 1 given."}, {1}, {{kHerb, 4}}, 1, 80},
        {"contents that do not fit: the add-on stays pending; a save from the prepare menu returns there",
         {2}, {}, true, 1, {"Add-on 2 given."}, {}, {{kHerb, ItemBox::kStackLimit - 1}}, 0, 81},
    };
    for (const AdaptationCase& c : cases) {
        SCOPED_TRACE(c.name);
        progReset();
        addonSetMarkA(0);
        itemGetBag()->Clear();
        itemGetStorage()->Clear();
        if (c.boxesFull) {
            itemGetStorage()->AddById(kHerb, false, ItemBox::kStackLimit - 1);
            itemGetBag()->AddById(kHerb, false, ItemBox::kStackLimit);
        } else {
            itemGetStorage()->AddById(kHerb, false, 5);
        }
        for (int i = 0; i < 9; ++i)
            sysDataClearFlag(i);
        for (int i : c.switchedOn)
            sysDataSetFlag(i);
        addonClearSwitches();
        addonRefreshSwitches();
        for (int i : c.givenBefore)
            progSetFlag(addonFacts(i).givenFlag);
        progSetSaveKind(c.saveKind);

        partShift(88, 0, nullptr);
        std::vector<std::string> shown;
        while (shown.size() < c.messages.size()) {
            shown.push_back(boxText());
            ASSERT_TRUE(answer(false));
        }
        int framesRun = 0;
        ASSERT_TRUE(framesUntil([&] {
            ++framesRun;
            return partGetCurrent() != 88;
        }));
        if (c.messages.empty()) {
            // The task is made in the first frame; the plan clears its queue in
            // the second and in the third finds nothing to do: the part goes on.
            EXPECT_EQ(framesRun, 3);
        }
        EXPECT_EQ(VxMessageBoxGetWork(), nullptr);
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(partGetCurrent(), c.nextPart);
        EXPECT_EQ(progGetSaveKind(), 0);
        for (int i = 0; i < 9; ++i) {
            const bool given = std::find(c.givenAfter.begin(), c.givenAfter.end(), i) != c.givenAfter.end();
            EXPECT_EQ(progTestFlag(addonFacts(i).givenFlag) != 0, given) << "add-on " << i;
        }
        EXPECT_EQ(entries(*itemGetStorage()), c.storageAfter);
        EXPECT_EQ(addonGetMarkA(), c.markA);
    }
}

} // namespace
