// Resources embedded into the executable at build time: typed, numbered
// blocks of bytes (the program's GLSL sources are the "SHADER" resources).
// Nothing to load or free; the bytes live as long as the program.
#pragma once

#include <cstdint>

namespace platform {

struct EmbeddedResource {
    const char* type;
    std::uint32_t id;
    const char* fileName; // the file the bytes came from
    const unsigned char* data;
    std::uint32_t size;   // not counting the NUL the generator appends
};

// The resource of this type and id; false (outputs untouched) when there is none.
bool findResource(const char* type, std::uint32_t id, const void** data, std::uint32_t* size);

// Every resource of a type in id order, ended by an entry with a null type;
// null for a type with no resources.
const EmbeddedResource* resourcesOfType(const char* type);

} // namespace platform
