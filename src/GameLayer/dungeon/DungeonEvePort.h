// The dungeon's side of the action-sequence player: what a skill's sequence
// does to the skill-name window, the cockpit HUD, the map model, the
// player's status markers, the damage numbers, the guest and the great
// boss's model. The dungeon part installs it for the run's lifetime.
#pragma once

#include <cstdint>

#include "GameLayer/battle/ChrEvePlayer.h"

class DungeonEvePort : public ChrEvePort {
public:
    void showSkillName() override;
    void hudSlide(bool in) override;
    void setModelKind(int kind) override;
    // The loop has no companion flag to set opposite; only the model shows or hides.
    void showMapModel(bool show) override;
    void setMarkerSwitch(int value) override;
    void showStatusMarkers(bool show) override;
    // loopKeepsCamera stays false: the dungeon loop has no keep-camera flag.
    void damagePopup(const CHR_BASE* chr, float x, float y, float z, std::int64_t value, int kind) override;
    void setUpGuest() override;
    // modelAnimationOption stays empty: the models have no animation option to set.
    void modelShadow(CHR_BASE* chr, bool on) override;
    void bossAttach(CHR_BASE* chr, bool attached) override;
};

// A number over a world point in the damage numbers: the point is lifted 1.5
// and projected by the map camera. Damage taken by the party (the player, or
// a support that is not a mine) goes to the enemy layout's pool, anything
// else to the party's; the party's damage taken, and an enemy's with a life
// limit, is shown times 10000.
void dunDamagePopupAt(CHR_BASE* chr, float x, float y, float z, std::int64_t value);

// Installs the dungeon's port (once); the removal gives back the port that
// was installed before it.
void dunEvePortInstall();
void dunEvePortRemove();
