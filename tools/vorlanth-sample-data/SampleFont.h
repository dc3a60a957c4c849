// Where the sample data's font is read from: the window tests' fixture font
// in the source tree.
#pragma once

namespace sampledata {

const char* sampleFontPath();

} // namespace sampledata
