/*
 * Loads a layered animation with its textures and draws it at a placement, scale and tint. A load
 * goes through startLoad, which empties the player and requests the file; the completion then
 * passes the bytes to maWorkTakeFile or maWorkTakePackage, which open the data and build the
 * instance. A package brings its textures along, while a plain file needs maWorkLoadTextures once
 * its data is open. maWorkReady tells when everything has arrived, and maWorkDraw picks each
 * layer's texture, with the face layers sharing the one chosen by key. The player owns the data,
 * the instance and the layer textures until maWorkRelease.
 */
#include "GameLayer/adv/MaWorkPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/Cl3.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"

namespace {

// The count comes from the file and may exceed the player's fixed arrays, so loops over layers use
// this limit instead of layerCount.
int layerLimit(const MaWorkPlayer& player) { return std::clamp(player.layerCount, 0, kMaWorkLayers); }

// Opens the animation's bytes as the player's data and builds its instance;
// a file that fails its checks, or an instance that cannot be had, leaves
// the player without one.
void buildInstance(MaWorkPlayer& player, const std::uint8_t* bytes, std::size_t size)
{
    player.data = maFileOpen(bytes, size, player.load.path);
    if (player.data == nullptr)
        return;
    // Capped before the cast to a signed number: a count of 0xFFFFFFFF would otherwise become -1
    // and clamp to no layers, where now it clamps to kMaWorkLayers.
    player.layerCount = static_cast<std::int32_t>(std::min<std::uint32_t>(maFileTextureCount(player.data), 0x7FFFFFFF));
    player.instance = maCreateInstance(player.data);
}

void setLayerTexture(MaWorkPlayer& player, int layer, GptTexture* texture)
{
    // layerTextures is what maWorkRelease releases, drawTextures what maWorkDraw reads. The
    // previous texture is not released here, so a caller replacing one does that first.
    player.layerTextures[layer] = texture;
    player.drawTextures[layer] = texture;
    maFileSetTexture(player.data, static_cast<std::uint32_t>(layer), texture);
}

// The completion of either load: null buffer for an aborted or failed load.
MaWorkPlayer* endLoad(void* buffer, FsoLoadRequest* request)
{
    auto* player = static_cast<MaWorkPlayer*>(fsoRequestGetUserPtr(request, 0));
    if (player != nullptr)
        player->loadEnded = 1;
    return buffer != nullptr ? player : nullptr;
}

int plainLoaded(void* buffer, FsoLoadRequest* request)
{
    void* fileBuffer = buffer != nullptr ? buffer : fsoRequestGetBuffer(request);
    if (MaWorkPlayer* player = endLoad(buffer, request))
        maWorkTakeFile(player, static_cast<const std::uint8_t*>(buffer),
                       static_cast<std::size_t>(fsoRequestGetSize(request)));
    // Freed on success and failure alike, after the bytes have been taken.
    GameMemory::freeResource(fileBuffer);
    return 1;
}

// The package's file 0 is the animation; each layer's texture is the last
// file of the package with its texture file name.
int packageLoaded(void* buffer, FsoLoadRequest* request)
{
    void* fileBuffer = buffer != nullptr ? buffer : fsoRequestGetBuffer(request);
    if (MaWorkPlayer* player = endLoad(buffer, request))
        maWorkTakePackage(player, static_cast<const std::uint8_t*>(buffer),
                          static_cast<std::size_t>(fsoRequestGetSize(request)));
    GameMemory::freeResource(fileBuffer);
    return 1;
}

bool startLoad(MaWorkPlayer* player, std::int32_t archiveId, const char* path, std::int32_t priority, FsoEndCallback end)
{
    if (player == nullptr || path == nullptr)
        return false;
    // The player is emptied first, because the take functions ignore a file while data is still
    // open.
    maWorkRelease(player);
    player->load.archiveId = archiveId;
    // The path must not point into player->load, as it is copied there. The copy later labels the
    // opened data.
    std::snprintf(player->load.path, sizeof player->load.path, "%s", path);
    FsoLoadParams completion;
    completion.endCallback = end;
    // The completion writes to the player through this pointer, so it must stay at its address
    // while the load is pending.
    completion.userPtr[0] = player;
    if (!readAdvResource(&player->load.handle, &completion, archiveId, player->load.path, priority)) {
        player->load = AdvResourceLoad{};
        return false;
    }
    return true;
}

// The decimal number of a file name before its extension (0 when it has none).
std::int32_t fileNumber(const char* name)
{
    std::int32_t number = 0;
    // Only leading digits count: "3.tid" gives 3, "face3.tid" gives 0. Stopping once the number
    // reaches kMaWorkLayers keeps a long row of digits from overflowing, and the caller ignores
    // such a number.
    for (const char* c = name; *c >= '0' && *c <= '9'; ++c) {
        number = number * 10 + (*c - '0');
        if (number >= kMaWorkLayers)
            return number;
    }
    return number;
}

} // namespace

void maWorkTakeFile(MaWorkPlayer* player, const std::uint8_t* bytes, std::size_t size)
{
    if (player != nullptr && bytes != nullptr && player->data == nullptr)
        buildInstance(*player, bytes, size);
}

