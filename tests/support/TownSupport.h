// The town as a test leaves it: a road or a run that ends in part 80 shows
// the town, which would go on taking keys in the tests after it.
#pragma once

struct Task;
struct TI_LOAD_HANDLE;

namespace testsupport {

// The load handle of a layout load task ("TIL_Load_Task") whose layout's
// user value is the screen work `work`; null for every other task.
const TI_LOAD_HANDLE* layoutLoadOf(Task* task, const void* work);

// Ends the visit; nothing when no visit is open. The town's layout task and
// set-up task end (their ends run), then the visit: a screen the town went on
// into and that is still open is detached from it and goes on by itself.
void endTown();

} // namespace testsupport
