// The preload: before a dungeon floor starts, a worker thread "LoadDataThr"
// reads every file a list of model compositions (table A) needs into
// memory; the models are then built from those images at once and released
// together when the floor ends.
//
// Composition entry j of a record lands in preload entry (first preload slot
// + j); kind-3 entries name the folder of the files after them, kind 1 are
// textures, the others plain files; the entry's load parameter is the
// archive. The thread reads texture files as images too: the main thread
// makes them into textures when it sees the thread done (the texture pool is
// the main thread's), and the preload reports done once every texture has
// settled, loaded or failed. A file that cannot be read leaves its entry
// empty and ends its wait; slots outside the 200 entries and paths of 64
// characters or more are refused.
#pragma once

#include <cstdint>

class CModel;
struct GptTexture;

constexpr int kPreloadEntries = 200;
constexpr int kPreloadPathSize = 64;

struct PreloadEntry {
    void* image;          // the file image ("TestLoad"); a texture keeps its image too
    GptTexture* texture;  // a texture's record
    std::int32_t size;
    std::int32_t kind;    // 1 texture, 0 file
    char path[kPreloadPathSize];
};

// Starts the thread over the compositions (ids of table A); false, nothing
// started, when a composition has no file entry or the thread cannot start.
// A running preload is first waited for.
bool preloadStart(const int* compositions, int count);
// With a thread started: whether everything is in (main thread: textures
// made and settled); otherwise the single-file loader's state.
bool preloadIsDone();
// Builds the composition's model into the model from the preloaded images:
// the model copied, its textures bound in order, up to 32 motions bound and
// motion 0 started. False (the model left empty) when an image is missing,
// the texture counts differ or there are too many motions.
bool preloadBuildModel(int composition, CModel* model, int flag);
// Waits for a running preload thread and joins it; what it read stays.
// Main thread.
void preloadJoin();
// Releases every model built from preloaded images.
void preloadReleaseModels();
// Releases every entry and the built models, forgets the thread.
void preloadReleaseAll();
// Forgets the thread, the entries and the built models without releasing
// anything (a clean start).
void preloadReset();
const PreloadEntry* preloadGetEntry(int i);

// The single-file loader ("TestLoad"): a texture through the pool (main
// thread) or a file into a block of its size, read at priority 3.
bool preloadLoadFile(const char* path, int archiveId, bool texture);
// Done: the texture settled, or the file's load ended (read or failed).
bool preloadFileDone();
