// A program of the build that a test runs.
#pragma once

#include <string>

namespace testsupport {

// The program named by a variable that the test's CMake entry sets in its
// environment (VORLANTH_EXE, VORLANTH_PACK_TOOL, VORLANTH_XACT_TOOL): absolute
// paths stay out of compiled code, so that a clone in another folder reuses
// the test objects from the compiler cache. "" when the variable is not set.
std::string builtProgram(const char* variable);

} // namespace testsupport
