// The open/close animation controller every layout popup embeds in its work
// record. A close request turns into the layout's animation played
// backwards, and the layout is closed once that has run out; a wait request
// calls back when the running animation ends. The owner zeroes the record
// when its layout is ready and steps it once per frame from its layout
// callback.
#pragma once

#include <cstdint>

struct TiLayout;

using PopupAnimCallback = void (*)(TiLayout* layout);

struct PopupAnim {
    std::uint8_t playing;          // some top-level part still animates (every step writes it)
    std::uint8_t closeRequest;     // set by the owner to start closing
    std::uint8_t closing;
    std::uint8_t closeSeenPlaying;
    std::uint8_t firstClip;        // every part goes to clip 0 before playing backwards; stays set
    std::uint8_t waitRequest;      // set by the owner to wait for the running animation to end
    std::uint8_t waitSeenPlaying;
    PopupAnimCallback onWaitEnd;
    PopupAnimCallback onClosed;    // before the layout is closed
};

// The owners' usual close request: clip 0 played backwards, no on-closed call.
void popupAnimRequestClose(PopupAnim* anim);

// One frame.
void popupAnimStep(PopupAnim* anim, TiLayout* layout);
// True from the step that takes a close request on, and while waiting; the
// close request alone does not count. Owners read input only while false.
bool popupAnimIsBusy(const PopupAnim* anim);
// True while the animation is busy or the layout itself is still opening or
// closing: the frames in which a screen runs no step and takes no input.
bool popupAnimHoldsInput(const PopupAnim* anim, const TiLayout* layout);
