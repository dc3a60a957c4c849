// Avatars: the part block, the model-load thread, faces, and the player
// avatar with its "Load Avatar" thread. The option avatars are in
// AvatarOpt.cpp.
#include "GameLayer/model/Avatar.h"

#include <cstdio>
#include <cstring>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/model/ModelComposition.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"

#include "AvatarLoad.h"

namespace {

// The weapon rows: four {joint, file} entries per character id 0..11 (row 0
// is character 1's: ids outside 1..11 read it).
using WeaponRow = AvatarWeaponEntry[kAvatarWeaponSlots];

// A row is picked by character id, and entry e of it fills part slot e + 1. An empty joint name
// marks a slot with no weapon, which selectPartsForCharacter tests. Row 10 is empty throughout,
// and row 11 repeats row 1.
constexpr WeaponRow kPlayerRows[12] = {
    {{"weapon", "pc01_weapon_add.ism2"}, {"", ""}, {"", ""}, {"", ""}},
    {{"weapon", "pc01_weapon_add.ism2"}, {"", ""}, {"", ""}, {"", ""}},
    {{"joint34_wp_c", "pc02_weapon_close_add.ism2"}, {"", ""}, {"joint_wp_p", "pc02_weapon_open_add.ism2"}, {"", ""}},
    {{"weapon", "pc03_weapon_add.ism2"}, {"", ""}, {"", ""}, {"", ""}},
    {{"free_r_weapon", "pc04_free_r_weapon_add.ism2"},
     {"free_l_weapon", "pc04_free_l_weapon_add.ism2"},
     {"r_hand", "pc04_r_weapon_add.ism2"},
     {"l_weapon", "pc04_l_weapon_add.ism2"}},
    {{"r_hand", "pc05_r_weapon_add.ism2"}, {"l_hand", "pc05_l_weapon_add.ism2"}, {"", ""}, {"", ""}},
    {{"weapon", "pc06_weapon_add.ism2"}, {"", ""}, {"", ""}, {"", ""}},
    {{"l_weapon", "pc07_r_weapon_add.ism2"}, {"r_weapon", "pc07_l_weapon_add.ism2"}, {"", ""}, {"", ""}},
    {{"weapon_close", "pc08_weapon_close_add.ism2"}, {"", ""}, {"weapon_on", "pc08_weapon_open_add.ism2"}, {"", ""}},
    {{"weapon", "pc09_weapon_add.ism2"}, {"", ""}, {"", ""}, {"", ""}},
    {{"", ""}, {"", ""}, {"", ""}, {"", ""}},
    {{"weapon", "pc01_weapon_add.ism2"}, {"", ""}, {"", ""}, {"", ""}},
};

// The option avatars' smaller weapons: the same joints.
constexpr WeaponRow kSmallRows[12] = {
    {{"weapon", "pc01_weapon_s_add.ism2"}, {"", ""}, {"", ""}, {"", ""}},
    {{"weapon", "pc01_weapon_s_add.ism2"}, {"", ""}, {"", ""}, {"", ""}},
    {{"joint34_wp_c", "pc02_weapon_close_s_add.ism2"},
     {"", ""},
     {"joint_wp_p", "pc02_weapon_open_s_add.ism2"},
     {"", ""}},
    {{"weapon", "pc03_weapon_s_add.ism2"}, {"", ""}, {"", ""}, {"", ""}},
    {{"free_r_weapon", "pc04_free_r_weapon_s_add.ism2"},
     {"free_l_weapon", "pc04_free_l_weapon_s_add.ism2"},
     {"r_hand", "pc04_r_weapon_s_add.ism2"},
     {"l_weapon", "pc04_free_l_weapon_s_add.ism2"}},
    {{"r_hand", "pc05_r_weapon_s_add.ism2"}, {"l_hand", "pc05_l_weapon_s_add.ism2"}, {"", ""}, {"", ""}},
    {{"weapon", "pc06_weapon_s_add.ism2"}, {"", ""}, {"", ""}, {"", ""}},
    {{"l_weapon", "pc07_r_weapon_s_add.ism2"}, {"r_weapon", "pc07_l_weapon_s_add.ism2"}, {"", ""}, {"", ""}},
    {{"weapon_close", "pc08_weapon_close_s_add.ism2"},
     {"", ""},
     {"weapon_on", "pc08_weapon_open_s_add.ism2"},
     {"", ""}},
    {{"weapon", "pc09_weapon_s_add.ism2"}, {"", ""}, {"", ""}, {"", ""}},
    {{"", ""}, {"", ""}, {"", ""}, {"", ""}},
    {{"weapon", "pc01_weapon_s_add.ism2"}, {"", ""}, {"", ""}, {"", ""}},
};

// Indexed by composition 0 to 12: the texture slot of the body model that setExpression replaces
// with the face, so composition 3 uses slot 1 and composition 4 slot 0.
constexpr int kFaceSlots[kAvatarCompositions] = {0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1};

CAvatar g_player;

// Copies a text whole into a name field, or refuses it (reported).
bool copyField(char* out, std::size_t size, const char* text, const char* what, int slot)
{
    // A null text counts as empty. The test is >= because the terminator needs a byte too, and a
    // refused text leaves the field as it was.
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length >= size) {
        diagPrint("avatar : the %s of slot %d does not fit (%zu characters)\n", what, slot, length);
        return false;
    }
    std::memcpy(out, text != nullptr ? text : "", length + 1);
    return true;
}

