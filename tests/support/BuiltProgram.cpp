/*
 * Looks the path up in the process environment at each call.
 */
#include "support/BuiltProgram.h"

#include <cstdlib>

std::string testsupport::builtProgram(const char* variable)
{
    const char* path = std::getenv(variable);
    return path != nullptr ? path : "";
}
