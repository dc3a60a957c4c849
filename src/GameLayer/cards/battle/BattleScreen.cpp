/*
 * Draws a battle's 2D layer from three tasks that share one BattleScreenData, looked up again on
 * each call so that a battle that has ended leaves nothing to draw. Callers set flags and targets,
 * and the draw functions move fades, grid easing and the banner one step per frame, so these run
 * at the frame rate. The field task lays down backdrops, grid, units and cursor; the card task
 * draws the banner, the dragged card and the pop-up, which reports its progress through the play
 * event's flags. Creating a task also resets the state it draws, and the capture and result
 * picture are released before being replaced.
 */
#include "GameLayer/cards/battle/BattleScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleDrawGroups.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattlePictures.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/FrameworkHelpers.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::uint32_t kCardTaskFlags = 0x18;
constexpr std::int32_t kCardTaskType = 80000;
constexpr std::int32_t kCardTaskPriority = -110000;
constexpr std::int32_t kParamTaskPriority = -3999;
constexpr std::int32_t kResultPictureArchive = 2;

// The battle sheet's cell frames by column group (own, middle, far).
constexpr float kCellFrameU = 920.0f;
constexpr float kCellFrameSize = 96.0f;
constexpr float kCellFrameOwnV = 186.0f;
constexpr float kCellFrameMiddleV = 408.0f;
constexpr float kCellFrameFarV = 296.0f;

constexpr float kHandCardW = 128.0f;
constexpr float kHandCardH = 180.0f;
constexpr float kPopupW = 250.0f;
constexpr float kPopupH = 350.0f;

// Returns the slot itself (0 field, 1 param, 2 card) so callers can store and clear the handle
// through it. Without a battle it is a dummy slot, nulled again on each such call, so a handle
// stored there would be lost; the create functions therefore check the screen data before they
// write.
Task*& taskMember(int i)
{
    static Task* none = nullptr;
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr) {
        none = nullptr;
        return none;
    }
    return i == 0 ? screen->fieldDrawTask : i == 1 ? screen->paramDrawTask : screen->cardDrawTask;
}

// The slot is cleared even when the task manager is gone. A stale handle would make the next
// create function believe its task still runs and skip it.
void killTask(int i)
{
    Task*& task = taskMember(i);
    if (task != nullptr && TaskRoots::manager != nullptr)
        TaskRoots::manager->killTask(task);
    task = nullptr;
}

// Phases before kTaskPhaseExecute draw nothing, and the task asks to continue in each phase, so it
// runs until killTask ends it. The other two procedures work the same way.
std::int32_t fieldTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase >= kTaskPhaseExecute)
        batDrawField();
    return kTaskResultContinue;
}

std::int32_t cardTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase >= kTaskPhaseExecute)
        batDrawCards();
    return kTaskResultContinue;
}

std::int32_t paramTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase >= kTaskPhaseExecute)
        batDrawParams();
    return kTaskResultContinue;
}

void clampCursor(BattleFieldView* view)
{
    view->cursorColumn = static_cast<std::int16_t>(std::clamp<int>(view->cursorColumn, 0, kBattleColumns - 1));
    view->cursorRow = static_cast<std::int16_t>(std::clamp<int>(view->cursorRow, 0, kBattleRows - 1));
}

// Sets only the targets; drawGrid eases the drawn values towards them, so switching views glides
// instead of jumping. Both views share the same top, so a zoom grows the grid downwards and
// sideways.
void showField(float x, float cell)
{
    BattleFieldView* view = batGetFieldView();
    if (view == nullptr)
        return;
    view->flags |= kFieldViewGrid;
    view->targetX = x;
    view->targetY = kFieldBoxTop;
    view->targetCell = cell;
    clampCursor(view);
}

// Guards drawing only: a cursor outside the field is left as it is and simply not drawn, whereas
// clampCursor moves it back in when a view is shown.
bool cursorOnField(const BattleFieldView* view)
{
    return view->cursorColumn >= 0 && view->cursorColumn < kBattleColumns && view->cursorRow >= 0 &&
           view->cursorRow < kBattleRows;
}

