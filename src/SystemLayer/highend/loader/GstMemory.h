// Where GST handles and group nodes come from: the allocation hooks.
#pragma once

#include <cstddef>

void* gstMemoryAllocate(std::size_t size);
void gstMemoryFree(void* block);
