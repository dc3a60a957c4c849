// Stand-in for the tutorial selection window (see VxTutorialSelect.h).
#include "GameLayer/cards/VxTutorialSelect.h"

void VxTutorialSelect::Init()
{
    // Only these two fields are set; the others keep what they held.
    state = -1;
    chosen = nullptr;
}

void VxTutorialSelect::Load() {}
void VxTutorialSelect::SetArrow(GptTexture*, float, float, float, float) {}

void VxTutorialSelect::Start()
{
    state = 0;
    chosen = nullptr;
}

// Start leaves chosen null, so the next Poll answers cancelled and the one after it 0.
std::int32_t VxTutorialSelect::Poll()
{
    if (state < 0)
        return 0;
    state = -1;
    return chosen != nullptr ? kVxTutorialSelectChosen : kVxTutorialSelectCancelled;
}

void VxTutorialSelect::Reset() { state = -1; }
void VxTutorialSelect::Release() { Init(); }
