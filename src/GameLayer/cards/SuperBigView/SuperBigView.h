// The full-screen card view: a card's largest picture on the whole screen,
// standing (the screen in portrait: its thin layout is turned a quarter
// turn), panned and zoomed with stick 0, by dragging and by pinching. The
// layout carries "Hide" (hides the layout, the picture stays), the help panel
// ("Help" / "HelpHide") and the key guide; cancel leaves. The opener loads
// the picture texture and releases it once the poll answers 0. Layout
// "/TI_GUI/SuperBigView.CL3" (archive 5).
#pragma once

#include <cstdint>

#include "GameLayer/cards/VxZoomView.h"

struct GptTexture;
struct TiLayout;
struct TiPart;

// Steps.
inline constexpr std::int32_t kSuperBigWaiting = 0;  // waiting for the texture
inline constexpr std::int32_t kSuperBigViewing = 10;
inline constexpr std::int32_t kSuperBigClosing = 20;

// Results.
inline constexpr std::int32_t kSuperBigClosed = 2;
inline constexpr std::int32_t kSuperBigHidden = 3;

// The picture fills the top-left 1097 x 1536 texels of its texture.
inline constexpr float kSuperBigPictureWidth = 1097.0f;
inline constexpr float kSuperBigPictureHeight = 1536.0f;

struct SuperBigViewWork {
    std::int32_t step;
    std::int32_t done;
    std::int32_t result;
    std::int32_t helpShown;
    GptTexture* texture; // the opener's
    TiLayout* layout;
    VxZoomView view;
};

// Opens the view on the texture unless it is open.
void VxSuperBigViewOpen(GptTexture* texture);
// 1 while the view is open, 0 once it has closed (it frees its own work).
std::int32_t VxSuperBigViewPoll();
SuperBigViewWork* VxSuperBigViewGetWork();

std::int32_t SuperBigView_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                       TiPart* part);
