// Scene nodes for the scene graph tests: a node that records what the scene
// graph does with it, and a stand-in for a model node (a coloured 3D quad
// with a sort point, drawn in the scene phases it is given).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "SystemLayer/graphics/CameraNode.h"
#include "SystemLayer/graphics/SceneGraph.h"

// Every node, scene and order made has been destroyed.
void expectNoSceneObjectsLeft();

// What happened to the recording nodes, in order ("name:draw", ...).
std::vector<std::string>& sceneEvents();

class RecordingNode : public CSceneNodeBase {
public:
    explicit RecordingNode(const char* name, bool begins = true) : begins_(begins) { setName(name); }
    void update(CScene* scene, float frameFactor) override
    {
        ++updates;
        CSceneNodeBase::update(scene, frameFactor);
    }
    bool beginDraw(CScene* scene) override
    {
        note("begin");
        CSceneNodeBase::beginDraw(scene);
        return begins_;
    }
    void draw(CScene* scene) override
    {
        note("draw");
        camerasSeen.push_back(scene != nullptr ? scene->getCamera() : nullptr);
        phasesSeen.push_back(scene != nullptr ? scene->getPhase() : -1);
    }
    void endDraw(CScene* scene) override
    {
        note("end");
        CSceneNodeBase::endDraw(scene);
    }
    void getSortPoint(float* out) override
    {
        if (!hasSortPoint)
            return;
        for (int i = 0; i < 4; ++i)
            out[i] = sortPoint[i];
    }

    int updates = 0;
    bool hasSortPoint = false;
    std::array<float, 4> sortPoint = {0, 0, 0, 1};
    std::vector<CCameraNode*> camerasSeen;
    std::vector<std::int32_t> phasesSeen;

private:
    void note(const char* what) { sceneEvents().push_back(std::string(getName()) + ":" + what); }
    bool begins_;
};

// A square of side 2 × half in the plane z = 0 of its local space, drawn
// with the device's "draw3dflat" set under the stack's matrices, with depth
// test and writes; it draws in the phases of `phases` (bit 0 phase 0, bit 1
// phase 1). Its sort point is its translation.
class TestModelNode : public CSceneNodeBase {
public:
    TestModelNode(std::array<std::uint8_t, 4> rgba, float half, unsigned phases = 1);
    void draw(CScene* scene) override;
    void getSortPoint(float* out) override;
    // Moves the node (its local matrix's translation).
    void place(float x, float y, float z);

    std::vector<std::int32_t> phasesSeen;

private:
    std::array<std::uint8_t, 4> rgba_;
    float half_;
    unsigned phases_;
};

// A camera at `eye` looking at `target` with up +y, perspective.
CCameraNode* makeCamera(std::array<float, 3> eye, std::array<float, 3> target, float fov = 1.5707964f,
                        float aspect = 1.0f, float nearZ = 1.0f, float farZ = 10.0f);
