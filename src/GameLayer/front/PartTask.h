// The pattern every short part of the dungeon game's front end follows: the
// part's entry creates one task under the work root, named after the part;
// its creation takes a zero-filled work record of the part's size from the
// interface heap under the part's label, its ending frees it, and each frame
// runs the part's step. A step answers whether the part goes on, or which
// part comes next: the task then shifts there and ends.
//
// Step machines keep a state and a frame counter of that state; the counter
// counts up to 2147483647 and restarts at 0 whenever the state changes
// (PartStepState).
#pragma once

#include <cstddef>
#include <cstdint>

// What a step answers besides a part id.
inline constexpr std::int32_t kPartStepContinue = -1;
inline constexpr std::int32_t kPartStepEndNoShift = -2; // the task ends without a shift

struct PartTaskPlan {
    const char* name;
    std::int32_t priority;
    std::size_t workSize;
    const char* label;
    // Runs once on the zero-filled work, in the creation; may be null.
    void (*init)(void* work);
    // One frame: kPartStepContinue, kPartStepEndNoShift or the next part.
    std::int32_t (*step)(void* work);
};

// Creates the part's task; false when the task or its work cannot be had.
bool partTaskStart(const PartTaskPlan& plan);

// The work of the running task of that plan, or null (tests and the parts'
// own queries).
void* partTaskWork(const PartTaskPlan& plan);

// A state and its frame counter.
struct PartStepState {
    std::int32_t state;
    std::int32_t frame;
};

// Moves to the state; the counter restarts when it differs.
inline void partStepSet(PartStepState& step, std::int32_t state)
{
    if (step.state != state) {
        step.state = state;
        step.frame = -1; // the tick at the end of this frame makes it 0
    }
}

// The end-of-frame tick.
inline void partStepTick(PartStepState& step)
{
    if (step.frame < 0x7FFFFFFF)
        ++step.frame;
}
