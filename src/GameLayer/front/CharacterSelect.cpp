/*
 * Lets the player pick a character from the roster, driven by the events of one layout. The built
 * event fills the list, starts the portrait loads and hooks the part callbacks; the after-draw
 * event waits for the portraits, then runs the choose and confirm steps and the rotation; the
 * destroyed event frees the work and shifts to the next part. The events receive the work as the
 * layout's user value, but the part callbacks reach it through g_work, which also refuses a second
 * screen while one is open. Input moves the cursor first, and the displayed indexes are then
 * derived from it.
 */
#include "GameLayer/front/CharacterSelect.h"

#include <cstdio>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/front/NewGameRoad.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartnerRoster.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/TexturedRect.h"

namespace {

constexpr std::int32_t kLayoutPriority = -1500;
constexpr std::int32_t kPartSelectEnd = 78;
constexpr std::int32_t kPadLeft = 0x4;
constexpr std::int32_t kPadRight = 0x8;
constexpr std::int32_t kSelectBgmScene = 8;
constexpr std::int32_t kConfirmText = 426;
constexpr int kVoicePlaceTurn = 1;
constexpr int kVoicePlaceChosen = 2;

// Profile texts of characters 0 to 11.
constexpr std::int32_t kProfileTexts[12] = {416, 416, 417, 418, 422, 419, 420, 421, 423, 425, 424, 416};

// The comment of the three first partners: {character, text with 3, with 2, otherwise}
// partners of the three already met.
struct CommentTexts {
    int character;
    std::int32_t allThree, two, otherwise;
};
constexpr CommentTexts kComments[] = {{3, 429, 432, 435}, {5, 428, 431, 434}, {6, 427, 430, 433}};

CharSelectWork* g_work = nullptr;
// Set by the pointer on the arrows (and the wheel) during the step, read by
// the rotation in the same frame, then cleared.
std::uint8_t g_leftArrow = 0;
std::uint8_t g_rightArrow = 0;

std::int32_t cursorIndex(const CharSelectWork* work) { return work->cursor.top + work->cursor.row; }
int characterAt(const CharSelectWork* work, std::int32_t index)
{
    // An index outside the list, such as a chosen of -1, reads as character 0, so callers need no
    // range test of their own.
    return index >= 0 && index < work->count ? work->list[index] : 0;
}

// The shown indexes wrap over the list, whatever its length.
void followCursor(CharSelectWork* work)
{
    const std::int32_t count = work->count;
    const std::int32_t index = cursorIndex(work);
    work->current = index;
    // With 5 entries and the cursor on 0, next is 1 and previous is (0 + 5 - 1) % 5 = 4; adding
    // the count keeps the left side from going negative. An empty list gives 0 for both and avoids
    // a division by zero.
    work->next = count > 0 ? (index + 1) % count : 0;
    work->previous = count > 0 ? (index + count - 1) % count : 0;
}

// Text 426 names the character: its "%s" becomes the name, "%%" a '%', and
// nothing else of the text is read as a format.
void fillName(char* out, std::size_t size, const char* text, const char* name)
{
    // The output is always terminated, so size must be at least 1. A null text gives an empty
    // string, and a null name simply puts nothing in place of "%s".
    std::size_t used = 0;
    bool named = false;
    auto put = [&](char c) {
        // One byte is held back for the terminator; characters beyond that are dropped.
        if (used + 1 < size)
            out[used++] = c;
    };
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            put('%');
            // Skips the second character of the pair, so "%s: 100%%" with the name "A" becomes "A:
            // 100%". A second "%s" falls to the last branch and is copied as it stands.
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && !named) {
            for (const char* n = name; n != nullptr && *n != '\0'; ++n)
                put(*n);
            named = true;
            ++p;
        } else {
            put(*p);
        }
    }
    out[used] = '\0';
}

// ---- the step machine ----------------------------------------------------------------------------

