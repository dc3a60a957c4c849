// What screens call on layouts: lookup by name and kind, visibility and
// input messages, state queries, getters, setters, callbacks and the
// open/close requests. Each checks the part, then sends a message or sets a
// field and marks the part dirty.
#include <cstring>

#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"

namespace {

// The comparison is exact, including case. The definition is reached through the part's layout, so
// callers check the part, or take it from a checked layout's tree, before coming here.
bool nameEquals(const TiPart* part, const char* name)
{
    return std::strcmp(tiDefName(tiPartDefinition(part)), name) == 0;
}

// The first part below `root` (not root itself) that matches, depth-first:
// a child, the child's subtree, then the next sibling.
template <typename Match>
TiPart* findBelow(TiPart* root, Match match)
{
    // With children A (holding A1) and B the order is A, A1, B. When names repeat, a match deep
    // under an earlier sibling therefore wins over a later direct child. The recursion goes as
    // deep as the part tree.
    for (TiPart* child = root->firstChild; child; child = child->next) {
        if (match(child))
            return child;
        if (TiPart* found = findBelow(child, match))
            return found;
    }
    return nullptr;
}

// The same over the whole layout: each top-level part, then its subtree.
template <typename Match>
TiPart* findInLayout(TiLayout* layout, Match match)
{
    // A layout without a block has no definitions to compare with, so it counts as empty.
    if (!layout || !layout->block.data)
        return nullptr;
    for (TiPart* top = layout->first; top; top = top->next) {
        if (match(top))
            return top;
        if (TiPart* found = findBelow(top, match))
            return found;
    }
    return nullptr;
}

// Common path of the single-part messages. Callers pass the address of a local or parameter as the
// argument, so it is valid only until the call returns and a handler must not keep it.
std::int32_t sendToPart(TiPart* part, std::int32_t message, void* argument)
{
    if (!tiPartValid(part))
        return 0;
    return tiSendMessage(nullptr, part, message, argument, 0, nullptr, 0, 0);
}

// Brings the part up to date before a getter reads it. Setters merely mark a part dirty, so
// reading the evaluated fields directly could return values from before the last setter call. The
// null result doubles as the validity test of the getters.
TiPart* evaluated(TiPart* part)
{
    if (!tiPartValid(part))
        return nullptr;
    tiEvaluateIfDirty(part);
    return part;
}

} // namespace

// ---- lookup ---------------------------------------------------------------------------------

TiPart* tiFindLayoutPart(TiLayout* layout, const char* name)
{
    if (!name)
        return nullptr;
    return findInLayout(layout, [name](const TiPart* part) { return nameEquals(part, name); });
}

TiPart* tiFindLayoutSubPart(TiLayout* layout, const char* name, const char* subName)
{
    // A missing outer part needs no test here: the inner lookup yields null and tiFindPart turns
    // null into null.
    return tiFindPart(tiFindLayoutPart(layout, name), subName);
}

TiPart* tiFindPart(TiPart* part, const char* name)
{
    if (!tiPartValid(part) || !name)
        return nullptr;
    return findBelow(part, [name](const TiPart* candidate) { return nameEquals(candidate, name); });
}

TiPart* tiFindLayoutPartKind(TiLayout* layout, const char* name, std::int32_t kind)
{
    return tiFindPartByKind(tiFindLayoutPart(layout, name), kind);
}

TiPart* tiFindPartByKind(TiPart* part, std::int32_t kind)
{
    if (!tiPartValid(part))
        return nullptr;
    return findBelow(part, [kind](const TiPart* candidate) { return tiDefKind(tiPartDefinition(candidate)) == kind; });
}

TiPart* tiFindAncestorByKind(TiPart* part, std::int32_t kind)
{
    if (!tiPartValid(part))
        return nullptr;
    // The search starts at the part itself, so a part that already has the kind is returned,
    // unlike the downward searches, which skip their root.
    for (; part; part = part->parent)
        if (tiDefKind(tiPartDefinition(part)) == kind)
            return part;
    return nullptr;
}

// Works on an uploaded block before any layout is made on it. It scans definitions in table order,
// not tree order, so with repeated names it can pick a different part than tiFindLayoutPart. The
// result is the index tiSetPartCallbackByIndex takes; -1 means no such block or name.
std::int32_t tiFindPartIndex(const void* block, const char* name)
{
    TiBlock made{};
    if (!name || !tiLookupBlock(block, &made))
        return -1;
    const std::uint32_t count = tiBlockPartCount(made.data);
    for (std::uint32_t i = 0; i < count; ++i)
        if (std::strcmp(tiDefName(tiBlockDefinition(made.data, i)), name) == 0)
            return static_cast<std::int32_t>(i);
    return -1;
}

bool tiPartNameIs(const TiPart* part, const char* name)
{
    return tiPartValid(part) && name && nameEquals(part, name);
}

