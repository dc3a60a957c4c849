// Layout instances: creation on a block, the part tree, the message switch,
// evaluation of a part's transform, the frame and the open/close progress.
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptInternal.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/highend/loader/UploadLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"

namespace {

// Serves two jobs in applyEffect: it turns open progress 0 to 1 into a sine argument, and it is
// the angle by which the turning effects are off at progress 0. It lies a hair under half of pi,
// so the sine at full progress is 1 to within float precision.
constexpr float kQuarterTurn = 1.570795f;
// Default slide distances, copied into every new layout; applyEffect reads the layout's own copy,
// not these constants.
constexpr float kSlideWidth = 960.0f;
constexpr float kSlideHeight = 544.0f;

// Open/close effect bits of a definition.
enum : std::uint32_t {
    kEffectAlpha = 0x1,
    kEffectFromLeft = 0x2,
    kEffectFromRight = 0x4,
    kEffectFromBelow = 0x8,
    kEffectFromAbove = 0x10,
    kEffectScaleX = 0x20,
    kEffectScaleY = 0x40,
    kEffectWidth = 0x80,
    kEffectHeight = 0x100,
    kEffectColour = 0x200,
    kEffectTurnZ = 0x400,
    kEffectTurnZBack = 0x800,
    kEffectTurnY = 0x1000,
    kEffectTurnX = 0x2000,
};

// The layout record, the matrices and the parts in one allocation.
struct Allocation {
    std::size_t matrices;
    std::size_t parts;
    std::size_t total;
};

// Works out byte offsets from the start of the allocation, in the order record, matrices, parts.
// For example, a 200-byte record and 3 parts put the matrices at 208, and their 3 * 64 bytes end
// at 400, which is then rounded up to the alignment of TiPart.
Allocation allocationFor(std::uint32_t count)
{
    Allocation a{};
    a.matrices = (sizeof(TiLayout) + 15) & ~std::size_t{15};
    a.parts = a.matrices + std::size_t{count} * 16 * sizeof(float);
    // The mask form of rounding up needs a power of two, which alignof guarantees.
    a.parts = (a.parts + alignof(TiPart) - 1) & ~(alignof(TiPart) - 1);
    a.total = a.parts + std::size_t{count} * sizeof(TiPart);
    return a;
}

// Brings one part to a neutral state. The layout's block and options must already be set, because
// the part's definition and its animation are looked up here.
void initPart(TiLayout* layout, TiPart* part, std::uint32_t index, float* matrix)
{
    new (part) TiPart{};
    part->layout = layout;
    part->index = static_cast<std::int32_t>(index);
    // Scale, colour and alpha are factors in tiEvaluatePart, so they must start at 1; a zero would
    // collapse or blank the part and, through the matrix and final colour, its children.
    for (float& s : part->scale)
        s = 1.0f;
    for (float& c : part->color)
        c = 1.0f;
    part->alpha = 1.0f;
    part->matrix = matrix;
    mgsMatrixIdentity(matrix);
    for (float& c : part->finalColor)
        c = 1.0f;
    part->textWindowCount = 1;
    const std::uint8_t* def = tiPartDefinition(part);
    // An offset of 0 means the definition has no animation. In that case, or when the option turns
    // animation off, animBlock is not set, channel() fails for every number and the part rests on
    // its definition's values.
    if (!(layout->options & kTiOptionNoAnimation) && tiDefAnimOffset(def) != 0) {
        part->animBlock = layout->block.data + tiDefAnimOffset(def);
        tiAnimInit(part->animBlock, &part->anim);
    } else {
        tiAnimInit(nullptr, &part->anim);
    }
}

// Links the parts into the block's tree: the top-level run as siblings, each
// definition's child range below it. A definition is linked once: a child
// range that points back up the tree (or at a part already placed) is not
// followed again. False when the tree is deeper than kTiMaxDepth.
bool linkTree(TiLayout* layout)
{
    // Works on an explicit stack and marks parts by index, so it ends even if child ranges overlap
    // or form a loop. All parts must be initialised beforehand, since only the link fields are
    // written here.
    const std::uint32_t n = layout->partCount;
    std::vector<std::uint8_t> linked(n, 0);
    struct Pending {
        TiPart* part;
        int depth;
    };
    std::vector<Pending> stack;

    TiPart* previousTop = nullptr;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* def = tiBlockDefinition(layout->block.data, i);
        // The top-level run stops at the first definition that has a parent or carries the end
        // flag. A later definition joins the tree only if some child range covers it.
        if (tiDefParent(def) != -1 || (tiDefFlags(def) & kTiDefEndsTopLevel))
            break;
        TiPart* part = &layout->parts[i];
        linked[i] = 1;
        if (previousTop) {
            previousTop->next = part;
            part->previous = previousTop;
        } else {
            layout->first = part;
        }
        previousTop = part;
        stack.push_back({part, 1});
    }
    // Children are linked in index order below their parent; the walk order
    // does not matter for the links themselves.
    while (!stack.empty()) {
        // Taken by value because the pushes below may reallocate the vector and would leave a
        // reference dangling.
        const Pending pending = stack.back();
        stack.pop_back();
        const std::uint8_t* def = tiPartDefinition(pending.part);
        const std::int32_t first = tiDefFirstChild(def);
        const std::int32_t count = tiDefChildCount(def);
        TiPart* previous = nullptr;
        for (std::int32_t k = 0; k < count; ++k) {
            const auto c = static_cast<std::uint32_t>(first + k);
            // Skipping keeps one parent per part, which is what lets the recursive message walk
            // finish. The sibling chain closes over the gap: in a range 4, 5, 6 with 5 already
            // placed, 4 links straight to 6.
            if (linked[c])
                continue;
            // Tested after the linked check, so only a child that would really be added counts
            // against the limit. Top-level parts have depth 1, and a part at depth kTiMaxDepth may
            // exist but may not gain children.
            if (pending.depth >= kTiMaxDepth)
                return false;
            linked[c] = 1;
            TiPart* child = &layout->parts[c];
            // NOLINTNEXTLINE(clang-analyzer-core.NullDereference): the parts lie in the layout's own memory, and the block check keeps every child index inside them
            child->parent = pending.part;
            if (previous) {
                previous->next = child;
                child->previous = previous;
            } else {
                pending.part->firstChild = child;
            }
            previous = child;
            stack.push_back({child, pending.depth + 1});
        }
    }
    return true;
}

