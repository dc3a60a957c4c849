// Avatars: the 3D figure of a party member, put together from up to twelve
// part models (slot 0 the body with its motions, slots 1-4 weapons hung on
// named joints of the body, slots 5-11 never loaded) and a face whose
// texture is swapped to show expressions. One player avatar (CAvatar) and
// six option avatars (CAvatarOpt) for the support slots, the sixth showing
// the ghost.
//
// Loads run on "Load Avatar" threads: the outer thread of an avatar names
// each changed slot from its composition and weapon row and runs the
// model-load thread for it, then loads the face textures; the main thread
// polls the done words and then assembles, colours, poses and shows. A
// failed model or motion ends its wait: the slot stays empty.
//
// Name fields hold 31 characters and a terminator: a name that does not fit
// refuses its slot (reported), as does a list of more than 32 motions.
#pragma once

#include <atomic>
#include <cstdint>

#include "GameLayer/model/Model.h"

struct GptTexture;

constexpr int kAvatarSlots = 12;
constexpr int kAvatarWeaponSlots = 4;
constexpr int kAvatarNameSize = 32;
constexpr int kAvatarMotions = 32;
constexpr int kAvatarJointNameSize = 128;
constexpr int kFaceExpressions = 5;
constexpr int kOptAvatars = 6;
constexpr int kAvatarCompositions = 13;

// Entry i (0..3) of a weapon row: the joint of the body and the model file;
// an entry is used when its joint is not empty.
struct AvatarWeaponEntry {
    const char* joint;
    const char* file;
};
// The player's row (small false) or the option avatars' (small true) of a
// character id; ids 0 and above 11 read character 1. Entry outside 0..3:
// the unused entry.
AvatarWeaponEntry avatarWeaponEntry(int chrId, int entry, bool small);
// Face texture path of expression e (0..4) of a composition (0..12) into
// out; set 2 is the ghost's set. False (out empty) for a composition outside
// 0..12, an expression outside 0..4 or one the set has none for.
bool avatarFacePath(int composition, int set, int expression, char* out, int size);
// The composition of a player character: its id, ids 0 and above 11 read
// 1; with the trip rule character 10 uses 12 after a trip result of kind 5.
int avatarCompositionOf(int chrId, bool tripRule);
// The model's texture slot that a composition's face replaces; 0 outside.
int avatarFaceTextureSlot(int composition);

// Two expression sets of textures for a target model: set the expression and
// the face texture of the target changes.
class CMdlFacial {
public:
    struct FaceSet {
        CModel* target = nullptr;
        GptTexture* textures[kFaceExpressions] = {};
        std::int32_t expression = 0;
        std::int32_t loaded = 0;
        std::int32_t textureSlot = 0;
    };

    // Set 1 or 2; expression 0..4 other than the current one: stored, and the
    // target's face slot takes its texture when both are there.
    void setExpression(int set, int expression);
    // Requests the five textures (empty paths skipped) from the archive;
    // main thread. Waiting for them to settle is faceSetSettled.
    void loadFaceSet(int set, const char (*paths)[128], int textureSlot, int archiveId);
    // True when every requested texture of the set is loaded or failed.
    bool faceSetSettled(int set) const;
    void releaseFaceSet(int set);
    void resetFaces();
    FaceSet* faceSet(int set) { return set == 1 || set == 2 ? &faces_[set - 1] : nullptr; }

protected:
    FaceSet faces_[2];
};

class CAvatarBase {
public:
    CAvatarBase();
    virtual ~CAvatarBase();
    CAvatarBase(const CAvatarBase&) = delete;
    CAvatarBase& operator=(const CAvatarBase&) = delete;

    // Part model i, null outside 0..11.
    CModel* getModel(int i);

