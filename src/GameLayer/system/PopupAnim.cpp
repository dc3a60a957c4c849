/*
 * Drives a popup's closing and waiting through flags that popupAnimStep judges anew on each call.
 * A step takes a pending close request first, then samples whether the layout still animates, and
 * decides from that sample whether the close or the wait has ended.
 */
#include "GameLayer/system/PopupAnim.h"

#include "GameLayer/system/LayoutUtil.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

void popupAnimRequestClose(PopupAnim* anim)
{
    // Only sets flags; the layout is first touched by the next popupAnimStep. An onClosed callback
    // set earlier is dropped, so an owner that wants one must assign it after this call.
    anim->closeRequest = 1;
    anim->firstClip = 1;
    anim->closing = 0;
    anim->closeSeenPlaying = 0;
    anim->onClosed = nullptr;
}

void popupAnimStep(PopupAnim* anim, TiLayout* layout)
{
    if (anim == nullptr)
        return;
    if (anim->closeRequest != 0) {
        anim->closing = 1;
        anim->closeSeenPlaying = 0;
        if (anim->firstClip != 0) {
            std::int32_t clip = 0;
            tiSendLayoutMessage(layout, kTiMsgAnimation, &clip);
        }
        // Run the clip backwards from its end.
        float length = 0.0f;
        // Backwards playback has to start at the last frame, so the length is fetched and sent as
        // the frame before the rate becomes -1.
        tiGetAnimLengthAll(layout, &length);
        tiSendLayoutMessage(layout, kTiMsgFrame, &length);
        tiSetAnimRateAll(layout, -1.0f);
        anim->closeRequest = 0;
    }
    // Sampled after the rewind above, so a layout with nothing to animate is closed in the same
    // step that takes the request.
    anim->playing = tiIsAnimPlaying(layout, true) ? 1 : 0;
    if (anim->closing != 0) {
        if (anim->closeSeenPlaying == 0 && anim->playing != 0)
            anim->closeSeenPlaying = 1;
        if (anim->playing == 0) {
            // The flags are cleared before the callback runs, and the callback runs while the
            // layout is still open.
            anim->closing = 0;
            anim->closeSeenPlaying = 0;
            if (anim->onClosed != nullptr)
                anim->onClosed(layout);
            tiCloseLayoutNow(layout);
        }
    }
    if (anim->waitRequest != 0) {
        if (anim->waitSeenPlaying == 0 && anim->playing != 0)
            anim->waitSeenPlaying = 1;
        if (anim->playing == 0) {
            anim->waitRequest = 0;
            anim->waitSeenPlaying = 0;
            if (anim->onWaitEnd != nullptr)
                anim->onWaitEnd(layout);
        }
    }
}

bool popupAnimIsBusy(const PopupAnim* anim)
{
    // firstClip counts too, so popupAnimRequestClose makes this true at once, and it remains true
    // until the record is zeroed.
    return anim != nullptr && (anim->closing != 0 || anim->closeSeenPlaying != 0 || anim->firstClip != 0 ||
                               anim->waitRequest != 0 || anim->waitSeenPlaying != 0);
}

bool popupAnimHoldsInput(const PopupAnim* anim, const TiLayout* layout)
{
    // A null anim is allowed here: the layout's own state then decides alone.
    const std::int32_t state = tiGetLayoutState(layout);
    return popupAnimIsBusy(anim) || state == kTiLayoutOpening || state == kTiLayoutClosingState;
}
