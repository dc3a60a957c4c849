/*
 * Puts the items, money, player, progress, roster and sound volumes into their starting state.
 * newGameSetup first empties the holdings through newGameClearHoldings and then writes the
 * starting values over them, so the order of the calls matters: later steps replace or read what
 * earlier ones left.
 */
#include "GameLayer/front/NewGame.h"

#include <initializer_list>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartnerRoster.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

void markCharactersAvailable()
{
    for (int c = 1; c <= 11; ++c)
        progSetCharaFlag(c, 1);
}

} // namespace

void newGameClearHoldings()
{
    // A box that does not exist is passed over; the stocks, wallet and player below are treated
    // alike.
    for (ItemBox* box : {itemGetBag(), itemGetStorage(), itemGetSaveBox()})
        if (box != nullptr)
            box->Clear();
    for (OptChrStock* stock : {optChrGetPartyStock(), optChrGetOwnedStock()})
        if (stock != nullptr)
            stock->Clear();
    if (Wallet* wallet = getMoneyCounter())
        wallet->Set(0);
    if (PC_CHR* player = chrGetPlayer())
        player->InitAsPlayer();
    markCharactersAvailable();
    growthResetTown();
    runReset();
}

void newGameSetup()
{
    newGameClearHoldings();
    // A debug start keeps the progress it was given.
    if (gameModeGetStartWord() == 0)
        progReset();
    runSetStartFloorId(1);
    runSetEntryPoint(0);
    // Marked again because progReset may have run since newGameClearHoldings marked them.
    markCharactersAvailable();
    rosterDefault();
    vorlanthRecordTable().Build();
    // The tuning values are floats and the cast drops any fraction: 1.9 would give 1.
    progSetCycle(static_cast<int>(paramGetFloat(204)));
    progSetDay(static_cast<int>(paramGetFloat(205)));
    progSetTownLimit(0);
    progSetClearCount(0);
    progSetTownVisits(0);
    progSetLevel(0);
    progSetLevel2(0);
    // Replaces the 0 that newGameClearHoldings put in the wallet.
    if (Wallet* wallet = getMoneyCounter())
        wallet->Set(static_cast<std::int64_t>(paramGetFloat(206)));
    growthGetState().SetHutCounter(0);
    // Read after the possible progReset, so the volumes follow the progress record as it now
    // stands.
    sndSetBgmVolume(progGetBgmVolume());
    sndSetVoiceVolume(progGetVoiceVolume());
    sndSetSeVolume(progGetSeVolume());
    playerSetup(1);
}
