/*
 * Drives one shared camera, g_camera, and beside it a screen effect chosen mainly from the
 * camera's mode and a music picker for the floor. mapCamLoadSettings fills the camera's tables
 * from the dungeon settings; the setters then pick or overwrite entries, and update turns them
 * into an eye and a look point, which mapCamApply stores and hands to the scene and game cameras.
 * The effect and music updates work out what is wanted and act when it differs from what is
 * current. Angles are held in radians, while the field-of-view calls take degrees.
 */
#include "GameLayer/dungeon/MapCamera.h"

#include <cmath>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/RecordBytes.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/PostFx.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/graphics/CameraNode.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/KvSystem.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

constexpr float kPi = 3.14159f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kModeZeroPitch = 0.017453292f;
constexpr float kModeZeroLength = 10.0f;
constexpr float kAspect = 16.0f / 9.0f;

CMapCamEx g_camera;
float g_shakeAmplitude = 0.0f;
float g_near = 0.1f;
float g_far = 1000.0f;

RegDataSlot g_postFxBlock;
std::uint32_t g_postFxCount = 0;
struct PostFxHolder {
    std::int32_t current = -1;
    std::int32_t enabled = 0;
} g_postFx;

FloorMusic g_music;
MapCamGameCamera g_gameCamera;

void informFov(float degrees)
{
    if (g_gameCamera.setFov != nullptr)
        g_gameCamera.setFov(degrees);
}

void informNear(float value)
{
    if (g_gameCamera.setNear != nullptr)
        g_gameCamera.setNear(value);
}

void informFar(float value)
{
    if (g_gameCamera.setFar != nullptr)
        g_gameCamera.setFar(value);
}

void informParams(float x, float y, float z, float extra1, float extra2, const float vector[4])
{
    if (g_gameCamera.setParams != nullptr)
        g_gameCamera.setParams(x, y, z, extra1, extra2, vector);
}

int entryOf(const CMapCam& cam)
{
    // Both indices are clamped before use, so the result stays within 0..11 whatever the fields
    // hold. Zoom 2 with sub-mode 1 gives entry 7.
    const int zoom = cam.zoom < 0 ? 0 : (cam.zoom > 3 ? 3 : cam.zoom);
    const int sub = cam.subMode < 0 ? 0 : (cam.subMode > 2 ? 2 : cam.subMode);
    return zoom * 3 + sub;
}

float wrapDegrees(float value)
{
    // Written as a negated range test so that NaN, which fails both comparisons, also gives 0. The
    // limit keeps the loops below short: -90 needs one turn and becomes 270.
    if (!(value >= -10000.0f && value <= 10000.0f))
        return 0.0f;
    while (value < 0.0f)
        value += 360.0f;
    while (value >= 360.0f)
        value -= 360.0f;
    return value;
}

// The scene camera's view-projection, or the same made from what was last
// applied when the scene has no camera.
void viewProjection(const CMapCam& cam, float out[16])
{
    if (CCameraNode* node = getRenderEnv3DCamera()) {
        m4Copy(out, node->getViewProjection());
        return;
    }
    float view[16];
    float projection[16];
    m4MakeLookAt(view, {cam.saved[0], cam.saved[1], cam.saved[2]},
                 {cam.savedLook[0], cam.savedLook[1], cam.savedLook[2]}, {0.0f, 1.0f, 0.0f});
    m4MakePerspective(projection, cam.fov[cam.zoom], kAspect, g_near, g_far);
    m4Mul(out, projection, view);
}

} // namespace

// ---- camera ----

CMapCamBase::CMapCamBase() { init(); }

// The base constructor reaches this version even for a derived camera, since virtual calls made
// there go no further down. Building g_camera therefore reads no dungeon settings; that needs a
// later init or mapCamLoadSettings.
void CMapCamBase::init()
{
    m4MakeIdentity(viewport);
    // Clip point (0.5, 0.5) lands on pixel (1440, 270): 0.5 * 960 + 960 across and 0.5 * -540 +
    // 540 down. The negative scale puts y = 0 at the top.
    viewport[0] = 960.0f;
    viewport[5] = -540.0f;
    viewport[12] = 960.0f;
    viewport[13] = 540.0f;
}