void stepBy(CharSelectWork* work, std::int32_t delta)
{
    // Used for the arrows and the wheel, whose steps rotate cannot see on the pad; the flag set
    // here tells it which way to turn. The list must not be empty, because the count is a divisor
    // below.
    systemSoundPlay(2);
    if (delta < 0)
        g_leftArrow = 1;
    else
        g_rightArrow = 1;
    const std::int32_t count = work->count;
    // The remainder of a negative number is negative in C++, hence the second addition: from index
    // 0 of 4, a step of -1 gives (-1 + 4) % 4 = 3.
    menuCursorSet(&work->cursor, 0, ((cursorIndex(work) + delta) % count + count) % count);
}

std::int32_t choose(CharSelectWork* work)
{
    // Nothing can be decided in an empty list, and this return also keeps stepBy from dividing by
    // zero.
    if (work->count <= 0)
        return kCharSelectChoose;
    VxPadState* pad = VxPad_Get(0);
    menuCursorMove(&work->cursor, work->count, work->count, 0x224, pad);
    const MouseState& mouse = mouseStateGet();
    // A click on an arrow only steps; a click anywhere else decides the character in front, like
    // the decide button.
    bool clickDecides = false;
    if (mouse.clicked[0] != 0) {
        const std::int32_t* left = kCharSelectLeftArrow;
        const std::int32_t* right = kCharSelectRightArrow;
        if (mouseInRect(left[0], left[1], left[2], left[3]))
            stepBy(work, -1);
        else if (mouseInRect(right[0], right[1], right[2], right[3]))
            stepBy(work, 1);
        else
            clickDecides = true;
    }
    if (mouse.wheel < 0)
        stepBy(work, -1);
    else if (mouse.wheel > 0)
        stepBy(work, 1);
    // Runs after the pad, the arrows and the wheel have all had their turn, so the portraits and
    // texts follow the final cursor position of this frame.
    followCursor(work);

    if (!clickDecides && VxPad_IsTriggered(pad, vxPadDecideMask) == 0)
        return kCharSelectChoose;
    const int character = characterAt(work, cursorIndex(work));
    // A character can be listed and shown while its flag is not set; deciding it only plays a
    // sound and the choice goes on.
    if (progIsCharaFlagSet(character) != 1) {
        systemSoundPlay(6);
        return kCharSelectChoose;
    }
    systemSoundPlay(1);
    // The confirm step reads this index and not the cursor, so the question and the result concern
    // the same character.
    work->chosen = cursorIndex(work);
    voiceUsePlacePick(character, kVoicePlaceChosen);
    return kCharSelectConfirm;
}

std::int32_t confirm(CharSelectWork* work)
{
    const int character = characterAt(work, work->chosen);
    // The first frame of the state opens the question; the later ones only poll for the answer.
    if (work->step.frame == 0) {
        char text[512];
        fillName(text, sizeof text, getTextDataString(kConfirmText), chrGetName(character));
        // The finished text is passed as an argument of "%s", so a '%' left in it is not read as a
        // format a second time.
        VxMessageBoxOpen(kVxMessageBoxYesNo, "%s", text);
        VxMessageBoxSetDefault(kVxMessageBoxNo);
        return kCharSelectConfirm;
    }
    const std::int32_t answer = VxMessageBoxResult();
    if (answer == kVxMessageBoxUndecided)
        return kCharSelectConfirm;
    // Every decided answer other than yes returns to the list, with the cursor where it was.
    if (answer != kVxMessageBoxYes)
        return kCharSelectChoose;
    // The player character is set only here, after a yes, so going back changes nothing.
    charSelectApply(character);
    return kCharSelectEnd;
}

// One step; true at the end.
bool characterSelectStep(CharSelectWork* work)
{
    // One handler runs per call, so a decision made in this frame is confirmed from the next one
    // at the earliest. The end state has no handler and stays as it is.
    std::int32_t next = work->step.state;
    if (next == kCharSelectChoose)
        next = choose(work);
    else if (next == kCharSelectConfirm)
        next = confirm(work);
    partStepSet(work->step, next);
    partStepTick(work->step);
    return work->step.state == kCharSelectEnd;
}