// Shared by the number primitives and the banner. The colour is red, green, blue and alpha in that
// order, u and v are the texel origin of the digit cells, and a sheet that is absent skips the
// number for this frame.
void drawNumber(GptTexture* sheet, std::int32_t n, float x, float y, float scale, std::int32_t u, std::int32_t v,
                std::int32_t w, std::int32_t h, const float colour[4], std::uint32_t align)
{
    if (sheet == nullptr)
        return;
    SysNumText label;
    sysNumTextInit(&label, sheet);
    sysNumTextSetCell(&label, u, v, w, h);
    sysNumTextSetPos(&label, x, y, 0.0f);
    sysNumTextSetScale(&label, scale);
    sysNumTextSetColor(&label, colour[0], colour[1], colour[2]);
    sysNumTextSetAlpha(&label, colour[3]);
    sysNumTextSetAlign(&label, align);
    sysNumTextDrawInt(&label, n);
}

// ---- the field grid ---------------------------------------------------------------------------------

bool faceDown(const BattleUnit* unit)
{
    // Only player 1's units can be hidden. A positive ability mark on status 0 hides them all;
    // otherwise a unit is hidden by its own skill 8, unless rule flag 7 for player 1 cancels that.
    if ((unit->flags & kUnitOfPlayer1) == 0)
        return false;
    if (batGetAbilityMark(batGetStatus0()) > 0)
        return true;
    return batUnitHasSkill(unit, 8) && !batRuleFlag7(1);
}

// Layers one unit: the side's colour (red for player 1, blue otherwise), then the face, then the
// target highlight. With a cell of 96 the rectangle spans 5 to 89, while the face is 94 high and
// 94 * 128 / 180 = 66.8 wide, starting at 14.6, so the side's colour shows as a strip left and
// right of the face.
void drawUnit(const BattleFieldView& view, const BattleUnit* unit, int c, int r, float cellX, float cellY)
{
    const float cell = view.drawnCell;
    const bool opponent = (unit->flags & kUnitOfPlayer1) != 0;
    batDrawColourRect(cellX + 5.0f, cellY + 5.0f, 0.0f, cell - 12.0f, cell - 12.0f, opponent ? 1.0f : 0.0f, 0.0f,
                      opponent ? 0.0f : 1.0f, view.fadeAlpha);
    // The marks are stored column by column, so cell (2, 1) is entry 2 * kBattleRows + 1. They
    // count only while kFieldViewTargetMarks is set: marked units then stay bright and pulse, and
    // the others drop to half brightness.
    const bool marked = (view.targetMarks[c * kBattleRows + r] & 0x1) != 0;
    const float shade = (view.flags & kFieldViewTargetMarks) != 0 && !marked ? 0.5f : 1.0f;
    const float faceH = cell - 2.0f;
    const float faceW = faceH * kHandCardW / kHandCardH;
    const float faceX = cellX + (cell - faceW) * 0.5f;
    const float faceY = cellY + 1.0f;
    UiSprite sprite;
    uiSpriteInit(&sprite);
    uiSpriteSetPos(&sprite, faceX, faceY, 0.0f);
    uiSpriteSetSize(&sprite, faceW, faceH);
    uiSpriteSetColor(&sprite, shade, shade, shade);
    uiSpriteSetAlpha(&sprite, view.fadeAlpha);
    // A hidden unit is drawn without its picture, so it does not depend on the picture being
    // loaded.
    if (faceDown(unit)) {
        uiSpriteDrawSimple(&sprite, 0.0f);
    } else {
        const BattlePictureEntry* picture = batFindPicture(unit->entry.id);
        // Until the small picture is there, the unit shows just its colour rectangle, without face
        // or highlight.
        if (picture == nullptr || picture->small == nullptr)
            return;
        uiSpriteSetTexture(&sprite, picture->small);
        uiSpriteSetUnit(&sprite, unit);
        uiSpriteDraw(&sprite);
    }
    if ((view.flags & kFieldViewTargetMarks) != 0 && marked)
        uiPulseHighlight(faceX - 4.0f, faceY - 4.0f, 0.0f, faceW + 8.0f, faceH + 8.0f, 1.0f, 0.75f, 1.0f, 0.0f);
}

