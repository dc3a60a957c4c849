// The town ended while a screen it opened is still open: the screen is
// detached and goes on by itself, and neither its frames nor its close reach
// the town's freed work (held back from the heap, filled with a pattern and,
// under AddressSanitizer, poisoned until the screen has closed); the close
// reopens nothing.
#include "TownGame.h"

#include <cstring>
#include <string_view>

#include "GameLayer/LibraryRoom/EnemyDictionary.h"
#include "GameLayer/LibraryRoom/EventCgGallery.h"
#include "GameLayer/LibraryRoom/GameHelp.h"
#include "GameLayer/LibraryRoom/MovieGallery.h"
#include "GameLayer/LibraryRoom/PresentDictionary.h"
#include "GameLayer/blacksmith/Blacksmith.h"
#include "GameLayer/mainMenu/Option.h"
#include "GameLayer/mainMenu/Status.h"
#include "GameLayer/myRoom/EquipSetting.h"
#include "GameLayer/myRoom/ItemConsumption.h"
#include "GameLayer/myRoom/MainItemBox.h"
#include "GameLayer/myRoom/MrSoundTest.h"
#include "GameLayer/myRoom/OptChrSetting.h"
#include "GameLayer/myRoom/VorlanthInfo.h"
#include "GameLayer/town/Shop.h"
#include "GameLayer/town/ValleyHut.h"
#include "GameLayer/town/townAction/TownFeverAndRevenge.h"
#include "GameLayer/training/Strength.h"
#include "GameLayer/training/TrainingResult.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/TownSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TOWN_END_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define TOWN_END_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define TOWN_END_POISON(block, size) ((void)(block), (void)(size))
#define TOWN_END_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

using namespace towngame;

namespace {

constexpr std::uint8_t kPattern = 0xA5;

// While it lives, the free of one block (the town's work) is held back: the
// block stays out of the heap, so that nothing else is given it, filled with
// the pattern and poisoned. The guard's end hands it to the heap.
class FreedBlockWatch {
public:
    FreedBlockWatch(void* block, std::size_t size)
    {
        s_block = block;
        s_size = size;
        s_held = false;
        s_hooks = allocatorHooks();
        setAllocatorHooks(s_hooks.alloc, s_hooks.allocAligned, [](void* freed) {
            if (freed != nullptr && freed == s_block && !s_held) {
                s_held = true;
                std::memset(freed, kPattern, s_size);
                TOWN_END_POISON(freed, s_size);
                return;
            }
            s_hooks.free(freed);
        });
    }
    ~FreedBlockWatch()
    {
        setAllocatorHooks(s_hooks.alloc, s_hooks.allocAligned, s_hooks.free);
        if (s_held) {
            TOWN_END_UNPOISON(s_block, s_size);
            s_hooks.free(s_block);
        }
        s_block = nullptr;
        s_held = false;
    }
    FreedBlockWatch(const FreedBlockWatch&) = delete;
    FreedBlockWatch& operator=(const FreedBlockWatch&) = delete;

