// A script system and joint system of small capacity for one test, with
// helpers to assemble, start and run scripts frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/KvTime.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "support/Stcm2Assembler.h"

// Sets up both systems anew for each test and takes them down in reverse order. The threads
// execute directly from image, so script variables are read and written there, and the buffer must
// stay in place while a thread is alive.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Of the 16 objects 15 can be used, since number 0 is never handed out.
        ASSERT_TRUE(jsSystemInit({16, 64}));
        ASSERT_TRUE(stcm2SystemInit({16, 100}));
        vm = stcm2GetSystem();
        kvTimeStepReset(1.0f);
        reports().clear();
        // The lambda captures nothing, so it reaches the texts through the static reports(), which
        // outlives a test and is therefore cleared first.
        previousSink = diagSetSink([](const char* text) { reports().emplace_back(text); });
    }
    void TearDown() override
    {
        diagSetSink(previousSink);
        // A test may leave the request set, so it is withdrawn here before the next one starts.
        stcm2SetAbortRequest(false);
        stcm2SystemTerm();
        jsSystemTerm();
    }

    static std::vector<std::string>& reports()
    {
        static std::vector<std::string> texts;
        return texts;
    }

    // Assembles into the test's own image buffer and starts it at a label.
    int start(const testsupport::Stcm2Assembler& a, const char* label = "main", JsOwner owner = 7, int runOrder = 0)
    {
        // Replaces the buffer, so threads started from the previous image must have ended.
        image = a.build();
        return stcm2StartThread(vm, image.data(), image.size(), label, owner, runOrder);
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            stcm2RunAll(vm);
    }
    std::int32_t intAt(const testsupport::Stcm2Assembler& a, const std::string& variable, int element = 0) const
    {
        // A variable's values start 16 bytes after its offset, so element 2 is at offset + 24. The
        // element is not range checked.
        std::int32_t v;
        std::memcpy(&v, image.data() + a.offsetOf(variable) + 16 + 4 * element, 4);
        return v;
    }
    float floatAt(const testsupport::Stcm2Assembler& a, const std::string& variable, int element = 0) const
    {
        float v;
        std::memcpy(&v, image.data() + a.offsetOf(variable) + 16 + 4 * element, 4);
        return v;
    }
    void setIntAt(const testsupport::Stcm2Assembler& a, const std::string& variable, int element, std::int32_t v)
    {
        std::memcpy(image.data() + a.offsetOf(variable) + 16 + 4 * element, &v, 4);
    }
    bool alive(int i) const { return jsObjectInUse(i); }
    bool reported(const std::string& part) const
    {
        for (const std::string& r : reports())
            if (r.find(part) != std::string::npos)
                return true;
        return false;
    }

    Stcm2Vm* vm = nullptr;
    std::vector<std::uint8_t> image;
    DiagnosticSink previousSink = nullptr;
};
