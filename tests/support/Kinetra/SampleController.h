// A small controller that reaches every kind of record: two layers on one
// state machine (two motion sets), three states with a 1D, a direct and a
// freeform cartesian blend tree, state, any-state and entry-node
// transitions with trigger, int and float conditions, and defaults.
#pragma once

#include "Runtime/Kinetra/Controller/ControllerConstant.h"
#include "tests/support/Kinetra/KinetraRecords.h"

namespace kinetra_test
{
// Parameter ids.
enum SampleParameter : uint32_t
{
    kSampleGo = 0x10,
    kSampleMode = 0x11,
    kSampleX = 0x12,
    kSampleY = 0x13,
    kSampleW0 = 0x14,
    kSampleW1 = 0x15,
};

kinetra::ControllerConstant* MakeSampleController(RecordArena& arena);
}
