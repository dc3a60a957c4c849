// The event scripts' music: opcode 3031.
#pragma once

#include <cstdint>

struct Stcm2Vm;

// Opcode 3031: 0 sub-command, 1 music number. 1 plays music n (numbers
// outside 1-42 stop the music); 2 fades the music out (jingles go on); 3
// fades it out and is again while it still plays. Others: done.
int advOpBgm(Stcm2Vm* vm);