// Bends the evaluated values according to open progress. At progress 0, b is 0 and c is 1, the
// full effect; at 1 the effect has gone. At 0.5, b is about 0.707 and c about 0.293, so a slide
// from the left across 960 units puts the part about 281 units left of its place.
void applyEffect(TiPart* part, std::uint32_t effects)
{
    TiLayout* layout = part->layout;
    // tiLayoutUpdate clears this bit before the walk and reads it afterwards to learn whether
    // there was anything to animate.
    layout->options |= kTiOptionEffectApplied;
    const float b = std::sin(layout->openProgress * kQuarterTurn);
    const float c = 1.0f - b;
    TiEvaluated& e = part->evaluated;
    if (effects & kEffectAlpha)
        e.alpha *= b;
    // Opposite directions exclude each other: if both bits are set, left wins over right, below
    // over above, and the forward Z turn over the backward one.
    if (effects & kEffectFromLeft)
        e.position[0] -= c * layout->slideWidth;
    else if (effects & kEffectFromRight)
        e.position[0] += c * layout->slideWidth;
    if (effects & kEffectFromBelow)
        e.position[1] += c * layout->slideHeight;
    else if (effects & kEffectFromAbove)
        e.position[1] -= c * layout->slideHeight;
    if (effects & kEffectScaleX)
        e.scale[0] *= b;
    if (effects & kEffectScaleY)
        e.scale[1] *= b;
    if (effects & kEffectWidth)
        e.size[0] *= b;
    if (effects & kEffectHeight)
        e.size[1] *= b;
    if (effects & kEffectColour)
        for (float& colour : e.color)
            colour *= b;
    if (effects & kEffectTurnZ)
        e.rotation[2] += c * kQuarterTurn;
    else if (effects & kEffectTurnZBack)
        e.rotation[2] -= c * kQuarterTurn;
    if (effects & kEffectTurnY)
        e.rotation[1] += c * kQuarterTurn;
    if (effects & kEffectTurnX)
        e.rotation[0] += c * kQuarterTurn;
}

