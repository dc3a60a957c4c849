// Which character the front's player set-up last set up: a test marks the
// player not hittable first, and the set-up makes it hittable again.
#pragma once

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"

inline void frontPlayerMarkUnset() { chrGetPlayer()->hitMode = 0; }

// The player's character id once set up since the mark; 0 when it was not.
inline int frontPlayerSetUpAs()
{
    const PC_CHR& player = *chrGetPlayer();
    return player.hitMode == 1 ? player.GetChrId() : 0;
}