// Guards the accessors that take a slot number from a caller; a bad slot makes them do nothing or
// return null or false.
bool validSlot(int slot) { return slot >= 0 && slot < kAvatarSlots; }

} // namespace

// ---- tables -----------------------------------------------------------------------------------

AvatarWeaponEntry avatarWeaponEntry(int chrId, int entry, bool small)
{
    // An out-of-range entry gives the same empty pair as an unused one, so callers need one test
    // for both.
    if (entry < 0 || entry >= kAvatarWeaponSlots)
        return {"", ""};
    // Clamping to row 1 keeps the index inside the 12 rows: id 12 or -1 reads row 1, id 11 reads
    // its own.
    const int row = chrId >= 1 && chrId <= 11 ? chrId : 1;
    return (small ? kSmallRows : kPlayerRows)[row][entry];
}

// Builds the texture path of one expression. On every false return with a usable buffer, out holds
// an empty string, which loadFaceSet takes as "no texture for this expression", so callers may
// ignore the result.
bool avatarFacePath(int composition, int set, int expression, char* out, int size)
{
    if (out == nullptr || size <= 0)
        return false;
    out[0] = '\0';
    if (composition < 0 || composition >= kAvatarCompositions || expression < 0 || expression >= kFaceExpressions ||
        (set != 1 && set != 2))
        return false;
    // Some compositions share a folder: 0 and 11 use pc01, 12 uses pc10, the others their own
    // number. Composition 11, set 1, expression 2 gives
    // /vorlanth/ModelPC/pc01/TEXTURE/damage_2.tid.
    const int folder = composition == 0 || composition == 11 ? 1 : composition == 12 ? 10 : composition;
    char face[32];
    std::snprintf(face, sizeof face, "pc%02d_face_c.tid", folder);
    // Expression 0 is null here and in kSecond because its name depends on the folder and is built
    // in face instead.
    static const char* const kPlain[kFaceExpressions] = {nullptr, "skill.tid", "damage.tid", "death.tid",
                                                         "death_skill.tid"};
    static const char* const kSecond[kFaceExpressions] = {nullptr, "skill_2.tid", "damage_2.tid", "death_2.tid",
                                                          "death_skill.tid"};
    // Set 2 has no neutral face of its own: expression 0 uses the same file as 3. Expression 4 has
    // none, so the function returns false for it.
    static const char* const kGhost[kFaceExpressions] = {"death_s.tid", "skill_s.tid", "damage_s.tid", "death_s.tid",
                                                         nullptr};
    const char* name = set == 2 ? kGhost[expression]
                       : expression == 0 ? face
                       : composition == 11 ? kSecond[expression]
                                           : kPlain[expression];
    if (name == nullptr)
        return false;
    const int written = std::snprintf(out, static_cast<std::size_t>(size), "/vorlanth/ModelPC/pc%02d/TEXTURE/%s",
                                      folder, name);
    // snprintf returns the length it needed, so a value of size or more means the path was cut.
    // The cut path is cleared so that it is not loaded.
    if (written <= 0 || written >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

int avatarFaceTextureSlot(int composition)
{
    return composition >= 0 && composition < kAvatarCompositions ? kFaceSlots[composition] : 0;
}

// ---- faces ------------------------------------------------------------------------------------

void CMdlFacial::setExpression(int set, int expression)
{
    // An unchanged or out-of-range expression ends here, so the model's texture is touched just on
    // a real change.
    FaceSet* face = faceSet(set);
    if (face == nullptr || expression < 0 || expression >= kFaceExpressions || expression == face->expression)
        return;
    face->expression = expression;
    GptTexture* texture = face->textures[expression];
    // The body may not be loaded yet and the texture may still be loading or have failed; in those
    // cases the model keeps the texture it has.
    if (face->target != nullptr && face->target->hasObject() && gptTextureIsDrawable(texture))
        ism2ObjReplaceTexture(face->target->object(), static_cast<std::uint32_t>(face->textureSlot), texture);
}

// Requests the textures of a set without waiting for them. Empty paths are skipped, and an
// expression that already holds a texture keeps it, so no pointer is overwritten and lost.
void CMdlFacial::loadFaceSet(int set, const char (*paths)[128], int textureSlot, int archiveId)
{
    FaceSet* face = faceSet(set);
    if (face == nullptr)
        return;
    for (int e = 0; e < kFaceExpressions; ++e)
        if (paths[e][0] != '\0' && face->textures[e] == nullptr)
            face->textures[e] = gptCreateTextureLoadTidNormal(archiveId, paths[e], nullptr, 2, 0);
    // Means requested, not ready: faceSetSettled tells when the textures have finished.
    face->loaded = 1;
    face->textureSlot = textureSlot;
}

// A failed texture counts as settled, as does an expression without one. Otherwise a missing file
// would keep loadFaces waiting forever.
bool CMdlFacial::faceSetSettled(int set) const
{
    const FaceSet& face = faces_[set == 2 ? 1 : 0];
    for (GptTexture* texture : face.textures)
        if (texture != nullptr && !gptTextureIsDrawable(texture) && !gptTextureIsFailed(texture))
            return false;
    return true;
}

// Clearing loaded lets requestFaces load the set again. The target and the texture slot stay,
// unlike in resetFaces.
void CMdlFacial::releaseFaceSet(int set)
{
    FaceSet* face = faceSet(set);
    if (face == nullptr)
        return;
    for (GptTexture*& texture : face->textures) {
        if (texture != nullptr)
            gptReleaseTexture(texture);
        texture = nullptr;
    }
    face->loaded = 0;
    face->expression = 0;
}

void CMdlFacial::resetFaces()
{
    // The textures must be released before the set is overwritten, or their pointers would be
    // lost. The overwrite clears the target too, so CAvatar::reset sets the targets after this
    // call.
    for (int set : {1, 2}) {
        releaseFaceSet(set);
        *faceSet(set) = FaceSet{};
    }
}

// ---- the part block ---------------------------------------------------------------------------

CAvatarBase::CAvatarBase()
{
    // Opaque white for every slot, the same state resetParts returns to.
    for (float(&color)[4] : colors_)
        for (float& c : color)
            c = 1.0f;
}

// The load thread works through a plain pointer to this object, so it must have ended before the
// members go.
CAvatarBase::~CAvatarBase() { joinModelLoad(); }

CModel* CAvatarBase::getModel(int i) { return validSlot(i) ? &models_[i] : nullptr; }

// Links the loaded parts into one figure: the first part with a model gets no parent, each later
// one hangs on a joint of slot 0's model. Then the stored motion starts on slot 0 and the parts
// are made visible.
void CAvatarBase::assemble(float speed)
{
    CModel* first = nullptr;
    for (int slot = 0; slot < kAvatarSlots; ++slot) {
        CModel& part = models_[slot];
        if (!part.hasObject())
            continue;
        if (first == nullptr) {
            part.attach(nullptr, nullptr);
            first = &part;
        } else {
            part.attach(&models_[0], joints_[slot]);
        }
        if (part.getAttachState() == 0)
            continue;
        // Slot 0's colour goes to each attached part here, whatever setSlotColor stored for the
        // other slots.
        ism2ObjSetColor(part.object(), colors_[0][0], colors_[0][1], colors_[0][2]);
        ism2ObjSetAlpha(part.object(), colors_[0][3]);
        assembled_ = 1;
    }
    if (models_[0].hasObject()) {
        ism2ObjPlayAnimation(models_[0].object(), static_cast<std::uint32_t>(motion_), loop_, 0, kIsm2PlayReplace, 0);
        ism2ObjSetAnimationSpeed(models_[0].object(), speed);
    }
    // The loop mode given to playMotion serves one assemble; a later assemble starts the motion
    // with mode 2 unless playMotion sets it again.
    loop_ = 2;
    for (CModel& part : models_)
        part.setVisible(1);
    shown_ = 1;
}

// Detaches the parts as well as hiding them, so assemble must run before the figure can be shown
// whole again. hideParts changes just the visibility.
void CAvatarBase::hideAll()
{
    for (CModel& part : models_) {
        part.setVisible(2);
        part.detach();
    }
    shown_ = 0;
    assembled_ = 0;
}

void CAvatarBase::showAll(int word)
{
    for (CModel& part : models_)
        part.setVisible(1);
    shown_ = word;
}

// Visibility and the shown word are separate: on equal to 1 shows the parts, any other value hides
// them, and word is stored as given either way.
void CAvatarBase::setShown(int on, int word)
{
    for (CModel& part : models_)
        part.setVisible(on == 1 ? 1 : 2);
    shown_ = word;
}

void CAvatarBase::hideParts(int word)
{
    for (CModel& part : models_)
        part.setVisible(2);
    shown_ = word;
}

// The motion and loop mode are kept even when the body is not loaded yet, so that assemble can
// start them later. The speed is not kept; assemble takes its own.
void CAvatarBase::playMotion(int motion, int loop, float speed)
{
    motion_ = motion;
    loop_ = loop;
    if (models_[0].isModelLoaded() && motion >= 0) {
        ism2ObjPlayAnimation(models_[0].object(), static_cast<std::uint32_t>(motion), loop, 0, kIsm2PlayReplace, 0);
        ism2ObjSetAnimationSpeed(models_[0].object(), speed);
    }
}

void CAvatarBase::setSlotColor(int slot, float r, float g, float b, float a)
{
    if (!validSlot(slot))
        return;
    const float color[4] = {r, g, b, a};
    std::memcpy(colors_[slot], color, sizeof color);
    // The colour is stored in any case; without a model it simply is not applied yet.
    if (models_[slot].hasObject()) {
        ism2ObjSetColor(models_[slot].object(), r, g, b);
        ism2ObjSetAlpha(models_[slot].object(), a);
    }
}

// Moves slot 0's model alone, since assemble hangs the other parts on it. The same holds for
// setRotation.
void CAvatarBase::setPosition(float x, float y, float z) { sys3dSetModelPosition(models_[0].getModelWork(), x, y, z); }

void CAvatarBase::setRotation(float x, float y, float z)
{
    sys3dSetModelRotationDegrees(models_[0].getModelWork(), x, y, z);
}

void CAvatarBase::setSlotScale(int slot, float x, float y, float z)
{
    if (validSlot(slot))
        sys3dSetModelScale(models_[slot].getModelWork(), x, y, z);
}

void CAvatarBase::setScaleAll(float x, float y, float z)
{
    for (CModel& part : models_)
        sys3dSetModelScale(part.getModelWork(), x, y, z);
}

// Records a scale for getScale without touching the models; setSlotScale and setScaleAll change
// the models without updating this record.
void CAvatarBase::storeScale(float x, float y, float z)
{
    scale_[0] = x;
    scale_[1] = y;
    scale_[2] = z;
}

void CAvatarBase::getScale(float* x, float* y, float* z) const
{
    if (x != nullptr)
        *x = scale_[0];
    if (y != nullptr)
        *y = scale_[1];
    if (z != nullptr)
        *z = scale_[2];
}

void CAvatarBase::releasePart(int slot)
{
    if (validSlot(slot))
        models_[slot].release();
}

// Returns the block to its constructed look with no models or names. The load thread reads the
// names and fills the models, so it is joined before anything is cleared.
void CAvatarBase::resetParts()
{
    joinModelLoad();
    models_[0].detach();
    for (CModel& part : models_)
        part.release();
    for (int slot = 0; slot < kAvatarSlots; ++slot)
        for (float& c : colors_[slot])
            c = 1.0f;
    std::memset(files_, 0, sizeof files_);
    std::memset(motionNames_, 0, sizeof motionNames_);
    std::memset(joints_, 0, sizeof joints_);
    clearNames();
    motion_ = 0;
    loop_ = 2;
    shown_ = 0;
    assembled_ = 0;
    storeScale(1, 1, 1);
}

bool CAvatarBase::setFolder(int slot, const char* folder)
{
    char motionFolder[kAvatarNameSize + 8];
    if (!validSlot(slot) || folder == nullptr)
        return false;
    std::snprintf(motionFolder, sizeof motionFolder, "%s/ANIME", folder);
    // The motion folder is the folder plus "/ANIME", 6 characters more. Testing the longer text
    // first means that either both fields are written or neither is.
    if (std::strlen(folder) + 6 >= kAvatarNameSize) {
        diagPrint("avatar : the folder of slot %d does not fit (%s)\n", slot, folder);
        return false;
    }
    return copyField(folders_[slot], kAvatarNameSize, folder, "folder", slot) &&
           copyField(motionFolders_[slot], kAvatarNameSize, motionFolder, "motion folder", slot);
}

bool CAvatarBase::setFileName(int slot, const char* file)
{
    return validSlot(slot) && copyField(files_[slot], kAvatarNameSize, file, "file name", slot);
}

// A count of 0 with null names is valid and clears the slot's motions; the weapon slots use it.
bool CAvatarBase::setMotionNames(int slot, const char* const* names, int count)
{
    if (!validSlot(slot) || count < 0 || (count > 0 && names == nullptr))
        return false;
    if (count > kAvatarMotions) {
        diagPrint("avatar : slot %d lists %d motions, at most %d are held\n", slot, count, kAvatarMotions);
        return false;
    }
    // The names are collected here first, so one that does not fit leaves the slot's present list
    // and count unchanged. The zeroed remainder also wipes names of a longer earlier list.
    char list[kAvatarMotions][kAvatarNameSize] = {};
    for (int i = 0; i < count; ++i)
        if (!copyField(list[i], kAvatarNameSize, names[i], "motion name", slot))
            return false;
    std::memcpy(motionNames_[slot], list, sizeof list);
    motionCounts_[slot] = count;
    return true;
}

bool CAvatarBase::setJointName(int slot, const char* joint)
{
    return validSlot(slot) && copyField(joints_[slot], kAvatarJointNameSize, joint, "joint name", slot);
}

// The load thread skips slots without a folder, so clearing the folders limits the next load to
// the slots named afterwards. File, joint and motion names stay in place.
void CAvatarBase::clearNames()
{
    std::memset(folders_, 0, sizeof folders_);
    std::memset(motionFolders_, 0, sizeof motionFolders_);
    std::memset(motionCounts_, 0, sizeof motionCounts_);
    partsLoaded_.store(0, std::memory_order_release);
}

bool CAvatarBase::startModelLoad()
{
    // An earlier thread must be finished before its handle is overwritten. The flags are cleared
    // before the start, because clearing them afterwards could erase what a quick thread has
    // already set.
    joinModelLoad();
    partsLoaded_.store(0, std::memory_order_release);
    threadEnded_.store(0, std::memory_order_release);
    CAvatarBase* self = this;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, passed by value
    thread_ = threadCreateStart("Load Avatar", modelLoadThread, &self, sizeof self, 0);
    if (thread_ == 0) {
        diagPrint("avatar : the model-load thread cannot start\n");
        // No thread will set the flag now, so it is set here; otherwise whoever waits on
        // isPartsLoaded would wait forever. The handle is 0, so a later join returns at once.
        partsLoaded_.store(1, std::memory_order_release);
        return false;
    }
    return true;
}

void CAvatarBase::joinModelLoad()
{
    if (thread_ == 0)
        return;
    // Keeps pumping the model loads until the thread reports its end, instead of blocking in
    // threadJoin while the thread is still waiting for its models.
    while (threadEnded_.load(std::memory_order_acquire) == 0)
        modelPumpLoads();
    threadJoin(thread_);
    thread_ = 0;
}

// The model-load thread: each named slot's model, then its motions. A model
// or motion that fails ends its wait and leaves the slot (or motion) empty.
std::int32_t CAvatarBase::modelLoadThread(std::int32_t, void* argument)
{
    CAvatarBase* avatar = nullptr;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, copied in by value
    std::memcpy(&avatar, argument, sizeof avatar);
    for (int slot = 0; slot < kAvatarSlots; ++slot) {
        CModel& part = avatar->models_[slot];
        if (avatar->files_[slot][0] == '\0' || avatar->folders_[slot][0] == '\0')
            continue;
        // A load that was not accepted has nothing to wait for, so the slot is passed over.
        if (part.loadModelThread(avatar->archiveId, avatar->folders_[slot], avatar->files_[slot], 0) != 1)
            continue;
        // Settled covers success and failure, so this wait ends either way; the isModelLoaded test
        // below then tells them apart.
        while (!part.isModelSettled())
            threadSleep(1000);
        const int count = avatar->motionCounts_[slot];
        if (!part.isModelLoaded() || count == 0)
            continue;
        const char* names[kAvatarMotions];
        for (int i = 0; i < count; ++i)
            names[i] = avatar->motionNames_[slot][i];
        if (!part.loadAnimations(names, count, avatar->motionFolders_[slot], avatar->archiveId))
            continue;
        while (!part.isAnimationsLoaded())
            threadSleep(1000);
    }
    // Set before threadEnded_, so loadSlots may go on while this thread is still returning. The
    // join in the next startModelLoad waits for threadEnded_ and closes that gap.
    avatar->partsLoaded_.store(1, std::memory_order_release);
    avatar->threadEnded_.store(1, std::memory_order_release);
    return 0;
}

// ---- loading, shared by the player and the option avatars -------------------------------------

namespace avatarload {

// Fills the names for one slot. Slot 0 is the body, with file and motions from the composition
// table; slots 1 to 4 take weapon entry slot - 1. Character 2 with slot 3 reads entry 2:
// pc02_weapon_open_add.ism2 on joint_wp_p.
bool nameSlot(CAvatarBase& avatar, const CompTable* table, int composition, int slot, int chrId, bool small)
{
    const char* folder = compGetFolder(table, composition);
    if (slot == 0) {
        const int count = compGetHeaderField(table, composition, kCompKind2Count);
        // Must come before the names are gathered, since the array below holds kAvatarMotions
        // pointers.
        if (count > kAvatarMotions) {
            diagPrint("avatar : composition %d lists %d motions, at most %d are held\n", composition, count,
                      kAvatarMotions);
            return false;
        }
        const char* names[kAvatarMotions];
        for (int n = 0; n < count; ++n)
            names[n] = compGetKind2Entry(table, composition, n)->name;
        return avatar.setFolder(0, folder) && avatar.setFileName(0, compGetFirstKind0Entry(table, composition)->name) &&
               avatar.setMotionNames(0, names, count < 0 ? 0 : count);
    }
    const AvatarWeaponEntry entry = avatarWeaponEntry(chrId, slot - 1, small);
    return avatar.setFolder(slot, folder) && avatar.setFileName(slot, entry.file) &&
           avatar.setJointName(slot, entry.joint) && avatar.setMotionNames(slot, nullptr, 0);
}

// Loads one slot at a time, waiting for each. The body loads on every run; a weapon slot whose
// requested word is 0 is skipped.
void loadSlots(CAvatarBase& avatar, AvatarLoadState& state, const CompTable* table, int composition, int chrId,
               bool small)
{
    for (int slot = 0; slot <= kAvatarWeaponSlots; ++slot) {
        // The word settles before the load is tried, so a slot that fails is not tried again until
        // its words differ anew.
        state.loaded[slot] = state.requested[slot];
        if (slot > 0 && state.requested[slot] == 0)
            continue;
        // Drops the folder of the slot before, so the thread loads this slot alone. This is why
        // the wait below is needed: the thread must be done with the names before they are
        // cleared.
        avatar.clearNames();
        if (!nameSlot(avatar, table, composition, slot, chrId, small))
            continue;
        if (!avatar.startModelLoad())
            continue;
        while (!avatar.isPartsLoaded())
            threadSleep(1000);
    }
    // No thread loads slots 5-11: their words settle here, so that a change
    // of the same parts does not reload the body.
    for (int slot = kAvatarWeaponSlots + 1; slot < kAvatarSlots; ++slot)
        state.loaded[slot] = state.requested[slot];
}

namespace {

// Carries the arguments to the main-thread calls and brings settled back. It lives on the stack of
// loadFaces, which reads settled as soon as the call returns.
struct FaceJob {
    CMdlFacial* facial;
    int set;
    int composition;
    int archiveId;
    bool settled;
};

void requestFaces(void* argument)
{
    auto* job = static_cast<FaceJob*>(argument);
    CMdlFacial::FaceSet* face = job->facial->faceSet(job->set);
    // A set that was requested before is kept as it is, until releaseFaceSet clears the word.
    if (face->loaded != 0)
        return;
    char paths[kFaceExpressions][128];
    // The results are ignored on purpose: a path that cannot be built comes back empty, and
    // loadFaceSet skips it.
    for (int e = 0; e < kFaceExpressions; ++e)
        avatarFacePath(job->composition, job->set, e, paths[e], sizeof paths[e]);
    job->facial->loadFaceSet(job->set, paths, avatarFaceTextureSlot(job->composition), job->archiveId);
}

void checkFaces(void* argument)
{
    auto* job = static_cast<FaceJob*>(argument);
    job->settled = job->facial->faceSetSettled(job->set);
}

} // namespace

// Runs on a loader thread and passes both the texture requests and the checks to the main thread.
// It sleeps between checks and returns once each texture is drawable or has failed.
void loadFaces(CMdlFacial& facial, int set, int composition, int archiveId)
{
    if (composition < 0 || composition >= kAvatarCompositions) {
        diagPrint("avatar : no face textures for composition %d\n", composition);
        return;
    }
    FaceJob job{&facial, set, composition, archiveId, false};
    modelRunOnMainThread(requestFaces, &job);
    for (;;) {
        modelRunOnMainThread(checkFaces, &job);
        if (job.settled)
            return;
        threadSleep(1000);
    }
}

void joinOuter(AvatarLoadState& state)
{
    if (state.thread == 0)
        return;
    // The outer thread hands its face work to the main thread, so the loads are pumped until done
    // is set; only then is the thread joined.
    while (state.done.load(std::memory_order_acquire) == 0)
        modelPumpLoads();
    threadJoin(state.thread);
    state.thread = 0;
}

// Compares the words slot by slot. With requested 1 and loaded -1 the slot becomes 1 against 0 and
// still counts as changed; with requested 0 it becomes equal and no longer does.
void releaseChanged(CAvatarBase& avatar, AvatarLoadState& state)
{
    for (int i = 0; i < kAvatarSlots; ++i)
        if (state.requested[i] != state.loaded[i]) {
            avatar.getModel(i)->release();
            state.loaded[i] = 0;
        }
}

void resetWords(AvatarLoadState& state, int requested, int loaded)
{
    for (int slot = 0; slot < kAvatarSlots; ++slot) {
        state.requested[slot] = requested;
        state.loaded[slot] = loaded;
    }
}

} // namespace avatarload

// ---- the player avatar ------------------------------------------------------------------------

CAvatar* getPlayerAvatar() { return &g_player; }

// The composition equals the character id, with ids outside 1 to 11 taken as 1. Under the trip
// rule, id 10 becomes composition 12 when the trip result is 5.
int avatarCompositionOf(int chrId, bool tripRule)
{
    const int id = chrId >= 1 && chrId <= 11 ? chrId : 1;
    return tripRule && id == 10 && progGetTripResult() == 5 ? 12 : id;
}

int CAvatar::compositionId(bool tripRule)
{
    const PC_CHR* player = chrGetPlayer();
    return avatarCompositionOf(player != nullptr ? player->GetChrId() : 1, tripRule);
}

const char* CAvatar::bodyFileName() { return compGetFirstKind0Entry(compGetTableB(), compositionId(true))->name; }

// Returns the caller's buffer, null included, so it can be used directly as an argument. A path
// that does not fit leaves it empty instead of cut.
const char* CAvatar::motionFolder(char* out, int size)
{
    if (out != nullptr && size > 0) {
        const int written = std::snprintf(out, static_cast<std::size_t>(size), "%s/ANIME",
                                          compGetFolder(compGetTableB(), compositionId(true)));
        if (written <= 0 || written >= size)
            out[0] = '\0';
    }
    return out;
}

const char* CAvatar::motionName(int i)
{
    return i >= 0 && i < 20 && i < motionCount() ? compGetKind2Entry(compGetTableB(), compositionId(true), i)->name : "";
}

// Clamped to 0 to 20: a header value of 25 gives 20, -1 gives 0. motionName relies on this to
// refuse indices past the list.
int CAvatar::motionCount()
{
    const int count = compGetHeaderField(compGetTableB(), compositionId(true), kCompKind2Count);
    return count < 0 ? 0 : count > 20 ? 20 : count;
}

void CAvatar::join()
{
    // The outer thread comes first because it starts model-load threads itself; joined the other
    // way round, it could start another one after the inner join.
    avatarload::joinOuter(load_);
    joinModelLoad();
}

void CAvatar::reset()
{
    join();
    resetParts();
    resetFaces();
    avatarload::resetWords(load_, 0, 0);
    // Makes these slots differ from their requested 0, so isChanging reports a change and the next
    // change(0) loads the body even if no parts were selected.
    for (int slot : {0, 5, 6, 9})
        load_.loaded[slot] = -1;
    load_.done.store(0, std::memory_order_release);
    direct_ = 0;
    // Face set 1 acts on this avatar's body, set 2 on the body of option avatar 5. This must
    // follow resetFaces, which clears the targets.
    faceSet(1)->target = getModel(0);
    faceSet(2)->target = getOptAvatar(5)->getModel(0);
    archiveId = kArchiveGame;
}

void CAvatar::unload()
{
    join();
    for (int slot = 0; slot < kAvatarSlots; ++slot)
        releasePart(slot);
    releaseFaceSet(1);
    releaseFaceSet(2);
    // Equal words mean no pending change, so change(0) does nothing until a requested word is set,
    // for example by selectPartsForCharacter.
    avatarload::resetWords(load_, -1, -1);
    load_.done.store(0, std::memory_order_release);
}

// Requests the weapon slots whose joint is named in the character's row. Returns whether the
// fourth entry is used, which in the table holds for character 4.
bool CAvatar::selectPartsForCharacter()
{
    const PC_CHR* player = chrGetPlayer();
    const int chrId = player != nullptr ? player->GetChrId() : 1;
    for (int slot = 1; slot <= kAvatarWeaponSlots; ++slot)
        load_.requested[slot] = avatarWeaponEntry(chrId, slot - 1, false).joint[0] != '\0' ? 1 : 0;
    for (int slot = 6; slot < kAvatarSlots; ++slot)
        load_.requested[slot] = 1;
    return avatarWeaponEntry(chrId, 3, false).joint[0] != '\0';
}

// Reports the first slot whose requested and loaded words differ; when there is none, *slot
// receives kAvatarSlots. A null slot is allowed.
int CAvatar::isChanging(int* slot) const
{
    for (int i = 0; i < kAvatarSlots; ++i)
        if (load_.requested[i] != load_.loaded[i]) {
            if (slot != nullptr)
                *slot = i;
            return 1;
        }
    if (slot != nullptr)
        *slot = kAvatarSlots;
    return 0;
}

bool CAvatar::isLoaded() const
{
    // The two ways of loading finish on different flags: a direct load on the part block's own,
    // the other on the outer thread's, which also covers the faces.
    return direct_ != 0 ? isPartsLoaded() : load_.done.load(std::memory_order_acquire) != 0;
}

void CAvatar::releaseSlot(int i)
{
    if (!validSlot(i))
        return;
    join();
    releasePart(i);
    // If the slot is still requested, the words now differ and the next change(0) loads it again.
    load_.loaded[i] = 0;
}

void CAvatar::releaseChanged()
{
    join();
    avatarload::releaseChanged(*this, load_);
}

void CAvatar::setColor(float r, float g, float b, float a)
{
    for (int slot = 0; slot < kAvatarSlots; ++slot)
        setSlotColor(slot, r, g, b, a);
}

// With direct 1, loads the parts under the names already set, without the slot words or the faces.
// Otherwise the outer thread loads the changed slots, names included, and then the faces.
void CAvatar::change(int direct)
{
    modelEnableLoaderThreads();
    if (direct == 1) {
        join();
        direct_ = 1;
        startModelLoad();
        return;
    }
    // Must be tested before releaseChanged, which can make the words equal: a slot with requested
    // 0 and loaded -1 would no longer count as a change and the load would be missed.
    if (isChanging(nullptr) == 0)
        return;
    releaseChanged();
    direct_ = 0;
    load_.done.store(0, std::memory_order_release);
    CAvatar* self = this;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, passed by value
    load_.thread = threadCreateStart("Load Avatar", outerThread, &self, sizeof self, 0);
    if (load_.thread == 0) {
        diagPrint("avatar : \"Load Avatar\" cannot start\n");
        // With no thread to set it, done is set here so that a wait on isLoaded ends.
        load_.done.store(1, std::memory_order_release);
    }
}

// The player's "Load Avatar": the changed slots from composition table B and
// the player's weapon row, then face set 1.
std::int32_t CAvatar::outerThread(std::int32_t, void* argument)
{
    CAvatar* avatar = nullptr;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, copied in by value
    std::memcpy(&avatar, argument, sizeof avatar);
    const int composition = compositionId(true);
    const PC_CHR* player = chrGetPlayer();
    const int chrId = player != nullptr ? player->GetChrId() : 1;
    avatarload::loadSlots(*avatar, avatar->load_, compGetTableB(), composition, chrId, false);
    avatarload::loadFaces(*avatar, 1, composition, avatar->archiveId);
    // Set last, with release order, so a reader that sees it through the acquire load in isLoaded
    // also sees the finished slot words.
    avatar->load_.done.store(1, std::memory_order_release);
    return 0;
}
