// The town as a test leaves it: a road or a run that ends in part 80 shows
// the town, which would go on taking keys in the tests after it.
#pragma once

#include <functional>

struct Task;
struct TI_LOAD_HANDLE;

namespace testsupport {

// The load handle of a layout load task ("TIL_Load_Task") whose layout's
// user value is the screen work `work`; null for every other task.
const TI_LOAD_HANDLE* layoutLoadOf(Task* task, const void* work);

// Ends the visit; nothing when no visit is open. A screen the town went on
// into is first cancelled back to the town, a frame at a time through the
// given frame runner: its close reaches the town's work (its link, the
// town's set-up again), which the end frees. Then the town's layout task and
// set-up task end (their ends run), and the visit.
void endTown(const std::function<void()>& frame);

} // namespace testsupport