// Each frame halves the distance to the target: zooming from cell 96 to 136 draws 116, 126, 131
// and so on. Units and cursor are placed from these drawn values, so they must be updated before
// anything is positioned, and only once per frame or the glide doubles its speed.
void drawGrid(BattleFieldView& view)
{
    view.drawnX = (view.targetX + view.drawnX) * 0.5f;
    view.drawnY = (view.targetY + view.drawnY) * 0.5f;
    view.drawnCell = (view.targetCell + view.drawnCell) * 0.5f;
    const float cell = view.drawnCell;
    GptTexture* sheet = batGetBattleSheet();
    for (int c = 0; c < kBattleColumns; ++c) {
        const float v = c < 3 ? kCellFrameOwnV : c == 3 ? kCellFrameMiddleV : kCellFrameFarV;
        for (int r = 0; r < kBattleRows; ++r) {
            // Frames stop 2 units short of the cell's size, which leaves a gap between neighbours.
            const float x = view.drawnX + c * cell, y = view.drawnY + r * cell;
            if (sheet != nullptr)
                sysDrawTexels(sheet, x, y, x + cell - 2.0f, y + cell - 2.0f, kCellFrameU, v, kCellFrameU + kCellFrameSize,
                              v + kCellFrameSize, 0.0f, 1, 1, 1, view.fadeAlpha);
        }
    }
    // Each unit stays in its cell: their draws go out texture by texture.
    const bool grouped = batDrawGroupsBegin();
    // Units come in a second pass, after all frames. A highlight reaches 3 units beyond its cell
    // at the top and bottom, and a neighbour's frame drawn later would cover it.
    for (int c = 0; c < kBattleColumns; ++c)
        for (int r = 0; r < kBattleRows; ++r) {
            const BattleUnit* unit = batGetFieldUnit(c, r);
            // A slot can hold a unit that is not in use; it is skipped like an empty cell.
            if (unit != nullptr && (unit->flags & kUnitInUse) != 0) {
                batDrawGroupsNext();
                drawUnit(view, unit, c, r, view.drawnX + c * cell, view.drawnY + r * cell);
            }
        }
    // The group is ended only if the begin call opened one; the units are drawn either way.
    if (grouped)
        batDrawGroupsEnd();
}

// Placed from the drawn origin and cell, so it has to follow drawGrid in the frame to sit on the
// moving grid. It extends 4 units beyond the cell on each side and fades with the grid.
void drawCursor(const BattleFieldView& view)
{
    if (!cursorOnField(&view))
        return;
    const float cell = view.drawnCell;
    uiPulseHighlight(view.drawnX + view.cursorColumn * cell - 4.0f, view.drawnY + view.cursorRow * cell - 4.0f, 0.0f,
                     cell + 8.0f, cell + 8.0f, view.fadeAlpha, -1.0f, -1.0f, -1.0f);
}

// ---- the card task ------------------------------------------------------------------------------------

void drawBanner(BattleScreenData& screen)
{
    // The alpha moves before the sheet is checked, so the fade keeps its timing while the sheet is
    // absent. The steps are 1/8 up and 1/16 down, both exact in binary, and a banner switched off
    // halfway fades from where it stands.
    screen.bannerAlpha += (screen.bannerFlags & 0x1) != 0 ? 0.125f : -0.0625f;
    screen.bannerAlpha = std::clamp(screen.bannerAlpha, 0.0f, 1.0f);
    if (screen.bannerAlpha <= 0.0f)
        return;
    GptTexture* sheet = batGetNumberSheet();
    if (sheet == nullptr)
        return;
    sysDrawTexels(sheet, 377, 360, 480, 402, 180, 308, 283, 350, 0.0f, 1, 1, 1, screen.bannerAlpha);
    const float white[4] = {1, 1, 1, screen.bannerAlpha};
    // The turn number counts from 0, so turn 0 is shown as 1.
    drawNumber(sheet, static_cast<std::int32_t>(batGetTurnNumber() + 1), 480.0f, 350.0f, 1.0f, 0, 248, 51, 62, white,
               kSysNumTextLeft);
}

