// A stand-in for the dungeon's object model loader ("Load MapMdl" of a map
// character's model): it counts the loads asked for, keeps the last entry
// and model, and reports each done at once unless told the loader hangs.
// Installed for the life of a scope.
#pragma once

class CModel;

namespace testsupport {

struct ObjectModelFake {
    int loads = 0;
    int lastEntry = -1;
    const CModel* lastModel = nullptr;
    bool hangs = false;
};

class ObjectModelFakeScope {
public:
    // The fake cleared and put in place of the loader.
    ObjectModelFakeScope();
    // The loader back.
    ~ObjectModelFakeScope();
    ObjectModelFakeScope(const ObjectModelFakeScope&) = delete;
    ObjectModelFakeScope& operator=(const ObjectModelFakeScope&) = delete;

    ObjectModelFake& fake();
};

} // namespace testsupport
