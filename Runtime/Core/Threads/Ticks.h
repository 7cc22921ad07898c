// Absolute time ticks of the platform clock converted to nanoseconds.
#pragma once

#include <cstdint>

uint64_t TicksToNanoseconds(uint64_t ticks);
