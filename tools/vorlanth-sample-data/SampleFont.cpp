#include "SampleFont.h"

// VORLANTH_SAMPLE_FONT is defined for this file alone, so that the sample
// data's other sources compile without the source tree's absolute path and a
// clone in another folder reuses them from the compiler cache.
const char* sampledata::sampleFontPath() { return VORLANTH_SAMPLE_FONT; }
