// A question box whose layout cannot be built (the archive holds no popup
// layout) must not leave its caller waiting: the box is freed and publishes
// the answer that changes nothing, or the acknowledgement of an OK box.
#include <gtest/gtest.h>

#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemTestSupport.h"
#include "support/TestSupport.h"

namespace {

TEST(VxMessageBoxWithoutLayout, EndsAtOnceWithNoOrOkAndTheNextBoxCanOpen)
{
    ASSERT_TRUE(systemtest::ensureSystemTexts());
    ASSERT_TRUE(TaskRoots::manager != nullptr || TaskRoots::init() == 0);
    struct Case {
        std::int32_t kind;
        std::int32_t result;
    };
    for (const Case& c : {Case{kVxMessageBoxYesNo, kVxMessageBoxNo}, Case{kVxMessageBoxOk, kVxMessageBoxYes}}) {
        SCOPED_TRACE(c.kind);
        VxMessageBoxOpen(c.kind, "Delete %s?", "the save");
        ASSERT_TRUE(testsupport::waitFor([] {
            TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
            fsoPump();
            return VxMessageBoxGetWork() == nullptr;
        })) << "the box never ended";
        EXPECT_EQ(VxMessageBoxResult(), c.result);
    }
}

} // namespace
