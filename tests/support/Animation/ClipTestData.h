// Clips for the animation tests: a sample clip with every curve kind, a
// compiled clip whose value table names a position, a rotation and one
// float, and events; its stored forms in either byte order; its own type
// tree; and the reads back through every reading kind.
#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/TypeTree.h"

// Script references and object keys are plain instance IDs in these forms.
struct SampleClipOptions
{
    bool compressed = false;
    bool withMuscleClip = true;
    bool legacy = false;
    int32_t scriptInstanceID = 2001;
    int32_t objectInstanceID = 2002;
};

void FillSampleClip(AnimationClip& clip, const SampleClipOptions& options = SampleClipOptions());

// Stream write in this device's order, or the other.
dynamic_array<uint8_t> WriteClip(AnimationClip& clip, bool otherByteOrder = false, uint32_t flags = 0);
// Stream read (swapped for the other order); answers the final position.
size_t ReadClip(AnimationClip& clip, const dynamic_array<uint8_t>& bytes, bool otherByteOrder = false,
                uint32_t flags = 0);
void BuildClipTypeTree(AnimationClip& clip, TypeTree& tree, uint32_t flags = 0);
size_t SafeReadClip(AnimationClip& clip, const TypeTree& stored, const dynamic_array<uint8_t>& bytes,
                    bool otherByteOrder = false);

// A new clip (object registered) and its destruction.
AnimationClip* NewClip();
void DeleteClip(AnimationClip* clip);
