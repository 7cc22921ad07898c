#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/Runtime/Objects/TransformTestSupport.h"

using Strings = std::vector<std::string>;

namespace
{
void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}
}

TEST(TransformPlacement, ScaleKinds)
{
    struct Case
    {
        Vector3f scale;
        int kind;
    };
    Transform* transform = MakeListenedTransform("S");
    for (const Case& test : {Case{{1, 1, 1.00005f}, 0}, Case{{2, 2, 2}, 1}, Case{{1, 2, 1}, 2}, Case{{-1, 2, 1}, 6},
                             Case{{-2, -2, -2}, 6}, Case{{-1, -1, 1}, 2}})
    {
        transform->SetLocalScale(test.scale);
        EXPECT_EQ(transform->GetScaleKind(), test.kind) << test.scale.x << " " << test.scale.y << " " << test.scale.z;
    }
    DestroyHierarchy(transform);
}

TEST(TransformPlacement, MirroredParentAndChildGiveEvenParity)
{
    Transform* parent = MakeListenedTransform("P");
    Transform* child = MakeListenedTransform("C", parent);
    parent->SetLocalScale(Vector3f(-1, 2, 1));
    child->SetLocalScale(Vector3f(-1, 2, 1));
    Matrix4x4f world;
    EXPECT_EQ(parent->GetLocalToWorldMatrixCached(world), 6);
    EXPECT_EQ(child->GetLocalToWorldMatrixCached(world), 2);
    DestroyHierarchy(parent);
}

TEST(TransformPlacement, ChangeMasks)
{
    Transform* parent = MakeListenedTransform("P");
    Transform* child = MakeListenedTransform("C", parent);
    CallLog().clear();

    parent->SetLocalPosition(Vector3f(1, 0, 0));
    parent->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(CallLog(), (Strings{"P:OnTransformChanged:0x1", "C:OnTransformChanged:0x101"}));

    CallLog().clear();
    parent->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(CallLog(), (Strings{"P:OnTransformChanged:0xB", "C:OnTransformChanged:0x10B"}));

    // A child with its own pending change is announced as changed itself.
    CallLog().clear();
    child->SetLocalRotationDeferred(Quaternionf(0, 0.70710677f, 0, 0.70710677f));
    parent->SetLocalPosition(Vector3f(2, 0, 0));
    EXPECT_EQ(CallLog(), (Strings{"P:OnTransformChanged:0x1", "C:OnTransformChanged:0x3"}));
    EXPECT_TRUE(child->GetHasChanged());
    DestroyHierarchy(parent);
}

TEST(TransformPlacement, DeferredSettersAndFlush)
{
    Transform* parent = MakeListenedTransform("P");
    Transform* child = MakeListenedTransform("C", parent);
    child->SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    CallLog().clear();

    child->SetLocalRotationDeferred(Quaternionf(0, -0.6f, 0, -0.8f));
    child->SetLocalPositionDeferred(Vector3f(1e-6f, 0, 0));
    EXPECT_EQ(child->GetPendingChanges(), 0u);
    EXPECT_EQ(child->GetLocalRotation().y, 0.6f);
    EXPECT_EQ(child->GetLocalPosition().x, 0.0f);

    Matrix4x4f before;
    child->GetLocalToWorldMatrixCached(before);
    child->SetLocalPositionDeferred(Vector3f(0, 3, 0));
    child->SetLocalScaleDeferred(Vector3f(2, 1, 1));
    EXPECT_EQ(child->GetPendingChanges(), 0x9u);
    EXPECT_EQ(child->GetScaleKind(), 2);
    EXPECT_TRUE(child->IsWorldMatrixValid());
    EXPECT_TRUE(CallLog().empty());

    parent->FlushPendingChanges();
    EXPECT_EQ(CallLog(), (Strings{"C:OnTransformChanged:0x9"}));
    EXPECT_EQ(child->GetPendingChanges(), 0u);
    EXPECT_FALSE(child->IsWorldMatrixValid());
    DestroyHierarchy(parent);
}

