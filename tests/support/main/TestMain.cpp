// Every test program's main: the game's process start (the heap settings
// its frames run with), then GoogleTest.
#include <gtest/gtest.h>

#include "Platform/ProcessHeap.h"

int main(int argc, char** argv)
{
    platform::heapKeepBetweenFrames();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
