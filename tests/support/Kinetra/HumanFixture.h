// A whole human skeleton for tests and benchmarks: a root, the 24 bones,
// 15 finger bones per hand and 5 end nodes (60 nodes), every bone with
// joint axes (a tilted pre-rotation, a post-rotation that points the
// muscle frame's x axis down the bone, limits of about half a radian).
// Proportions scale the reference pose's offsets; the mass table is a
// plausible one. All records live in the fixture's arena.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Kinetra/Avatar/AvatarRecords.h"
#include "Runtime/Kinetra/Human/HumanDescription.h"
#include "Runtime/Kinetra/Human/HumanPose.h"
#include "tests/support/Kinetra/KinetraRecords.h"

namespace kinetra_test
{
// A skeleton in the arena: parents per node, node i's identifier 1000 + i,
// node i's axes index from `axesIndex` (all -1 when it is empty).
kinetra::Skeleton* BuildSkeleton(RecordArena& arena, const std::vector<int32_t>& parents,
                                 const std::vector<kinetra::Axes>& axes = {},
                                 const std::vector<int32_t>& axesIndex = {});
kinetra::SkeletonPose* BuildPose(RecordArena& arena, const std::vector<kinetra::xform>& transforms);
kinetra::SkeletonMatrixPose* BuildMatrixPose(RecordArena& arena, uint32_t count);

struct HumanProportions
{
    float legs = 1;
    float spine = 1;
    float arms = 1;
    float humanScale = 1;
    int axesType = 1;
    bool chest = true;
    bool neck = true;
    bool shoulders = true;
};

class HumanFixture
{
public:
    explicit HumanFixture(const HumanProportions& proportions = HumanProportions());

    kinetra::Human& human() const { return *m_Human; }
    kinetra::Skeleton& skeleton() const { return *m_Skeleton; }
    kinetra::SkeletonPose& reference() const { return *m_Reference; }
    // A fresh pose of the skeleton's node count, every entry the identity.
    kinetra::SkeletonPose& NewPose();
    int32_t Node(int bone) const { return m_Human->m_BoneNodeIndex[bone]; }
    static constexpr uint32_t kNodeCount = 60;

private:
    RecordArena m_Arena;
    kinetra::Human* m_Human = nullptr;
    kinetra::Skeleton* m_Skeleton = nullptr;
    kinetra::SkeletonPose* m_Reference = nullptr;
};

// A human avatar over a HumanFixture: the avatar skeleton is one extra root
// (node 0) above a copy of the human skeleton (human node i is avatar node
// i + 1, same identifiers), its reference pose lifts the human root by
// (0, 0.1, 0). Holds the constant and one Animator's evaluation records;
// `hierarchy` picks a transform pose (true) or a matrix pose.
class AvatarFixture
{
public:
    explicit AvatarFixture(bool hierarchy = true, const HumanProportions& proportions = HumanProportions());
    ~AvatarFixture();
    AvatarFixture(const AvatarFixture&) = delete;
    AvatarFixture& operator=(const AvatarFixture&) = delete;

    HumanFixture body;
    kinetra::memory::KinetraAllocator allocator;
    kinetra::AvatarConstant* constant = nullptr;
    kinetra::AvatarInput* input = nullptr;
    kinetra::AvatarMemory* memory = nullptr;
    kinetra::AvatarWorkspace* workspace = nullptr;
    kinetra::AvatarOutput* output = nullptr;

private:
    RecordArena m_Arena;
};

// An initialised pose whose 52 muscles and finger muscles are spread over
// -0.8..0.8 by a fixed pattern seeded with `seed`.
void FillMusclePose(kinetra::HumanPose& pose, uint32_t seed);
}
