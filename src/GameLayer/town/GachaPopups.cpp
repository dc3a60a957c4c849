/*
 * Runs three popups as layouts whose callbacks own the lifetime of their work. An open call
 * allocates the work, puts it in its global slot and loads the layout with the work as user value;
 * the built event attaches part callbacks and resets the animation, the after-draw event steps it,
 * and the destroyed event frees the work. The guide and the prize close on a request flag set from
 * outside, while the select window closes on the player's own input and copies its answer to
 * globals that outlast it. The prize's picture is held separately and released with its popup.
 */
#include "GameLayer/town/GachaPopups.h"

#include <cstdio>
#include <string>

#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/SystemSound.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/TexturedRect.h"

namespace {

constexpr const char* kLabel = "town/gacha";
constexpr const char* kSelectLabel = "town/gachaSelectWindow";
constexpr const char* kGuideLayout = "gacha_guid.CL3";
constexpr const char* kItemLayout = "gacha_item.CL3";
constexpr const char* kSelectLayout = "gacha_select.CL3";
constexpr std::int32_t kNumbers[kGachaSelectEntries] = {1, 5, 10};
constexpr std::int32_t kTextFirstLine = 750, kTextSecondLine = 751;
constexpr std::int32_t kColourSelected = 34, kColourOther = 40;
// Above every town screen and window.
constexpr std::int32_t kPopupPriority = kScreenPriorityPopup;
constexpr ScreenRowRects kEntryRects = {521, 379, 841, 100, 0, 120};
// The prize picture's quad is scaled by the offset of "Block2" from "item"
// over these.
constexpr float kPictureSpanX = 124.0f, kPictureSpanY = 139.0f;

// A non-null slot means the popup is open, its closing animation included, and blocks another open
// call.
GachaPopupWork* g_guide = nullptr;
std::int32_t g_guideCloseRequest = 0;
GachaPopupWork* g_item = nullptr;
std::int32_t g_itemCloseRequest = 0;
GptTexture* g_picture = nullptr;
GachaSelectWork* g_select = nullptr;
// The answer and the count outlive the window's work, so that they can still be read after it is
// freed.
std::int32_t g_selectResult = kGachaSelectOpen;
std::int16_t g_selectCount = 0;

using LayoutCallback = std::int32_t (*)(TiLayout*, std::int32_t, void*, std::intptr_t, TiPart*);

// Clearing the pointer makes a repeated call harmless, which the open and close paths of the prize
// rely on.
void releasePicture()
{
    if (g_picture != nullptr)
        gptReleaseTexture(g_picture);
    g_picture = nullptr;
}

// Event 4 of the guide and the prize: the close animation once asked for.
void popupFrame(TiLayout* layout, GachaPopupWork* work, std::int32_t closeRequest)
{
    // A request that comes while the animation still holds input is not lost: the flag stays set
    // and is tested again on the next after-draw event. The closing mark lets the close animation
    // be requested once, though the flag remains set.
    if (!popupAnimHoldsInput(&work->anim, layout) && work->closing == 0 && closeRequest != 0) {
        popupAnimRequestClose(&work->anim);
        work->closing = 1;
    }
    popupAnimStep(&work->anim, layout);
}

// Clears the slot only if it still points to this work, but frees the work in either case, so no
// caller may touch it afterwards.
void endPopup(GachaPopupWork** slot, GachaPopupWork* work)
{
    if (*slot == work)
        *slot = nullptr;
    mgsMemFree(work);
}

GachaPopupWork* openPopup(GachaPopupWork** slot, const char* layout, LayoutCallback callback, std::uint16_t item)
{
    auto* work = static_cast<GachaPopupWork*>(screenEntryAllocate(nullptr, sizeof(GachaPopupWork), kLabel));
    if (work == nullptr)
        return nullptr;
    work->item = item;
    *slot = work;
    // The work is handed over as the user value, from which the callback gets it back. When no
    // layout comes of it, the work is freed here and the caller gets null.
    if (screenLoadLayout(layout, kPopupPriority, callback, work) == nullptr) {
        endPopup(slot, work);
        return nullptr;
    }
    return work;
}

// ---- the guide ----------------------------------------------------------------------------------------

std::int32_t guideCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<GachaPopupWork*>(user);
    if (work == nullptr)
        return 0;
    // A layout that goes without having been built ends here, and the return keeps the switch
    // below from freeing the same work a second time.
    if (screenLayoutNeverBuilt(layout, event, kGuideLayout)) {
        endPopup(&g_guide, work);
        return 0;
    }
    switch (event) {
    case kTiEventBuilt:
        work->layout = layout;
        work->anim = PopupAnim{};
        break;
    case kTiEventAfterDraw: popupFrame(layout, work, g_guideCloseRequest); break;
    case kTiEventDestroyed: endPopup(&g_guide, work); break;
    default: break;
    }
    return 0;
}

