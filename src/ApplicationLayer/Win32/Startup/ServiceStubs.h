// Stand-ins for the services of other issues that the start-up order, the
// frame loop and the window procedure call before those services exist.
// Each answers success and does nothing else. When a service lands, its
// owner declares it in its own header, deletes the stand-in here and in
// ServiceStubs.cpp, and makes the callers include the real header.
//
// These are compiled into every program that links vl_startup (as objects,
// not from the archive), so any layer may call them.
#pragma once

#include <cstdint>

class TaskManager;
struct Task;
class CLibAmasNamed;

// ---- event scenes -----------------------------------------------------------------
// The event-scene opcodes and the task "AdvSystem".
void advInit();
