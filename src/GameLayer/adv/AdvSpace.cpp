#include "GameLayer/adv/AdvSpace.h"

#include "SystemLayer/graphics/Gpt.h"

void advBeginDoubleSpace() { gptSetDoubleScreenSpace(); }
void advEndDoubleSpace() { gptSetDefaultScreenSpace(); }