CMapCam::CMapCam()
{
    const float values[9] = {0.0f, 3.25f, -1.5f, 45.0f, 80.0f, 9.3f, 9.3f, 18.0f, 0.0f};
    // mapCamLoadSettings takes the free mode's starting distance from index 7 (18) and its
    // elevation in degrees from index 4 (80).
    for (int i = 0; i < 9; ++i)
        defaults[i] = values[i];
    m4MakeIdentity(view);
}

void CMapCam::init()
{
    CMapCamBase::init();
    mapCamLoadSettings();
    zoom = 0;
    initWork = 0;
}

void CMapCam::computeView(float eye[3], float look[3]) const
{
    const int entry = entryOf(*this);
    float pitchValue = pitch[entry];
    float yawValue = yaw;
    float length = zoomDistance;
    const float* posAdd = posOffset[entry];
    const float* lookAdd = lookOffset[entry];
    static const float kNone[3] = {};
    // Mode 0 replaces pitch, yaw and length but keeps the entry's offsets. Mode 2 swaps the
    // offsets too but keeps the yaw. Modes 1 and 3 use the entry as it is.
    if (mode == 0) {
        pitchValue = kModeZeroPitch;
        yawValue = 0.0f;
        length = kModeZeroLength;
    } else if (mode == 2) {
        pitchValue = elevation2;
        length = distance2;
        posAdd = freeOffset;
        lookAdd = kNone;
    }
    // (0, length, 0) turned about x by the pitch, then about y by the yaw.
    const float sp = std::sin(pitchValue), cp = std::cos(pitchValue);
    const float sy = std::sin(yawValue), cy = std::cos(yawValue);
    // Pitch is measured from straight up: 0 puts the eye right above the target, 90 degrees with
    // yaw 0 puts it level at (0, 0, length).
    const float offset[3] = {length * sp * sy, length * cp, length * sp * cy};
    for (int i = 0; i < 3; ++i) {
        eye[i] = target[i] + offset[i] + posAdd[i] + posBias[i];
        look[i] = target[i] + lookAdd[i] + lookBias[i];
    }
}

void CMapCam::update()
{
    float eye[3];
    float look[3];
    computeView(eye, look);
    rotation[0] = pitch[entryOf(*this)];
    rotation[1] = yaw;
    rotation[2] = 0.0f;

    const CHR_BASE* boss = chrGetVorlanth();
    // Asked for again in each update while the boss is in state 1, and before the test below, so
    // it acts at once and replaces amplitudes set earlier by mapCamShake.
    if (boss != nullptr && boss->GetState() == 1)
        mapCamShake(g_shakeAmplitude, g_shakeAmplitude, 0.0f);
    if (shakeOn) {
        const float dx = mgsRandFloat(-shakeX, shakeX);
        const float dy = mgsRandFloat(-shakeY, shakeY);
        // Eye and look point get the same offset, so the picture slides without the view direction
        // turning.
        eye[0] += dx;
        eye[1] += dy;
        look[0] += dx;
        look[1] += dy;
        shakeOn = 0;
    }
    for (int i = 0; i < 3; ++i)
        position[i] = eye[i];
    mapCamApply(eye, look);

    // The 2D layer looks from the other side of the pitch.
    const float angle = wrapDegrees(180.0f - rotation[0] / kDegToRad) * kDegToRad;
    const float angles[3] = {angle, rotation[1], 0.0f};
    const float values[3] = {1.0f, zoomDistance, 1.0f};
    kvSetCamera(eye, angles, values);
    kvSetCameraAngles(angles[0], angles[1], angles[2]);
    kvSetCameraPosition(eye[0], eye[1], eye[2]);
}

void CMapCamEx::update()
{
    // The target is copied before the base update so that the eye is built from the character's
    // present position. With nobody followed, or a great boss, the target stays as mapCamSetTarget
    // left it.
    if (followed != nullptr && !chrIsVorlanthEnemy(followed)) {
        for (int i = 0; i < 3; ++i) {
            target[i] = followed->position[i];
            target2[i] = followed->position[i];
        }
    }
    CMapCam::update();
}

CMapCamEx* mapCamGet() { return &g_camera; }

// Values sent earlier are not sent again. The near and far planes are passed on only by
// mapCamLoadSettings, so install the callbacks before loading.
void mapCamSetGameCamera(const MapCamGameCamera& camera) { g_gameCamera = camera; }