// Channel values of the part's animation; false when the channel has no key
// at the current frame (the caller then takes the part's own default).
bool channel(TiPart* part, std::int32_t number, float out[4])
{
    // On false the caller must not read out; the null test on animBlock covers parts without
    // animation.
    return part->animBlock && tiAnimEvaluate(part->animBlock, &part->anim, number, out) != nullptr;
}

void scissorFromContext(const TiDrawContext& context)
{
    // Resetting in the other case matters as much as setting: otherwise a part without a clip
    // would draw under the scissor of whatever was drawn before it.
    if (context.flags & kTiDrawClip)
        gptSetScissor(context.clip[0], context.clip[1], context.clip[2], context.clip[3]);
    else
        gptResetScissor();
}

// Borrowed pointer, null until tiSetTextSystem is called; nothing here frees it.
TiTextSystem* g_textSystem = nullptr;

} // namespace

// ---- shared helpers ----------------------------------------------------------------------

bool tiPartHidden(const TiPart* part)
{
    // An invalid part counts as hidden, so the selectable and touchable tests below can read its
    // layout once this one has passed.
    if (!tiPartValid(part))
        return true;
    if (part->flags & (kTiPartHidden | kTiPartProgramHidden))
        return true;
    const TiLayout* layout = part->layout;
    // While closing, a part counts as hidden once progress has practically reached 0. A layout
    // that is opening at progress 0 is not hidden by this. Only the part's own flags are looked
    // at, not those of its parents.
    return (layout->state & kTiStateClosing) && layout->openProgress <= 0.0001f;
}

bool tiPartSelectable(const TiPart* part)
{
    // kTiPartSelectTouchOff blocks both selection and touch, while kTiPartSelectOff and
    // kTiPartTouchOff block one each. A closing layout accepts neither.
    return !tiPartHidden(part) && !(part->layout->state & kTiStateClosing) &&
           !(part->flags & (kTiPartSelectTouchOff | kTiPartSelectOff));
}

bool tiPartTouchable(const TiPart* part)
{
    return !tiPartHidden(part) && !(part->layout->state & kTiStateClosing) &&
           !(part->flags & (kTiPartTouchOff | kTiPartSelectTouchOff));
}

float tiFrameFactor()
{
    // Never below 1: a factor of 0.5 gives 1, a factor of 2 stays 2. Animation advance and the
    // open/close step both scale by it.
    const float factor = gfxGetFrameFactor();
    return factor < 1.0f ? 1.0f : factor;
}

void tiLayoutEvent(TiLayout* layout, std::int32_t event, void* argument, TiPart* part)
{
    if (layout && layout->callback)
        layout->callback(layout, event, argument, layout->user, part);
}

// Returns a pointer into the block itself, so writes through it are seen by any other layout built
// on the same block data. Null when the definition has no parameters, which callers must check.
std::uint8_t* tiPartOwnParams(const TiPart* part)
{
    const std::uint8_t* def = tiPartDefinition(part);
    if (tiDefParamsSize(def) == 0)
        return nullptr;
    return part->layout->block.data + tiDefParamsOffset(def);
}

const std::uint8_t* tiPartImageDefinition(const TiPart* part)
{
    // Sharing is followed for one step only: if the definition shared from shares in turn, that is
    // not looked at. A negative index means the part uses its own definition.
    const std::uint8_t* def = tiPartDefinition(part);
    if ((tiDefFlags(def) & kTiDefShares) && tiDefSharing(def) >= 0)
        return tiBlockDefinition(part->layout->block.data, static_cast<std::uint32_t>(tiDefSharing(def)));
    return def;
}

