/*
 * Runs the scratch shop and the scratch-only part as tasks whose step functions move a small state
 * machine forward by at most a few steps per frame. A step number in the work picks the state, and
 * sub-screens are opened in one state and polled in the next. The shop loops from card selection
 * through payment, scratch, transformation and success screen back to card selection, while the
 * other part goes through once. When a step function returns 1, its task wrapper calls leave(),
 * which resets the view and returns to the part beneath.
 */
#include "GameLayer/cards/Kosuri/KosuriShop.h"

#include "GameLayer/cards/BgEffect.h"
#include "GameLayer/cards/Kosuri/KosuriSuccess.h"
#include "GameLayer/cards/ScreenRotate.h"
#include "GameLayer/cards/ShopBuy/CardSerectRight.h"
#include "GameLayer/cards/ShopBuy/ShopBuy.h"
#include "GameLayer/cards/Utility/VxCardList.h"
#include "GameLayer/front/PartTask.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/sound/GameSound.h"

namespace {

constexpr std::int32_t kKosuriShopTaskPriority = -4500;
constexpr std::int32_t kShopMusic = 21;
constexpr const char* kBackground = "/Kosuri/MonsterSelectBG.CL3";

std::int32_t leave();

std::int32_t shopStep(void* work)
{
    return VxKosuriShopStep(static_cast<KosuriShopWork*>(work)) == 1 ? leave() : kPartStepContinue;
}
std::int32_t onlyStep(void* work)
{
    return VxKosuriOnlyStep(static_cast<KosuriOnlyWork*>(work)) == 1 ? leave() : kPartStepContinue;
}

// The card is looked up once before the first step, because the scratch start, the transformation
// and the success screen all read it from the work.
void onlyInit(void* work) { static_cast<KosuriOnlyWork*>(work)->card = dbGetCardRootById(kKosuriOnlyCard); }

// No init function is given, so the shop counts on its work starting with step 0; the card, deck
// and count are filled in by the steps before they are read.
const PartTaskPlan kShopPlan = {"VxExecKosuriShop", kKosuriShopTaskPriority, sizeof(KosuriShopWork),
                                "Root\\GameLayer\\Member\\kavrell\\KosuriShop\\KosuriShop", nullptr, shopStep};
const PartTaskPlan kOnlyPlan = {"VxExecKosuriOnly", kKosuriShopTaskPriority, sizeof(KosuriOnlyWork),
                                "Root\\GameLayer\\Member\\kavrell\\KosuriOnly\\KosuriOnly", onlyInit, onlyStep};

// The deck and stock functions take a card's row index, while the work keeps a pointer to its
// record.
std::int32_t row(const std::uint8_t* card) { return dbGetCardRootIndexOf(card); }

// The part's end: the view upright again and back to the part beneath.
std::int32_t leave()
{
    vxRotatedView = 0;
    partReturn();
    return kPartStepEndNoShift;
}

} // namespace

