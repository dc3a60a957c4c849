// A heap built in a region whose data holds only zeros (pages fresh from the
// system) can be told so: a zero-filled block then leaves the units no block
// has held yet as they are, which spares writing (and faulting in) pages that
// are zero already.
#pragma once

class CLibAmas;

// Call right after the heap's set-up; nothing once a block was taken.
void amasMarkRegionZeroed(const CLibAmas& heap);