// The portraits turn with a step either way; with clear data the partner
// now in front speaks.
void rotate(CharSelectWork* work, TiLayout* layout)
{
    const VxPadState* pad = VxPad_Get(0);
    // -1 means no turn. The right side is tested last, so it wins when both directions come in the
    // same frame.
    std::int32_t rotation = -1;
    if (VxPad_IsTriggered(pad, kPadLeft) != 0 || g_leftArrow != 0)
        rotation = kCharSelectRotationBack;
    if (VxPad_IsTriggered(pad, kPadRight) != 0 || g_rightArrow != 0)
        rotation = kCharSelectRotationForward;
    if (rotation < 0)
        return;
    // Kept for portraitsCallback, which uses it to find the place each portrait is drawn in from
    // now on.
    work->rotation = rotation;
    tiSendLayoutMessage(layout, kTiMsgAnimation, &rotation);
    float start = 1.0f;
    tiSendLayoutMessage(layout, kTiMsgFrame, &start);
    // The step has already moved the cursor, so this is the character that has just come to the
    // front.
    const int character = characterAt(work, cursorIndex(work));
    if (work->hasClearData != 0 && progIsCharaFlagSet(character) != 0)
        voiceUsePlacePick(character, kVoicePlaceTurn);
}

bool portraitsSettled(const CharSelectWork* work)
{
    // A portrait that failed to load counts as settled and draws nothing.
    for (std::int32_t i = 0; i < work->count; ++i) {
        const GptTexture* texture = work->portraits[i];
        // A null texture is passed over too, so a load that could not be started does not hold the
        // screen back.
        if (texture != nullptr && !gptTextureIsDrawable(texture) && !gptTextureIsFailed(texture))
            return false;
    }
    return true;
}

// ---- the layout's parts --------------------------------------------------------------------------

void drawPortrait(const CharSelectWork* work, std::int32_t index, TiPart* place, float shade)
{
    // A missing sibling part or an index outside the list, as with an empty roster, draws nothing.
    if (place == nullptr || index < 0 || index >= work->count)
        return;
    GptTexture* texture = work->portraits[index];
    if (!gptTextureIsDrawable(texture))
        return;
    float position[3];
    tiGetPartWorldPosition(place, position);
    // The whole texture is stretched over the part's rectangle, so the part's size and not the
    // file's decides how large the portrait appears.
    drawTexturedRectF(position[0], position[1], position[0] + tiGetPartWidth(place),
                      position[1] + tiGetPartHeight(place), 0.0f, 0.0f, static_cast<float>(texture->low.width),
                      static_cast<float>(texture->low.height), shade, shade, shade, 1.0f, texture);
}

std::int32_t portraitsCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    // Nothing is drawn before onFrame has set ready, since some portraits may still be loading.
    CharSelectWork* work = g_work;
    if (message != kTiMsgUpdate || work == nullptr || work->ready == 0)
        return 0;
    // The three places: the next sibling, the part itself, the sibling after that.
    TiPart* places[3] = {part->next, part, part->next != nullptr ? part->next->next : nullptr};
    // Place of next, previous and current by rotation.
    static constexpr int kPlaces[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    // Each row gives the places of next, previous and current. After a step forward the row is {1,
    // 2, 0}: next is drawn in the part itself, previous in the second sibling and current in the
    // first sibling. A rotation outside 0 to 2 uses the first row.
    const int* at = kPlaces[work->rotation >= 0 && work->rotation <= 2 ? work->rotation : 0];
    const int currentCharacter = characterAt(work, work->current);
    // The neighbours are drawn at half brightness; the current portrait is at full brightness, or
    // at 0.3 when its character flag is not set and choose would refuse it.
    drawPortrait(work, work->next, places[at[0]], 0.5f);
    drawPortrait(work, work->previous, places[at[1]], 0.5f);
    drawPortrait(work, work->current, places[at[2]], progIsCharaFlagSet(currentCharacter) != 0 ? 1.0f : 0.3f);
    return 0;
}

std::int32_t profileCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                             std::int32_t)
{
    CharSelectWork* work = g_work;
    if (message != kTiMsgUpdate || work == nullptr)
        return 0;
    const int character = characterAt(work, work->current);
    // Patterns count from 0 and characters from 1, so character 5 selects pattern 4.
    tiSelectPattern(tiFindPart(part, "character_names"), character - 1);
    const char* text = getTextDataString(charSelectProfileText(character));
    tiSetPartText(tiFindPart(part, "sentence"), text != nullptr ? text : "", 0);
    return 0;
}