// Draws the card of hand 0 being dragged at its full hand size. The drag point plus the drag
// offset gives the card's top left corner, which keeps the card from jumping to the finger.
void drawDraggedCard(const BattleScreenData& screen)
{
    const BattleHandList& hand = screen.handList;
    BattleCardEntry* entry = batGetCardAt(batGetHand0(), hand.dragged);
    if (hand.dragged < 0 || entry == nullptr || entry->id == 0)
        return;
    const std::uint8_t* card = dbGetCardRootData(entry->index);
    const BattlePictureEntry* picture = batFindPicture(entry->id);
    if (card == nullptr || picture == nullptr || picture->small == nullptr)
        return;
    const float x = hand.dragX + hand.dragOffsetX, y = hand.dragY + hand.dragOffsetY;
    UiSprite sprite;
    uiSpriteInit(&sprite);
    uiSpriteSetPos(&sprite, x, y, 0.0f);
    uiSpriteSetSize(&sprite, kHandCardW, kHandCardH);
    uiSpriteSetTexture(&sprite, picture->small);
    uiSpriteSetCard(&sprite, card);
    uiSpriteDraw(&sprite);
    uiPulseHighlight(x - 4.0f, y - 4.0f, 0.0f, kHandCardW + 8.0f, kHandCardH + 8.0f, 1.0f, -1.0f, -1.0f, -1.0f);
    // Marks 1 and 2 choose one of two labels on the number sheet; other values show none. The
    // label is drawn texel for texel from x + 108 to x + 216, so it hangs 88 units over the right
    // edge of the 128-wide card.
    const std::uint32_t mark = screen.fieldView.cellMark;
    GptTexture* numbers = batGetNumberSheet();
    if ((mark == 1 || mark == 2) && numbers != nullptr) {
        const float u = mark == 1 ? 82.0f : 194.0f;
        sysDrawTexels(numbers, x + 108.0f, y + 5.0f, x + 216.0f, y + 35.0f, u, 353, u + 108.0f, 383, 0.0f, 1, 1, 1, 1);
    }
}

// Runs the pop-up's opening or closing move and sets kPlayEventFinished when the move is over.
// That flag only reports the end of the move: batDrawCards keeps calling this while
// kPlayEventShown is set, so an opened card stays at rest in the centre.
void drawPopupCard(BattlePlayEvent& event)
{
    GptTexture* big = batGetBigPicture();
    // Without the big picture there is nothing to animate, so the event finishes at once rather
    // than holding up whoever waits for the flag.
    if (big == nullptr) {
        event.flags |= kPlayEventFinished;
        return;
    }
    // The timer is not touched while the camera is moving, so the card's move starts from a
    // resting view.
    if (!batIsCameraIdle())
        return;
    const float t = batPlayEventTimer(true);
    const float centreX = screenToLayoutX(static_cast<float>(getScreenWidth()) * 0.5f);
    const float centreY = screenToLayoutY(static_cast<float>(getScreenHeight()) * 0.5f);
    float w = kPopupW, h = kPopupH, x = 0.0f, y = 0.0f, alpha = 1.0f;
    if ((event.flags & kPlayEventClosing) != 0) {
        // Closing takes 16 timer units. At t = 4, d is 0.75: the alpha is 0.75 and, with
        // kPlayEventShrink, the card is 187.5 by 262.5. The position is worked out after the
        // shrink so the card stays centred.
        const float d = std::max((16.0f - t) / 16.0f, 0.0f);
        alpha = d;
        if ((event.flags & kPlayEventShrink) != 0) {
            w *= d;
            h *= d;
        }
        x = centreX - w * 0.5f;
        y = centreY - h * 0.5f;
        if (t >= 16.0f)
            event.flags |= kPlayEventFinished;
    } else {
        // Opening drops the card into place with growing speed: it starts 144 units above the
        // centre, is still 108 above at t = 6 and arrives at t = 12. The alpha is full from t = 8.
        // Capping u at 12 stops the card from passing the centre.
        const float u = std::min(t, 12.0f);
        x = centreX - kPopupW * 0.5f;
        y = centreY - kPopupH * 0.5f - (144.0f - u * u);
        alpha = std::min(t / 8.0f, 1.0f);
        if (t > 12.0f)
            event.flags |= kPlayEventFinished;
    }
    // Checked after the flags are set, so an event without a card still finishes. The size test
    // catches a shrinking card that has reached zero.
    if (event.card == nullptr || w <= 0.0f || h <= 0.0f)
        return;
    UiSprite sprite;
    uiSpriteInit(&sprite);
    uiSpriteSetPos(&sprite, x, y, 0.0f);
    uiSpriteSetSize(&sprite, w, h);
    uiSpriteSetAlpha(&sprite, alpha);
    uiSpriteSetBigTexture(&sprite, big);
    uiSpriteSetCard(&sprite, event.card);
    uiSpriteDraw(&sprite);
}

} // namespace

