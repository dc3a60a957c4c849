// A world for the player on the dungeon grid: the item-use world (floors as
// rows of text, the player, supports and enemies on cells, a recorder of
// what is presented) with the player update's record and the pad fresh, the turn order in the player's phase (frame() gives the player
// its turn on every frame), and the control scheme whose dash button is
// 0x2000.
#pragma once

#include "GameLayer/battle/ItemUseFixture.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/system/GameProgress.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

class PlayerWorld : public ItemUseWorld {
protected:
    static constexpr unsigned kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8;
    static constexpr unsigned kDecide = 0x1000, kCancel = 0x2000;
    static constexpr unsigned kDash = kCancel; // the third mask of scheme 1

    PlayerWorld()
    {
        playerWorkReset();
        dunMenuRequestClear();
        VxPad_Init(2);
        *VxPad_GetPointer() = MouseState{};
        setControlScheme(1);
        progSetOption(8, 0);
        turnPhase(1);
    }
    ~PlayerWorld() override
    {
        playerWorkReset();
        mapCamSetYaw(0.0f);
        *VxPad_GetPointer() = MouseState{};
        VxPad_Term();
        setControlScheme(0);
    }

    // One pad frame with these buttons down.
    static void pad(unsigned buttons)
    {
        VxPadPortInput port;
        port.buttons = buttons;
        vxPadStep(*VxPad_Get(0), 60.0f, port);
    }
    // The player holds its turn in the player's phase.
    static void giveTurn()
    {
        chrGetPlayer()->turnKind = 1;
        chrGetPlayer()->hold = 1;
    }
    // One frame of the player with these buttons down.
    static void frame(unsigned buttons = 0)
    {
        giveTurn();
        pad(buttons);
        playerUpdate(1);
    }
    // Frames (buttons on the first only) until the player is idle again; the
    // number of frames taken (at most limit).
    static int frameUntilIdle(unsigned buttons, int limit = 100)
    {
        frame(buttons);
        int n = 1;
        while (playerGetActionState() != kActIdle && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
    static std::pair<int, int> cellOf(const CHR_BASE& chr) { return {chr.cellX, chr.cellZ}; }
    // The enemy in map slot `slot` becomes a summoned follower (ATK 50) whose
    // pending attack covers the eight cells around it; chr gets a body of its
    // own cell, which its threat-area test reads.
    void threatenedBy(CHR_BASE& chr, int slot)
    {
        rangeRow(0, 2, {{0, 0}});
        chr.SetRangeTable(0);
        chr.SetRangeRow(2);
        CHR_BASE& follower = *mapGetChrSlot(slot);
        follower.atk = 50;
        follower.SetSpawnKind(2);
        follower.SetRangeTable(1);
        follower.SetSkillId(3);
    }
};
