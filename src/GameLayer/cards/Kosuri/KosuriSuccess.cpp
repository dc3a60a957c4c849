/*
 * Shows a card turning into its transformed card, then the changed stats and a small help of the
 * new card. VxKosuriSuccessOpen allocates the one work and loads the layout, whose events drive
 * the rest: the built event loads pictures and animation, after-draw events advance the steps,
 * touches choose the result, and the destroyed event releases the resources and sets done. The
 * opener must keep calling VxKosuriSuccessPoll until it answers something other than 1, because
 * that call frees the work and makes room for the next screen.
 */
#include "GameLayer/cards/Kosuri/KosuriSuccess.h"

#include <cstring>
#include <new>

#include "GameLayer/cards/BgEffect.h"
#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/cards/VxLayoutScreen.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/JsMath.h"
#include "SystemLayer/highend/mgs/KvData.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

constexpr const char* kLayoutFile = "/TI_GUI/KosuriSuccess.cl3";
constexpr const char* kTransformFile = "/Kosuri/CardTransform.CL3";
constexpr const char* kWorkLabel = "Root\\GameLayer\\Member\\kavrell\\Kosuri\\KosuriSuccess";
constexpr std::int32_t kPriority = -4510;
constexpr std::int32_t kSuccessMusic = 26;
constexpr std::int32_t kChangedSound = 190;
// The animation's control is turned by plus this angle and the card's own geometry by minus it.
constexpr float kKosuriSuccessQuarterTurn = 1.5707950f;
// The card in the animation's units.
constexpr float kCardWidth = 192.0f, kCardHeight = 268.5f;
// The card is centred on the origin, so its y runs from -134.25 to 134.25.
constexpr float kCardHalfHeight = kCardHeight / 2.0f;
// The big picture's card takes this share of its texture's height.
constexpr float kPictureRows = 0.6315789f;
// At this scale the 192 by 268.5 card measures 2.88 by 4.0275 in the joint's space.
constexpr float kCardScale = 0.015f;
constexpr int kAnimatedJoint = 1;
// The small card help of the new card, turned with the screen.
constexpr float kHelpX = 716.0f, kHelpY = 272.0f, kHelpScale = 0.99f;

// Non-null from opening until the poll that hands out the result, which is longer than the layout
// lives.
KosuriSuccessWork* g_work = nullptr;
// Kept outside the work, since joint objects are matched to this screen by the address of the
// control they belong to.
KvLoaderControl g_control;

// Lives inside the kind slot's data and owns nothing: the textures belong to the work, so the
// joint objects must go before the textures do.
struct FlipRecord {
    GptTexture* oldTexture;
    GptTexture* newTexture;
    const std::uint8_t* newCard;
};

FlipRecord& flipOf(KindSlot* slot) { return *reinterpret_cast<FlipRecord*>(slot->data); }

// Null for a missing card or path. The callers need no check of their own, because drawQuad skips
// a null texture and the finish releases only what was loaded.
GptTexture* loadBigPicture(const std::uint8_t* card)
{
    char path[128];
    if (card == nullptr || !dbPathGetCardBig(card, path, sizeof path))
        return nullptr;
    return wndGraphics().loadTexture(kArchiveGame, path);
}