// ---- field view ------------------------------------------------------------------------------------

void batResetFieldView()
{
    BattleFieldView* view = batGetFieldView();
    if (view == nullptr)
        return;
    view->flags = 0;
    view->cellMark = 0;
    // Target and drawn values are set together, otherwise the first frames would glide in from the
    // previous battle's view.
    view->targetX = view->drawnX = kFieldNormalX;
    view->targetY = view->drawnY = kFieldBoxTop;
    view->targetCell = view->drawnCell = kFieldNormalCell;
    view->panTouch = view->pinchTouch = -1;
    view->cursorColumn = view->cursorRow = 0;
    view->fadeAlpha = 0.0f;
}

void batShowFieldZoomed() { showField(kFieldZoomedX, kFieldZoomedCell); }
void batShowFieldNormal() { showField(kFieldNormalX, kFieldNormalCell); }

void batResetFieldCursor()
{
    if (BattleFieldView* view = batGetFieldView()) {
        view->cursorColumn = 0;
        view->cursorRow = 1;
    }
}

// ---- draw tasks ------------------------------------------------------------------------------------

void batCreateDrawFieldTask()
{
    // The view is reset on each call, even when the task already exists and no new one is made.
    batResetFieldView();
    Task*& task = taskMember(0);
    if (batGetScreenData() != nullptr && task == nullptr)
        task = frameworkCreatePassTask("DrawSolidBG", "batDrawFieldTask", 0, fieldTaskProc, nullptr);
}

void batCreateDrawCardTask()
{
    Task*& task = taskMember(2);
    if (batGetScreenData() == nullptr || task != nullptr || TaskRoots::manager == nullptr)
        return;
    task = TaskRoots::manager->createTask(TaskRoots::work, kCardTaskFlags, "batDrawCardTask", kCardTaskType,
                                          kCardTaskPriority, cardTaskProc, nullptr);
}

void batCreateDrawParamTask()
{
    Task*& task = taskMember(1);
    if (batGetScreenData() == nullptr)
        return;
    if (task == nullptr && TaskRoots::manager != nullptr)
        task = TaskRoots::manager->createTask(TaskRoots::work, kCardTaskFlags, "batDrawParamTask", kCardTaskType,
                                              kParamTaskPriority, paramTaskProc, nullptr);
    // The popup pool is cleared even if the task was already running, so calling this again drops
    // the popups on display.
    batInitPopupPool();
}

void batKillDrawFieldTask() { killTask(0); }
void batKillDrawParamTask() { killTask(1); }
void batKillDrawCardTask() { killTask(2); }