std::uint8_t* tiPartSharedParams(const TiPart* part)
{
    // Without sharing this resolves to the part's own definition and so gives the same pointer as
    // tiPartOwnParams.
    const std::uint8_t* def = tiPartImageDefinition(part);
    if (tiDefParamsSize(def) == 0)
        return nullptr;
    return part->layout->block.data + tiDefParamsOffset(def);
}

const std::uint8_t* tiPartImage(const TiPart* part, std::int32_t k)
{
    // k counts within the definition's own run of images. With a first image of 10 and a count of
    // 3, k = 2 gives block image 12 and k = 3 gives null.
    const std::uint8_t* def = tiPartImageDefinition(part);
    if (k < 0 || k >= tiDefImageCount(def))
        return nullptr;
    return tiBlockImage(part->layout->block.data, tiDefFirstImage(def) + k);
}

TiPart* tiPartChild(TiPart* part, std::int32_t n)
{
    // Counts along the sibling links from 0; a number past the last child runs off the chain and
    // returns null.
    if (n < 0)
        return nullptr;
    TiPart* child = part->firstChild;
    for (; child && n > 0; --n)
        child = child->next;
    return child;
}

// Builds the final transform in layers: animation channel or definition default, then the part's
// own adjustments, then the open/close effects, then the parent. The parent must have been
// evaluated first, since its matrix, final colour and final priority are read here; the
// parent-first message walk ensures that.
void tiEvaluatePart(TiPart* part)
{
    std::uint8_t* def = tiPartDefinition(part);
    TiEvaluated& e = part->evaluated;
    float v[4];

    if (channel(part, 0, v)) {
        e.position[0] = v[0];
        e.position[1] = v[1];
    } else {
        e.position[0] = tiDefBaseX(def);
        e.position[1] = tiDefBaseY(def);
    }
    e.position[2] = 0.0f;
    // Stored before the part's own offset and the effects are applied, so neither of them gets
    // into the block. The size further down is stored at the same stage.
    ti::storeF32(def, 80, e.position[0]);
    ti::storeF32(def, 84, e.position[1]);
    if (channel(part, 1, v)) {
        e.rotation[0] = v[0], e.rotation[1] = v[1], e.rotation[2] = v[2];
    } else {
        e.rotation[0] = e.rotation[1] = e.rotation[2] = 0.0f;
    }
    if (channel(part, 2, v)) {
        e.scale[0] = v[0], e.scale[1] = v[1], e.scale[2] = v[2];
    } else {
        e.scale[0] = e.scale[1] = e.scale[2] = 1.0f;
    }
    if (channel(part, 3, v)) {
        e.color[0] = v[0], e.color[1] = v[1], e.color[2] = v[2];
    } else {
        e.color[0] = e.color[1] = e.color[2] = 1.0f;
    }
    e.alpha = channel(part, 4, v) ? v[0] : 1.0f;
    if (channel(part, 5, v)) {
        e.size[0] = v[0], e.size[1] = v[1];
    } else {
        e.size[0] = tiDefBaseWidth(def);
        e.size[1] = tiDefBaseHeight(def);
    }
    ti::storeF32(def, 100, e.size[0]);
    ti::storeF32(def, 104, e.size[1]);
    if (channel(part, 6, v)) {
        e.uv[0] = v[0], e.uv[1] = v[1];
    } else {
        e.uv[0] = e.uv[1] = 0.0f;
    }

    // Position and rotation are added while scale and colour are multiplied, so 0 and 1
    // respectively leave the animated value alone.
    for (int i = 0; i < 3; ++i) {
        e.position[i] += part->position[i];
        e.rotation[i] += part->rotation[i];
        e.scale[i] *= part->scale[i];
        e.color[i] *= part->color[i];
    }
    // The override replaces the animated or default size outright, yet still comes before the
    // effects, so an opening width or height effect shrinks it too.
    if (part->flags & kTiPartSizeOverride) {
        e.size[0] = part->size[0];
        e.size[1] = part->size[1];
    }
    e.alpha *= part->alpha;
    e.uv[0] += part->uv[0];
    e.uv[1] += part->uv[1];

    // Must come before the matrix is built, so that slides, turns and scaling enter it and carry
    // the children along. The size is not part of the matrix, so the width and height effects do
    // not reach children that way.
    if (const std::uint32_t effects = tiDefEffects(def))
        applyEffect(part, effects);

    float local[16];
    mgsMatrixSetTRS(local, e.position[0], e.position[1], e.position[2], e.rotation[0], e.rotation[1], e.rotation[2],
                    e.scale[0], e.scale[1], e.scale[2]);
    // Colour and alpha multiply down the tree: a parent at alpha 0.5 and a child at 0.5 give 0.25.
    // Priorities add up, and the layout's base enters only at the top: base 100, top part 2 and
    // child 3 give 105.
    if (const TiPart* parent = part->parent) {
        mgsMatrixMul(part->matrix, parent->matrix, local);
        for (int i = 0; i < 3; ++i)
            e.color[i] *= parent->finalColor[i];
        e.alpha *= parent->finalColor[3];
        part->finalPriority = parent->finalPriority + tiDefPriority(def);
    } else {
        mgsMatrixCopy(part->matrix, local);
        part->finalPriority = tiDefPriority(def) + part->layout->priorityBase;
    }
    part->finalColor[0] = e.color[0];
    part->finalColor[1] = e.color[1];
    part->finalColor[2] = e.color[2];
    part->finalColor[3] = e.alpha;
    // The values are now current; a dirty flag set after this point makes tiSendMessage evaluate
    // the part again during an update.
    part->flags &= ~kTiPartDirty;
}