// The first object of the control whose KV record bears the name, or -1.
std::int32_t findObject(const KvLoaderControl* control, const char* name)
{
    for (std::uint32_t i = 0; i < jsObjectCount(); ++i) {
        const JointObject* object = jsGetObject(static_cast<int>(i));
        // Empty objects and those started by other controls are passed over, so an equal name in
        // another animation cannot match.
        if (object == nullptr || object->state == 0 || object->control != &control->control)
            continue;
        // Joint objects and KV instances share one index, so the object's number also finds the
        // record that holds its name.
        const KvInstance* instance = kvGetInstance(static_cast<int>(i));
        const std::uint8_t* record = instance != nullptr ? kvFileRecord(instance->file, instance->record) : nullptr;
        if (record != nullptr && std::strcmp(kvRecordName(record), name) == 0)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

GptVertex vertex(float x, float y, float u, float v) { return {x, y, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, u, v}; }

void drawQuad(float x0, float y0, float x1, float y1, float v0, float v1, GptTexture* texture)
{
    // A texture still loading leaves the quad out for this frame; the next draw tries again.
    if (texture == nullptr || !wndGraphics().textureReady(texture))
        return;
    // The full width of the texture is used and only its rows are cut. The corners run round the
    // quad, so a fan of two triangles covers it.
    const GptVertex quad[4] = {vertex(x0, y0, 0.0f, v0), vertex(x1, y0, 1.0f, v0), vertex(x1, y1, 1.0f, v1),
                               vertex(x0, y1, 0.0f, v1)};
    gptDrawPrim(kGptTriangleFan, quad, 2, texture);
}

void showChanges(KosuriSuccessWork* work)
{
    struct Stat {
        const char* label;
        const char* number;
        int (*value)(const std::uint8_t*);
    };
    static constexpr Stat kStats[3] = {{"UpAtk", "UpAtkNum", dbGetCardRootAtk},
                                       {"UpHp", "UpHpNum", dbGetCardRootHp},
                                       {"UpInt", "UpIntNum", dbGetCardRootInt}};
    bool changed = false;
    for (const Stat& stat : kStats) {
        tiSetPartAnimation(tiFindLayoutPart(work->layout, stat.label), 0);
        TiPart* number = tiFindLayoutPart(work->layout, stat.number);
        // An Atk going from 1000 to 1200 gives 200 in green, and one going from 1200 to 1000 gives
        // -200, shown as 200 in purple. The number part takes an unsigned value, so the colour
        // alone tells the direction.
        const int delta = stat.value(work->newCard) - stat.value(work->oldCard);
        if (delta == 0) {
            tiHidePart(number);
            continue;
        }
        changed = true;
        tiShowPart(number);
        tiSetPartNumber(number, static_cast<std::uint32_t>(delta > 0 ? delta : -delta), 0);
        if (delta > 0)
            tiSetPartColor(number, 0.5f, 1.0f, 0.5f);
        else
            tiSetPartColor(number, 0.8f, 0.0f, 0.8f);
    }
    // Played once however many of the three stats changed, and not at all when none did.
    if (changed)
        vxPlaySystemSound(kChangedSound);
}

// Runs once, on the built event. Setting work->layout is what lets the callback pass on touches
// and frames, and step 100 starts the state machine, which idles at the zeroed step 0 until then.
// The layout is closed again so that the animation plays without it.
void ready(KosuriSuccessWork* work, TiLayout* layout)
{
    work->layout = layout;
    work->oldTexture = loadBigPicture(work->oldCard);
    work->newTexture = loadBigPicture(work->newCard);
    work->transform = kvlLoad(kArchiveGame, kTransformFile, 1, false, true);
    gamePlayBGM(kSuccessMusic);
    work->object = -1;
    for (const char* name : {"UpAtk", "UpHp", "UpInt"})
        tiSetPartAnimation(tiFindLayoutPart(layout, name), 1);
    tiLayoutClose(layout);
    work->step = 100;
}

void toResults(KosuriSuccessWork* work)
{
    // The numbers are filled in before the layout opens, so it does not appear with stale values.
    // Step 810 has no case in frame(): the screen rests there until press() moves it on.
    showChanges(work);
    tiLayoutOpen(work->layout);
    VxCardHelpMiniOpen(&work->help, kCardHelpMiniTurned);
    sharedSetMembers32to40(&work->help, kHelpX, kHelpY, kHelpScale);
    VxCardHelpMiniSetCard(&work->help, work->newCard);
    work->step = 810;
}

void frame(KosuriSuccessWork* work)
{
    switch (work->step) {
    case 100:
        // Waits only for a load that exists; a null transform drops through to the failure branch
        // below.
        if (work->transform != nullptr && !kvlIsLoaded(work->transform))
            break;
        kvControlInit(&g_control);
        // The rotation has to be in the control before its matrix is computed, and the matrix
        // before the animation starts with it.
        g_control.rotation[2] = kKosuriSuccessQuarterTurn;
        kvControlUpdateMatrix(&g_control, nullptr, false);
        // A transformation that cannot play has no end to wait for: the results come at once.
        if (work->transform == nullptr || kvlStartDefault(work->transform, &g_control, nullptr) < 0) {
            diagPrint("KosuriSuccess : %s could not be played\n", kTransformFile);
            work->step = 800;
            break;
        }
        work->step = 110;
        break;
    case 110:
        // The object may not exist yet on the first frames, so the search repeats until it
        // succeeds; a found index then keeps the drawer from being attached twice.
        if (work->object < 0) {
            work->object = findObject(&g_control, "Card");
            if (work->object >= 0)
                VxCardFlipAttach(work->object, work->oldTexture, work->newTexture, work->newCard);
        }
        // The layout is hidden while the card turns: the pad's cancel skips to the results.
        if (kvlGetGlobalFlag(work->transform, 1) != 0 || VxPad_IsTriggered(VxPad_Get(0), vxPadCancelMask))
            work->step = 800;
        break;
    case 800:
        toResults(work);
        break;
    case 1000:
        // The help was told to close when the result was chosen, and the animation stays up until
        // it reports done.
        if (work->help.open != 0 && work->help.done == 0)
            break;
        kvControlStop(&g_control, true);
        kvlRelease(work->transform);
        // Cleared so that kosuriSuccessFinish, which releases the same pointer, does not release
        // the file a second time.
        work->transform = nullptr;
        work->step = 1010;
        break;
    case 1010:
        VxSetBgEffect(kBgEffectScreenSlot, nullptr);
        // This does not end the screen by itself: done is set when the layout's destroyed event
        // reaches kosuriSuccessFinish.
        tiCloseLayoutNow(work->layout);
        break;
    default:
        break;
    }
    // Every case breaks to here, so the camera is set on each frame, including those that are only
    // waiting.
    gptSetCameraOrbit(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 6.281246f, 0.7853975f);
}

void press(KosuriSuccessWork* work, const TiTouchRecord* touch)
{
    if (touch->phase != kTiTouchTapped)
        return;
    // The meaning of cancel depends on the step: during the animation it skips to the results, on
    // the result display it closes the screen. In the steps between, taps are ignored.
    if (tiPartNameIs(touch->part, "cancel")) {
        if (work->step == 110) {
            work->step = 800;
        } else if (work->step == 810) {
            sharedSetMember8One(&work->help);
            work->result = kKosuriSuccessCancelled;
            work->step = 1000;
        }
    } else if (tiPartNameIs(touch->part, "OK") && work->step == 810) {
        sharedSetMember8One(&work->help);
        work->result = kKosuriSuccessConfirmed;
        work->step = 1000;
    }
}

// Releases everything except the work itself, which the small help may still be writing to; the
// poll frees it later. built is false when the layout never came up, and the result is then
// cancelled whatever was stored.
void kosuriSuccessFinish(KosuriSuccessWork* work, bool built)
{
    // Nothing may draw the pictures once they are gone.
    kvControlStop(&g_control, true);
    jsReleaseControlObjects(&g_control.control);
    kvlRelease(work->transform);
    work->transform = nullptr;
    if (work->oldTexture != nullptr)
        wndGraphics().releaseTexture(work->oldTexture);
    if (work->newTexture != nullptr)
        wndGraphics().releaseTexture(work->newTexture);
    work->oldTexture = work->newTexture = nullptr;
    work->layout = nullptr;
    // With 0 replaced here, a finished screen reports 2 or 3, which the poll's caller can tell
    // from 0 for none and 1 for open.
    if (!built || work->result == 0)
        work->result = kKosuriSuccessCancelled;
    work->done = 1;
}

} // namespace

// The split line travels from the card's largest y to its smallest as t grows. At t = 0.25 the
// line is 0.75 * 268.5 - 134.25 = 67.125 and the split row 0.75 * 0.6315789 = 0.4737: the old
// picture covers y -134.25 to 67.125, the new one the rest to 134.25. At t = 0 the new piece has
// no height, at t = 1 the old one has none.
void VxCardFlipPieces(float t, CardFlipPiece* oldPiece, CardFlipPiece* newPiece)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float line = (1.0f - t) * kCardHeight - kCardHalfHeight;
    const float split = (1.0f - t) * kPictureRows;
    *oldPiece = {-kCardHalfHeight, line, 0.0f, split};
    *newPiece = {line, kCardHalfHeight, split, kPictureRows};
}

