// The dungeon's map camera, the screen post effect the floor chooses by the
// camera's mode, and the floor music controller.
//
// The camera looks at a target point from one of three follow modes: 0 a
// fixed top view, 1 the per-zoom entries of the dungeon settings record
// (four zoom levels of three sub-modes each), 2 free values set by the
// dungeon view. Each update places the eye at the target plus a vector of
// the mode's length, pitched about x and then turned about y by the yaw,
// hands eye and look point to the scene camera and the game camera, and the
// angles to the 2D animation layer. A shake moves eye and look point by a
// random offset for exactly one update.
//
// Camera settings: 12 entries of 13 floats from byte 656 of the dungeon
// settings record, entry = zoom * 3 + sub-mode:
//   [0] distance  [1] pitch (degrees)  [2..3] unread  [4..6] position offset
//   [7..9] look offset  [10] field of view (degrees; entries 0, 3, 6, 9)
//   [11] near and [12] far plane (entry 0)
#pragma once

#include <cstddef>
#include <cstdint>

class CHR_BASE;

constexpr int kMapCamEntries = 12;
constexpr int kMapCamZooms = 4;
constexpr std::size_t kMapCamSettingsOffset = 656;
constexpr std::size_t kMapCamEntrySize = 52;

class CMapCamBase {
public:
    CMapCamBase();
    CMapCamBase(const CMapCamBase&) = default;
    CMapCamBase& operator=(const CMapCamBase&) = default;
    virtual ~CMapCamBase() = default;
    // Sets the viewport matrix.
    virtual void init();
    virtual void update() {}
    virtual void reserved() {}

    float position[3] = {};
    float target[3] = {};
    float target2[3] = {};
    // Identity but for the 1920 x 1080 screen: x scale 960, y scale -540,
    // offsets 960 and 540.
    float viewport[16] = {};
};

class CMapCam : public CMapCamBase {
public:
    CMapCam();
    CMapCam(const CMapCam&) = default;
    CMapCam& operator=(const CMapCam&) = default;
    // The viewport, the settings entries, zoom 0.
    void init() override;
    void update() override;

    float view[16] = {};
    float freeOffset[3] = {};
    float distance2 = 0.0f;
    float freeValues[2] = {};
    float elevation2 = 0.0f; // radians
    float defaults[9] = {};
    float zoomDistance = 1.0f;
    float yaw = 0.0f; // radians
    std::int32_t zoom = 0;
    float pitch[kMapCamEntries] = {};
    float distance[kMapCamEntries] = {};
    float posOffset[kMapCamEntries][3] = {};
    float lookOffset[kMapCamEntries][3] = {};
    float fov[kMapCamZooms] = {}; // radians
    float posBias[3] = {};
    float lookBias[3] = {};
    std::int32_t shakeOn = 0;
    float shakeX = 0.0f;
    float shakeY = 0.0f;
    std::int32_t shakeWork = 0;
    std::int32_t mode = 0; // 0 fixed, 1 per zoom, 2 free
    std::int32_t subMode = 0;
    CHR_BASE* followed = nullptr;
    std::int32_t initWork = 0;
    float saved[3] = {}; // the last eye position handed on
    // The look point and the rotation (pitch, yaw, 0) of the last update,
    // and whether an action sequence drives the camera.
    float savedLook[3] = {};
    float rotation[3] = {};
    std::int32_t sequenceDriven = 0;
    std::int32_t selectedDistance = 0;

    // Eye and look point of the current state, before the shake (step 1 of the update).
    void computeView(float eye[3], float look[3]) const;
};

class CMapCamEx : public CMapCam {
public:
    // Follows the character (unless it is a great boss), then CMapCam::update.
    void update() override;
};

// The dungeon's map camera.
CMapCamEx* mapCamGet();

// The game camera's projection settings and look-at parameters, which the
// map camera informs; start-up installs the game core's. Without them
// nothing is informed (the map camera keeps what it applied).
struct MapCamGameCamera {
    void (*setFov)(float degrees) = nullptr;
    void (*setNear)(float value) = nullptr;
    void (*setFar)(float value) = nullptr;
    void (*setParams)(float x, float y, float z, float extra1, float extra2, const float vector[4]) = nullptr;
};
void mapCamSetGameCamera(const MapCamGameCamera& camera);

void mapCamLoadSettings();
void mapCamGetTarget(float out[3]);
void mapCamSetTarget(float x, float y, float z);
void mapCamGetTarget2(float out[3]);
// Clamps to 0..3 and sets the scene's field of view to that zoom's.
void mapCamSetZoom(int zoom);
int mapCamGetZoom();
void mapCamSetFov(float degrees);
float mapCamGetFov();
void mapCamSelectDistance(int i);
void mapCamSetPitch(float radians);
float mapCamGetPitch();
void mapCamSetYaw(float radians);
float mapCamGetYaw();
// Clamps to 0..3 (mode 3 behaves as none of the three) and sets the mode's
// field of view.
void mapCamSetMode(int mode);
int mapCamGetMode();
int mapCamGetSubMode();
void mapCamGetSaved(float out[3]);
void mapCamGetSavedLook(float out[3]);
void mapCamShake(float ampX, float ampY, float value);
// The world point through the scene camera's view-projection and the
// viewport, divided by w.
void mapCamProject(float x, float y, float z, float* sx, float* sy);
void mapCamApply(const float eye[3], const float look[3]);
// The camera's orientation (4 x 4, column-major, no translation): the last
// applied view's rotation turned back, so that its first three columns are
// the camera's right, up and backward axes in the world. Billboards and the
// player's status markers are laid along them.
const float* mapCamGetMatrix();
// The distance of the current mode (the distance the sequence channel drives).
float mapCamGetDistance();
void mapCamSetDistance(float value);
// The elevation of the current mode in radians (mode 2: elevation2, else the
// entry's pitch).
float mapCamGetElevation();
void mapCamSetElevation(float radians);

// The run's shake amplitude, which the great boss's state 1 shakes the
// camera by. Held here until the run state records it.
float runGetShakeAmplitude();
void runSetShakeAmplitude(float value);

// ---- post effect ----

constexpr std::size_t kPostFxRecordSize = 44;

struct PostFxRecord {
    std::int32_t number = 0;
    float exposure = 0.0f;
    float threshold = 0.0f;
};

// Master-table sub-file 45: records of 44 bytes, kept whole and read in place.
bool postFxLoadTable(const void* data, std::int32_t length);
int postFxTableCount();
// Record i (i32 at +32, f32 at +36 and +40); zeros beyond the table.
PostFxRecord postFxGetRecord(int i);
// The index the floor wants: dungeon kinds 3..5 give 4; else by mode and sub-mode.
int postFxChoose();
void postFxReset();
// As postFxReset, and the effect switched off.
void postFxOff();
void postFxEnable();
void postFxUpdate();
int postFxGetCurrent();

// ---- floor music ----

struct FloorMusic {
    std::int32_t musicOn = 0;
    std::int32_t musicNumber = 0;
    std::int32_t altMusic = 0;
    std::int32_t force3 = 0;
};
FloorMusic& dunFloorMusic();
void dunChooseFloorMusic();
void dunSetMusicOn(int on);
int dunGetMusicOn();
void dunSetAltMusic(int on);
void dunSetForce3(int on);
void dunPlayAltMusic();
void dunPlayMusic3();
bool dunIsMusicPlaying();
void dunRestartMusic();
void dunUpdateMusic();
