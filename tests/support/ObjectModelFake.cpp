/*
 * Swaps the map's object model loader for two functions that record requests in one shared state,
 * which each new scope resets and whose hangs flag holds back the loaded answer.
 */
#include "support/ObjectModelFake.h"

#include "GameLayer/dungeon/MapModels.h"

namespace testsupport {

namespace {

ObjectModelFake g_fake;

bool fakeStart(int entry, CModel* model)
{
    // A null model is refused before anything is recorded, so loads counts accepted requests.
    if (model == nullptr)
        return false;
    ++g_fake.loads;
    g_fake.lastEntry = entry;
    g_fake.lastModel = model;
    return true;
}

bool fakeLoaded() { return !g_fake.hangs; }

const MapObjectModelLoader kFake{fakeStart, fakeLoaded};

} // namespace

ObjectModelFakeScope::ObjectModelFakeScope()
{
    g_fake = ObjectModelFake{};
    mapSetObjectModelLoader(&kFake);
}

ObjectModelFakeScope::~ObjectModelFakeScope()
{
    mapSetObjectModelLoader(nullptr);
}

ObjectModelFake& ObjectModelFakeScope::fake() { return g_fake; }

} // namespace testsupport
