// A joint system and the KV command table for tests of KV data, kinds and
// sound links, without the script system or a drawing context: frame()
// updates every object in use once, as a frame's passes would.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/KvData.h"
#include "SystemLayer/highend/mgs/KvSound.h"
#include "SystemLayer/highend/mgs/KvTime.h"
#include "support/KvdWriter.h"

class KvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(jsSystemInit({64, 512}));
        ASSERT_NE(kvSystemDataCreate(), nullptr);
        ASSERT_TRUE(kvSoundLinkTableCreate(26));
        kvTimeStepReset(1.0f);
        kvShakeReset();
    }
    void TearDown() override
    {
        for (KvFile* file : files_)
            kvFileRelease(file);
        jsSystemTerm();
        kvSystemDataRelease();
        kvSoundLinkTableRelease();
        kvSetSoundServices(nullptr);
        kvSetVoiceCuesEnabled(false);
    }

    KvFile* load(const testsupport::KvdWriter& writer)
    {
        std::vector<std::uint8_t> bytes = writer.build();
        KvFile* file = kvFileCreate(bytes.data(), bytes.size(), "test.KVD");
        if (file)
            files_.push_back(file);
        return file;
    }
    // Starts the file's automatic records; the first object's number.
    int start(KvFile* file, KvControl* control = nullptr, JsOwner owner = 7)
    {
        int before = firstInUse();
        EXPECT_GT(kvStartData(0, file, owner, nullptr, control, nullptr, -1), 0);
        (void)before;
        return firstInUse();
    }
    static int firstInUse()
    {
        for (std::uint32_t i = 0; i < jsObjectCount(); ++i)
            if (jsObjectInUse(static_cast<int>(i)))
                return static_cast<int>(i);
        return -1;
    }
    static int countInUse()
    {
        int n = 0;
        for (std::uint32_t i = 0; i < jsObjectCount(); ++i)
            n += jsObjectInUse(static_cast<int>(i)) ? 1 : 0;
        return n;
    }
    // One frame: every object in use updated once, then the global wave.
    static void frame(int count = 1)
    {
        for (int f = 0; f < count; ++f) {
            std::vector<int> live;
            for (std::uint32_t i = 0; i < jsObjectCount(); ++i)
                if (jsObjectInUse(static_cast<int>(i)))
                    live.push_back(static_cast<int>(i));
            for (int i : live)
                jsUpdateDrawObject(i);
            jsGlobalWaveUpdate();
        }
    }
    static const Joint& joint(int object, int n) { return jsGetObject(object)->joints[n]; }

    std::vector<KvFile*> files_;
};
