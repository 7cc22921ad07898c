// The graphics' rebuild registry subscribes to the canvases' will-render
// event, a static of the engine assembly: the managed heap, where statics
// live, runs for the whole test program.
#include <gtest/gtest.h>

#include "platform/zarvik/Zarvik.h"

namespace
{
class ManagedHeap : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_NE(zarvik_init("UI Script Tests"), nullptr); }
};

const auto* const g_Heap = ::testing::AddGlobalTestEnvironment(new ManagedHeap());
}
