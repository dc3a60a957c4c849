// The town as a test leaves it: a road or a run that ends in part 80 shows
// the town, which would go on taking keys in the tests after it.
#pragma once

namespace testsupport {

// Ends the town's layout task and set-up task (their ends run) and then the
// visit; nothing when no visit is open.
void endTown();

} // namespace testsupport
