#include "GameLayer/dungeon/DungeonEvePort.h"

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DunPopups.h"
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

void DungeonEvePort::damagePopup(const CHR_BASE* chr, float x, float y, float z, std::int64_t value, int)
{
    dunDamagePopupAt(const_cast<CHR_BASE*>(chr), x, y, z, value);
}

void DungeonEvePort::setUpGuest() { guestSetup(0); }

void DungeonEvePort::modelShadow(CHR_BASE* chr, bool on)
{
    if (chr != nullptr)
        chr->SetHasShadow(on ? 1 : 0);
}

void DungeonEvePort::bossAttach(CHR_BASE* chr, bool attached)
{
    CModel* model = chrGetModel(chr);
    if (model == nullptr)
        return;
    if (attached)
        model->attach(nullptr, nullptr);
    else
        model->detach();
}

void dunDamagePopupAt(CHR_BASE* chr, float x, float y, float z, std::int64_t value)
{
    float sx = 0.0f, sy = 0.0f;
    mapCamProject(x, y + 1.5f, z, &sx, &sy);
    damageShowOnChr(damagePoolFor(chr), 0, damageShownNumber(chr, value), sx, sy, 0, chr, 0, 0, 0);
}

void dunEvePortInstall()
{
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
