// What the layout library's own files share: part state tests, evaluation,
// the kind handler table, touch input and quad drawing. Screens include
// TiLayout.h (and TiText.h, TiList.h).
#pragma once

#include <cstdint>

#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

// Labels of the library's allocations.
inline constexpr const char* kTiSystemLabel = "Root\\SystemLayer\\highend\\mgs\\lib\\TI_Lib\\TI_Extension\\TIEX_System";
inline constexpr const char* kTiBlockFunctionLabel =
    "Root\\SystemLayer\\highend\\mgs\\lib\\TI_Lib\\TI_Extension\\TIEX_BlockFunction";
inline constexpr const char* kTiControlLabel = "Root\\SystemLayer\\highend\\mgs\\lib\\TI_Lib\\TI_Extension\\TIEX_Control";

// The block the upload made at `block` (its copy of a layout file), with its
// size and bound textures; false when the upload made none there.
bool tiLookupBlock(const void* block, TiBlock* out);

// A part is usable when it belongs to a layout with a block.
inline bool tiPartValid(const TiPart* part) { return part && part->layout && part->layout->block.data; }
inline std::uint8_t* tiPartDefinition(const TiPart* part)
{
    return part->layout->definitions + static_cast<std::size_t>(part->index) * kTiDefinitionSize;
}

bool tiPartHidden(const TiPart* part);
bool tiPartSelectable(const TiPart* part);
bool tiPartTouchable(const TiPart* part);

// The frame factor of the graphics device, at least 1.
float tiFrameFactor();

// Evaluates the part's animation, setters and open/close effect into its
// evaluated state, matrix, final colour and priority; clears the dirty flag.
void tiEvaluatePart(TiPart* part);
inline void tiEvaluateIfDirty(TiPart* part)
{
    if (part->flags & kTiPartDirty)
        tiEvaluatePart(part);
}

// The part's own parameter block, null when it has none; the block its
// handler reads as shared (the sharing definition's when it shares).
std::uint8_t* tiPartOwnParams(const TiPart* part);
std::uint8_t* tiPartSharedParams(const TiPart* part);
// The definition whose images the part draws.
const std::uint8_t* tiPartImageDefinition(const TiPart* part);
// Image k of the part, null outside its image range.
const std::uint8_t* tiPartImage(const TiPart* part, std::int32_t k);
// Child number n of the part (from 0), null when it has fewer children.
TiPart* tiPartChild(TiPart* part, std::int32_t n);

// ---- kind handlers ------------------------------------------------------------------------------
// (layout, part index, part, message, argument, own parameter block, shared
// parameter block, row, draw context); bit 0 of the result: the handler has
// messaged the children itself.
using TiKindHandler = std::int32_t (*)(TiLayout* layout, std::int32_t index, TiPart* part, std::int32_t message,
                                       void* argument, std::uint8_t* own, std::uint8_t* shared, std::int32_t row,
                                       const TiDrawContext* context);
// Null for a kind without a handler (groups, the page selector) and kinds outside 0-39.
TiKindHandler tiKindHandler(std::int32_t kind);
// The handlers that live in other files.
std::int32_t tiKindText(TiLayout*, std::int32_t, TiPart*, std::int32_t, void*, std::uint8_t*, std::uint8_t*, std::int32_t,
                        const TiDrawContext*);
std::int32_t tiKindList(TiLayout*, std::int32_t, TiPart*, std::int32_t, void*, std::uint8_t*, std::uint8_t*, std::int32_t,
                        const TiDrawContext*);
std::int32_t tiKindNumber(TiLayout*, std::int32_t, TiPart*, std::int32_t, void*, std::uint8_t*, std::uint8_t*,
                          std::int32_t, const TiDrawContext*);
// Text window n of a text part, null when it has none.
struct TiTextWindow;
TiTextWindow* tiPartTextWindow(TiPart* part, std::int32_t n);
// Draws only on message 1, for a part not hidden whose alpha exceeds 0.05.
bool tiPartDraws(const TiPart* part, std::int32_t message);

// Draws one quad of the part: corners in part space (top left, top right,
// bottom right, bottom left), an image or none (untextured), a colour.
void tiDrawQuad(const std::uint8_t* image, const TiPart* part, const float corners[8], float r, float g, float b,
                float a);
// The same with the part's final colour.
void tiDrawQuadFinal(const std::uint8_t* image, const TiPart* part, float x0, float y0, float x1, float y1);

// ---- touch and pad input ---------------------------------------------------------------------------
// Frame start: clears the candidate (tiLayoutUpdate, before the parts).
void tiTouchFrameStart(TiLayout* layout);
// A part's touch and pad input during message 1, after its evaluation.
void tiTouchPart(TiPart* part, const TiDrawContext& context, void* item);
// Frame end: the candidate becomes the captured press; a captured part not
// seen this frame loses the capture.
void tiTouchFrameEnd(TiLayout* layout);
// True when the point lies in the part's evaluated rectangle as its matrix places it.
bool tiPartContains(const TiPart* part, float x, float y);

// Calls the layout callback when there is one.
void tiLayoutEvent(TiLayout* layout, std::int32_t event, void* argument, TiPart* part);
