// What the game-system tests share: the system texts of one fixture archive,
// loaded once per test program through the real file layer, and a private
// remote-storage folder with the store client started.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "GameLayer/system/RecordServices.h"
#include "support/StoreRecorder.h"
#include "support/TestSupport.h"

namespace systemtest {

// The little-endian value of width bytes at offset of a stored image.
std::uint64_t readLe(const std::vector<std::uint8_t>& bytes, std::size_t offset, int width);

// The numbered texts of the fixture's "TextData.bin".
const std::map<int, std::string>& fixtureTexts();

// Mounts the fixture GAME archive (once) and loads the system texts through
// textDataLoad and the file pump, unless they are loaded already. False when
// that fails.
bool ensureSystemTexts();

// Mounts the fixture archive without loading the texts; false on failure.
bool mountFixtureArchive();

// A remote-storage folder of the test's own, with the store client running.
class Storage {
public:
    Storage();
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    bool started() const { return started_; }
    std::filesystem::path folder() const { return dir_.path() / "remote"; }

private:
    testsupport::TempDir dir_;
    bool started_ = false;
};

using testsupport::StoreRecorder;

// Fresh records for one test: every group of the record services answered
// by the emptied stand-in, a StoreRecorder for the store, the progress record and the run state reset,
// and the tuning parameters the test names (all others 0). The destructor
// puts the program's own answers back.
class Records {
public:
    explicit Records(const std::map<int, float>& params = {});
    ~Records();
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;

    StoreRecorder store;
};

} // namespace systemtest