int VxCardFlipDraw(int, KindSlot* slot, int command, std::intptr_t a, std::intptr_t)
{
    // Other commands, the start sent by VxCardFlipAttach among them, need no work here. For a
    // draw, the first argument carries the address of the draw state.
    if (command != kJsCommandDraw || slot == nullptr || a == 0)
        return 0;
    const FlipRecord& flip = flipOf(slot);
    const auto& state = *reinterpret_cast<const JsDrawState*>(a);
    // The animation drives the flip through the object's texture offset.
    const float t = state.textureOffset[0];
    float turn[16], scale[16], local[16], world[16];
    jsmath::rotationZ(turn, -kKosuriSuccessQuarterTurn);
    // The negative y scale flips the axis between the card's units and the joint's space.
    jsmath::scale(scale, kCardScale, -kCardScale, kCardScale);
    jsmath::multiply(local, turn, scale);
    jsmath::multiply(world, state.matrix, local);
    gptSetDepthMode(4, 1);
    gptSetPrimShader(0);
    gptSetWorldMatrix(world);
    const float halfWidth = kCardWidth / 2.0f;
    gptSetCullMode(1);
    // Without a main work the back gets a null texture and is simply left out.
    VxMainWork* main = VxMainGetWork();
    drawQuad(-halfWidth, -kCardHalfHeight, halfWidth, kCardHalfHeight, 0.0f, 1.0f,
             main != nullptr ? main->textures[kVxBigBackSlot] : nullptr);
    // Once the flip has ended, the new card is drawn as a card sprite, given both its record and
    // its picture, instead of as two bare picture pieces. Both drawing paths leave cull mode 0 and
    // depth mode (4, 1) behind.
    if (t >= 1.0f) {
        gptSetCullMode(0);
        gptSetDepthMode(4, 0);
        UiSprite sprite;
        uiSpriteInit(&sprite);
        uiSpriteOrFlags(&sprite, kUiSpriteStandardView);
        uiSpriteSetPos(&sprite, -halfWidth, -334.25f, 0.0f);
        uiSpriteSetSize(&sprite, kCardWidth, kCardHeight);
        uiSpriteSetAlpha(&sprite, 1.0f);
        uiSpriteSetCard(&sprite, flip.newCard);
        uiSpriteSetTexture(&sprite, flip.newTexture);
        uiSpriteDraw(&sprite);
        gptSetDepthMode(4, 1);
        return 0;
    }
    gptSetCullMode(2);
    CardFlipPiece before{}, after{};
    VxCardFlipPieces(t, &before, &after);
    drawQuad(-halfWidth, before.top, halfWidth, before.bottom, before.vTop, before.vBottom, flip.oldTexture);
    drawQuad(-halfWidth, after.top, halfWidth, after.bottom, after.vTop, after.vBottom, flip.newTexture);
    gptSetCullMode(0);
    return 0;
}

