// The road the card gym and the card shop share into their card pack
// screen and back: behind the cover the card-open title and the default
// background come, the screen opens uncovered and runs until it has
// finished, and behind the cover again the facility's title and background
// return. The facility runs it as one of its steps from a step number of
// its own on. Main thread only.
#pragma once

#include <cstdint>

struct GptTexture;
struct ShopFrame;
struct VxCardPackOpen;

// The frame both pack facilities open on: the facilities' background, the
// shopkeeper (when `keeper` names a picture) at x 480, the talk windows, and
// two title plates, the facility's own sheet (plate 0) and the card-open
// sheet of the pack screen (plate 1), both given back for the facility to
// release. Counters as asked.
void vxSetUpPackFacilityFrame(ShopFrame* frame, const char* keeper, const char* sheetPath, GptTexture** sheet,
                              GptTexture** openSheet, bool moneyCounter, bool stoneCounter);

// The facilities' background ("/EVENT/BG/101202.tid"), or the card screens'
// default one, in place of the frame's.
void vxSetFacilityBackground(ShopFrame* frame, bool facility);

// One frame of the road, whose steps are numbered from `first` on: true on
// the frame the facility is uncovered again.
bool vxPackScreenChain(ShopFrame* frame, VxCardPackOpen* packs, std::int32_t first);
