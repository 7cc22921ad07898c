// Blend trees: the weights of a tree's leaves from the controller's
// parameters (one-dimensional thresholds, two-dimensional directional and
// cartesian layouts, direct parameter weights) and the tree's length.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Kinetra/Memory/Allocator.h"
#include "Runtime/Kinetra/StateMachine/StatePlayables.h"

namespace kinetra
{
struct BlendTreeInput
{
    const ValueArrayConstant* layout = nullptr;
    const ValueArray* values = nullptr;
};

// One weighted leaf. `leafNumber` is its clip playable's input on the
// state's mixer: leaves count in node order, those whose clip exists only,
// since only they have a playable.
struct BlendTreeLeaf
{
    float weight = 0;
    int32_t clipIndex = 0; // -1 ends the entries
    float speed = 1;
    bool mirror = false;
    float cycleOffset = 0;
    int32_t leafNumber = 0;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* leaves = nullptr;
    uint32_t capacity = 0;
    float length = 0;
};

struct BlendTreeWorkspace
{
    float* nodeWeights = nullptr;
    float* childWeights = nullptr;
    int32_t* intScratch = nullptr;
    float2* samples = nullptr;
    uint32_t capacity = 0;
};

BlendTreeOutput* AllocBlendTreeOutput(uint32_t nodeCount, memory::Allocator& allocator);
void FreeBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* AllocBlendTreeWorkspace(uint32_t nodeCount, memory::Allocator& allocator);
void FreeBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const StateClip* clips, uint32_t clipCount);
// The children's weights of a 1D or 2D node at (x, y).
void ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights,
                             float x, float y);

void Blend1DWeights(const float* thresholds, uint32_t count, float x, float* weights);
void SimpleDirectionalWeights(const float2* positions, uint32_t count, float2 p, float* weights);
void FreeformDirectionalWeights(const Blend2DConstant& blend, uint32_t count, float2 p, float* weights,
                                float2* samples);
void FreeformCartesianWeights(const Blend2DConstant& blend, uint32_t count, float2 p, float* weights);

// The float parameter with that id; false when the layout lacks it.
bool ReadFloatParameter(const ValueArrayConstant* layout, const ValueArray* values, uint32_t id, float& value);
}