std::int32_t VxCardFlipAttach(std::int32_t object, GptTexture* oldTexture, GptTexture* newTexture,
                              const std::uint8_t* newCard)
{
    // Joint 1 is the one the animation moves.
    const int slot = jsCreateKindSlot(object, kAnimatedJoint, 0, kJsSlotDrawable3D, JsCallback(VxCardFlipDraw), object);
    if (slot < 0)
        return -1;
    jsSetDrawLayer(object, 2);
    KindSlot* kind = jsGetKindSlot(slot);
    // Built in place in the slot's own storage, and before any command is sent, because the drawer
    // reads it without checking.
    new (kind->data) FlipRecord{oldTexture, newTexture, newCard};
    jsCallKindSlot(object, kAnimatedJoint, 0, kJsCommandStart, 0, 0);
    return 1;
}

std::int32_t VxKosuriSuccessOpen(const std::uint8_t* card)
{
    if (g_work != nullptr)
        return 1;
    const std::uint32_t target = card != nullptr ? dbGetCardRootTransformTarget(card) : 0;
    // A target of 0 means that the card has no transformed card. This is settled before anything
    // is hidden or allocated, so that refusal leaves nothing to undo.
    const std::uint8_t* newCard = target != 0 ? dbGetCardRootById(target) : nullptr;
    if (newCard == nullptr)
        return -1;
    keyGuideHide();
    g_work = static_cast<KosuriSuccessWork*>(mgsMemAlloc(sizeof(KosuriSuccessWork), 0, 0, kWorkLabel));
    if (g_work == nullptr)
        return -1;
    // Zero is a meaningful start for the fields: not done, no result, an idle step, no help open,
    // and null pointers that the finish can recognise.
    std::memset(static_cast<void*>(g_work), 0, sizeof *g_work);
    g_work->oldCard = card;
    g_work->newCard = newCard;
    g_work->object = -1;
    KosuriSuccessWork* work = g_work;
    // A failed load still answers 1: the work is finished on the spot as cancelled, and the next
    // poll delivers that result and frees it.
    if (tilLoad(kArchiveGame, kLayoutFile, kPriority, KosuriSuccess_CallbackFunc, reinterpret_cast<std::intptr_t>(work)) ==
        nullptr) {
        diagPrint("KosuriSuccess : Layout Load Error !!\n");
        kosuriSuccessFinish(work, false);
    }
    return 1;
}