void mapCamLoadSettings()
{
    CMapCam& cam = g_camera;
    const RecordBytes settings(dunGetDungeonSettings(), kDungeonSettingsSize);
    auto value = [&](int entry, int k) {
        // The pitch of entry 7 lies at byte 656 + 7 * 52 + 4 = 1024.
        return settings.f32(kMapCamSettingsOffset + static_cast<std::size_t>(entry) * kMapCamEntrySize +
                            static_cast<std::size_t>(k) * 4);
    };
    for (int e = 0; e < kMapCamEntries; ++e) {
        cam.distance[e] = value(e, 0);
        cam.pitch[e] = value(e, 1) * kDegToRad;
        for (int k = 0; k < 3; ++k) {
            cam.posOffset[e][k] = value(e, 4 + k);
            cam.lookOffset[e][k] = value(e, 7 + k);
        }
    }
    for (int z = 0; z < kMapCamZooms; ++z)
        cam.fov[z] = value(z * 3, 10) * kDegToRad;
    informFov(cam.fov[entryOf(cam) / 3] / kDegToRad);
    cam.yaw = 0.0f;
    cam.zoomDistance = 1.0f;
    g_near = value(0, 11);
    g_far = value(0, 12);
    informNear(g_near);
    informFar(g_far);
    cam.distance2 = cam.defaults[7];
    cam.elevation2 = cam.defaults[4] * kDegToRad;
    cam.mode = 1;
    cam.subMode = 1;
    // Dividing by 3 and multiplying again drops the sub-mode: entry 7 becomes 6, so the starting
    // distance is the zoom's first one although subMode is now 1.
    cam.zoomDistance = cam.distance[entryOf(cam) / 3 * 3];
    // Loading ends any following, so the followed character has to be set again afterwards.
    cam.followed = nullptr;
}

void mapCamGetTarget(float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = g_camera.target[i];
}

void mapCamSetTarget(float x, float y, float z)
{
    g_camera.target[0] = x;
    g_camera.target[1] = y;
    g_camera.target[2] = z;
}

void mapCamGetTarget2(float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = g_camera.target2[i];
}

void mapCamSetZoom(int zoom)
{
    // Pitch and offsets follow the new zoom through entryOf at the next update, but zoomDistance
    // keeps its value until mapCamSelectDistance or mapCamSetDistance changes it.
    g_camera.zoom = zoom < 0 ? 0 : (zoom > 3 ? 3 : zoom);
    informFov(g_camera.fov[g_camera.zoom] / kDegToRad);
}

int mapCamGetZoom() { return g_camera.zoom; }

void mapCamSetFov(float degrees)
{
    informFov(degrees);
    // This overwrites the zoom's table value, so the change is still there after switching zoom
    // and back, until the settings are loaded again.
    g_camera.fov[g_camera.zoom] = degrees * kDegToRad;
}

float mapCamGetFov() { return g_camera.fov[g_camera.zoom] / kDegToRad; }

void mapCamSelectDistance(int i)
{
    const int sub = i < 0 ? 0 : (i > 2 ? 2 : i);
    // Takes the distance alone from the chosen entry; subMode is untouched, so pitch and offsets
    // stay.
    g_camera.zoomDistance = g_camera.distance[g_camera.zoom * 3 + sub];
    g_camera.selectedDistance = i;
}

void mapCamSetPitch(float radians) { g_camera.pitch[entryOf(g_camera)] = radians; }
float mapCamGetPitch() { return g_camera.pitch[entryOf(g_camera)]; }
void mapCamSetYaw(float radians) { g_camera.yaw = radians; }
float mapCamGetYaw() { return g_camera.yaw; }

void mapCamSetMode(int mode)
{
    g_camera.mode = mode < 0 ? 0 : (mode > 3 ? 3 : mode);
    informFov(g_camera.fov[g_camera.zoom] / kDegToRad);
}

int mapCamGetMode() { return g_camera.mode; }
int mapCamGetSubMode() { return g_camera.subMode; }

void mapCamGetSaved(float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = g_camera.saved[i];
}

void mapCamGetSavedLook(float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = g_camera.savedLook[i];
}