    // Every loaded part attached (the first to the scene, the others to the
    // body at their joints) in the body's colour; the body plays the stored
    // motion at the speed; all parts shown.
    void assemble(float speed);
    // Every part hidden and taken off the scene and the body: the avatar is
    // no longer put together, and the next assemble puts it back.
    void hideAll();
    void showAll(int word);
    void setShown(int on, int word);
    void hideParts(int word);
    // Plays on the body when it is loaded; stored for the next assemble.
    void playMotion(int motion, int loop, float speed);
    void setSlotColor(int slot, float r, float g, float b, float a);
    void setPosition(float x, float y, float z);
    // Degrees.
    void setRotation(float x, float y, float z);
    void setSlotScale(int slot, float x, float y, float z);
    void setScaleAll(float x, float y, float z);
    void storeScale(float x, float y, float z);
    void getScale(float* x, float* y, float* z) const;
    // Releases all parts, colours 1, names cleared, motion 0, loop 2, shown
    // and assembled 0, scale 1.
    void resetParts();

    // Names of a slot: the folder (and "<folder>/ANIME" as its motion
    // folder), the file, the motions, the joint. False (nothing stored) for
    // a bad slot or a name that does not fit.
    bool setFolder(int slot, const char* folder);
    bool setFileName(int slot, const char* file);
    bool setMotionNames(int slot, const char* const* names, int count);
    bool setJointName(int slot, const char* joint);
    // Folders, motion folders, motion counts and the parts-loaded flag.
    void clearNames();

    // The model-load thread over every slot named (file and folder); false
    // when it cannot start (the parts-loaded flag then set).
    bool startModelLoad();
    bool isPartsLoaded() const { return partsLoaded_.load(std::memory_order_acquire) != 0; }
    // Waits for a running model-load thread; main thread.
    void joinModelLoad();

    int shownWord() const { return shown_; }
    int isAssembled() const { return assembled_; }
    int motion() const { return motion_; }
    int loop() const { return loop_; }
    const float* slotColor(int slot) const { return slot >= 0 && slot < kAvatarSlots ? colors_[slot] : nullptr; }
    const char* fileName(int slot) const { return slot >= 0 && slot < kAvatarSlots ? files_[slot] : ""; }
    const char* folder(int slot) const { return slot >= 0 && slot < kAvatarSlots ? folders_[slot] : ""; }
    const char* jointName(int slot) const { return slot >= 0 && slot < kAvatarSlots ? joints_[slot] : ""; }
    int motionCount(int slot) const { return slot >= 0 && slot < kAvatarSlots ? motionCounts_[slot] : 0; }

    std::int32_t archiveId = kArchiveGame;

protected:
    void releasePart(int slot);

private:
    static std::int32_t modelLoadThread(std::int32_t, void* argument);

    CModel models_[kAvatarSlots];
    char folders_[kAvatarSlots][kAvatarNameSize] = {};
    char motionFolders_[kAvatarSlots][kAvatarNameSize] = {};
    char files_[kAvatarSlots][kAvatarNameSize] = {};
    char motionNames_[kAvatarSlots][kAvatarMotions][kAvatarNameSize] = {};
    std::int32_t motionCounts_[kAvatarSlots] = {};
    float colors_[kAvatarSlots][4] = {};
    std::int32_t shown_ = 0;
    std::int32_t assembled_ = 0;
    float scale_[3] = {1, 1, 1};
    std::uint32_t thread_ = 0;
    std::atomic<std::int32_t> partsLoaded_{0};
    // Set by the model-load thread as it ends (the names may clear the
    // parts-loaded flag meanwhile).
    std::atomic<std::int32_t> threadEnded_{0};
    std::int32_t motion_ = 0;
    std::int32_t loop_ = 2;
    char joints_[kAvatarSlots][kAvatarJointNameSize] = {};
};

// What the outer "Load Avatar" threads share: the requested and loaded part
// words, the done word and the thread.
struct AvatarLoadState {
    std::int32_t requested[kAvatarSlots] = {};
    std::int32_t loaded[kAvatarSlots] = {};
    std::atomic<std::int32_t> done{0};
    std::uint32_t thread = 0;
};

