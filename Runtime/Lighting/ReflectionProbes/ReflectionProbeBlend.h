// Which two reflection probes light a renderer and how much of the first to
// use: the per-renderer record the render loops turn into the
// "kovex_SpecCube0" / "kovex_SpecCube1" shader values, the default record of
// the scene's reflection, and the candidate selection and blend weight over
// the cube probes' boxes.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"

// 15 words: box centre and extents, texture ID, HDR decode values, probe
// position and the box-projection flag.
struct ProbeSlot
{
    Vector3f boxCenter = Vector3f(0, 0, 0);
    Vector3f boxExtents = Vector3f(0, 0, 0);
    int32_t textureID = 0;
    Vector4f hdrDecode = Vector4f(0, 0, 0, 0);
    Vector3f position = Vector3f(0, 0, 0);
    float boxProjection = 0.0f;
};

struct ReflectionProbeBlendData
{
    ProbeSlot slots[2];
    float blendWeight = 0.0f;
};
static_assert(sizeof(ReflectionProbeBlendData) == 31 * 4, "two slots and a weight");

// One entry per cube probe, in the manager's list order.
struct ReflectionProbeCubeData
{
    int32_t textureID = 0;
    Vector4f hdrDecode = Vector4f(0, 0, 0, 0);
    Vector3f position = Vector3f(0, 0, 0);
    float boxProjection = 0.0f;
    int32_t importance = 1;
};

struct ProbeCandidate
{
    int32_t probeIndex = 0;
    float weight = 0.0f;
    int32_t importance = 0;
};

// Reflection-probe usage of a renderer.
enum ReflectionProbeUsage
{
    kReflectionProbesOff = 0,
    kReflectionProbesBlend = 1,
    kReflectionProbesBlendWithSky = 2,
    kReflectionProbesSimple = 3,
};

// Both slots the default reflection with an infinite box; weight 0.
ReflectionProbeBlendData MakeDefaultBlendData(int32_t textureID, const Vector4f& hdrDecode);

// The volume two boxes share, at least 0.00001; 0 when they do not meet.
float ProbeIntersectionVolume(const AABB& a, const AABB& b);
// Higher importance first, then the clearly larger overlap, then the box
// centre nearer the lookup centre.
bool CompareProbeCandidates(const ProbeCandidate& a, const ProbeCandidate& b, const AABB* probeBounds,
                            const Vector3f& lookupCenter);
// How much of the first probe: lookupVolume is the lookup box's volume;
// weightB 0 when there is no second candidate.
float ComputeProbeBlendWeight(int usage, float lookupVolume, const ProbeCandidate& a, const ProbeCandidate* b,
                              bool firstInsideSecond, bool secondInsideFirst);

// The record of one renderer: its usage and lookup box (the anchor's
// position already applied), a forced probe index (-1 for none) and the
// cube probes.
void ComputeReflectionProbeBlendData(int usage, const AABB& lookupBox, int forcedProbe, const AABB* probeBounds,
                                     const ReflectionProbeCubeData* probeData, int probeCount,
                                     const ReflectionProbeBlendData& defaultData, ReflectionProbeBlendData& out);
