// Device textures made from TID files.
#pragma once

#include "SystemLayer/graphics/Tid.h"

class CTexture;

// Makes one colour texture with a layer per texture of the file: describes
// each layer, creates the texture and fills every layer (compressed data
// copied or deswizzled, PVRTC decoded to RGBA, uncompressed pixels copied or
// rebuilt) and the palettes of 4- and 8-bit textures. False for a null
// argument, a file with 0 textures, a bit count without a device format or
// any failing step; a texture made before the failure is released.
bool tidCreateTexture(const char* name, TidFile file, CTexture** out);