std::int32_t VxKosuriSuccessPoll()
{
    if (g_work == nullptr)
        return 0;
    // The small help writes into the work until it is gone.
    if (g_work->done != 1 || (g_work->help.open != 0 && g_work->help.done == 0))
        return 1;
    // The result is copied out first because it lives in the memory being freed.
    const std::int32_t result = g_work->result;
    mgsMemFree(g_work);
    g_work = nullptr;
    return result;
}

KosuriSuccessWork* VxKosuriSuccessGetWork() { return g_work; }

std::int32_t KosuriSuccess_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                        TiPart*)
{
    auto* work = reinterpret_cast<KosuriSuccessWork*>(user);
    // Events that carry a work other than the current one are dropped before anything in it is
    // read.
    if (work == nullptr || work != g_work)
        return 0;
    if (event == kTiEventDestroyed) {
        // A layout that goes away while the help is still up asks it to close; the poll then holds
        // the work until the help is done.
        if (work->help.open != 0 && work->help.done == 0)
            sharedSetMember8One(&work->help);
        kosuriSuccessFinish(work, layout != nullptr && work->layout != nullptr);
        return 0;
    }
    if (VxLayoutCommonEvent(event, argument, kVxLayoutOpenSilent))
        return 0;
    if (event == kTiEventBuilt) {
        ready(work, layout);
        return 0;
    }
    // Null both before the built event and after the finish, so neither touches nor frames reach a
    // work without a layout.
    if (work->layout == nullptr)
        return 0;
    if (event == kTiEventTouch && argument != nullptr)
        press(work, static_cast<const TiTouchRecord*>(argument));
    else if (event == kTiEventAfterDraw)
        frame(work);
    return 0;
}
