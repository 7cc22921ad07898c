// Names the animation data identifies by CRC-32: the table of the 155
// humanoid curves a clip can carry (root motion first, then goals,
// muscles, fingers and translation degrees of freedom), and the value
// ports a compiled clip's binding table marks transform channels with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Animation/ClipMuscleConstant.h"

// The finished CRC-32 of a UTF-8 text (zlib's crc32).
uint32_t HashName(const char* text);
uint32_t HashName(const char* text, size_t length);

const char* GetHumanoidCurveName(int index);
// The humanoid curve of an attribute hash, -1 for none; 0-13 are the
// motion and root curves.
int GetHumanoidCurveIndex(uint32_t attributeHash);
constexpr int kFirstNonRootHumanoidCurve = 14;

enum TransformPort
{
    kPortPositionX = 0,
    kPortQuaternionX = 1,
    kPortScaleX = 2,
};
// The hash of "PositionX", "QuaternionX" or "ScaleX".
uint32_t GetTransformPortHash(TransformPort port);