// ---- creation and destruction ----------------------------------------------------------

bool tiLookupBlock(const void* block, TiBlock* out)
{
    UploadLayoutBlock made;
    // On failure out is left untouched, so only the return value tells whether it may be used.
    if (!block || !uploadGetLayoutBlock(block, &made))
        return false;
    // The copy is the upload's own memory: layouts write base positions,
    // sizes and kind parameters into it.
    *out = {const_cast<std::uint8_t*>(made.data), made.size, made.textureCount, made.textures};
    return true;
}

TiLayout* tiCreateLayout(const void* block, std::uint32_t options, TiScreenCallback callback, std::intptr_t user)
{
    TiBlock made{};
    if (!tiLookupBlock(block, &made))
        return nullptr;
    return tiCreateLayoutOnBlock(made, options, callback, user);
}

// Builds a layout in one allocation and runs the init walk before returning. Null means the block
// was refused, memory ran out or the parts nest too deeply. The caller ends the layout with
// tiDestroyLayout.
TiLayout* tiCreateLayoutOnBlock(const TiBlock& block, std::uint32_t options, TiScreenCallback callback,
                                std::intptr_t user)
{
    // Must come first: the part count and the child ranges read from the block later are used as
    // indices without further range checks.
    if (!tiCheckBlock(block, "layout"))
        return nullptr;
    const std::uint32_t n = tiBlockPartCount(block.data);
    const Allocation a = allocationFor(n);
    auto* memory = static_cast<std::uint8_t*>(hookAllocAligned(a.total, 16, kTiSystemLabel));
    if (!memory)
        return nullptr;
    std::memset(memory, 0, a.total);

    auto* layout = new (memory) TiLayout{};
    layout->block = block;
    layout->definitions = tiBlockDefinition(block.data, 0);
    layout->partCount = n;
    layout->parts = reinterpret_cast<TiPart*>(memory + a.parts);
    layout->callback = callback;
    layout->user = user;
    layout->options = options;
    layout->slideWidth = kSlideWidth;
    layout->slideHeight = kSlideHeight;
    auto* matrices = reinterpret_cast<float*>(memory + a.matrices);
    // Needs the fields set above, and must finish for every part before linking: initPart
    // constructs the part afresh and would wipe links already made.
    for (std::uint32_t i = 0; i < n; ++i)
        initPart(layout, &layout->parts[i], i, matrices + std::size_t{i} * 16);
    // The callback and the kind handlers have not seen the layout yet, so the memory can be
    // dropped without a destroy event or message.
    if (!linkTree(layout)) {
        diagPrint("ti: layout refused: parts nested deeper than %d\n", kTiMaxDepth);
        hookFree(memory);
        return nullptr;
    }
    // Init goes out before the built event, so the callback finds parts that are already evaluated
    // and set up by their kinds.
    tiSendLayoutMessage(layout, kTiMsgInit, nullptr);
    tiLayoutEvent(layout, kTiEventBuilt, nullptr, nullptr);
    // A handler or callback may have put the layout into closing during the two calls above; then
    // no opening is announced.
    if (!(layout->state & kTiStateClosing)) {
        std::int32_t value = kTiChangeOpening;
        tiLayoutEvent(layout, kTiEventChange, &value, nullptr);
    }
    return layout;
}

