/*
 * Loads the icon models on a worker thread, then turns the visible icons into placements of shared
 * instances or into scene objects of their own each frame. All state sits in g_icons, and its
 * loaded flag hands the models from the loader thread to the main thread. iconLoadStart comes
 * first, iconLoadWait is polled, and iconUpdate and iconFade do nothing until the flag is set.
 * iconReset frees the icons between floors but keeps the loaded models. iconRelease ends the cycle
 * and clears the flag and the thread handle, without which iconLoadStart would not load again.
 */
#include "GameLayer/dungeon/MapIcons.h"

#include <algorithm>
#include <cmath>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

constexpr const char* kFolder = "/halvane/DunIconMdl";
constexpr const char* kModelNames[kMapIconModels] = {"obj_gl_01.ism2", "obj_sta_01.ism2", "obj_sta_02.ism2"};

MapIconSet g_icons;

bool loadModelOnThread(CModel& model, const char* folder, const char* name, int flag)
{
    if (model.loadModelThread(kArchiveGame, folder, name, flag) != 1)
        return false;
    // Settled covers success and failure alike, so the loaded test after the loop tells them
    // apart. The loop has no time limit, and iconRelease keeps pumping loads while this thread
    // waits here.
    while (!model.isModelSettled())
        threadSleep(1000);
    return model.isModelLoaded();
}

// The loader thread reads this without a lock, so it may only be exchanged while that thread is
// not running.
MapIconModelLoader g_loader = loadModelOnThread;

std::int32_t loadThread(std::int32_t, void*)
{
    int failed = 0;
    for (int i = 0; i < kMapIconModels; ++i) {
        // The icon's own model, and the same model for the instance that
        // draws the icons of its kind.
        if (!g_loader(g_icons.icons[i], kFolder, kModelNames[i], 0) ||
            !g_loader(g_icons.instances[i], kFolder, kModelNames[i], 1)) {
            // A model that cannot be had is given up: the others still load.
            diagPrint("LoadMdl : %s/%s could not be loaded\n", kFolder, kModelNames[i]);
            // A pair counts once, because a failure of the icon's own model skips the load for its
            // instance; the total stays within 0 to 3.
            ++failed;
        }
    }
    g_icons.failedModels = failed;
    // Stored last and with release order, so a main thread that reads 1 in iconsLoaded also sees
    // the finished models and failedModels. The value says that the thread is done, not that each
    // model exists, which is why later code still asks hasObject.
    g_icons.loaded.store(1, std::memory_order_release);
    return 0;
}

bool inRange(int i)
{
    return i >= 0 && i < kMapIconCount;
}

void applyTransform(CMapIcon& icon)
{
    Ism2Obj* obj = icon.object();
    // iconUpdate calls this for each visible icon of kind 3, including one that has no model.
    if (obj == nullptr)
        return;
    ism2ObjSetPosition(obj, icon.position[0], icon.position[1], icon.position[2]);
    ism2ObjSetRotation(obj, 0.0f, icon.rotationY, 0.0f);
    ism2ObjSetScale(obj, 1.0f, 1.0f, 1.0f);
    ism2ObjSetColor(obj, icon.colour[0], icon.colour[1], icon.colour[2]);
    ism2ObjSetAlpha(obj, icon.colour[3]);
}

} // namespace

int CMapIcon::init()
{
    const int result = CModel::init();
    resetFields();
    return result;
}

void CMapIcon::release()
{
    CModel::release();
    resetFields();
}

void CMapIcon::setPosition(float x, float y, float z)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
}

void CMapIcon::setRotation(float angleY)
{
    rotationY = angleY;
}

void CMapIcon::resetFields()
{
    position[0] = position[1] = position[2] = 0.0f;
    rotationY = 0.0f;
    visible = 0;
    state = 0;
    kind = -1;
    colour[0] = colour[1] = colour[2] = colour[3] = 1.0f;
}

MapIconSet& iconSet()
{
    return g_icons;
}

const char* iconModelFolder()
{
    return kFolder;
}

const char* iconModelName(int i)
{
    return i >= 0 && i < kMapIconModels ? kModelNames[i] : nullptr;
}

MapIconModelLoader iconSetModelLoader(MapIconModelLoader loader)
{
    MapIconModelLoader previous = g_loader;
    // Null puts the built-in loader back.
    g_loader = loader != nullptr ? loader : loadModelOnThread;
    return previous;
}

void iconSetInit()
{
    for (CMdlInst& instance : g_icons.instances) {
        instance.setCapacity(10, 0);
        instance.init();
        instance.resetInstances();
    }
}

void iconLoadStart()
{
    // The handle stays set until iconLoadJoin, so a second call is ignored both while the thread
    // runs and after it has ended.
    if (g_icons.loaded.load(std::memory_order_acquire) != 0 || g_icons.thread != 0)
        return;
    // Both counters are cleared before the thread exists, since the thread itself writes
    // failedModels.
    g_icons.waitCount = 0;
    g_icons.failedModels = 0;
    g_icons.thread = threadCreateStart("LoadMdl", loadThread, nullptr, 0, 0);
    if (g_icons.thread == 0) {
        diagPrint("LoadMdl : the thread could not be started\n");
        // Marked as loaded with no model at all, so that waiting ends; the hasObject tests then
        // leave the instances undrawn. failedModels stays 0 in this case.
        g_icons.loaded.store(1, std::memory_order_release);
    }
}

int iconLoadWait()
{
    // Calls 1 to 101 take waitCount from 0 to 101 and answer by the flag; from call 102 on the
    // answer is 1 either way.
    if (g_icons.waitCount <= kMapIconWaitChecks) {
        ++g_icons.waitCount;
        return iconsLoaded() ? 1 : 0;
    }
    if (!iconsLoaded() && g_icons.waitCount == kMapIconWaitChecks + 1) {
        // The step to 102 makes this condition fail from then on, so the message appears once per
        // load.
        ++g_icons.waitCount;
        diagPrint("LoadMdl : still loading after %d checks; the icons stay hidden until it ends\n",
                  kMapIconWaitChecks + 1);
    }
    return 1;
}

