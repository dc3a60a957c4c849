/*
 * Switches 2D drawing into layout units through a world matrix and back, and converts scissor
 * corners to screen units one by one.
 */
#include "SystemLayer/window/LayoutSpace.h"

#include "SystemLayer/graphics/Gpt.h"

const float kLayoutSpaceMatrix[16] = {
    kLayoutSpaceScale, 0.0f, 0.0f, 0.0f, //
    0.0f, kLayoutSpaceScale, 0.0f, 0.0f, //
    0.0f, 0.0f, 1.0f, 0.0f,              //
    0.0f, kLayoutSpaceShiftY, 0.0f, 1.0f,
};

void layoutSpaceBegin() { gptSetWorldMatrix(kLayoutSpaceMatrix); }
void layoutSpaceEnd() { gptSetDefaultScreenSpace(); }

void layoutSpaceSetScissor(float x0, float y0, float x1, float y1)
{
    // Layout corner (10, 20) becomes screen (20, 36).
    gptSetScissor(layoutToScreenX(x0), layoutToScreenY(y0), layoutToScreenX(x1), layoutToScreenY(y1));
}