std::int32_t tiDestroyLayout(TiLayout* layout)
{
    if (!layout)
        return 0;
    // Sent while the parts are still whole, so the callback can still read them.
    tiLayoutEvent(layout, kTiEventDestroyed, nullptr, nullptr);
    tiSendLayoutMessage(layout, kTiMsgDestroy, nullptr);
    // A part the walk above does not reach (on a page its page selector
    // passes over, or outside the tree) may still hold what its kind made
    // for it, a list control say: its kind releases it now.
    for (std::uint32_t i = 0; i < layout->partCount; ++i) {
        TiPart* part = &layout->parts[i];
        // This relies on handlers clearing kindWork when they release it during the walk; one that
        // leaves it set gets a second destroy message here.
        if (!part->kindWork)
            continue;
        if (TiKindHandler handler = tiKindHandler(tiDefKind(tiPartDefinition(part)))) {
            TiDrawContext local{};
            handler(layout, part->index, part, kTiMsgDestroy, nullptr, tiPartOwnParams(part),
                    tiPartSharedParams(part), 0, &local);
        }
    }
    // Placement new calls for an explicit destructor call. The record sits at the start of the
    // allocation, so freeing it also frees the matrices and parts, whose own destructors are not
    // run.
    layout->~TiLayout();
    hookFree(layout);
    return 1;
}

// ---- messages ------------------------------------------------------------------------------

std::int32_t tiSendLayoutMessage(TiLayout* layout, std::int32_t message, void* argument)
{
    // Sends a message through every top-level part and its subtree, returning how many parts were
    // reached. The null context gives each top-level part a fresh one with no inherited clip.
    if (!layout || !layout->block.data)
        return 0;
    gptSetDefaultScreenSpace();
    std::int32_t reached = 0;
    for (TiPart* part = layout->first; part; part = part->next)
        reached += tiSendMessage(nullptr, part, message, argument, 0, nullptr, 0, 0);
    // If the walk leaves the pass marked as clipped, the mark and the scissor are dropped so that
    // they do not carry over to later drawing.
    if (GptContext* context = gptContext(); context && context->state && (context->state->flags & kGptPassClipSet)) {
        context->state->flags &= ~kGptPassClipSet;
        gptResetScissor();
    }
    return reached;
}