// ---- visibility, input and animation -------------------------------------------------------------

std::int32_t tiHidePart(TiPart* part) { return sendToPart(part, kTiMsgHide, nullptr); }
std::int32_t tiShowPart(TiPart* part) { return sendToPart(part, kTiMsgShow, nullptr); }

std::int32_t tiEnablePartSelect(TiPart* part)
{
    // The argument picks the kind of input: 2 is selection here and in tiDisablePartSelect, 1 is
    // touch in tiDisablePartTouch. The layout-wide calls pass null instead of a choice.
    std::int32_t which = 2;
    return sendToPart(part, kTiMsgInputOn, &which);
}

std::int32_t tiDisablePartSelect(TiPart* part)
{
    std::int32_t which = 2;
    return sendToPart(part, kTiMsgInputOff, &which);
}

std::int32_t tiDisablePartTouch(TiPart* part)
{
    std::int32_t which = 1;
    return sendToPart(part, kTiMsgInputOff, &which);
}

std::int32_t tiSetPartAnimation(TiPart* part, std::int32_t number)
{
    return sendToPart(part, kTiMsgAnimation, &number);
}

std::int32_t tiSetLayoutAnimation(TiLayout* layout, std::int32_t number)
{
    return tiSendLayoutMessage(layout, kTiMsgAnimation, &number);
}

std::int32_t tiEnableLayoutInput(TiLayout* layout) { return tiSendLayoutMessage(layout, kTiMsgInputOn, nullptr); }
std::int32_t tiDisableLayoutInput(TiLayout* layout) { return tiSendLayoutMessage(layout, kTiMsgInputOff, nullptr); }

// ---- state ------------------------------------------------------------------------------------------

std::int32_t tiIsPartHidden(const TiPart* part) { return tiPartValid(part) && tiPartHidden(part) ? 1 : 0; }
std::int32_t tiIsPartSelectable(const TiPart* part) { return tiPartValid(part) && tiPartSelectable(part) ? 1 : 0; }
std::int32_t tiIsPartTouchable(const TiPart* part) { return tiPartValid(part) && tiPartTouchable(part) ? 1 : 0; }

std::int32_t tiIsPartInteractive(const TiPart* part)
{
    if (!tiPartValid(part))
        return 0;
    // Touch counts as open when the part is shown, neither touch-off flag is set and the layout
    // isn't closing. Being selectable is enough by itself, so a part with touch switched off can
    // still be interactive.
    const bool open = !tiPartHidden(part) && !(part->flags & (kTiPartTouchOff | kTiPartSelectTouchOff)) &&
                      !(part->layout->state & kTiStateClosing);
    return open || tiPartSelectable(part) ? 1 : 0;
}

std::int32_t tiIsPartHeld(const TiPart* part)
{
    return tiPartValid(part) && !tiPartHidden(part) && (part->flags & kTiPartHeld) ? 1 : 0;
}

// ---- getters ------------------------------------------------------------------------------------------

float tiGetPartAlpha(TiPart* part) { return evaluated(part) ? part->evaluated.alpha : 0.0f; }
// Colours fall back to 1 for an unusable part, which leaves a product unchanged, while alpha and
// size fall back to 0.
float tiGetPartColorR(TiPart* part) { return evaluated(part) ? part->evaluated.color[0] : 1.0f; }
float tiGetPartColorG(TiPart* part) { return evaluated(part) ? part->evaluated.color[1] : 1.0f; }
float tiGetPartColorB(TiPart* part) { return evaluated(part) ? part->evaluated.color[2] : 1.0f; }
float tiGetPartWidth(TiPart* part) { return evaluated(part) ? part->evaluated.size[0] : 0.0f; }
float tiGetPartHeight(TiPart* part) { return evaluated(part) ? part->evaluated.size[1] : 0.0f; }

float* tiGetPartWorldPosition(TiPart* part, float out[3])
{
    if (!out)
        return out;
    // An unusable part reports the origin, which a caller can't tell from a part really placed
    // there.
    if (!evaluated(part)) {
        out[0] = out[1] = out[2] = 0.0f;
        return out;
    }
    // Elements 12 to 14 are the translation, the place where tiDrawQuad puts the part-space point
    // (0, 0).
    out[0] = part->matrix[12];
    out[1] = part->matrix[13];
    out[2] = part->matrix[14];
    return out;
}

// The pointer leads into the layout block itself, so writing through it changes every layout made
// from that block.
std::uint8_t* tiGetPartParams(TiPart* part) { return tiPartValid(part) ? tiPartOwnParams(part) : nullptr; }

// ---- setters ------------------------------------------------------------------------------------------