void batReleaseDrawTasks()
{
    batKillDrawFieldTask();
    batKillDrawParamTask();
    batKillDrawCardTask();
}

// Draws back to front: captured screen, result picture, grid with units, cursor. The backdrops
// have their own flags and do not depend on the grid's fade.
void batDrawField()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return;
    BattleFieldView& view = screen->fieldView;
    vxDraw2dState();
    vxLayoutDrawBegin();
    // The 720 x 408 capture is stretched by 4/3 to fill the 960 x 544 layout.
    if ((view.flags & kFieldViewCaptureBackdrop) != 0 && screen->captureTexture != nullptr)
        sysDrawUV(screen->captureTexture, 0, 0, kLayoutSpaceWidth, kLayoutSpaceHeight, 0, 0, 1, 1, 0.0f, 1, 1, 1, 1);
    // The picture loads in the background after batLoadResultPicture, so it is drawn only once the
    // texture reports it is ready.
    if ((view.flags & kFieldViewResultBackdrop) != 0 && screen->resultPicture != nullptr &&
        gptTextureIsDrawable(screen->resultPicture)) {
        // Centres the picture on x = 780: a texture 1024 wide starts at 268 and runs off the right
        // edge. From -96 to 544 is 640 units, so texels map one to one and the picture ends at the
        // layout's bottom.
        const float x = 780.0f - static_cast<float>(screen->resultPicture->low.width) * 0.5f;
        sysDrawTexels(screen->resultPicture, x, -96.0f, x + 1024.0f, 544.0f, 0, 0, 1024, 640, 0.0f, 1, 1, 1, 1);
    }
    if ((view.flags & kFieldViewGrid) != 0) {
        view.fadeAlpha = std::min(view.fadeAlpha + 0.25f, 1.0f);
    } else {
        // Clearing kFieldViewGrid does not hide the grid at once; it is drawn for the frames the
        // fade still needs, at a quarter per frame. Once the alpha is 0, drawGrid no longer runs
        // and the drawn position stays where it was.
        view.fadeAlpha = std::max(view.fadeAlpha - 0.25f, 0.0f);
        if (view.fadeAlpha <= 0.0f) {
            // The early return has to close the layout drawing opened above, just as the normal
            // end does.
            vxLayoutDrawEnd();
            return;
        }
    }
    drawGrid(view);
    if ((view.flags & kFieldViewCursor) != 0)
        drawCursor(view);
    vxLayoutDrawEnd();
}

void batDrawCards()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return;
    vxDraw2dState();
    vxLayoutDrawBegin();
    drawBanner(*screen);
    // The cell marks go first so that the dragged card lies over them; the pop-up follows and
    // covers both.
    if ((screen->handList.flags & kHandListDragging) != 0) {
        batDrawCellMark();
        drawDraggedCard(*screen);
    }
    BattlePlayEvent* event = batGetPlayEvent();
    if (event != nullptr && (event->flags & kPlayEventShown) != 0)
        drawPopupCard(*event);
    vxLayoutDrawEnd();
}

// ---- banner, capture, result picture ------------------------------------------------------------------

void batSetTurnBanner(bool on)
{
    // Changes only bit 0x1; the fade itself happens in drawBanner.
    if (BattleScreenData* screen = batGetScreenData())
        screen->bannerFlags = on ? (screen->bannerFlags | 0x1) : (screen->bannerFlags & ~0x1u);
}

bool batCreateScreenCapture()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return false;
    // Releasing first lets this be called again without leaking the earlier texture and target.
    batReleaseScreenTexture();
    screen->captureFlags = 0;
    screen->captureTexture = gptCreateTexture("ScreenShotTexture", kBattleCaptureWidth, kBattleCaptureHeight);
    RenderTargetDesc desc = {kBattleCaptureWidth, kBattleCaptureHeight, 0, 0, 0};
    if (screen->captureTexture != nullptr)
        screen->captureTarget = createRenderTarget(&desc);
    // The capture needs both halves, so if one fails the other is released too and no half-built
    // capture remains.
    if (screen->captureTexture == nullptr || screen->captureTarget == nullptr) {
        batReleaseScreenTexture();
        return false;
    }
    return true;
}