// Handles one part and then its subtree: built-in action, part callback, kind handler, children.
// The return value counts the parts reached, so a part with two leaf children gives 3 unless its
// handler stops the walk.
std::int32_t tiSendMessage(const TiDrawContext* context, TiPart* part, std::int32_t message, void* argument,
                           std::int32_t row, void* item, std::int32_t pageMode, std::int32_t page)
{
    if (!part)
        return 0;
    // A copy, so a clip set here reaches this part and its descendants but not its siblings.
    TiDrawContext local = context ? *context : TiDrawContext{};
    const std::uint8_t* def = tiPartDefinition(part);
    const std::uint32_t defFlags = tiDefFlags(def);

    switch (message) {
    case kTiMsgInit:
        // Applied at init only; later show and hide messages are therefore not undone by the
        // definition.
        if (defFlags & kTiDefHidden)
            part->flags |= kTiPartHidden;
        tiEvaluatePart(part);
        break;
    case kTiMsgUpdate:
        // Evaluated first so that the touch step and the clip rectangle work from this frame's
        // values.
        tiEvaluatePart(part);
        tiTouchPart(part, local, item);
        if (defFlags & kTiDefClip) {
            // Elements 12 and 13 hold the translation. With a translation of (100, 50) and a size
            // of 200 by 80 the clip becomes 100, 50, 300, 130, and it replaces an inherited one
            // for this subtree.
            float x = part->matrix[12];
            float y = part->matrix[13];
            local.flags |= kTiDrawClip;
            local.clip[0] = x;
            local.clip[1] = y;
            local.clip[2] = x + part->evaluated.size[0];
            local.clip[3] = y + part->evaluated.size[1];
        }
        scissorFromContext(local);
        break;
    // Only moves the animation along; the new frame shows in the transform at the next evaluation.
    case kTiMsgAdvance:
        if (part->animBlock)
            tiAnimAdvance(part->animBlock, &part->anim, tiFrameFactor());
        break;
    case kTiMsgAnimation:
        if (part->animBlock && argument)
            tiAnimSelect(part->animBlock, &part->anim, *static_cast<const std::int32_t*>(argument));
        break;
    case kTiMsgFrame:
        if (argument)
            tiAnimSetFrame(&part->anim, *static_cast<const float*>(argument));
        break;
    case kTiMsgHide: part->flags |= kTiPartHidden; break;
    case kTiMsgShow: part->flags &= ~kTiPartHidden; break;
    case kTiMsgInputOn:
    case kTiMsgInputOff: {
        // Without an argument both inputs are switched. With one, bit 1 picks touch and bit 2
        // picks selection, so 3 means both and 0 changes nothing.
        std::uint32_t bits = kTiPartTouchOff | kTiPartSelectOff;
        if (argument) {
            const std::int32_t which = *static_cast<const std::int32_t*>(argument);
            bits = ((which & 1) ? kTiPartTouchOff : 0u) | ((which & 2) ? kTiPartSelectOff : 0u);
        }
        if (message == kTiMsgInputOn)
            part->flags &= ~bits;
        else
            part->flags |= bits;
        break;
    }
    case kTiMsgProgramHide: part->flags |= kTiPartProgramHidden; break;
    case kTiMsgProgramShow: part->flags &= ~kTiPartProgramHidden; break;
    case kTiMsgSelectOn: part->flags &= ~kTiPartSelectTouchOff; break;
    case kTiMsgSelectOff: part->flags |= kTiPartSelectTouchOff; break;
    default: break;
    }

    TiLayout* layout = part->layout;
    std::uint8_t* own = tiPartOwnParams(part);
    if (part->callback)
        part->callback(part, message, argument, own, item, layout->user, row);
    // A callback that moves or recolours its part marks it dirty; evaluating again here lets the
    // handler and the children see the change in the same frame.
    if (message == kTiMsgUpdate && (part->flags & kTiPartDirty))
        tiEvaluatePart(part);

    std::int32_t handled = 0;
    const std::int32_t kind = tiDefKind(def);
    // In page mode 1 the handler is skipped for a part on another page, unless its definition is
    // always handled. The part's callback has run regardless, and a skipped part's children are
    // still walked, each tested against its own page.
    if (TiKindHandler handler = tiKindHandler(kind);
        handler && (pageMode != 1 || tiDefPage(def) == page || (defFlags & kTiDefAlwaysHandled)))
        handled = handler(layout, part->index, part, message, argument, own, tiPartSharedParams(part), row, &local);

    // A page selector sets the filter for its own subtree and drops the one it was given, so
    // nested selectors do not mix. This comes after its handler, which was still subject to the
    // outer filter. Without the mode bit in its parameters, all pages below are handled.
    if (kind == kTiKindPageSelector) {
        pageMode = 0;
        page = 0;
        if (own && (ti::u32(own, 0) & 0x2)) {
            pageMode = 1;
            page = ti::s32(own, 584);
        }
    }

    std::int32_t reached = 1;
    // Bit 0 of the handler's result ends the walk at this part, and its children then get neither
    // callback nor handler from here.
    if (!(handled & 1))
        for (TiPart* child = part->firstChild; child; child = child->next)
            reached += tiSendMessage(&local, child, message, argument, row, item, pageMode, page);

    // Runs after the whole subtree, so the callback can draw over the children while this part's
    // clip context has not yet been closed.
    if (message == kTiMsgUpdate) {
        if (part->callback)
            part->callback(part, kTiMsgUpdated, argument, own, item, layout->user, row);
        if (defFlags & kTiDefClip) {
            local.flags &= ~kTiDrawClip;
            gptResetScissor();
        }
    }
    return reached;
}

