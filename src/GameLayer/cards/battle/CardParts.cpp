/*
 * Binds part numbers to the functions that run them, so that a part shift can find them; title,
 * config and deck parts are entered here directly, while the other modules are called to register
 * their own.
 */
#include "GameLayer/cards/battle/CardParts.h"

#include "GameLayer/GameConfig/ConfigPart.h"
#include "GameLayer/cards/VxWorldmap.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/DeckPart.h"
#include "GameLayer/cards/battle/EventPart.h"
#include "GameLayer/cards/battle/SavePart.h"
#include "GameLayer/cards/battle/TitlePart.h"
#include "GameLayer/cards/battle/TryPart.h"
#include "GameLayer/system/PartShift.h"

void cardRegisterParts()
{
    cardRegisterSaveParts();
    partRegisterEntry(kPartCardTitle, titlePartEntry);
    partRegisterEntry(kPartConfig, configPartEntry);
    batRegisterPart();
    tryRegisterPart();
    eventPartRegister();
    vxWorldmapRegister();
    // All six deck numbers share one entry function, deckPartEntry.
    for (std::int32_t part : {kPartDeckChoose, kPartDeckEdit, kPartDeckNew, kPartDeckRename, kPartDeckDelete,
                              kPartDeckLayout})
        partRegisterEntry(part, deckPartEntry);
}
