/*
 * Gives the library screens their shared picture, list and input handling. A picture lives in a
 * slot owned by the calling screen: libraryLoadPicture replaces or empties it,
 * libraryShowEntryPicture does so when the selection changes, and libraryDrawPicture draws it once
 * loaded. For the ten-row lists, libraryDictionaryScrollBar answers the thumb size that
 * libraryDictionaryInput takes as its size for dragging.
 */
#include "GameLayer/LibraryRoom/LibraryScreens.h"

#include <cstdio>

#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/TextData.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/MenuCursor.h"
#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/TexturedRect.h"

const char* libraryUnknownText()
{
    const char* text = getTextDataString(kLibraryUnknownText);
    return text != nullptr ? text : "";
}

void libraryLoadPicture(GptTexture** slot, const char* path)
{
    // The slot owns its texture, so it must start as null; a null path releases the old picture
    // and leaves the slot empty.
    if (*slot != nullptr)
        gptReleaseTexture(*slot);
    *slot = path != nullptr ? gptCreateTextureLoadTid(kArchiveGame, path, nullptr, 2, 0, 1) : nullptr;
}

void libraryShowEntryPicture(GptTexture** slot, std::int32_t* shown, std::int32_t selected, bool hasPicture,
                             const char* folder, std::int32_t digits, std::int32_t number)
{
    if (selected == *shown)
        return;
    *shown = selected;
    // The selection is already recorded, so an entry without a picture empties the slot once, not
    // on each call.
    if (!hasPicture) {
        libraryLoadPicture(slot, nullptr);
        return;
    }
    char path[64];
    // With 3 digits, number 7 becomes "007.tid" after the folder. A path over 63 characters is cut
    // to fit.
    std::snprintf(path, sizeof path, "%s%0*d.tid", folder, static_cast<int>(digits), static_cast<int>(number));
    libraryLoadPicture(slot, path);
}

void libraryDrawPicture(TiPart* part, const char* child, GptTexture* texture)
{
    if (!gptTextureIsDrawable(texture))
        return;
    TiPart* at = tiFindPart(part, child);
    float position[3];
    tiGetPartWorldPosition(at != nullptr ? at : part, position);
    // The texture's own size serves as both the drawn size and the source region, so nothing is
    // scaled.
    const auto width = static_cast<float>(texture->low.width);
    const auto height = static_cast<float>(texture->low.height);
    drawTexturedRectF(position[0], position[1], position[0] + width, position[1] + height, 0.0f, 0.0f, width, height,
                      1.0f, 1.0f, 1.0f, 1.0f, texture);
}

void libraryFillRowList(TiListControl* list, std::int32_t rows)
{
    if (list == nullptr)
        return;
    // Each item's data is one byte, so row indices are limited to 0..255.
    tiListClear(list);
    for (std::int32_t i = 0; i < rows; ++i)
        if (auto* data = static_cast<std::uint8_t*>(tiListAddItem(list, i, -1, -1)))
            *data = static_cast<std::uint8_t>(i);
}

void libraryDictionaryInput(MenuCursor* cursor, std::int32_t count, float size, const LibraryListArea& area)
{
    // Pad, pointer and scroll bar work on one cursor in turn, so the bar is given the selection
    // the first two left.
    menuCursorMove(cursor, kLibraryDictionaryRows, count, 0x114, VxPad_Get(0));
    mouseListHitTest(area.x, area.y, area.width, area.height, kLibraryDictionaryRows, area.step, cursor, count, 0, 2);
    mouseListScroll(area.barX, area.barY, area.barWidth, area.barHeight, size, count, cursor->top + cursor->row,
                    cursor, kLibraryDictionaryRows, false);
}

float libraryDictionaryScrollBar(TiPart* bar, std::int32_t count, std::int32_t selected)
{
    // With 41 records and record 20 selected, the thumb is 10 / 40 = 0.25 long and sits at 20 / 40
    // = 0.5.
    const ScreenScrollBar gauge = screenScrollBar(kLibraryDictionaryRows, selected, count - 1);
    tiSetPartGauge(bar, gauge.fill, gauge.offset);
    return gauge.fill;
}
