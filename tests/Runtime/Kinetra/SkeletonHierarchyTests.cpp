/*
 * Checks how poses move between local space, relative to the parent, and global space, both as
 * translation-rotation-scale transforms and as affine matrices. Small hierarchies have results
 * worked out by hand; a 60-node one is compared with independent double-precision products. Whole
 * passes go through nodes in index order, with parents stored before their children. Chain
 * functions write just the nodes from a up to b and read the parent above b from the global pose,
 * so that parent must already be current. Marker values in the output poses reveal any write
 * outside the chain. Poses, matrices and skeletons are built in a per-test arena.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Kinetra/Skeleton/SkeletonHierarchy.h"
#include "tests/Runtime/Kinetra/PoseExpectations.h"
#include "tests/support/Kinetra/HumanFixture.h"

using namespace kinetra;
using kinetra_test::BuildMatrixPose;
using kinetra_test::BuildPose;
using kinetra_test::BuildSkeleton;
using kinetra_test::ExpectNear4;
using kinetra_test::RecordArena;

namespace
{

xform MakeX(float4 t, float4 q, float4 s = {1, 1, 1, 1})
{
    xform x;
    x.t = t;
    x.q = q;
    x.s = s;
    return x;
}

const float kQuarter = 1.5707963f;

// A 4x4 affine matrix in double precision, column-major, built from the
// transform by the textbook rotation matrix: the independent reference for
// the 60-node hierarchy.
struct Mat4
{
    // ToMat4 relies on these zeros for the bottom row of its first three columns, which it does
    // not write.
    double m[4][4] = {}; // m[column][row]
};

Mat4 ToMat4(const xform& x)
{
    const double qx = x.q.x, qy = x.q.y, qz = x.q.z, qw = x.q.w;
    // Each inner list is a column, the image of one axis, and the formula needs a unit quaternion.
    // A quarter turn about z gives a first column of (0, 1, 0), so x goes to y.
    const double r[3][3] = {{1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy + qw * qz), 2 * (qx * qz - qw * qy)},
                            {2 * (qx * qy - qw * qz), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz + qw * qx)},
                            {2 * (qx * qz + qw * qy), 2 * (qy * qz - qw * qx), 1 - 2 * (qx * qx + qy * qy)}};
    // Scale multiplies whole columns, which means a point is scaled first, then rotated, then
    // translated.
    const double s[3] = {x.s.x, x.s.y, x.s.z};
    Mat4 out;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            out.m[c][row] = r[c][row] * s[c];
    out.m[3][0] = x.t.x;
    out.m[3][1] = x.t.y;
    out.m[3][2] = x.t.z;
    out.m[3][3] = 1;
    return out;
}

// Returns a x b, which applies b first, so a parent's global matrix goes on the left and the
// child's local one on the right.
Mat4 Multiply(const Mat4& a, const Mat4& b)
{
    Mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k][row] * b.m[c][k];
            out.m[c][row] = sum;
        }
    return out;
}
}

TEST(SkeletonHierarchy, ScaledRotatedParentAndBack)
{
    RecordArena arena;
    Skeleton* skeleton = BuildSkeleton(arena, {-1, 0});
    const xform parent = MakeX({1, 2, 3, 0}, QuatFromAxisAngle(0, 0, 1, kQuarter), {2, 2, 2, 1});
    const xform child = MakeX({1, 0, 0, 0}, QuatFromAxisAngle(1, 0, 0, kQuarter));
    SkeletonPose* local = BuildPose(arena, {parent, child});
    SkeletonPose* global = BuildPose(arena, std::vector<xform>(2));
    LocalToGlobal(*skeleton, *local, *global);
    const xform& g = global->m_Transforms.Get()[1];
    // The child's (1, 0, 0) is doubled to (2, 0, 0), turned to (0, 2, 0) and moved by (1, 2, 3),
    // giving (1, 4, 3).
    ExpectNear4(g.t, {1, 4, 3, 0}, 1e-5f, "child position");
    // Parent times child gives four equal halves; the reversed order would make y negative, so
    // this catches swapped operands.
    ExpectNear4(g.q, {0.5f, 0.5f, 0.5f, 0.5f}, 1e-5f, "child rotation");
    ExpectNear4(g.s, {2, 2, 2, 1}, 0, "child scale");

    SkeletonPose* back = BuildPose(arena, std::vector<xform>(2));
    // The chain from 1 to 0 includes both ends. Node 0 has no parent to remove, so its global
    // transform is its local one.
    GlobalToLocalChain(*skeleton, *global, *back, 1, 0);
    ExpectNear4(back->m_Transforms.Get()[1].t, {1, 0, 0, 0}, 1e-5f, "local position");
    kinetra_test::ExpectRotation(back->m_Transforms.Get()[1].q, child.q, 1e-5f, "rotation");
    ExpectNear4(back->m_Transforms.Get()[1].s, {1, 1, 1, 1}, 1e-6f, "local scale");
    ExpectNear4(back->m_Transforms.Get()[0].t, parent.t, 0, "root copied");

    // The matrix forms give the same.
    SkeletonMatrixPose* localM = BuildMatrixPose(arena, 2);
    SkeletonMatrixPose* globalM = BuildMatrixPose(arena, 2);
    PoseToMatrices(*local, *localM);
    LocalToGlobalMatrices(*skeleton, *localM, *globalM);
    // The transform result, already checked above, serves as the reference for the matrix pass.
    const affineX expected = XformToMatrix(g);
    const affineX& m = globalM->m_Matrices.Get()[1];
    ExpectNear4(m.x, expected.x, 1e-5f, "x column");
    ExpectNear4(m.y, expected.y, 1e-5f, "y column");
    ExpectNear4(m.z, expected.z, 1e-5f, "z column");
    ExpectNear4(m.t, {1, 4, 3, 0}, 1e-5f, "translation");
    SkeletonMatrixPose* backM = BuildMatrixPose(arena, 2);
    // Only node 1 is written, but the global matrix of node 0 is still read as its parent.
    GlobalToLocalChainMatrices(*skeleton, *globalM, *backM, 1, 1);
    const affineX childM = XformToMatrix(child);
    ExpectNear4(backM->m_Matrices.Get()[1].y, childM.y, 1e-5f, "local y column");
    ExpectNear4(backM->m_Matrices.Get()[1].t, childM.t, 1e-5f, "local translation");
}

TEST(SkeletonHierarchy, ChainsTouchOnlyTheirNodesAndUseTheStoredParent)
{
    // 0 - 1 - 2 - 3, and 4 under 1.
    RecordArena arena;
    Skeleton* skeleton = BuildSkeleton(arena, {-1, 0, 1, 2, 1});
    std::vector<xform> transforms(5);
    for (int i = 0; i < 5; ++i)
        transforms[size_t(i)].t = {1, float(i), 0, 0};
    SkeletonPose* local = BuildPose(arena, transforms);
    // A position far from any real result shows both kinds of mistake: a node written that should
    // not be, and a parent recomputed that should be read as stored.
    const xform marker = MakeX({100, 100, 100, 0}, {0, 0, 0, 1});
    SkeletonPose* global = BuildPose(arena, std::vector<xform>(5, marker));

    // Chain 3 up to 2: node 2 from the stale stored global of node 1.
    LocalToGlobalChain(*skeleton, *local, *global, 3, 2);
    const xform* g = global->m_Transforms.Get();
    // The stored parent at 100 is used as is: 100 + (1, 2, 0) gives (101, 102, 100), and node 3
    // adds (1, 3, 0) to that. A recomputed node 1 would have put node 2 at (3, 3, 0).
    ExpectNear4(g[2].t, {101, 102, 100, 0}, 0, "node 2 under the stale node 1");
    ExpectNear4(g[3].t, {102, 105, 100, 0}, 0, "node 3");
    for (int untouched : {0, 1, 4})
        ExpectNear4(g[untouched].t, marker.t, 0, "outside the chain");

    // b not an ancestor of a: up to the root.
    SkeletonPose* full = BuildPose(arena, std::vector<xform>(5, marker));
    LocalToGlobalChain(*skeleton, *local, *full, 3, 4);
    // Walking 3, 2, 1, 0 never meets node 4, so the root is included and no marker is read: x is 4
    // x 1 and y is 0 + 1 + 2 + 3 = 6.
    ExpectNear4(full->m_Transforms.Get()[3].t, {4, 6, 0, 0}, 0, "whole chain");
    ExpectNear4(full->m_Transforms.Get()[4].t, marker.t, 0, "sibling untouched");

    // Global to local of (a, a) writes only a; of the root copies.
    SkeletonPose* back = BuildPose(arena, std::vector<xform>(5, marker));
    GlobalToLocalChain(*skeleton, *full, *back, 2, 2);
    // Node 2 is at (3, 3, 0) and its parent at (2, 1, 0) in global space; the difference is the
    // local (1, 2, 0).
    ExpectNear4(back->m_Transforms.Get()[2].t, {1, 2, 0, 0}, 1e-6f, "node 2");
    ExpectNear4(back->m_Transforms.Get()[1].t, marker.t, 0, "node 1 untouched");
    GlobalToLocalChain(*skeleton, *full, *back, 0, 0);
    ExpectNear4(back->m_Transforms.Get()[0].t, full->m_Transforms.Get()[0].t, 0, "root");

    // Rotation chains leave t and s of the written pose alone.
    std::vector<xform> turned(5);
    for (auto& x : turned)
        x.q = QuatFromAxisAngle(0, 0, 1, 0.3f);
    SkeletonPose* turnedLocal = BuildPose(arena, turned);
    SkeletonPose* rotations = BuildPose(arena, std::vector<xform>(5, marker));
    // Four nodes of 0.3 radians about the same axis add up to 1.2 at node 3.
    LocalToGlobalRotationChain(*skeleton, *turnedLocal, *rotations, 3, 0);
    kinetra_test::ExpectRotation(rotations->m_Transforms.Get()[3].q, QuatFromAxisAngle(0, 0, 1, 1.2f), 1e-5f,
                                 "rotation");
    ExpectNear4(rotations->m_Transforms.Get()[3].t, marker.t, 0, "translation kept");
    SkeletonPose* rotationsBack = BuildPose(arena, std::vector<xform>(5, marker));
    GlobalToLocalRotationChain(*skeleton, *rotations, *rotationsBack, 3, 1);
    kinetra_test::ExpectRotation(rotationsBack->m_Transforms.Get()[2].q, turned[2].q, 1e-5f, "rotation");
    // Node 0 is read as the parent of node 1 but not written; if it were, it would hold the 0.3
    // turn instead of the marker's identity.
    ExpectNear4(rotationsBack->m_Transforms.Get()[0].q, marker.q, 0, "stops at b");
}

TEST(SkeletonHierarchy, CopiesAndIndexedCopies)
{
    RecordArena arena;
    std::vector<xform> three(3), five(5);
    for (int i = 0; i < 3; ++i)
        three[size_t(i)].t = {float(i + 1), 0, 0, 0};
    SkeletonPose* small = BuildPose(arena, three);
    SkeletonPose* large = BuildPose(arena, five);
    // The source has fewer nodes than the target, so nodes 0 to 2 are copied and nodes 3 and 4
    // keep their values.
    CopyPose(*small, *large);
    EXPECT_EQ(large->m_Transforms.Get()[2].t.x, 3);
    EXPECT_EQ(large->m_Transforms.Get()[3].t.x, 0);
    // The entry at a source index names the target node, and -1 drops that source node. Source 0
    // (x = 1) lands in node 4, source 2 (x = 3) in node 0, and source 1 (x = 2) nowhere, which
    // leaves node 1 at 0.
    const int32_t map[3] = {4, -1, 0};
    SkeletonPose* target = BuildPose(arena, five);
    CopyPoseByIndex(*small, *target, 3, map);
    EXPECT_EQ(target->m_Transforms.Get()[4].t.x, 1);
    EXPECT_EQ(target->m_Transforms.Get()[0].t.x, 3);
    EXPECT_EQ(target->m_Transforms.Get()[1].t.x, 0);
    SkeletonMatrixPose* matrices = BuildMatrixPose(arena, 5);
    PoseToMatricesByIndex(*small, *matrices, 3, map);
    EXPECT_EQ(matrices->m_Matrices.Get()[4].t.x, 1);
    EXPECT_EQ(matrices->m_Matrices.Get()[0].t.x, 3);
}

TEST(SkeletonHierarchy, SingularParentMatrixCountsAsIdentity)
{
    RecordArena arena;
    Skeleton* skeleton = BuildSkeleton(arena, {-1, 0});
    SkeletonMatrixPose* global = BuildMatrixPose(arena, 2);
    affineX* m = global->m_Matrices.Get();
    // A zero scale makes all three axis columns zero, so this parent's linear part has no inverse.
    m[0] = XformToMatrix(MakeX({1, 2, 3, 0}, QuatFromAxisAngle(0, 1, 0, 0.4f), {0, 0, 0, 1}));
    m[1] = XformToMatrix(MakeX({5, 7, 9, 0}, QuatFromAxisAngle(1, 0, 0, 0.7f), {1, 2, 3, 1}));
    SkeletonMatrixPose* local = BuildMatrixPose(arena, 2);
    GlobalToLocalChainMatrices(*skeleton, *global, *local, 1, 1);
    const affineX& l = local->m_Matrices.Get()[1];
    // With the parent's linear part taken as identity, the child's axes pass through unchanged,
    // hence the tolerance of 0. The parent's position is still subtracted: (5, 7, 9) - (1, 2, 3) =
    // (4, 5, 6).
    ExpectNear4(l.x, m[1].x, 0, "x");
    ExpectNear4(l.z, m[1].z, 0, "z");
    ExpectNear4(l.t, {4, 5, 6, 0}, 0, "translation relative");
}

TEST(SkeletonHierarchy, MatrixBackToTransform)
{
    // A matrix holds rotation and scale combined. With positive scales, the length of each column
    // gives its scale back, and three different values would expose mixed-up axes.
    const xform x = MakeX({1, -2, 3, 0}, QuatNormalize({0.3f, -0.5f, 0.2f, 0.8f}), {1.5f, 0.5f, 2, 1});
    const xform back = MatrixToXform(XformToMatrix(x));
    ExpectNear4(back.t, x.t, 1e-6f, "t");
    kinetra_test::ExpectRotation(back.q, x.q, 1e-5f, "rotation");
    ExpectNear4(back.s, x.s, 1e-5f, "s");
}

// 60 nodes, each parented to a random earlier node, random rotations,
// translations and uniform scales: the global pose against double-precision
// 4x4 products, then back to the local pose.
TEST(SkeletonHierarchy, SixtyNodeHierarchyAgainstMatrixProducts)
{
    RecordArena arena;
    // The fixed seed makes runs repeatable with one standard library, but the float distribution
    // may differ in another, so the tolerances must not be tuned to particular numbers.
    std::mt19937 random(113);
    std::uniform_real_distribution<float> unit(-1, 1);
    const int count = 60;
    std::vector<int32_t> parents(count, -1);
    std::vector<xform> local(count);
    for (int i = 0; i < count; ++i)
    {
        // A parent index below i keeps parents ahead of children, as the single forward pass and
        // the reference loop need. Node 0 is skipped because it is the root and a remainder by 0
        // is undefined.
        if (i > 0)
            parents[size_t(i)] = int32_t(random() % uint32_t(i));
        local[size_t(i)].t = {unit(random), unit(random), unit(random), 0};
        // Adding 1.5 keeps w at 0.5 or more, so the quaternion cannot be close to zero length when
        // it is normalised.
        local[size_t(i)].q = QuatNormalize({unit(random), unit(random), unit(random), unit(random) + 1.5f});
        // Maps -1 to 0.8 and 1 to 1.0. The scale is uniform because rotated non-uniform scales can
        // combine into shear, which a transform cannot hold but a matrix can.
        const float s = 0.8f + 0.2f * (unit(random) + 1) * 0.5f;
        local[size_t(i)].s = {s, s, s, 1};
    }
    Skeleton* skeleton = BuildSkeleton(arena, parents);
    SkeletonPose* localPose = BuildPose(arena, local);
    SkeletonPose* globalPose = BuildPose(arena, std::vector<xform>(count));
    LocalToGlobal(*skeleton, *localPose, *globalPose);

    std::vector<Mat4> reference(count);
    // The parent's reference matrix is already finished when a child needs it, since its index is
    // smaller.
    for (int i = 0; i < count; ++i)
        reference[size_t(i)] = parents[size_t(i)] < 0
                                   ? ToMat4(local[size_t(i)])
                                   : Multiply(reference[size_t(parents[size_t(i)])], ToMat4(local[size_t(i)]));
    SkeletonMatrixPose* localM = BuildMatrixPose(arena, count);
    SkeletonMatrixPose* globalM = BuildMatrixPose(arena, count);
    PoseToMatrices(*localPose, *localM);
    LocalToGlobalMatrices(*skeleton, *localM, *globalM);
    for (int i = 0; i < count; ++i)
    {
        // Comparing as matrices avoids the sign ambiguity of quaternions, where q and -q are the
        // same rotation.
        const Mat4 ours = ToMat4(globalPose->m_Transforms.Get()[i]);
        const affineX& matrix = globalM->m_Matrices.Get()[i];
        // The affine matrix stores four columns without a bottom row, so three rows are compared.
        const float4* columns[4] = {&matrix.x, &matrix.y, &matrix.z, &matrix.t};
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 3; ++row)
            {
                const float lane = row == 0 ? columns[c]->x : row == 1 ? columns[c]->y : columns[c]->z;
                EXPECT_NEAR(ours.m[c][row], reference[size_t(i)].m[c][row], 2e-4) << "node " << i;
                EXPECT_NEAR(lane, reference[size_t(i)].m[c][row], 2e-4) << "matrix node " << i;
            }
    }

    // Every node back to local, one chain each, and through matrices.
    SkeletonPose* back = BuildPose(arena, std::vector<xform>(count));
    SkeletonMatrixPose* backM = BuildMatrixPose(arena, count);
    // Each call writes a single node and reads parents from the global pose, not from the output,
    // so the order of the loop does not affect the result.
    for (int i = count - 1; i >= 0; --i)
    {
        GlobalToLocalChain(*skeleton, *globalPose, *back, i, i);
        GlobalToLocalChainMatrices(*skeleton, *globalM, *backM, i, i);
    }
    for (int i = 0; i < count; ++i)
    {
        const xform& b = back->m_Transforms.Get()[i];
        ExpectNear4(b.t, local[size_t(i)].t, 2e-4f, "local t");
        kinetra_test::ExpectRotation(b.q, local[size_t(i)].q, 2e-4f, "rotation");
        ExpectNear4(b.s, local[size_t(i)].s, 2e-4f, "local s");
        const affineX expected = XformToMatrix(local[size_t(i)]);
        ExpectNear4(backM->m_Matrices.Get()[i].x, expected.x, 5e-4f, "local matrix x");
        ExpectNear4(backM->m_Matrices.Get()[i].t, expected.t, 5e-4f, "local matrix t");
    }

    // Up to a node: the same globals there, nothing written after it.
    SkeletonPose* prefix = BuildPose(arena, std::vector<xform>(count));
    // The limit is inclusive: nodes 0 to 29 match the full pass exactly, with tolerance 0, and
    // from node 30 on the pose keeps its initial zero positions.
    LocalToGlobalUpTo(*skeleton, *localPose, *prefix, 29);
    for (int i = 0; i < count; ++i)
        ExpectNear4(prefix->m_Transforms.Get()[i].t, i <= 29 ? globalPose->m_Transforms.Get()[i].t : float4(), 0,
                    "prefix");

    // A chain from a leaf to the root equals the whole pass on its nodes.
    SkeletonPose* chain = BuildPose(arena, std::vector<xform>(count));
    LocalToGlobalChain(*skeleton, *localPose, *chain, count - 1, 0);
    // The last node is a leaf because parents have smaller indices. The walk follows the same
    // parents as the chain and stops after the root, whose parent is -1.
    for (int32_t k = count - 1; k >= 0; k = parents[size_t(k)])
        ExpectNear4(chain->m_Transforms.Get()[k].t, globalPose->m_Transforms.Get()[k].t, 1e-5f, "chain");
}
