// What the town's source files share among themselves: the textures of the
// visit, the node callbacks, and the handlers of the activity states.
#pragma once

#include <cstdint>

struct GptTexture;
struct TiLayout;
struct TownWork;

// The current visit's work (null between visits) and its two textures.
TownWork* townInternalWork();
GptTexture* townBackgroundTexture();
GptTexture* townCharacterTexture();

// The player's voice of a use place.
void townPlayerVoice(std::int32_t place);

// Attaches the node callbacks of "main_menu.CL3" (TownNodes.cpp).
void townAttachNodeCallbacks(TiLayout* layout);
// The help line's system text of the current list row, 0 for none.
std::int32_t townHelpText(const TownWork* work);

// The activity states (TownActivities.cpp); each answers the next state.
std::uint32_t townStateTrainingPrepare(TownWork* work);
std::uint32_t townStateTrainingAnimation(TownWork* work);
std::uint32_t townStateTrainingResult(TownWork* work);
std::uint32_t townStateRest(TownWork* work);
std::uint32_t townStateRestResult(TownWork* work);
std::uint32_t townStateCommunication(TownWork* work);
std::uint32_t townStateCommunicationResult(TownWork* work);
std::uint32_t townStateWork(TownWork* work);
std::uint32_t townStateWorkResult(TownWork* work);
std::uint32_t townStateGachaTickets(TownWork* work);
std::uint32_t townStateGachaDraws(TownWork* work);
std::uint32_t townStateDayEnd(TownWork* work);
std::uint32_t townStateDayEndMessage(TownWork* work);
std::uint32_t townStateDaybreak(TownWork* work);
std::uint32_t townStateSave(TownWork* work);
// "TFADE_TASK": an opaque black quad over the screen (training) or the
// resident picture dimmed (save), until ended.
void townFadeTaskStart(TownWork* work, bool saving);
void townFadeTaskEnd(TownWork* work);
// The activity's animations and fade task, when the visit ends.
void townActivitiesRelease(TownWork* work);
