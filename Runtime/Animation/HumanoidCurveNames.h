// Names the animation data identifies by CRC-32, and the value ports a
// compiled clip's binding table marks transform channels with. The table
// of the humanoid curves is the core's (kinetra::MuscleCurveIndexFromId).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Kinetra/Clip/ClipMuscleConstant.h"

// The finished CRC-32 of a UTF-8 text (zlib's crc32).
uint32_t HashName(const char* text);
uint32_t HashName(const char* text, size_t length);

// Humanoid curve slots from this one on (goals, muscles, fingers,
// translation degrees of freedom) make a clip humanoid; 0-13 are the
// motion and root curves.
constexpr int kFirstNonRootHumanoidCurve = 14;

enum TransformPort
{
    kPortPositionX = 0,
    kPortQuaternionX = 1,
    kPortScaleX = 2,
};
// The hash of "PositionX", "QuaternionX" or "ScaleX".
uint32_t GetTransformPortHash(TransformPort port);