std::int32_t arrowsCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    CharSelectWork* work = g_work;
    if (message != kTiMsgUpdate || work == nullptr)
        return 0;
    // The arrows stay visible during the confirmation and disappear once the end state is reached.
    const bool shown = work->step.state != kCharSelectEnd;
    for (const char* name : {"arrow_left", "arrow_right"}) {
        if (shown)
            tiShowPart(tiFindPart(part, name));
        else
            tiHidePart(tiFindPart(part, name));
    }
    return 0;
}

std::int32_t commentCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                             std::int32_t)
{
    CharSelectWork* work = g_work;
    if (message != kTiMsgUpdate || work == nullptr)
        return 0;
    const std::int32_t index = work->current;
    // The comment belongs to a player without clear data, and only to a listed character for which
    // onBuilt set the flag; otherwise the whole part is hidden.
    if (work->hasClearData != 0 || index < 0 || index >= work->count || work->commentFlag[index] == 0) {
        tiHidePart(part);
        return 0;
    }
    tiShowPart(part);
    const char* text = getTextDataString(work->commentText[index]);
    tiSetPartText(tiFindPart(part, "text"), text != nullptr ? text : "", 0);
    return 0;
}

// ---- layout events ---------------------------------------------------------------------------------

void onBuilt(TiLayout* layout, CharSelectWork* work)
{
    work->layout = layout;
    work->built = 1;
    work->anim = PopupAnim{};
    // These two outlive the work, so a step left over from an earlier screen is dropped here.
    g_leftArrow = 0;
    g_rightArrow = 0;
    // Must come before the list is filled, because the list is read from the roster this call sets
    // up.
    if (progIsCleared())
        rosterFromProgress();
    work->hasClearData = progHasClearData() ? 1 : 0;

    work->count = 0;
    // Characters are listed in rising number. The range 2 to 11 holds ten of them, exactly the
    // capacity, so character 1 never appears here.
    for (int c = 2; c <= 11 && work->count < kCharSelectListCapacity; ++c)
        if (rosterGet(c) != 0)
            work->list[work->count++] = c;
    work->rosterCount = rosterCount();

    // Counted over all three before any text is picked, since each text depends on the total.
    int met = 0;
    for (const CommentTexts& comment : kComments)
        if (progIsCharaFlagSet(comment.character) != 0)
            ++met;
    for (std::int32_t i = 0; i < work->count; ++i) {
        work->commentFlag[i] = 0;
        work->commentText[i] = 0;
        for (const CommentTexts& comment : kComments) {
            if (work->list[i] != comment.character)
                continue;
            work->commentFlag[i] = progIsCharaFlagSet(comment.character) != 0 ? 1 : 0;
            // With characters 3 and 5 met and 6 not, met is 2: character 3 gets text 432,
            // character 5 gets 431, and character 6 keeps a flag of 0 and shows no comment.
            work->commentText[i] = met == 3 ? comment.allThree : met == 2 ? comment.two : comment.otherwise;
        }
    }

    menuCursorSet(&work->cursor, 0, 0);
    followCursor(work);
    work->chosen = -1;

    // The portraits share the list's indexes, so the list must be complete by now. Entries past
    // the count stay null from the cleared work.
    for (std::int32_t i = 0; i < work->count; ++i) {
        char path[96];
        charSelectPortraitPath(work->list[i], path, sizeof path);
        work->portraits[i] = gptCreateTextureLoadTidNormal(kArchiveGame, path, nullptr, 2, 0);
    }
    sndPlayBgm(sndGetSceneBgm(kSelectBgmScene));
    // Covers the screen until onFrame finds the portraits settled and fades it in.
    fadeOutScreen(0, 0.0f, 0.0f, 0.0f);

    // Hooked to one part only; the callback finds the other two places through that part's
    // siblings.
    tiSetPartCallbackByName(layout, "character_left", portraitsCallback);
    tiSetPartCallbackByName(layout, "profile", profileCallback);
    tiSetPartCallbackByName(layout, "arrows", arrowsCallback);
    tiSetPartCallbackByName(layout, "comment", commentCallback);
}

