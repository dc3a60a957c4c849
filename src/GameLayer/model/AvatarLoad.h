// The steps of the "Load Avatar" threads that the player and the option
// avatars share (inside the model objects only).
#pragma once

#include "GameLayer/model/Avatar.h"

struct CompTable;

namespace avatarload {

// Names slot 0 (the body: folder, file and motions of the composition) or a
// weapon slot (the entry of the character's row, in the composition's
// folder); false when a name does not fit or the motions are too many.
bool nameSlot(CAvatarBase& avatar, const CompTable* table, int composition, int slot, int chrId, bool small);
// On the loader thread: slots 0-4 whose words changed, one model-load
// thread each, waited for; the words of slots 5-11 settle.
void loadSlots(CAvatarBase& avatar, AvatarLoadState& state, const CompTable* table, int composition, int chrId,
               bool small);
// On the loader thread: face set `set` of the composition, unless loaded,
// requested on the main thread and waited for until every texture settled.
void loadFaces(CMdlFacial& facial, int set, int composition, int archiveId);
// Main thread: waits for a running outer thread and joins it.
void joinOuter(AvatarLoadState& state);
// Main thread: every slot whose words differ released, its loaded word 0.
void releaseChanged(CAvatarBase& avatar, AvatarLoadState& state);
void resetWords(AvatarLoadState& state, int requested, int loaded);

} // namespace avatarload