void maWorkTakePackage(MaWorkPlayer* player, const std::uint8_t* bytes, std::size_t size)
{
    Cl3Files files;
    // A package that cannot be read, or has no file 0, leaves the player unchanged.
    if (player == nullptr || player->data != nullptr || !cl3GetFiles(bytes, size, &files) ||
        cl3GetFileData(files, 0) == nullptr)
        return;
    buildInstance(*player, cl3GetFileData(files, 0), cl3GetFileSize(files, 0));
    for (int i = 0; player->instance != nullptr && i < layerLimit(*player); ++i) {
        const std::string_view stored = maFileTextureName(player->data, static_cast<std::uint32_t>(i));
        char name[128];
        if (!maWorkTextureFileName(stored.data(), stored.size(), name))
            continue;
        // Counts down from the last file, so the first match is the last one of that name: with 4
        // files it tries 3, 2, 1, 0.
        for (std::uint32_t f = files.count; f-- > 0;) {
            if (cl3GetFileName(files, f) != name)
                continue;
            if (const std::uint8_t* tid = cl3GetFileData(files, f))
                setLayerTexture(*player, i, gptCreateTextureDataTid(name, tid, cl3GetFileSize(files, f)));
            break;
        }
    }
}

bool maWorkTextureFileName(const char* name, std::size_t length, char (&out)[128])
{
    out[0] = '\0';
    if (name == nullptr)
        return false;
    // Ends at the last dot, or stays at length when there is none: "a.b.png" has its last dot at 3
    // and becomes "a.b.tid".
    std::size_t dot = length;
    for (std::size_t i = 0; i < length; ++i)
        if (name[i] == '.')
            dot = i;
    // The longest stem is 123 characters: with ".tid" that makes 127, and the terminator fills the
    // 128th byte.
    if (dot == length || dot + 4 > 127)
        return false;
    std::memcpy(out, name, dot);
    // Five bytes, so that the terminator is copied too.
    std::memcpy(out + dot, ".tid", 5);
    return true;
}

// Overwrites the pointers without releasing anything, so a player that holds data or textures must
// go through maWorkRelease first.
void maWorkReset(MaWorkPlayer* player)
{
    if (player == nullptr)
        return;
    *player = MaWorkPlayer{};
    // An all-zero player would draw with no size and no opacity, so scale, colour and alpha start
    // at 1.
    player->scale[0] = player->scale[1] = 1.0f;
    std::fill(std::begin(player->factors), std::end(player->factors), 1.0f);
    player->alpha = 1.0f;
    std::fill(std::begin(player->colour), std::end(player->colour), 1.0f);
}

bool maWorkLoadFile(MaWorkPlayer* player, std::int32_t archiveId, const char* path, std::int32_t priority)
{
    return startLoad(player, archiveId, path, priority, plainLoaded);
}

bool maWorkLoadPackage(MaWorkPlayer* player, std::int32_t archiveId, const char* path, std::int32_t priority)
{
    return startLoad(player, archiveId, path, priority, packageLoaded);
}

void maWorkLoadTexture(MaWorkPlayer* player, std::int32_t layer, std::int32_t archiveId, const char* folder,
                       std::int32_t priority)
{
    // The texture's name comes from the animation data, so nothing can be requested before the
    // data is open.
    if (player == nullptr || player->data == nullptr || layer < 0 || layer >= layerLimit(*player) || folder == nullptr)
        return;
    const std::string_view stored = maFileTextureName(player->data, static_cast<std::uint32_t>(layer));
    char name[128];
    if (!maWorkTextureFileName(stored.data(), stored.size(), name))
        return;
    char path[kMaWorkFolderSize + 128];
    std::snprintf(path, sizeof path, "%s/%s", folder, name);
    const std::int32_t number = fileNumber(name);
    // Records which layer holds a numbered texture: if layer 2 names "1.png", the file is "1.tid"
    // and numberMap[1] becomes 2. Number 0 is left out.
    if (number >= 1 && number < kMaWorkLayers)
        player->numberMap[number] = layer;
    if (player->layerTextures[layer] != nullptr)
        gptReleaseTexture(player->layerTextures[layer]);
    setLayerTexture(*player, layer, gptCreateTextureLoadTid(archiveId, path, name, priority, 0, 0));
}

void maWorkLoadTextures(MaWorkPlayer* player, std::int32_t archiveId, const char* folder, std::int32_t priority)
{
    if (player == nullptr || folder == nullptr)
        return;
    // Cleared before the loop, which fills it again layer by layer.
    std::fill(std::begin(player->numberMap), std::end(player->numberMap), 0);
    std::snprintf(player->folder, sizeof player->folder, "%s", folder);
    for (int i = 0; i < layerLimit(*player); ++i)
        maWorkLoadTexture(player, i, archiveId, player->folder, priority);
}