std::int32_t VxKosuriShopStep(KosuriShopWork* work)
{
    switch (work->step) {
    case 0:
        gamePlayBGM(kShopMusic);
        VxSetBgEffect(kBgEffectScreenSlot, kBackground);
        work->step = 100;
        break;
    case 100:
        VxDeckSelectOpen(&work->deckSelect, kDeckSelectScratch, 0);
        work->step = 110;
        break;
    case 110:
        switch (VxLinkResult(&work->deckSelect.header)) {
        case kDeckSelectChosen:
            // The list position is cleared only when a deck or the stock is newly chosen, so later
            // rounds in the same deck reopen the panel where the player left it.
            tiListClearPosition(&work->saved);
            work->deck = VxDeckSelectGetDeck(&work->deckSelect);
            work->step = 200;
            break;
        case kDeckSelectStock:
            tiListClearPosition(&work->saved);
            work->deck = -1;
            work->step = 200;
            break;
        case kDeckSelectCancelled:
            work->step = 10000;
            break;
        default:
            break;
        }
        break;
    case 200:
        // The success screen starts its own music, so the shop's track is asked for again on every
        // return to the card selection.
        gamePlayBGM(kShopMusic);
        VxCardSerectRightOpen(kCardSerectScratch, work->deck, &work->saved);
        work->step = 210;
        break;
    case 210: {
        std::int32_t id = -1, count = 0;
        std::uint32_t flags = 0;
        const std::int32_t answer = VxCardSerectRightPoll(&id, &count, &flags);
        if (answer == kCardSerectChosen && id > 0) {
            work->card = dbGetCardRootById(static_cast<std::uint32_t>(id));
            work->count = count;
            // A skipped scratch goes straight to the transformation, which also passes by the
            // trophy count made for a won play.
            work->step = (flags & kShopBuySkipped) != 0 ? 400 : 300;
        } else if (answer != 1) {
            work->step = 100; // back, or a panel that could not open
        }
        break;
    }
    case 300:
        // The return value is not needed here: a refused start leaves finalResult at -1, and the
        // fall-through reads that in the same frame and moves on to step 500.
        VxExecKosuri(&work->scratch, work->card, 0);
        work->step = 310;
        [[fallthrough]];
    case 310:
        if (work->scratch.finalResult == -1) {
            work->step = 500;
        } else if (work->scratch.finalResult == 1) {
            VxTrophyCountParam4();
            work->step = 400;
        }
        break;
    case 400:
        VxSetBgEffect(kBgEffectScreenSlot, nullptr);
        // A deck of -1 stands for the loose stock, so the sign decides which collection gives up
        // the copies.
        if (work->deck < 0)
            VxStockTransform(row(work->card), work->count);
        else
            VxDeckTransform(row(work->card), work->deck, work->count);
        VxKosuriSuccessOpen(work->card);
        work->step = 410;
        break;
    case 410: {
        // A screen that never opened (a card without its transformed card) answers 0: nothing to wait for.
        const std::int32_t answer = VxKosuriSuccessPoll();
        if (answer != 1)
            work->step = 500;
        break;
    }
    case 500:
        // Lost plays, won plays and skipped ones all end here, so plays counts each of them. The
        // view is set upright before the selection panel opens again.
        VxTrophyCheckParams4And5();
        ++work->plays;
        vxRotatedView = 0;
        work->step = 200;
        VxSetBgEffect(kBgEffectScreenSlot, kBackground);
        break;
    case 10000:
        VxSetBgEffect(kBgEffectScreenSlot, nullptr);
        return 1;
    default:
        break;
    }
    return 0;
}

std::int32_t VxKosuriOnlyStep(KosuriOnlyWork* work)
{
    switch (work->step) {
    case 0:
        // A refused start would be refused again every frame: the part ends instead.
        if (VxExecKosuri(&work->scratch, work->card, kKosuriUntimed) < 0) {
            diagPrint("VxExecKosuriOnly : the scratch of card %u was refused\n", kKosuriOnlyCard);
            work->step = 10000;
            break;
        }
        work->step = 310;
        [[fallthrough]];
    case 310:
        // A lost play starts over from step 0 with a fresh scratch, so this part ends after a win
        // or a refused start, not after a loss.
        if (work->scratch.finalResult == -1)
            work->step = 0;
        else if (work->scratch.finalResult == 1)
            work->step = 400;
        break;
    case 400: {
        // The first deck in use that holds the card; decks without it (empty ones too) are passed over.
        std::int32_t holder = -1;
        // The holder test stops the search at the first match: if decks 0 and 1 lack the card and
        // deck 2 has it, holder becomes 2 and deck 3 is not looked at.
        for (std::int32_t deck = 0; deck < kVxDeckCount && holder < 0; ++deck)
            if (VxDeckCountCard(deck, row(work->card)) > 0)
                holder = deck;
        if (holder >= 0)
            VxDeckTransform(row(work->card), holder, 1);
        else
            VxStockTransform(row(work->card), 1);
        VxKosuriSuccessOpen(work->card);
        work->step = 410;
        break;
    }
    case 410:
        if (VxKosuriSuccessPoll() != 1)
            work->step = 10000;
        break;
    case 10000:
        return 1;
    default:
        break;
    }
    return 0;
}

KosuriShopWork* VxKosuriShopGetWork() { return static_cast<KosuriShopWork*>(partTaskWork(kShopPlan)); }
KosuriOnlyWork* VxKosuriOnlyGetWork() { return static_cast<KosuriOnlyWork*>(partTaskWork(kOnlyPlan)); }

// The argument and object belong to the part entry's signature and are ignored; the plan carries
// what the task needs.
bool VxExecKosuriShop(std::int32_t, void*) { return partTaskStart(kShopPlan); }
bool VxExecKosuriOnly(std::int32_t, void*) { return partTaskStart(kOnlyPlan); }

void vxRegisterKosuriParts()
{
    partRegisterEntry(kPartKosuriShop, VxExecKosuriShop);
    partRegisterEntry(kPartKosuriOnly, VxExecKosuriOnly);
}