void onFrame(TiLayout* layout, CharSelectWork* work)
{
    // Until the portraits settle, neither the input steps nor the popup animation advance.
    if (work->ready == 0) {
        if (!portraitsSettled(work))
            return;
        fadeInScreen(10, 0.0f, 0.0f, 0.0f);
        work->ready = 1;
    }
    // Once the close has been asked for, the step machine no longer runs, so the end is handled a
    // single time.
    if (!popupAnimIsBusy(&work->anim) && work->closeRequested == 0) {
        if (characterSelectStep(work)) {
            work->closeRequested = 1;
            popupAnimRequestClose(&work->anim);
        }
    }
    // Comes after the step, so that an arrow flag raised by stepBy turns the portraits in this
    // same frame; the flags are then cleared whether or not they were used.
    if (work->step.state == kCharSelectChoose || work->step.state == kCharSelectConfirm)
        rotate(work, layout);
    g_leftArrow = 0;
    g_rightArrow = 0;
    popupAnimStep(&work->anim, layout);
}

void onClosed(CharSelectWork* work)
{
    // The link is held in the work, so it is told of the close before the work is freed.
    screenLinkClosed(work->link);
    for (GptTexture*& texture : work->portraits) {
        if (texture != nullptr)
            gptReleaseTexture(texture);
        texture = nullptr;
    }
    // Cleared before the memory goes, so a part callback or charSelectGetWork cannot reach a freed
    // block, and the screen can be opened again.
    if (g_work == work)
        g_work = nullptr;
    mgsMemFree(work);
    // A layout that never built leaves the player as it was.
    partShift(kPartSelectEnd, 0, nullptr);
}

bool characterSelectEntry(std::int32_t, void*) { return characterSelect(nullptr); }

} // namespace

bool characterSelect(ScreenLink* link)
{
    if (!screenLinkAccepts(link) || g_work != nullptr)
        return false;
    auto* work = static_cast<CharSelectWork*>(
        mgsMemAlloc(sizeof(CharSelectWork), 0, 0, "Root\\GameLayer\\front\\CharacterSelect"));
    if (work == nullptr)
        return false;
    // Zero is also the choose state, frame 0 and null portraits, which lets onClosed run on a work
    // whose layout was never built.
    std::memset(work, 0, sizeof *work);
    screenLinkHold(work->link, link);
    work->chosen = -1;
    screenLinkOpened(link);
    // Set before the load, because the part callbacks find the work only through this pointer.
    g_work = work;
    if (tilLoad(kArchiveGame, kCharSelectLayoutPath, kLayoutPriority, charSelectLayoutCallback,
                reinterpret_cast<std::intptr_t>(work)) == nullptr) {
        // A failed load takes the normal closing path, which frees the work and still moves on to
        // the next part; the answer is true because the screen was entered and closed.
        onClosed(work);
        return true;
    }
    return true;
}

void charSelectPortraitPath(int character, char* out, std::size_t size)
{
    // Character 5 gives a name ending in "05.tid", and character 11 one ending in "01.tid".
    std::snprintf(out, size, "%s%02d.tid", kPortraitBase, character == 11 ? 1 : character);
}

CharSelectWork* charSelectGetWork() { return g_work; }

std::int32_t charSelectProfileText(int character)
{
    return character >= 0 && character < 12 ? kProfileTexts[character] : kProfileTexts[0];
}

std::int32_t charSelectLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    // The pointer was handed to tilLoad as an integer, so it must stay valid until the destroyed
    // event, where onClosed frees it.
    auto* work = reinterpret_cast<CharSelectWork*>(user);
    if (work == nullptr)
        return 0;
    switch (event) {
    case kTiEventBuilt:
        onBuilt(layout, work);
        break;
    case kTiEventAfterDraw:
        onFrame(layout, work);
        break;
    case kTiEventDestroyed:
        onClosed(work);
        break;
    default:
        break;
    }
    return 0;
}

void charSelectRegisterParts() { partRegisterEntry(77, characterSelectEntry); }