int maWorkReady(const MaWorkPlayer* player)
{
    if (player == nullptr)
        return -1;
    // Without an instance, 0 means the load is still running; -1 means none was requested, or it
    // ended without giving one.
    if (player->instance == nullptr)
        return player->load.handle != nullptr && player->loadEnded == 0 ? 0 : -1;
    // The instance alone is not enough: a single texture still loading keeps the answer at 0.
    for (const GptTexture* texture : player->layerTextures)
        if (checkAdvTexture(texture) == 0)
            return 0;
    return 1;
}

void maWorkSetAnimation(MaWorkPlayer* player, std::int32_t n)
{
    if (player != nullptr)
        maSetAnimation(player->instance, n);
}

void maWorkSetBodyAnimation(MaWorkPlayer* player, std::int32_t n)
{
    if (player == nullptr)
        return;
    maSetAnimation(player->instance, n);
    player->bodyAnimation = n;
}

void maWorkSelectFaceKey(MaWorkPlayer* player, std::int32_t id)
{
    // Only stored; maWorkDraw takes the key to draw as an argument.
    if (player != nullptr)
        player->faceKey = id;
}

void maWorkLargestTexture(const MaWorkPlayer* player, std::uint32_t* width, std::uint32_t* height)
{
    std::uint32_t w = 0, h = 0;
    if (player != nullptr)
        for (const GptTexture* texture : player->layerTextures)
            if (texture != nullptr) {
                // Width and height are taken separately, so 256 x 128 and 64 x 512 together give
                // 256 x 512, a size no single texture need have.
                w = std::max(w, texture->low.width);
                h = std::max(h, texture->low.height);
            }
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
}

void maWorkSetFirstLayerOffset(MaWorkPlayer* player, float dx, float dy)
{
    // The offset is written into the opened data and not the instance, so loading a new file means
    // setting it again.
    if (player != nullptr && player->instance != nullptr)
        maFileSetLayerOffset(player->data, 0, dx, dy, 0.0f);
}

void maWorkDraw(MaWorkPlayer* player, std::int32_t faceKey, float spaceWidth, float spaceHeight)
{
    if (player == nullptr || player->instance == nullptr)
        return;
    // Face layers all draw the face texture of the key (that of number 1
    // when the key names none); other layers their own.
    const std::int32_t face =
        faceKey >= 0 && faceKey < kMaWorkLayers && player->numberMap[faceKey] != 0 ? player->numberMap[faceKey]
                                                                                    : player->numberMap[1];
    // With numberMap[1] = 2 and numberMap[3] = 5, key 3 makes layers 2 and 5 both draw texture 5;
    // a key without an entry makes both draw texture 2.
    for (int i = 0; i < layerLimit(*player); ++i) {
        // Layer 0 is never one: 0 in the map means none.
        const bool faceLayer =
            i > 0 && std::find(player->numberMap + 1, std::end(player->numberMap), i) != std::end(player->numberMap);
        maFileSetTexture(player->data, static_cast<std::uint32_t>(i),
                         player->drawTextures[faceLayer ? face : i]);
    }
    // A world matrix is given in 1920 x 1080 units whatever the screen space
    // was: the placement is scaled from the caller's space into them.
    const float kx = 1920.0f / spaceWidth, ky = 1080.0f / spaceHeight;
    float m[16];
    mgsMatrixIdentity(m);
    m[0] = kx * player->scale[0];
    m[5] = ky * player->scale[1];
    // Taking off the scaled pivot puts the pivot point on the position at any scale. In a 3840
    // wide space kx is 0.5: with position 1000, pivot 100 and scale 2, m[0] is 1 and m[12] is 400,
    // so the pivot lands at 500, which is 1000 in the caller's space. The space's width and height
    // must not be 0.
    m[12] = kx * (player->position[0] - player->pivot[0] * player->scale[0]);
    m[13] = ky * (player->position[1] - player->pivot[1] * player->scale[1]);
    m[14] = player->position[2];
    gptSetWorldMatrix(m);
    maSetTint(player->instance, player->colour[0], player->colour[1], player->colour[2], player->alpha);
    maDraw(player->instance);
    // Leaves the caller's screen space and mix blending set for whatever is drawn next.
    gptSetScreenSpace(spaceWidth, spaceHeight);
    gptSetPrimShader(kGptBlendMix);
}

void maWorkRelease(MaWorkPlayer* player)
{
    if (player == nullptr)
        return;
    // The pending load goes first, so that its completion cannot fill a player being emptied; then
    // the instance, before the data it was built from.
    advResourceLoadRelease(player->load);
    maDestroyInstance(player->instance);
    player->instance = nullptr;
    maFileClose(player->data);
    player->data = nullptr;
    for (int i = 0; i < kMaWorkLayers; ++i) {
        if (player->layerTextures[i] != nullptr)
            gptReleaseTexture(player->layerTextures[i]);
        player->layerTextures[i] = player->drawTextures[i] = nullptr;
    }
    player->layerCount = 0;
    // Cleared after the load's release, since the completion of an aborted load sets it to 1 and
    // the next load would then not count as running. Placement, colour, folder and face key are
    // kept.
    player->loadEnded = 0;
    std::fill(std::begin(player->numberMap), std::end(player->numberMap), 0);
}