// ---- frame -------------------------------------------------------------------------------------

void tiLayoutUpdate(TiLayout* layout)
{
    if (!layout || !layout->block.data)
        return;
    // Cleared before the walk so that afterwards the bit speaks for this frame alone.
    layout->options &= ~kTiOptionEffectApplied;
    tiTouchFrameStart(layout);

    gptResetWorldMatrix();
    tiLayoutEvent(layout, kTiEventBeforeDraw, nullptr, nullptr);
    // Reset a second time because the callback just above may have changed the world matrix.
    gptResetWorldMatrix();
    tiSendLayoutMessage(layout, kTiMsgUpdate, nullptr);
    tiLayoutEvent(layout, kTiEventAfterDraw, nullptr, nullptr);
    tiTouchFrameEnd(layout);

    // A speed above 0.999 completes the change in one frame. Otherwise the step is blended between
    // 0.003 and 0.15: speed 0.5 at frame factor 1 gives 0.0015 + 0.075 = 0.0765, about 14 frames
    // from end to end. Even speed 0 still moves by 0.003 a frame, so the change does finish.
    const float speed = tiBlockOpenSpeed(layout->block.data);
    float step = 1.0f;
    if (!(speed > 0.999f)) {
        float f = tiFrameFactor() * speed;
        if (f > 1.0f)
            f = 1.0f;
        step = (1.0f - f) * 0.003f + f * 0.15f;
    }
    // With no effect applied in this frame there is nothing to show, so progress jumps straight to
    // its end value. Progress moves after drawing, so the new value is first seen in the next
    // frame.
    const bool effects = (layout->options & kTiOptionEffectApplied) != 0;
    if (layout->state & kTiStateClosing) {
        layout->openProgress -= step;
        if (layout->openProgress <= 0.0f || !effects) {
            layout->openProgress = 0.0f;
            // The ended state is set only once progress has reached 0, and only for layouts that
            // asked for it.
            if (layout->state & kTiStateEndWhenClosed)
                layout->state |= kTiStateEnded;
        }
    } else {
        layout->openProgress += step;
        if (layout->openProgress >= 1.0f || !effects)
            layout->openProgress = 1.0f;
    }
}

void tiLayoutAdvance(TiLayout* layout)
{
    // Separate from tiLayoutUpdate, so a caller can keep drawing a layout while its animations
    // stand still. A null layout is caught by the call.
    tiSendLayoutMessage(layout, kTiMsgAdvance, nullptr);
}

// ---- text system ----------------------------------------------------------------------------

void tiSetTextSystem(TiTextSystem* system) { g_textSystem = system; }
TiTextSystem* tiGetTextSystem() { return g_textSystem; }
