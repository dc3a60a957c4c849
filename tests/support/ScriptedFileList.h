// The save service's hooks for tests: a save/load file list that answers
// what the test scripted (one answer per frame: -1 still open, -2 cancelled,
// a slot number picked) and counts its opening and closing, the write-done
// calls of the workers and a quit flag.
#pragma once

#include <atomic>
#include <utility>
#include <vector>

#include "ApplicationLayer/Win32/SaveData/SaveDataUtility.h"

namespace testsupport {

struct ScriptedFileList {
    static inline std::vector<int> answers;
    static inline int opened = 0;
    static inline int openedAsSave = -1;
    static inline int closed = 0;
    static inline bool quit = false;
    // Set by the worker thread, read by the test: atomic, as the game's own flag.
    static inline std::atomic<int> writeDone{0};

    static void reset(std::vector<int> script)
    {
        answers = std::move(script);
        opened = closed = 0;
        writeDone = 0;
        openedAsSave = -1;
        quit = false;
    }
    static SaveDataHooks hooks()
    {
        SaveDataHooks h;
        h.fileListOpen = [](int saveMode) {
            ++opened;
            openedAsSave = saveMode;
        };
        h.fileListUpdate = [] {
            if (answers.empty())
                return -1;
            int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        h.fileListClose = [] { ++closed; };
        h.writeDone = [] { writeDone.fetch_add(1, std::memory_order_release); };
        h.quitRequested = [] { return quit; };
        return h;
    }
};

} // namespace testsupport