bool iconsLoaded()
{
    return g_icons.loaded.load(std::memory_order_acquire) != 0;
}

bool iconLoadJoin()
{
    if (g_icons.thread == 0)
        return true;
    // Answers false instead of blocking, so it can be called every frame.
    if (!iconsLoaded())
        return false;
    threadJoin(g_icons.thread);
    // A cleared handle makes further calls answer true without joining twice.
    g_icons.thread = 0;
    return true;
}

CMapIcon* iconGet(int i)
{
    return inRange(i) ? &g_icons.icons[i] : nullptr;
}

// Changes only the field that iconUpdate reads and touches no model, so it may be called while the
// models still load.
void iconSetVisible(int i, int on)
{
    if (inRange(i))
        g_icons.icons[i].visible = on;
}

int iconGetVisible(int i)
{
    return inRange(i) ? g_icons.icons[i].visible : 0;
}

void iconSetKind(int i, int kind)
{
    if (inRange(i))
        g_icons.icons[i].kind = kind;
}

void iconSetColour(int i, float r, float g, float b, float a)
{
    if (!inRange(i))
        return;
    float* c = g_icons.icons[i].colour;
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

void iconShowAll(int on)
{
    if (!iconsLoaded())
        return;
    // This lasts for the instances until the next iconUpdate, which sets their visibility again
    // from the placement counts.
    for (CMdlInst& instance : g_icons.instances)
        if (instance.hasObject())
            instance.setVisible(on != 0 ? 1 : 0);
    for (CMapIcon& icon : g_icons.icons) {
        if (icon.kind != 3)
            continue;
        icon.state = on != 0 ? 1 : 0;
        // This is the model's own switch; the icon's visible field keeps its value.
        icon.setVisible(on != 0 ? 1 : 0);
    }
}

void iconUpdate()
{
    if (!iconsLoaded())
        return;
    // Runs once per load: iconReset leaves inScene alone, and iconRelease sets it back to 0.
    if (g_icons.inScene == 0) {
        for (CMdlInst& instance : g_icons.instances)
            if (instance.hasObject())
                instance.resetInstances();
        g_icons.inScene = 1;
    }
    // Placements are rebuilt from nothing each frame; otherwise those of the frame before would
    // pile up.
    for (CMdlInst& instance : g_icons.instances)
        instance.clearInstances();
    for (CMapIcon& icon : g_icons.icons) {
        if (icon.visible == 0)
            continue;
        if (icon.kind == 3) {
            if (icon.hasObject() && icon.getAttachState() == 0)
                icon.attach(nullptr, nullptr);
            applyTransform(icon);
        } else if (icon.kind >= 0 && icon.kind < kMapIconInstances) {
            // Kind 3 went to the branch above, so only 0 to 2 arrive here, and an icon still at -1
            // is passed over. Three visible icons of kind 1 become three placements and one draw
            // of instance 1.
            g_icons.instances[icon.kind].addInstance(icon.position[0], icon.position[1], icon.position[2],
                                                     icon.rotationY);
        }
    }
    // An instance without placements would draw its model once where it
    // stands, at the origin: it hides until an icon places it.
    for (CMdlInst& instance : g_icons.instances)
        if (instance.hasObject()) {
            instance.setVisible(instance.instanceCount() > 0 ? 1 : 0);
            instance.draw();
        }
}

void iconFade()
{
    if (!iconsLoaded())
        return;
    const PC_CHR* player = chrGetPlayer();
    for (CMapIcon& icon : g_icons.icons) {
        if (icon.visible == 0 || (icon.kind != 1 && icon.kind != 2))
            continue;
        const float dx = std::fabs(icon.position[0] - player->position[0]);
        const float dz = std::fabs(icon.position[2] - player->position[2]);
        const float d = std::max(dx, dz);
        // The distance is the larger of the two axis distances. On the spot alpha is 0.7, at 0.5
        // it is 0.85, and from 1 on it is 1.
        icon.colour[3] = 0.7f + 0.3f * std::min(d, 1.0f);
    }
}

void iconReset()
{
    // Before the loader thread has ended the three loaded icons are its own.
    // After it they keep their models for the next floor: the models load
    // once per dungeon.
    const bool loaded = iconsLoaded();
    for (int i = 0; i < kMapIconCount; ++i) {
        CMapIcon& icon = g_icons.icons[i];
        if (i < kMapIconModels) {
            if (loaded)
                icon.detach();
        } else if (icon.kind == 3) {
            icon.release();
        }
        // Comes last because the branch above still needs the kind. It is allowed for the first
        // three icons during loading, as it writes no model data.
        icon.resetFields();
    }
    if (loaded)
        for (CMdlInst& instance : g_icons.instances)
            instance.setVisible(0);
    for (CMdlInst& instance : g_icons.instances)
        instance.resetInstances();
}

void iconRelease()
{
    if (g_icons.thread != 0) {
        // The loader thread waits for its models to settle, so this thread keeps the loads moving
        // instead of blocking in the join. The join must precede the releases below, because the
        // thread writes into the same icons and instances.
        while (!iconsLoaded())
            modelPumpLoads();
        iconLoadJoin();
    }
    for (CMapIcon& icon : g_icons.icons)
        icon.release();
    for (CMdlInst& instance : g_icons.instances)
        instance.release();
    g_icons.loaded.store(0, std::memory_order_release);
    g_icons.waitCount = 0;
    g_icons.inScene = 0;
}