TEST(TransformPlacement, EulerAnglesWrapIntoPositiveRange)
{
    Transform* transform = MakeListenedTransform("E");
    transform->SetLocalEulerAngles(Vector3f(0, -90, 0));
    EXPECT_NEAR(transform->GetLocalEulerAngles().y, 270.0f, 1e-3f);
    DestroyHierarchy(transform);
}

TEST(TransformPlacement, PointConversions)
{
    Transform* parent = MakeListenedTransform("P");
    Transform* child = MakeListenedTransform("C", parent);
    parent->SetLocalPosition(Vector3f(1, 2, 3));
    parent->SetLocalEulerAngles(Vector3f(0, 90, 0));
    parent->SetLocalScale(Vector3f(2, 2, 2));
    child->SetLocalPosition(Vector3f(1, 0, 0));

    const Vector3f world = child->GetPosition();
    EXPECT_TRUE(CompareApproximately(world, Vector3f(1, 2, 1), 1e-5f));
    EXPECT_TRUE(CompareApproximately(parent->InverseTransformPoint(world), Vector3f(1, 0, 0), 1e-5f));
    Matrix4x4f toWorld;
    child->GetLocalToWorldMatrixCached(toWorld);
    EXPECT_TRUE(CompareApproximately(toWorld.MultiplyPoint3(Vector3f(0, 0, 0)), world, 1e-5f));
    EXPECT_TRUE(CompareApproximately(child->GetWorldToLocalMatrix().MultiplyPoint3(world), Vector3f(0, 0, 0), 1e-5f));
    EXPECT_TRUE(CompareApproximately(parent->TransformDirection(Vector3f(0, 0, 1)), Vector3f(1, 0, 0), 1e-5f));

    child->SetPosition(Vector3f(5, 2, 3));
    EXPECT_TRUE(CompareApproximately(child->GetPosition(), Vector3f(5, 2, 3), 1e-5f));

    // An axis scaled to nothing maps back to 0, not to infinity.
    parent->SetLocalScale(Vector3f(0, 1, 1));
    const Vector3f local = parent->InverseTransformPoint(Vector3f(1, 2, 9));
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_TRUE(std::isfinite(local.y) && std::isfinite(local.z));
    DestroyHierarchy(parent);
}

TEST(TransformPlacement, ChainOfFortyMatchesDirectProductAndCachesNearest32)
{
    constexpr int kCount = 40;
    std::vector<Transform*> chain;
    Matrix4x4f expected;
    for (int i = 0; i < kCount; ++i)
    {
        chain.push_back(MakeListenedTransform("T", i == 0 ? nullptr : chain.back()));
        const Vector3f position(0.1f * i, -0.05f * i, 0.2f);
        const Quaternionf rotation = EulerToQuaternion(Vector3f(0.01f * i, 0.03f, -0.02f * i), kRotationOrderZXY);
        const Vector3f scale = i % 7 == 3 ? Vector3f(1.02f, 0.98f, 1.0f) : Vector3f(1, 1, 1);
        chain.back()->SetLocalTRS(position, rotation, scale);
        Matrix4x4f local;
        local.SetTRS(chain.back()->GetLocalPosition(), chain.back()->GetLocalRotation(), scale);
        expected *= local;
    }
    for (Transform* transform : chain)
        EXPECT_FALSE(transform->IsWorldMatrixValid());

    Matrix4x4f actual;
    chain.back()->GetLocalToWorldMatrixCached(actual);
    ExpectMatrixNear(actual, expected, 1e-4f);
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(chain[i]->IsWorldMatrixValid(), i >= kCount - 32) << i;

    // Cached ancestors serve the next read.
    Matrix4x4f middle;
    chain[20]->GetLocalToWorldMatrixCached(middle);
    Matrix4x4f direct;
    for (int i = 0; i <= 20; ++i)
    {
        Matrix4x4f local;
        local.SetTRS(chain[i]->GetLocalPosition(), chain[i]->GetLocalRotation(), chain[i]->GetLocalScale());
        direct *= local;
    }
    ExpectMatrixNear(middle, direct, 1e-4f);
    DestroyHierarchy(chain.front());
}
