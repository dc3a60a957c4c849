// The two per-frame services: system callbacks and the message manager.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "SystemLayer/core/MessageManager.h"
#include "SystemLayer/core/SystemCallback.h"

namespace {

// Names in the order the callbacks ran. The list is cleared before each walk whose order is
// checked, so a comparison covers that walk alone.
std::vector<std::string> g_calls;

struct Counter {
    const char* name;
    int calls = 0;
    int finishAfter; // -1 on this call
};

std::int32_t countedCallback(void* data)
{
    auto* c = static_cast<Counter*>(data);
    g_calls.push_back(c->name);
    // The count goes up before the comparison: with finishAfter 2 the first call returns 0 and the
    // second -1. A negative finishAfter such as -5 is never reached, so that callback stays
    // registered.
    return ++c->calls == c->finishAfter ? -1 : 0;
}

Counter g_late{"late", 0, 1};

// Registers "late" from inside a walk and ends itself with -1, so the list grows and shrinks
// during the same pass.
std::int32_t addsAnother(void* data)
{
    g_calls.push_back("adder");
    systemCallbackAdd("late", countedCallback, &g_late);
    return -1;
}

MessageManager* manager()
{
    // The static runs the creation on the first call only; a failure comes back as null. The size
    // of 4 is what the full-ring check below relies on.
    static const bool created = messageManagerCreate(4);
    return created ? MessageManager::getInstance() : nullptr;
}

struct Received {
    std::intptr_t value1;
    void* context;
    std::intptr_t value2, value3, value4;
};
std::vector<Received> g_received;

void recordMessage(std::intptr_t v1, void* context, std::intptr_t v2, std::intptr_t v3, std::intptr_t v4)
{
    g_received.push_back({v1, context, v2, v3, v4});
}

} // namespace

TEST(SystemCallback, RunsInOrderEveryFrameUntilACallbackReturnsMinusOne)
{
    g_calls.clear();
    // The list is shared by the whole process, so counts are compared with this starting value and
    // not with zero.
    const int before = systemCallbackCount();
    // The list holds pointers to these locals, so all three must have finished before the test
    // returns.
    Counter once{"once", 0, 1}, twice{"twice", 0, 2}, forever{"forever", 0, -5};
    ASSERT_TRUE(systemCallbackAdd("TrophyUnlock", countedCallback, &once));
    ASSERT_TRUE(systemCallbackAdd("SaveDataDialog", countedCallback, &twice));
    // The temporary string dies with this statement while the callback stays registered for later
    // walks.
    ASSERT_TRUE(systemCallbackAdd(std::string(300, 'n').c_str(), countedCallback, &forever));
    EXPECT_EQ(systemCallbackCount(), before + 3);

    systemCallbackRunAll();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"once", "twice", "forever"}));
    EXPECT_EQ(systemCallbackCount(), before + 2); // "once" was freed in the same frame
    g_calls.clear();
    systemCallbackRunAll();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"twice", "forever"}));
    g_calls.clear();
    systemCallbackRunAll();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"forever"}));
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(twice.calls, 2);

    // A callback added during the walk runs in the same walk.
    ASSERT_TRUE(systemCallbackAdd("adder", addsAnother, nullptr));
    g_calls.clear();
    systemCallbackRunAll();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"forever", "adder", "late"}));
    EXPECT_EQ(systemCallbackCount(), before + 1);
    // Four walks have called it by now, so finishAfter becomes 5 and the next call returns -1,
    // which empties the list of this test's entries.
    forever.finishAfter = forever.calls + 1;
    systemCallbackRunAll();
    EXPECT_EQ(systemCallbackCount(), before);
}

TEST(MessageManager, DispatchesPostedMessagesToTheirHandlersInOrder)
{
    MessageManager* m = manager();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->init(8)); // made once
    g_received.clear();
    m->dispatch(); // an empty ring calls nobody
    EXPECT_TRUE(g_received.empty());

    int first = 0, second = 0;
    m->addHandler(7, recordMessage, &first);
    m->addHandler(9, recordMessage, nullptr);
    m->addHandler(7, recordMessage, &second);
    ASSERT_TRUE(m->post(7, 1, 2, 3, 4));
    ASSERT_TRUE(m->post(8, 0, 0, 0, 0)); // nobody listens
    ASSERT_TRUE(m->post(9, 5, 6, 7, 8));
    EXPECT_FALSE(m->post(9, 0, 0, 0, 0)); // four slots hold three messages
    messageManagerDispatch();
    // Message 7 has two handlers, 8 has none and 9 has one: 2 + 0 + 1 records.
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[0].context, &first);
    EXPECT_EQ(g_received[1].context, &second);
    EXPECT_EQ(g_received[0].value1, 1);
    EXPECT_EQ(g_received[0].value4, 4);
    EXPECT_EQ(g_received[2].value2, 6);

    // Around the end of the ring, and posted from another thread.
    g_received.clear();
    // With the three messages above, six pass through four slots, so some slots must be used
    // again.
    std::thread poster([m] {
        for (int i = 0; i < 3; ++i)
            m->post(9, i, 0, 0, 0);
    });
    // Joining first means all three posts are complete before the dispatch.
    poster.join();
    messageManagerDispatch();
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[2].value1, 2);
    g_received.clear();
    messageManagerDispatch();
    EXPECT_TRUE(g_received.empty());
}
