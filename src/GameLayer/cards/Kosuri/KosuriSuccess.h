// The scratch success screen ("/TI_GUI/KosuriSuccess.cl3"): after a
// successful scratch the card turns into its transformed card. A KV joint
// animation ("/Kosuri/CardTransform.CL3") carries the object "Card", on
// which the card flip drawer wipes the old picture away to reveal the new
// one as the object's progress goes from 0 to 1; then the layout shows how
// Atk, HP and Int changed and a small card help of the new card, turned with
// the portrait screen, until the player confirms ("OK", result 2) or backs
// out ("cancel", result 3; during the animation "cancel" skips to the
// result display). One screen at a time; main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/CardGallery/CardGalleryHelp.h"
#include "SystemLayer/highend/loader/KvLoader.h"

struct GptTexture;
struct KindSlot;
struct TiLayout;
struct TiPart;
struct TI_LOAD_HANDLE;

inline constexpr std::int32_t kKosuriSuccessConfirmed = 2;
inline constexpr std::int32_t kKosuriSuccessCancelled = 3;

struct KosuriSuccessWork {
    std::int32_t done;
    std::int32_t result;
    std::int32_t step; // 100, 110, 800, 810, 1000, 1010
    const std::uint8_t* oldCard;
    const std::uint8_t* newCard;
    VxCardHelpMiniRecord help;
    GptTexture* oldTexture;
    GptTexture* newTexture;
    KvFileWork* transform;
    std::int32_t object; // the joint object "Card", -1 until found
    TiLayout* layout;    // while built
};

// 1 opened (also when a screen is open already, which then stays as it
// is), -1 when the card has no transformed card.
std::int32_t VxKosuriSuccessOpen(const std::uint8_t* card);
// 0 none, 1 open, otherwise the result after freeing the work.
std::int32_t VxKosuriSuccessPoll();
KosuriSuccessWork* VxKosuriSuccessGetWork();

// The card flip drawer on the joint object: 1, or -1 when no kind slot is free.
std::int32_t VxCardFlipAttach(std::int32_t object, GptTexture* oldTexture, GptTexture* newTexture,
                              const std::uint8_t* newCard);
// The drawer's callback (command 1 draws).
int VxCardFlipDraw(int object, KindSlot* slot, int command, std::intptr_t a, std::intptr_t b);

// The two pieces of the card face while the flip runs at progress t (0-1):
// the old picture above the split line, the new one below, in the card's
// 192 x 268.5 units centred on the origin, with their texture rows.
struct CardFlipPiece {
    float top, bottom; // y
    float vTop, vBottom;
};
void VxCardFlipPieces(float t, CardFlipPiece* oldPiece, CardFlipPiece* newPiece);

std::int32_t KosuriSuccess_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                        TiPart* part);
