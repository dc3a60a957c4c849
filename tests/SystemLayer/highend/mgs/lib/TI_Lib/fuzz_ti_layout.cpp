// Arbitrary bytes as a layout block: a block the check accepts is built,
// its list parts get controls with items, numbers get values, and the layout
// runs three frames (animation 0 started, the open/close machine stepped
// while it closes) before it is destroyed. Nothing is drawn: without a gpt
// context the quads are dropped.
#include <cstdint>
#include <cstring>
#include <vector>

#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"

namespace {

std::int32_t callback(TiLayout*, std::int32_t, void*, std::intptr_t, TiPart*) { return 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (GameMemory::init(), true);
    (void)ready;
    // A private copy, so reads past the input are caught exactly.
    std::vector<std::uint8_t> copy(data, data + size);
    std::vector<GptTexture*> textures(64, nullptr);
    const TiBlock block{copy.data(), static_cast<std::uint32_t>(copy.size()), 64, textures.data()};
    TiLayout* layout = tiCreateLayoutOnBlock(block, 0, callback, 0);
    if (!layout)
        return 0;
    for (std::uint32_t i = 0; i < layout->partCount; ++i) {
        TiPart* part = &layout->parts[i];
        if (TiListControl* list = tiGetListControl(part, 8, 4)) {
            for (std::int32_t key = 0; key < 6; ++key)
                tiListAddItem(list, key, key == 5 ? 1 : -1, -1);
            tiListMoveCursorRow(false, list, 1);
            tiListMoveCursorColumn(false, list, -2);
            tiListScroll(list, 2);
            tiListRemoveItem(list, 1);
        }
        tiSetPartNumber(part, 0, 0x80000000u);
        tiSelectPattern(part, static_cast<std::int32_t>(i % 70));
    }
    tiSetLayoutAnimation(layout, 0);
    for (int frame = 0; frame < 3; ++frame) {
        if (frame == 1)
            tiLayoutClose(layout);
        tiLayoutUpdate(layout);
        tiLayoutAdvance(layout);
    }
    tiDestroyLayout(layout);
    return 0;
}