void mapCamShake(float ampX, float ampY, float)
{
    // Only the latest request counts: a second call before the next update replaces the first
    // instead of adding to it.
    g_camera.shakeX = ampX;
    g_camera.shakeY = ampY;
    g_camera.shakeOn = 1;
}

void mapCamProject(float x, float y, float z, float* sx, float* sy)
{
    float matrix[16];
    float screen[16];
    viewProjection(g_camera, matrix);
    // The viewport goes on the left so that it acts last, turning clip coordinates into pixels
    // before the division by w.
    m4Mul(screen, g_camera.viewport, matrix);
    Vec4 point{x, y, z, 1.0f};
    mgsMatrixTransformVec4(&point, screen, point);
    // A point with w = 0 is divided by 1, which avoids a division by zero. Either output pointer
    // may be null.
    const float w = point.w != 0.0f ? point.w : 1.0f;
    if (sx != nullptr)
        *sx = point.x / w;
    if (sy != nullptr)
        *sy = point.y / w;
}

void mapCamApply(const float eye[3], const float look[3])
{
    CMapCam& cam = g_camera;
    // Stored before anything is handed on, because viewProjection rebuilds the view from these
    // points when the scene has no camera.
    for (int i = 0; i < 3; ++i) {
        cam.saved[i] = eye[i];
        cam.savedLook[i] = look[i];
    }
    if (CCameraNode* node = getRenderEnv3DCamera()) {
        node->setLookAt(eye[0], eye[1], eye[2], look[0], look[1], look[2], 0.0f, 1.0f, 0.0f);
        m4Copy(cam.view, node->getViewMatrix());
    } else {
        m4MakeLookAt(cam.view, {eye[0], eye[1], eye[2]}, {look[0], look[1], look[2]}, {0.0f, 1.0f, 0.0f});
    }
    // With the translation cleared, view holds just the rotation, so it cannot serve as a full
    // view matrix.
    cam.view[12] = 0.0f;
    cam.view[13] = 0.0f;
    cam.view[14] = 0.0f;
    cam.view[15] = 1.0f;
    // The callback has two loose values for the look point, so its z travels as the first element
    // here, followed by the up vector (0, 1, 0).
    const float vector[4] = {look[2], 0.0f, 1.0f, 0.0f};
    informParams(eye[0], eye[1], eye[2], look[0], look[1], vector);
}

const float* mapCamGetMatrix()
{
    // The buffer is shared by all callers and rewritten by each call, so copy it if it must
    // outlast the next one.
    static float orientation[16];
    const float* view = g_camera.view;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            orientation[c * 4 + r] = r < 3 && c < 3 ? view[r * 4 + c] : (r == c ? 1.0f : 0.0f);
    return orientation;
}

float mapCamGetDistance() { return g_camera.mode == 2 ? g_camera.distance2 : g_camera.zoomDistance; }

void mapCamSetDistance(float value)
{
    if (g_camera.mode == 2) {
        g_camera.distance2 = value;
        return;
    }
    // The live distance and the table entry are both set; with the live one alone, selecting this
    // sub-mode's distance again would bring back the old value.
    g_camera.zoomDistance = value;
    g_camera.distance[entryOf(g_camera)] = value;
}

float mapCamGetElevation() { return g_camera.mode == 2 ? g_camera.elevation2 : mapCamGetPitch(); }

void mapCamSetElevation(float radians)
{
    if (g_camera.mode == 2)
        g_camera.elevation2 = radians;
    else
        mapCamSetPitch(radians);
}

float runGetShakeAmplitude() { return g_shakeAmplitude; }
void runSetShakeAmplitude(float value) { g_shakeAmplitude = value; }

// ---- post effect ----

bool postFxLoadTable(const void* data, std::int32_t length)
{
    const std::uint8_t* block = g_postFxBlock.keep(data, length);
    // A refused block leaves the previous count as it was.
    if (block == nullptr)
        return false;
    // Whole division leaves out an incomplete last record: 100 bytes give 2 records.
    g_postFxCount = g_postFxBlock.length() / kPostFxRecordSize;
    return true;
}

int postFxTableCount() { return static_cast<int>(g_postFxCount); }