    static bool freed() { return s_held; }
    // The first byte that is no longer the pattern, -1 when none.
    static std::ptrdiff_t firstWritten()
    {
        TOWN_END_UNPOISON(s_block, s_size);
        const auto* bytes = static_cast<const std::uint8_t*>(s_block);
        std::ptrdiff_t written = -1;
        for (std::size_t i = 0; i < s_size && written < 0; ++i)
            if (bytes[i] != kPattern)
                written = static_cast<std::ptrdiff_t>(i);
        TOWN_END_POISON(s_block, s_size);
        return written;
    }

private:
    static inline void* s_block = nullptr;
    static inline std::size_t s_size = 0;
    static inline bool s_held = false;
    static inline AllocatorHooks s_hooks{};
};

bool townTaskRuns()
{
    TaskManager* manager = TaskRoots::manager;
    for (int i = 0; i < manager->getChildCount(TaskRoots::work); ++i)
        if (std::string_view(manager->getTaskName(manager->getChild(TaskRoots::work, i))) == "TownSetUpSub")
            return true;
    return false;
}

template <typename Work, Work* (*Get)()>
const void* workOf()
{
    return Get();
}

// A screen the town opens: the town state that opens it, the screen's work
// while it is open, whether the town's layout stays under it, and the key
// that closes it.
struct TownScreenCase {
    const char* name;
    std::uint32_t state;
    const void* (*work)();
    bool overTheTown;
    int closeKey;
};

const TownScreenCase kScreens[] = {
    {"shop", kTownStateOpenShop, workOf<ShopWork, shopGetWork>, false, kUsageBackspace},
    {"item consumption", kTownStateOpenItemConsumption, workOf<ItemConsumptionWork, mrItemConsumptionGetWork>, false,
     kUsageBackspace},
    {"training screen", kTownStateOpenTrainingScreen, workOf<StrengthWork, strengthGetWork>, false, kUsageBackspace},
    {"sound test", kTownStateOpenSoundTest, workOf<MrSoundTestWork, mrSoundTestGetWork>, false, kUsageBackspace},
    {"item box", kTownStateOpenItemBox, workOf<MainItemBoxWork, mainItemBoxGetWork>, false, kUsageBackspace},
    {"status", kTownStateOpenStatus, workOf<StatusWork, statusGetWork>, false, kUsageBackspace},
    {"equipment", kTownStateOpenEquipment, workOf<EquipSettingWork, mrEquipSettingGetWork>, false, kUsageBackspace},
    {"companions", kTownStateOpenCompanion, workOf<OptChrSettingWork, mrOptChrSettingGetWork>, false,
     kUsageBackspace},
    {"options", kTownStateOpenOptions, workOf<OptionWork, optionGetWork>, false, kUsageBackspace},
    {"help", kTownStateOpenHelp, workOf<GameHelpWork, gamehelpGetWork>, false, kUsageBackspace},
    {"blacksmith", kTownStateOpenBlacksmith, workOf<BlacksmithWork, blacksmithGetWork>, false, kUsageBackspace},
    {"present dictionary", kTownStateOpenPresentDictionary, workOf<PresentDictionaryWork, presentDictionaryGetWork>,
     false, kUsageBackspace},
    {"monster dictionary", kTownStateOpenMonsterDictionary, workOf<EnemyDictionaryWork, enemyDictionaryGetWork>, false,
     kUsageBackspace},
    {"CG gallery", kTownStateOpenCgGallery, workOf<CgGalleryWork, imageStillDictionaryGetWork>, false,
     kUsageBackspace},
    {"movie gallery", kTownStateOpenMovieGallery, workOf<MovieGalleryWork, moiveViewingGetWork>, false,
     kUsageBackspace},
    {"boss information", kTownStateOpenBossInformation, workOf<VorlanthInfoWork, mrVorlanthInfoGetWork>, false,
     kUsageBackspace},
    {"valley hut", kTownStateOpenValleyHut, workOf<ValleyHutWork, valleyHutGetWork>, false, kUsageBackspace},
    {"training result", kTownStateTrainingResult, workOf<TrainingResultWork, trainingResultGetWork>, true,
     kUsageReturn},
    // Entered with the town: the revenge notice of the day's start.
    {"revenge roulette", kTownStateFeverNotice, workOf<FeverWork, townFeverGetWork>, true, kUsageReturn},
};

class TownEnd : public TownTest, public ::testing::WithParamInterface<TownScreenCase> {};

TEST_P(TownEnd, UnderAScreenItOpenedDetachesTheScreenWhichClosesIntoNothingOfTheFreedWork)
{
    const TownScreenCase& screen = GetParam();
    progSetFlag(379); // the valley hut's first visit is over
    if (screen.state == kTownStateFeverNotice) {
        growthGetState().SetNoticeKind(2);
        ASSERT_TRUE(enterTown(false, kTownStateFeverNotice));
    } else {
        ASSERT_TRUE(enterTown());
        town()->state = screen.state;
        town()->frames = 0;
    }
    ASSERT_TRUE(slowFramesUntil([&] {
        return screen.work() != nullptr && (screen.overTheTown || townGetLayout() == nullptr);
    })) << "the town stayed in state " << townState();
    frames(10); // the screen on its layout, taking keys

    TownWork* work = town();
    FreedBlockWatch watch(work, sizeof(TownWork));
    testsupport::endTown();
    ASSERT_EQ(townGetWork(), nullptr);
    ASSERT_TRUE(FreedBlockWatch::freed()) << "the visit's end frees the town's work";
    EXPECT_EQ(FreedBlockWatch::firstWritten(), -1) << "the end itself";

    // The screen goes on by itself and closes as the player closes it.
    ASSERT_NE(screen.work(), nullptr) << "the screen outlives the town";
    for (int tries = 0; tries < 40 && screen.work() != nullptr; ++tries) {
        press({screen.closeKey});
        frames(6);
    }
    EXPECT_EQ(screen.work(), nullptr) << "the screen closed";
    frames(3);
    EXPECT_EQ(FreedBlockWatch::firstWritten(), -1) << "the screen's frames and its close";
    EXPECT_EQ(townGetWork(), nullptr) << "the close reopens no town";
    EXPECT_EQ(townGetLayout(), nullptr);
    EXPECT_FALSE(townTaskRuns());
}

INSTANTIATE_TEST_SUITE_P(EachScreen, TownEnd, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<TownScreenCase>& info) {
                             std::string name;
                             bool upper = true;
                             for (const char c : std::string_view(info.param.name)) {
                                 if (c == ' ') {
                                     upper = true;
                                     continue;
                                 }
                                 name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
                                 upper = false;
                             }
                             return name;
                         });

} // namespace
