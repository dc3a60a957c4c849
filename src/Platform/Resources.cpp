/*
 * Finds an embedded resource by type and number: the type picks a table, which is then walked
 * until its entry with a null type.
 */
#include "Platform/Resources.h"

#include <cstring>

namespace platform {

extern const EmbeddedResource kEmbeddedSHADERResources[];

const EmbeddedResource* resourcesOfType(const char* type)
{
    if (type != nullptr && std::strcmp(type, "SHADER") == 0)
        return kEmbeddedSHADERResources;
    return nullptr;
}

bool findResource(const char* type, std::uint32_t id, const void** data, std::uint32_t* size)
{
    for (const EmbeddedResource* resource = resourcesOfType(type); resource != nullptr && resource->type != nullptr;
         ++resource) {
        if (resource->id != id)
            continue;
        // Either output may be null when the caller needs only the other.
        if (data != nullptr)
            *data = resource->data;
        if (size != nullptr)
            *size = resource->size;
        return true;
    }
    return false;
}

} // namespace platform