// ---- the prize --------------------------------------------------------------------------------------------

std::int32_t pictureCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t, std::int32_t)
{
    // Nothing is drawn until the texture is drawable, so the popup can already be on screen before
    // its picture appears.
    if (message != kTiMsgUpdated || !gptTextureIsDrawable(g_picture))
        return 0;
    TiPart* item = tiFindPart(part, "item");
    if (item == nullptr)
        return 0;
    float at[3];
    float block[3];
    tiGetPartWorldPosition(item, at);
    tiGetPartWorldPosition(part, block);
    const float dx = block[0] - at[0];
    const float dy = block[1] - at[1];
    // The quad starts at the position of "item" and takes half its size, scaled by how far this
    // part lies from it. With an item 200 wide and an offset of 124 the quad is 100 wide; with an
    // offset of 62 it is 50.
    const float x1 = at[0] + 0.5f * tiGetPartWidth(item) * dx / kPictureSpanX;
    const float y1 = at[1] + 0.5f * tiGetPartHeight(item) * dy / kPictureSpanY;
    drawTexturedRectF(at[0], at[1], x1, y1, 0.0f, 0.0f, static_cast<float>(g_picture->low.width),
                      static_cast<float>(g_picture->low.height), 1.0f, 1.0f, 1.0f, 1.0f, g_picture);
    return 0;
}

std::int32_t itemCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<GachaPopupWork*>(user);
    if (work == nullptr)
        return 0;
    // Both ways out, this one and the destroyed event, clear the close request and release the
    // picture along with the work.
    if (screenLayoutNeverBuilt(layout, event, kItemLayout)) {
        g_itemCloseRequest = 0;
        endPopup(&g_item, work);
        releasePicture();
        return 0;
    }
    switch (event) {
    case kTiEventBuilt:
        work->layout = layout;
        // The part callback is set once the layout is built, since the part has to exist to be
        // found.
        tiSetPartCallback(tiFindLayoutPart(layout, "Block2"), pictureCallback);
        work->anim = PopupAnim{};
        break;
    case kTiEventAfterDraw: popupFrame(layout, work, g_itemCloseRequest); break;
    case kTiEventDestroyed:
        g_itemCloseRequest = 0;
        endPopup(&g_item, work);
        releasePicture();
        break;
    default: break;
    }
    return 0;
}

// ---- the select window -----------------------------------------------------------------------------------

void endSelect(GachaSelectWork* work)
{
    // The answer must be copied out before the work is freed. The count means something only with
    // a decided result, as chosen is written nowhere else.
    g_selectResult = work->result;
    g_selectCount = static_cast<std::int16_t>(work->chosen);
    if (g_select == work)
        g_select = nullptr;
    mgsMemFree(work);
}

// Records the answer in the work only. Callers still see the window as open until the layout is
// destroyed and endSelect publishes the result.
void closeSelect(GachaSelectWork* work, std::int32_t result)
{
    work->result = result;
    popupAnimRequestClose(&work->anim);
    work->closing = 1;
}

void selectInput(GachaSelectWork* work)
{
    const std::int32_t answer =
        screenListInput(&work->cursor, kGachaSelectEntries, kGachaSelectEntries, 0x114, kEntryRects);
    if (answer == kScreenListDecided) {
        // The entry is the list's top plus the row in it. With 7 tickets, entry 1 (5) is accepted,
        // while entry 2 (10) only plays the other sound and leaves the window open for another
        // choice.
        const std::int32_t n = gachaSelectNumber(work->cursor.top + work->cursor.row);
        if (work->available >= n) {
            systemSoundPlay(1);
            work->chosen = static_cast<std::uint16_t>(n);
            closeSelect(work, kGachaSelectDecided);
        } else {
            systemSoundPlay(6);
        }
    } else if (answer == kScreenListCancelled) {
        systemSoundPlay(3);
        closeSelect(work, kGachaSelectCancelled);
    }
}

std::int32_t selectPopupCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                 std::int32_t)
{
    // The work is read from g_select, not from the callback's arguments, so the slot has to be
    // checked first.
    if (message != kTiMsgUpdate || g_select == nullptr || tiIsPartHidden(part) != 0)
        return 0;
    layoutSetNumber(tiFindPart(tiFindPart(part, "money"), "number"), g_select->available);
    const std::int32_t selected = g_select->cursor.top + g_select->cursor.row;
    for (std::int32_t i = 0; i < kGachaSelectEntries; ++i) {
        // The parts are named from "1", the entries counted from 0: entry 2 is part "3" and shows
        // the number 10. A missing part is skipped and the rest are still filled.
        TiPart* entry = tiFindPart(part, std::to_string(i + 1).c_str());
        if (entry == nullptr)
            continue;
        const std::string number = std::to_string(gachaSelectNumber(i));
        char line[256];
        screenFormatText(line, sizeof line, kTextFirstLine, number.c_str());
        tiSetPartText(tiFindPart(entry, "text1"), line, 0);
        char second[256];
        screenFormatText(second, sizeof second, kTextSecondLine, number.c_str());
        // Room for the 255 characters the second line can hold plus the 10 of a prefix such as
        // "#Color[34]" and the terminator, 266 in all.
        char coloured[300];
        std::snprintf(coloured, sizeof coloured, "#Color[%d]%s", i == selected ? kColourSelected : kColourOther, second);
        tiSetPartText(tiFindPart(entry, "text2"), coloured, 0);
        tiShowPartIf(tiFindPart(entry, "cursol"), i == selected);
        tiShowPartIf(tiFindPart(entry, "base_on"), i == selected);
    }
    return 0;
}

