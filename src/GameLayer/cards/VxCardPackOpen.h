// The card pack screen of the card shop and the card gym: the pack list
// (VxCardPackList.h); when a pack is taken its cards are drawn, the player
// tears the pack open by pulling its top-right corner (or the decide button
// tears it), the cards are laid out face down and revealed one by one by a
// tap, a swipe along the row or the buttons, a revealed card opens the card
// help, and at the end the player leaves or opens another pack.
//
// Modes: -1 not loaded, 0 start, 1 the pack list, 2 drawing the cards, 3
// waiting for their pictures, 4 tearing, 5 revealing, 6 finished. Update
// answers 1 on the frame the screen has finished (the list was left, or the
// player left after a pack).
//
// The draws: weighted by the pack's rates, a card drawn again while the
// earlier slots hold it as often as the pack's duplicate limit (a limit of 0
// counts as 1; once every drawable card is at the limit the plain draw
// stands, reported). At most five cards; a draw that gives no card ends the
// count there, and a pack that gives none goes back to the list.
//
// Positions are the card layer's layout units (LayoutSpace.h); the screen's
// drag table (its own, fed by its hook and the mouse) keeps 1920 x 1080
// positions, mapped back for every test. Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/CardGallery/CardGalleryHelp.h"
#include "GameLayer/cards/VxCardPackList.h"
#include "GameLayer/cards/VxCardView.h"
#include "GameLayer/cards/VxTouchPanel.h"
#include "GameLayer/system/SysEffect.h"

struct GptTexture;
struct VxPadMessageEntry;

inline constexpr std::int32_t kVxPackOpenCards = 5;
// The pack picture on the tearing screen: centred at (480, 304) at scale
// 1.75, 308 x 392 units.
inline constexpr float kVxPackTearX = 480.0f, kVxPackTearY = 304.0f, kVxPackTearScale = 1.75f;
inline constexpr float kVxPackTearWidth = 308.0f, kVxPackTearHeight = 392.0f;

struct VxCardPackOpen {
    std::int32_t mode;
    std::int32_t step;
    std::int32_t stepTimer;
    std::int32_t cardCount;     // 0-5
    VxCardPackList list;
    VxCardView cards[kVxPackOpenCards];
    VxPadMessageEntry* dragHook;
    std::int32_t trackedDrag;   // -1 none
    float areaLeft, areaTop, areaRight, areaBottom;
    float tearLeft, tearTop, tearRight, tearBottom;
    float tearX, tearY;         // the corner's pull: x <= 0 leftwards, y >= 0 downwards
    GptTexture* openTexture;    // "/Shop/cardpack_open00.tid"
    std::int32_t guideCounter;  // 0-59
    std::uint8_t autoTear;
    float autoSpeedX, autoSpeedY;
    std::uint8_t cardsUnrevealed;
    std::uint8_t guideVisible;
    std::int32_t selected;      // -1 none
    std::uint8_t tapOnCard, swipe;
    VxTouchPanel panel;         // 0 leave, 1 open another
    std::uint8_t again;
    std::int32_t decided;       // the card view decided on last
    VxCardHelpRecord help;
    SysEffect touchEffect;      // "/Effect/0101.CL3"
    std::uint8_t effectPlaying;
    std::uint8_t effectLoaded;
    VxDragTable drags;
    std::int32_t saveFrames;    // frames the autosave has been busy

    void Init();
    void Load();
    bool IsReady();
    void Open();
    std::int32_t Update();
    void Draw();
    void Release();
    void ResetCards();

    // Steps of the modes (public for the tests' inspection).
    void DrawCards();
    void Tear();
    void Reveal();
    void Browse();
    void SelectCard(std::int32_t i);
    void RevealCard(std::int32_t i);
    void DecideCard(std::int32_t i);
    void StopTouchEffect();
    void StartTouchEffect(const VxDragEntry& entry);
    void StartAutoTear();
    bool AnyCardFaceDown() const;
};

// One step of the system area's autosave: true once it has answered. The save
// has no end of its own without the memory card service: past the wait limit
// it is given up like a failed save, reported with the owner's name.
bool vxAutoSaveStep(std::int32_t* busyFrames, const char* owner);

// The fill callback of the card help: every face-up card in order, then the
// card decided on selected.
void VxCardPackOpenHelpList(VxCardHelpRecord* record, void* user);

// ---- drawing (VxCardPackOpenDraw.cpp) ----------------------------------------------------

// One corner of the torn pack's polygons: where it is drawn and the texel of
// the pack picture it shows (0-176, 0-224).
struct VxPackFoldVertex {
    float x, y;
    float u, v;
};

// The pack pulled by (dx, dy) at its top-right corner: the part left in place
// and the flap folded over it (mirrored across the fold line, its mirrored
// picture corners moved by (-4, -4)), each a convex polygon in order round
// its edge (a fan). No pull: the whole picture as the rest, no flap.
struct VxPackFold {
    std::int32_t restCount;
    VxPackFoldVertex rest[6];
    std::int32_t flapCount;
    VxPackFoldVertex flap[6];
};
VxPackFold vxPackFold(float centreX, float centreY, float scale, float dx, float dy);

// The pack at (x, y): one quad without a pull, else the two fans, the flap at
// half brightness.
void vxDrawTornPack(GptTexture* picture, float x, float y, float scale, float alpha, float dx, float dy);
// The guides from the open texture at a guide counter (0-59).
void vxDrawTearGuide(GptTexture* openTexture, std::int32_t counter);
void vxDrawTapPrompt(GptTexture* openTexture, float x, float y, std::int32_t counter);
void vxDrawRevealGuide(GptTexture* openTexture, std::int32_t counter);
