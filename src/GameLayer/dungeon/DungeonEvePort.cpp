/*
 * Forwards the calls of the action-sequence player to the dungeon's menu, map, marker, popup and
 * model functions. The port object keeps no state of its own; the two install functions share a
 * pointer to the port that was active before and a flag. The earlier port must stay alive until
 * the removal, because it is put back then.
 */
#include "GameLayer/dungeon/DungeonEvePort.h"

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/EffectPlay.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/model/ModelPools.h"

namespace {

DungeonEvePort g_port;
ChrEvePort* g_previous = nullptr;
bool g_installed = false;

} // namespace

void DungeonEvePort::showSkillName() { skillNameShow(1); }

void DungeonEvePort::hudSlide(bool in)
{
    if (in)
        dunMenuSlideIn();
    else
        dunMenuSlideOut();
}

void DungeonEvePort::setModelKind(int kind) { mapMdlSetKind(kind); }

void DungeonEvePort::showMapModel(bool show) { mapMdlShow(show ? 1 : 0); }

void DungeonEvePort::setMarkerSwitch(int value) { playerSetMarkerSwitch(value); }

void DungeonEvePort::showStatusMarkers(bool show) { playerSetMarkerSwitch(show ? 1 : 0); }

void DungeonEvePort::damagePopup(const CHR_BASE* chr, float x, float y, float z, std::int64_t value, int delay)
{
    dmgPopupAtPoint(chr, x, y, z, value, 0, delay);
}

void DungeonEvePort::setUpGuest() { guestSetup(0); }

void DungeonEvePort::modelShadow(CHR_BASE* chr, bool on)
{
    if (chr != nullptr)
        chr->SetHasShadow(on ? 1 : 0);
}

void DungeonEvePort::bossAttach(CHR_BASE* chr, bool attached)
{
    // A character without a model has nothing to attach or detach, so the call ends quietly.
    CModel* model = chrGetModel(chr);
    if (model == nullptr)
        return;
    if (attached)
        model->attach(nullptr, nullptr);
    else
        model->detach();
}


void dunEvePortInstall()
{
    // A second install would save g_port as its own predecessor, and the removal would then put
    // the dungeon's port back.
    if (g_installed)
        return;
    g_previous = chrEvePortInstall(&g_port);
    g_installed = true;
}

void dunEvePortRemove()
{
    if (!g_installed)
        return;
    chrEvePortInstall(g_previous);
    g_previous = nullptr;
    g_installed = false;
}