class CAvatar : public CAvatarBase, public CMdlFacial {
public:
    // Releases everything; requested 0, loaded 0 with slots 0, 5, 6 and 9 at
    // -1 (so the next change loads the body); colours, names, motion 0,
    // loop 2, scale 1; face set 1 on the player's body, set 2 on option
    // avatar 5's; archive 2.
    void reset();
    // Requested words from the player character's weapon row (slots 1-4)
    // and 1 for slots 6-11; whether entry 4 is used.
    bool selectPartsForCharacter();
    // Direct 1: the model-load thread at once on the names in place.
    // Otherwise, when a requested word differs from its loaded one, releases
    // those slots and starts "Load Avatar"; nothing when none differs.
    void change(int direct);
    // 1 with the first slot whose words differ, or 0 with 12.
    int isChanging(int* slot) const;
    bool isLoaded() const;
    void releaseChanged();
    void releaseSlot(int i);
    // Stored and applied on all twelve parts.
    void setColor(float r, float g, float b, float a);
    // Waits for a running load; main thread.
    void join();
    void unload();

    // The player character's composition (see avatarCompositionOf).
    static int compositionId(bool tripRule);
    static const char* bodyFileName();
    static const char* motionFolder(char* out, int size);
    // Motion name i (0..19) of the body, "" past the list; the count.
    static const char* motionName(int i);
    static int motionCount();

    std::int32_t* requested() { return load_.requested; }
    std::int32_t* loaded() { return load_.loaded; }

private:
    static std::int32_t outerThread(std::int32_t, void* argument);

    AvatarLoadState load_;
    std::int32_t direct_ = 0;
};

class CAvatarOpt : public CAvatarBase, public CMdlFacial {
public:
    // Releases faces and parts, done 0, words -1, composition -1.
    void reset();
    bool isLoaded() const { return load_.done.load(std::memory_order_acquire) != 0; }
    bool isLoading() const { return load_.thread != 0 && !isLoaded(); }
    void releaseChanged();
    // Waits for a running load; main thread.
    void join();

    std::int32_t partKind = 0;
    std::int32_t chrId = 0;
    std::int32_t composition = -1;
    std::int32_t* requested() { return load_.requested; }
    std::int32_t* loaded() { return load_.loaded; }

    // The load of the changed slots and the ghost's faces; loader thread.
    void runLoad();
    // Starts runLoad on its own "Load Avatar" thread.
    bool startLoad();
    AvatarLoadState& loadState() { return load_; }

private:
    static std::int32_t outerThread(std::int32_t, void* argument);

    AvatarLoadState load_;
    char motionFolder_[64] = {};
};

CAvatar* getPlayerAvatar();
// Option avatar i; 0 for i outside 0..5.
CAvatarOpt* getOptAvatar(int i);

// Option avatar i reset for use: face set 1 on the player's body, set 2 on
// option avatar 5's, words 0 with slots 0, 5, 6 and 9 loaded -1,
// composition -1, archive 2.
void optAvatarInit(int i);
void optAvatarsInit();
// Part kind and character id of the avatar's character; with kind 1 the
// weapon words from its small row.
void optAvatarSelectParts(int i, int chrId, int partKind);
// Every support slot in the party, with its composition.
void optAvatarsSelectParts();
// Avatar 5 from the ghost.
void ghostAvatarSelectParts();
// Unless a load runs: releases changed slots and starts "Load Avatar".
bool optAvatarChange(int i);
// One "Load Avatar" thread loading every avatar whose support is in the
// party, one after another; nothing while its done word is set.
void optAvatarsChange();
bool optAvatarsChangeDone();
void optAvatarsReleaseChanged();
void optAvatarsHideAll();
void optAvatarsAssemble();
void optAvatarsReset();
// Waits for every running "Load Avatar" thread of the option avatars and
// joins it (main thread); what they loaded stays.
void optAvatarsJoin();