void batCaptureScreen()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr || screen->captureTarget == nullptr || screen->captureTexture == nullptr ||
        screen->captureTexture->low.texture == nullptr)
        return;
    // Only places a request, so the texture does not hold the new image when this returns.
    renderEnvRequestScreenShot(screen->captureTarget, screen->captureTexture->low.texture);
}

// The result tells whether a battle exists, not whether there was anything to release.
bool batReleaseScreenTexture()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return false;
    if (screen->captureTexture != nullptr)
        gptReleaseTexture(screen->captureTexture);
    screen->captureTexture = nullptr;
    releaseRenderTarget(&screen->captureTarget);
    return true;
}

void batLoadResultPicture()
{
    BattleScreenData* screen = batGetScreenData();
    const BattlePlayerData* player = batGetPlayerData(0);
    if (screen == nullptr || player == nullptr)
        return;
    const std::uint32_t kind = batGetBattleKind();
    // Battle kinds from kBattleKindMapEvent to kBattleKindTry use character 1 in place of the
    // player's own.
    const std::uint32_t character = kind >= kBattleKindMapEvent && kind <= kBattleKindTry ? 1u : player->character;
    const std::uint8_t* row = dbFindCutinChara(character);
    if (row == nullptr)
        return;
    std::uint32_t picture = 0;
    // The picture number sits at byte 8 of the row for a win and at byte 12 for a loss. It is
    // copied out because the row is raw bytes with no promised alignment.
    std::memcpy(&picture, row + (batIsPlayer0Lost() != 0 ? 12 : 8), sizeof picture);
    char path[64];
    if (!dbPathGetCharaPicPart(character, picture, path, sizeof path))
        return;
    // The old picture is released only after the row and path are found, so a failed lookup leaves
    // the current backdrop in place.
    batReleaseResultPicture();
    screen->resultPicture = gptCreateTextureLoadTid(kResultPictureArchive, path, nullptr, 2, 0, 1);
}

void batReleaseResultPicture()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr || screen->resultPicture == nullptr)
        return;
    gptReleaseTexture(screen->resultPicture);
    // Nulling the pointer stops batDrawField from using the freed texture and makes a second
    // release do nothing.
    screen->resultPicture = nullptr;
}

// ---- primitives ----------------------------------------------------------------------------------------

void batDrawLargeNumber(std::int32_t n, float x, float y, float, float scale, std::int32_t row)
{
    // The depth argument is ignored here and in the two functions below, since drawNumber places
    // digits at depth 0. Digit rows are 62 texels apart: row 4 starts at 248, the row the turn
    // banner also uses.
    const float white[4] = {1, 1, 1, 1};
    drawNumber(batGetNumberSheet(), n, x, y, scale, 0, row * 62, 51, 62, white, kSysNumTextCentre);
}

void batDrawSmallNumber(std::int32_t n, float x, float y, float, float scale, float r, float g, float b, float a,
                        std::uint32_t align)
{
    const float colour[4] = {r, g, b, a};
    drawNumber(sysCardPartsSheet(), n, x, y, scale, 0, 64, 32, 32, colour, align);
}

void batDrawSheetNumber(std::int32_t n, float x, float y, float, float scale, float r, float g, float b, float a,
                        std::uint32_t align)
{
    const float colour[4] = {r, g, b, a};
    drawNumber(batGetBattleSheet(), n, x, y, scale, 784, 0, 24, 32, colour, align);
}

void batDrawColourRect(float x, float y, float z, float w, float h, float r, float g, float b, float a)
{
    // With no texture the texel coordinates have no meaning and stay 0. Unlike the number
    // functions, this one passes its depth on.
    sysDrawTexels(nullptr, x, y, x + w, y + h, 0, 0, 0, 0, z, r, g, b, a);
}