PostFxRecord postFxGetRecord(int i)
{
    PostFxRecord record;
    // The sign is tested before the cast, since -1 would turn into a huge unsigned number. The
    // default record has number 0, the same value postFxOff passes to postFxSetEnabled.
    if (i < 0 || static_cast<std::uint32_t>(i) >= g_postFxCount || g_postFxBlock.block() == nullptr)
        return record;
    const RecordBytes bytes(g_postFxBlock.block() + static_cast<std::size_t>(i) * kPostFxRecordSize,
                            kPostFxRecordSize);
    record.number = bytes.s32(32);
    record.exposure = bytes.f32(36);
    record.threshold = bytes.f32(40);
    return record;
}

int postFxChoose()
{
    // The dungeon kind goes before the camera: in kinds 3 to 5 the mode has no influence.
    const int kind = runGetDungeonKind();
    if (kind >= 3 && kind <= 5)
        return 4;
    switch (g_camera.mode) {
    case 0:
    case 2:
        return 4;
    case 1:
        // The order is not the sub-mode's own: 0, 1 and 2 give records 2, 1 and 3.
        switch (g_camera.subMode) {
        case 0:
            return 2;
        case 1:
            return 1;
        case 2:
            return 3;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

void postFxReset()
{
    // postFxChoose gives 0 to 4, so -1 never matches and the next enabled update must apply its
    // record. That update waits for postFxEnable.
    g_postFx.current = -1;
    g_postFx.enabled = 0;
}

void postFxOff()
{
    postFxReset();
    postFxSetEnabled(0);
}

void postFxEnable() { g_postFx.enabled = 1; }

void postFxUpdate()
{
    if (!g_postFx.enabled)
        return;
    const int index = postFxChoose();
    // Parameters are sent only when the index changes, so a table loaded meanwhile shows no effect
    // until the index changes or postFxReset is called.
    if (index == g_postFx.current)
        return;
    g_postFx.current = index;
    const PostFxRecord record = postFxGetRecord(index);
    postFxSetEnabled(record.number);
    postFxSetParams(record.exposure, record.threshold);
}

int postFxGetCurrent() { return g_postFx.current; }

// ---- floor music ----

namespace {

int altMusicNumber()
{
    const PC_CHR* player = chrGetPlayer();
    const bool eleven = player != nullptr && player->GetChrId() == 11;
    // The tuning value is a float, cut down to a whole track number. Without a player, entry 332
    // is used.
    return static_cast<int>(paramGetFloat(eleven ? 333 : 332));
}

} // namespace

FloorMusic& dunFloorMusic() { return g_music; }

void dunChooseFloorMusic()
{
    // Music is switched off here, so dunUpdateMusic does nothing until dunSetMusicOn is called
    // after the choice.
    g_music.musicOn = 0;
    g_music.altMusic = 0;
    g_music.force3 = 0;
    if (runGetDungeonKind() == 1)
        g_music.musicNumber = runGetBossIndex() == 3 ? 17 : 15;
    else
        g_music.musicNumber = 14;
}

void dunSetMusicOn(int on) { g_music.musicOn = on; }
int dunGetMusicOn() { return g_music.musicOn; }
void dunSetAltMusic(int on) { g_music.altMusic = on; }
void dunSetForce3(int on) { g_music.force3 = on; }
// This plays the track directly without setting altMusic; with music on, the next dunUpdateMusic
// may change it back.
void dunPlayAltMusic() { sndPlayBgm(altMusicNumber()); }
void dunPlayMusic3() { sndPlayBgm(3); }
bool dunIsMusicPlaying() { return sndIsBgmPlaying(); }
void dunRestartMusic() { sndPlayBgm(g_music.musicNumber); }

void dunUpdateMusic()
{
    if (g_music.musicOn == 0)
        return;
    int wanted = g_music.musicNumber;
    // The flags count in dungeon kind 1 alone. There force3 beats altMusic, which beats track 16
    // for GetOmoiBroken, and musicNumber is what remains.
    if (runGetDungeonKind() == 1) {
        if (g_music.altMusic) {
            wanted = altMusicNumber();
        } else {
            const PC_CHR* player = chrGetPlayer();
            wanted = player != nullptr && player->GetOmoiBroken() == 1 ? 16 : g_music.musicNumber;
        }
        if (g_music.force3)
            wanted = 3;
    }
    // Comparing with the current track keeps the same one from being requested again at each
    // update.
    if (wanted != sndGetCurrentBgm())
        sndPlayBgm(wanted);
}