TiPart* tiSetPartPosition(TiPart* part, float x, float y, float z)
{
    if (!tiPartValid(part))
        return part;
    // Setters store the value and leave the evaluation to the next reader that finds the dirty
    // flag, so several setters in a row cost one evaluation. They return the part, valid or not,
    // so calls can be nested.
    part->position[0] = x;
    part->position[1] = y;
    part->position[2] = z;
    part->flags |= kTiPartDirty;
    return part;
}

TiPart* tiSetPartScale(TiPart* part, float x, float y, float z)
{
    if (!tiPartValid(part))
        return part;
    part->scale[0] = x;
    part->scale[1] = y;
    part->scale[2] = z;
    part->flags |= kTiPartDirty;
    return part;
}

TiPart* tiSetPartColor(TiPart* part, float r, float g, float b)
{
    if (!tiPartValid(part))
        return part;
    part->color[0] = r;
    part->color[1] = g;
    part->color[2] = b;
    part->flags |= kTiPartDirty;
    return part;
}

TiPart* tiSetPartSize(TiPart* part, float width, float height)
{
    if (!tiPartValid(part))
        return part;
    part->size[0] = width;
    part->size[1] = height;
    // Size needs a second flag besides the dirty one, unlike position, scale and colour; code that
    // writes the size directly has to raise both.
    part->flags |= kTiPartSizeOverride | kTiPartDirty;
    return part;
}

// ---- callbacks ----------------------------------------------------------------------------------------

std::int32_t tiSetPartCallback(TiPart* part, TiPartCallback callback)
{
    if (!tiPartValid(part))
        return -1;
    part->callback = callback;
    return 1;
}

std::int32_t tiSetPartCallbackByName(TiLayout* layout, const char* name, TiPartCallback callback)
{
    if (!layout || !layout->block.data || !name)
        return -1;
    // Part i of a layout belongs to definition i of its block, so the names can be scanned in the
    // table without walking the tree. Only the first definition with the name gets the callback. A
    // null callback is stored like any other.
    for (std::uint32_t i = 0; i < layout->partCount; ++i)
        if (std::strcmp(tiDefName(tiBlockDefinition(layout->block.data, i)), name) == 0) {
            layout->parts[i].callback = callback;
            return 1;
        }
    return -1;
}

std::int32_t tiSetPartCallbackByIndex(TiLayout* layout, std::int32_t index, TiPartCallback callback)
{
    // The sign is tested before the cast, since a negative index would otherwise turn into a huge
    // unsigned one.
    if (!layout || !layout->block.data || index < 0 || static_cast<std::uint32_t>(index) >= layout->partCount)
        return -1;
    layout->parts[index].callback = callback;
    return 1;
}

// ---- open/close --------------------------------------------------------------------------------------

void tiLayoutClose(TiLayout* layout)
{
    // A second close request is ignored, so the layout callback hears of the change once. The
    // event goes out before the state bit is set, so a callback that asks for the state still sees
    // the layout as not closing.
    if (!layout || (layout->state & kTiStateClosing))
        return;
    std::int32_t value = kTiChangeClosing;
    tiLayoutEvent(layout, kTiEventChange, &value, nullptr);
    layout->state |= kTiStateClosing;
}

void tiCloseLayoutNow(TiLayout* layout)
{
    if (!layout)
        return;
    // A layout that is already closing has had its event, so this just adds the end request to the
    // running close. The end bit also makes tiLayoutOpen refuse the layout from then on.
    if (!(layout->state & kTiStateClosing)) {
        std::int32_t value = kTiChangeClosing;
        tiLayoutEvent(layout, kTiEventChange, &value, nullptr);
    }
    layout->state |= kTiStateClosing | kTiStateEndWhenClosed;
}

void tiSetLayoutFlag4(TiLayout* layout)
{
    // Sets the ended state directly, without an event and without touching the closing bits.
    if (layout)
        layout->state |= kTiStateEnded;
}

void tiLayoutOpen(TiLayout* layout)
{
    if (!layout || (layout->state & kTiStateEndWhenClosed))
        return;
    // Only a layout that was closing reports the change; opening one that is already open or
    // opening does nothing visible.
    if (layout->state & kTiStateClosing) {
        std::int32_t value = kTiChangeOpening;
        tiLayoutEvent(layout, kTiEventChange, &value, nullptr);
    }
    layout->state &= ~kTiStateClosing;
}

std::int32_t tiGetLayoutState(const TiLayout* layout)
{
    if (!layout)
        return kTiLayoutNone;
    // The closing bit gives the direction and openProgress the distance. At 0.4 the layout is
    // closing with the bit and opening without it; it counts as closed at 0 and as open at 1.
    if (layout->state & kTiStateClosing)
        return layout->openProgress <= 0.0f ? kTiLayoutClosed : kTiLayoutClosingState;
    return layout->openProgress >= 1.0f ? kTiLayoutOpen : kTiLayoutOpening;
}
