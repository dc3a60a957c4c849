// The player of the event scenes' MA animations (animated characters and
// stills): it loads an animation either as a plain "main.MA" with its layer
// textures in the same folder or as one CL3 package holding the animation
// and its textures, builds a playable instance from it, keeps its placement
// and draws it.
//
// A player's layers are the MA file's texture entries: layer i draws with
// the texture named by entry i's file name (".tid" in place of its
// extension), at most 20 of them. Layers whose texture file name is a number
// from 1 to 19 ("000003.tid") are the face layers: the face key selected
// picks which of them every face layer draws.
//
// Everything runs on the main thread; the file loads complete in the file
// layer and the owner polls maWorkReady each frame, drawing only when ready.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/adv/AdvResourceFile.h"

struct GptTexture;
struct MaFile;
struct MaInstance;

inline constexpr int kMaWorkLayers = 20;
inline constexpr std::size_t kMaWorkFolderSize = 256;

struct MaWorkPlayer {
    AdvResourceLoad load; // the file's request; the animation's data is `data`, labelled with its path
    GptTexture* layerTextures[kMaWorkLayers]; // by layer, owned
    std::int32_t layerCount;
    MaFile* data;
    MaInstance* instance;
    GptTexture* drawTextures[kMaWorkLayers]; // the textures the layers draw with (the same records)
    float position[3];
    float scale[2];
    float factors[4];
    float pivot[2];
    float alpha;
    float colour[3]; // multiplies every layer's colour (1, 1, 1)
    std::int32_t bodyAnimation;
    std::int32_t faceKey;
    std::int32_t numberMap[kMaWorkLayers]; // layer by the number of its texture file name, 0 none
    char folder[kMaWorkFolderSize];
    std::int8_t loadEnded; // a requested load has completed (or was refused)
};

// Placement to its defaults and everything else cleared (no release).
void maWorkReset(MaWorkPlayer* player);
// Starts loading a plain MA file or a CL3 package holding one; false (nothing
// pending) when the file is missing or empty or the request is refused.
bool maWorkLoadFile(MaWorkPlayer* player, std::int32_t archiveId, const char* path, std::int32_t priority);
bool maWorkLoadPackage(MaWorkPlayer* player, std::int32_t archiveId, const char* path, std::int32_t priority);
// What the loads' ends do with the file's bytes (the player holding no
// animation yet): open them as the player's animation and build its
// instance; a package's file 0 is the animation, and each of the first 20
// layers takes the last file of the package with its texture file name.
void maWorkTakeFile(MaWorkPlayer* player, const std::uint8_t* bytes, std::size_t size);
void maWorkTakePackage(MaWorkPlayer* player, const std::uint8_t* bytes, std::size_t size);
// Requests the layer textures from the folder (the animation must be loaded):
// "<folder>/<name>.tid" for each of the first 20 layers whose texture entry
// names a file.
void maWorkLoadTextures(MaWorkPlayer* player, std::int32_t archiveId, const char* folder, std::int32_t priority);
// Layer `layer` alone.
void maWorkLoadTexture(MaWorkPlayer* player, std::int32_t layer, std::int32_t archiveId, const char* folder,
                       std::int32_t priority);
// -1 nothing to wait for and no instance (nothing requested, or a load that
// ended without one); 0 the instance not built yet or a texture still
// loading; 1 ready to draw.
int maWorkReady(const MaWorkPlayer* player);
void maWorkSetAnimation(MaWorkPlayer* player, std::int32_t n);
// As maWorkSetAnimation, remembering n as the body animation.
void maWorkSetBodyAnimation(MaWorkPlayer* player, std::int32_t n);
void maWorkSelectFaceKey(MaWorkPlayer* player, std::int32_t id);
// The largest width and height over the layer textures present.
void maWorkLargestTexture(const MaWorkPlayer* player, std::uint32_t* width, std::uint32_t* height);
// Moves the animation's first layer by (dx, dy).
void maWorkSetFirstLayerOffset(MaWorkPlayer* player, float dx, float dy);
// Queues the draw in the current 2D pass: each vertex at (v - pivot) x scale
// + position, each layer's alpha times the player's; the face layers draw
// the face texture of `faceKey`. The vertices are in the caller's screen
// space of spaceWidth x spaceHeight units (the double space's stills pass
// 3840 x 2160), which is in force again afterwards; the primitive shader is
// reset too.
void maWorkDraw(MaWorkPlayer* player, std::int32_t faceKey, float spaceWidth = 1920.0f, float spaceHeight = 1080.0f);
// Aborts a pending load and frees the instance, the data and the textures.
void maWorkRelease(MaWorkPlayer* player);

// The texture file name of a stored name: cut at its last '.' and ".tid"
// appended; empty when the name has no '.' or the result passes 127
// characters. False when empty.
bool maWorkTextureFileName(const char* name, std::size_t length, char (&out)[128]);
