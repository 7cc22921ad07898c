// The avatar tests' chain: a real avatar constant of three nodes (the
// root, "Hip" and "Knee" below it) over records the chain owns, with plain
// 4x4 arithmetic in doubles that the engine's matrices are held to, and a
// fixture that plays a hip turn on a stripped Animator of the chain.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "Runtime/Animation/AnimationClipPlayable.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "tests/Runtime/Animator/AnimatorTestSupport.h"

// Row-major 4x4 in doubles: the reference the engine's matrices are held to.
typedef std::array<double, 16> Mat;
inline Mat Multiply(const Mat& a, const Mat& b)
{
    Mat r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[size_t(i * 4 + j)] += a[size_t(i * 4 + k)] * b[size_t(k * 4 + j)];
    return r;
}
inline Mat Trs(Vector3f t, Quaternionf q, Vector3f s)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                         2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                         2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
    return Mat{r[0] * s.x, r[1] * s.y, r[2] * s.z, t.x, r[3] * s.x, r[4] * s.y, r[5] * s.z, t.y,
               r[6] * s.x, r[7] * s.y, r[8] * s.z, t.z, 0,          0,          0,          1};
}
// The inverse of a rotation and translation.
inline Mat InverseRigid(const Mat& m)
{
    Mat r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[size_t(i * 4 + j)] = m[size_t(j * 4 + i)];
    for (int i = 0; i < 3; ++i)
        r[size_t(i * 4 + 3)] = -(r[size_t(i * 4)] * m[3] + r[size_t(i * 4 + 1)] * m[7] + r[size_t(i * 4 + 2)] * m[11]);
    r[15] = 1;
    return r;
}
inline void ExpectMatrix(const Matrix4x4f& actual, const Mat& expected, const char* what)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual.Get(row, column), expected[size_t(row * 4 + column)], 1e-5)
                << what << " [" << row << "][" << column << "]";
}

inline Quaternionf About(Vector3f axis, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half));
}

// A chain of three nodes: the root, "Hip" below it and "Knee" below that,
// in a real avatar constant over records the chain owns.
struct ChainAvatar
{
    kinetra::SkeletonNodePose defaultPose[3];
    kinetra::memory::KinetraAllocator allocator;
    kinetra::SkeletonNode nodes[3];
    uint32_t ids[3] = {0u, Crc("Hip"), Crc("Hip/Knee")};
    uint32_t names[3] = {0u, Crc("Hip"), Crc("Knee")};
    kinetra::Skeleton skeleton;
    kinetra::xform transforms[3];
    kinetra::SkeletonPose pose;
    kinetra::AvatarConstant* constant = nullptr;

    ChainAvatar()
    {
        defaultPose[0].position = Vector3f(1, 0, 0);
        defaultPose[0].rotation = About(Vector3f(0, 0, 1), 90);
        defaultPose[1].position = Vector3f(0, 2, 0);
        defaultPose[1].rotation = About(Vector3f(1, 0, 0), 30);
        defaultPose[1].scale = Vector3f(1, 2, 1);
        defaultPose[2].position = Vector3f(0, 0, 3);
        defaultPose[2].rotation = About(Vector3f(0, 1, 0), -45);
        for (int i = 0; i < 3; ++i)
        {
            nodes[i].m_ParentIndex = i - 1;
            const kinetra::SkeletonNodePose& p = defaultPose[i];
            transforms[i].t = {p.position.x, p.position.y, p.position.z, 0};
            transforms[i].q = {p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w};
            transforms[i].s = {p.scale.x, p.scale.y, p.scale.z, 1};
        }
        skeleton.m_NodeCount = 3;
        skeleton.m_Nodes.Set(nodes);
        skeleton.m_NodeIDs.Set(ids);
        pose.m_Count = 3;
        pose.m_Transforms.Set(transforms);
        constant =
            kinetra::CreateAvatarConstant(&skeleton, &pose, nullptr, nullptr, nullptr, -1, kinetra::xform(), allocator);
        constant->m_NodeNameIDs.count = 3;
        constant->m_NodeNameIDs.data.Set(names);
    }
    ~ChainAvatar() { kinetra::DestroyAvatarConstant(constant, allocator); }
    ChainAvatar(const ChainAvatar&) = delete;
    ChainAvatar& operator=(const ChainAvatar&) = delete;

    Mat Global(size_t node) const
    {
        Mat m = Trs(defaultPose[0].position, defaultPose[0].rotation, defaultPose[0].scale);
        for (size_t i = 1; i <= node; ++i)
            m = Multiply(m, Trs(defaultPose[i].position, defaultPose[i].rotation, defaultPose[i].scale));
        return m;
    }
};

struct AvatarFixture : ::testing::Test
{
    ChainAvatar chain;
    TestAvatar* avatar = nullptr;
    Transform* root = nullptr;
    void SetUp() override
    {
        avatar =
            dynamic_cast<TestAvatar*>(Object::Produce(Avatar::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        avatar->SetName("Chain");
        avatar->SetConstant(chain.constant);
        root = MakeNode("Root", nullptr);
    }
    void TearDown() override
    {
        DestroyNodes(root);
        DestroySingleObject(avatar);
    }
    Animator* StrippedAnimator()
    {
        Animator* animator = AddAnimator(root, avatar);
        animator->SetHasTransformHierarchy(false);
        animator->RebuildBindings();
        return animator;
    }
    // "Hip" turns to 90 degrees about x over two seconds.
    static Quaternionf HipTurnEnd() { return About(Vector3f(1, 0, 0), 90); }
    static ClipPtr HipTurnClip()
    {
        BoundCurve turn{RotationBinding("Hip"), {}};
        const Quaternionf end = HipTurnEnd();
        for (int i = 0; i < 4; ++i)
            turn.components.push_back(LinearKeys{{{0, i == 3 ? 1.0f : 0.0f}, {2, end[i]}}});
        return MakeLinearClip("Turn", {turn}, 2, false);
    }
    // The clip played by a stripped Animator on the root, one second in.
    Animator* PlayOnAStrippedAnimator(AnimationClipPlayable& node, const ClipPtr& clip)
    {
        node.SetClip(clip.get());
        Animator* animator = AddAnimator(root, avatar);
        animator->SetHasTransformHierarchy(false);
        animator->Play(&node);
        StepFrame(1.0f);
        return animator;
    }
};
