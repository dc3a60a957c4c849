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
    // The sequence's number at a world point after `delay` frames (EffectPlay.h).
    void damagePopup(const CHR_BASE* chr, float x, float y, float z, std::int64_t value, int delay) override;
    void setUpGuest() override;
    // modelAnimationOption stays empty: the models have no animation option to set.
    void modelShadow(CHR_BASE* chr, bool on) override;
    void bossAttach(CHR_BASE* chr, bool attached) override;
};

// Installs the dungeon's port (once); the removal gives back the port that
// was installed before it.
void dunEvePortInstall();
void dunEvePortRemove();
