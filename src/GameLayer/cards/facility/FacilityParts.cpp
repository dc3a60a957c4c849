/*
 * Fills the part shift's table with the facilities' entry functions, some directly by part number
 * and the others through their modules' own register functions.
 */
#include "GameLayer/cards/facility/FacilityParts.h"

#include "GameLayer/cards/ItemRoom/VxItemRoom.h"
#include "GameLayer/cards/Kosuri/KosuriShop.h"
#include "GameLayer/cards/Museum/VxMuseum.h"
#include "GameLayer/cards/facility/VxBasemap.h"
#include "GameLayer/cards/facility/VxCardgym.h"
#include "GameLayer/cards/facility/VxCardshop.h"
#include "GameLayer/cards/facility/VxOnlineShop.h"
#include "GameLayer/cards/facility/VxSmallFacilities.h"
#include "GameLayer/system/PartShift.h"

// Only registers and opens nothing; each entry function is kept for a later shift to its part
// number.
void vxRegisterFacilityParts()
{
    partRegisterEntry(kPartBasemap, VxExecBasemap);
    partRegisterEntry(kPartCardgym, VxExecCardgym);
    partRegisterEntry(kPartCardshop, VxExecCardshop);
    partRegisterEntry(kPartNetroom, VxExecNetroom);
    partRegisterEntry(kPartTensou, VxExecTensou);
    partRegisterEntry(kPartMuseum, VxExecMuseum);
    // The museum is registered in both ways: its main part above, and its module's own function
    // here.
    vxRegisterKosuriParts();
    vxRegisterMuseumParts();
    vxRegisterItemRoomParts();
    vxRegisterOnlineShopParts();
}