std::int32_t selectCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<GachaSelectWork*>(user);
    if (work == nullptr)
        return 0;
    if (screenLayoutNeverBuilt(layout, event, kSelectLayout)) {
        // Never shown: the window answers as cancelled, so that no one waits.
        work->result = kGachaSelectCancelled;
        endSelect(work);
        return 0;
    }
    switch (event) {
    case kTiEventBuilt:
        work->layout = layout;
        work->result = kGachaSelectOpen;
        tiSetPartCallback(tiFindLayoutPart(layout, "popup"), selectPopupCallback);
        work->anim = PopupAnim{};
        break;
    case kTiEventAfterDraw:
        // Input is read before the animation step, so a choice starts the closing in the same
        // event. Once closing is set, no further input can change the answer.
        if (!popupAnimHoldsInput(&work->anim, layout) && work->closing == 0)
            selectInput(work);
        popupAnimStep(&work->anim, layout);
        break;
    case kTiEventDestroyed: endSelect(work); break;
    default: break;
    }
    return 0;
}

} // namespace

void gachaGuideOpen()
{
    if (g_guide != nullptr)
        return;
    // Drops a request left from before, which would otherwise close the new guide as soon as its
    // animation let it.
    g_guideCloseRequest = 0;
    openPopup(&g_guide, kGuideLayout, guideCallback, 0);
}

void gachaRequestGuideClose() { g_guideCloseRequest = 1; }

void gachaItemOpen(std::uint16_t item)
{
    if (g_item != nullptr)
        return;
    g_itemCloseRequest = 0;
    char path[128];
    // The number is padded to at least three digits: item 7 gives "item007.tid".
    std::snprintf(path, sizeof path, "%s%03d.tid", kGachaPictureFolder, item);
    releasePicture();
    g_picture = gptCreateTextureLoadTid(kArchiveGame, path, nullptr, 2, 0, 1);
    // If the popup cannot open, no layout event will come to release the picture just created, so
    // it is released here.
    if (openPopup(&g_item, kItemLayout, itemCallback, item) == nullptr)
        releasePicture();
}

void gachaRequestItemClose() { g_itemCloseRequest = 1; }

void gachaSelectWindowOpen(std::int32_t tickets)
{
    if (g_select != nullptr)
        return;
    auto* work = static_cast<GachaSelectWork*>(screenEntryAllocate(nullptr, sizeof(GachaSelectWork), kSelectLabel));
    // The previous answer is replaced before anything can fail, and each failure then reports
    // cancelled, so a caller polling the result does not wait on a window that never opened.
    g_selectResult = kGachaSelectOpen;
    if (work == nullptr) {
        g_selectResult = kGachaSelectCancelled;
        return;
    }
    work->result = kGachaSelectOpen;
    // Clamped before narrowing to 16 bits: -3 becomes 0 and 70000 becomes 65535, where a bare cast
    // would give 4464.
    work->available = static_cast<std::uint16_t>(tickets < 0 ? 0 : tickets > 0xFFFF ? 0xFFFF : tickets);
    g_select = work;
    if (screenLoadLayout(kSelectLayout, kPopupPriority, selectCallback, work) == nullptr) {
        work->result = kGachaSelectCancelled;
        endSelect(work);
    }
}

// The slot comes first because the work may already hold an answer while the window is still
// closing. Afterwards the stored answer stays until the next window is opened.
std::int32_t gachaSelectWindowGetResult() { return g_select != nullptr ? kGachaSelectOpen : g_selectResult; }

std::int32_t gachaSelectWindowGetCount() { return g_selectCount; }

std::int32_t gachaSelectNumber(std::int32_t entry)
{
    // An entry out of range gives the first number, 1.
    return entry >= 0 && entry < kGachaSelectEntries ? kNumbers[entry] : kNumbers[0];
}

GachaPopupWork* gachaGuideGetWork() { return g_guide; }
GachaPopupWork* gachaItemGetWork() { return g_item; }
GachaSelectWork* gachaSelectGetWork() { return g_select; }
GptTexture* gachaGetPicture() { return g_picture; }
