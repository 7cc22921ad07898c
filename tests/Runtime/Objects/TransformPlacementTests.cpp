/*
 * Checks how transforms turn local position, rotation and scale into world matrices, and which
 * change messages they send down a hierarchy. Trees come from MakeListenedTransform, are altered
 * through the setters, and are then compared with glm products, directly multiplied SetTRS
 * matrices or hand-worked values. Messages collect in the shared CallLog, so the tests that
 * compare it clear it after building their tree. Reading a world matrix fills caches and changing
 * a transform invalidates them, so the order of reads and writes inside a test is part of what it
 * checks.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "tests/Runtime/Objects/TransformTestSupport.h"

using Strings = std::vector<std::string>;

namespace
{
// The tolerance is absolute, which suits matrices whose elements stay small; MatchesGlm below
// scales it for long chains. EXPECT_NEAR does not stop the test, so one run reports each element
// that differs.
void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

// The transform's local T x R x S, built by glm from its local values.
glm::mat4 GlmLocal(const Transform& transform)
{
    const Vector3f& p = transform.GetLocalPosition();
    const Quaternionf& q = transform.GetLocalRotation();
    const Vector3f& s = transform.GetLocalScale();
    // The glm::quat constructor takes w first, while Quaternionf is written x, y, z, w throughout
    // these tests.
    glm::mat4 m = glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
    // Multiplying the columns of the rotation puts the scale on the right (R x S), so a point is
    // scaled along its own axes before it is turned. Scaling rows instead would give S x R, which
    // differs as soon as the scale is not uniform.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(p.x, p.y, p.z, 1.0f);
    return m;
}

// World matrices of a chain, root first, as glm multiplies them.
std::vector<glm::mat4> GlmWorlds(const std::vector<Transform*>& chain)
{
    // The chain must list each transform directly after its parent, because the last matrix pushed
    // is taken as the parent's world matrix. The root finds the vector empty and uses its local
    // matrix alone.
    std::vector<glm::mat4> worlds;
    for (const Transform* transform : chain)
        worlds.push_back(worlds.empty() ? GlmLocal(*transform) : worlds.back() * GlmLocal(*transform));
    return worlds;
}

// Relative tolerance: positions along a long chain grow well past 1.
::testing::AssertionResult MatchesGlm(const Matrix4x4f& actual, const glm::mat4& expected)
{
    for (int k = 0; k < 16; ++k)
    {
        // Both matrices are stored by column, so k / 4 picks the column and k % 4 the row. For
        // example k = 13 is column 3, row 1, the y of the position.
        const float want = expected[k / 4][k % 4];
        // Written as a negated <= so that a NaN, which fails every comparison, counts as a
        // mismatch. The allowed error grows with the value: 0.0002 around 0, and 0.02 where 99 is
        // expected.
        if (!(std::fabs(actual.m_Data[k] - want) <= 2e-4f * (1.0f + std::fabs(want))))
            return ::testing::AssertionFailure() << "element " << k << ": " << actual.m_Data[k] << " vs " << want;
    }
    return ::testing::AssertionSuccess();
}
}

// The expected kinds are 0 for a scale within tolerance of one, 1 for a uniform one and 2 for a
// non-uniform one, with 4 added when an odd number of axes is negative. So (-1, 2, 1) gives 2 + 4
// = 6, while the two negatives of (-1, -1, 1) cancel and leave 2. A negative scale never counts as
// uniform here: (-2, -2, -2) is 6, not 5.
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

// The kind returned with a world matrix covers the whole chain, not just the transform asked. The
// child's own scale is mirrored (6 by itself), but under a mirrored parent the two flips cancel
// and 2 remains.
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

// Pins the exact message masks. A listener below the transform that moved gets the same bits plus
// 0x100, which marks the change as inherited.
TEST(TransformPlacement, ChangeMasks)
{
    Transform* parent = MakeListenedTransform("P");
    Transform* child = MakeListenedTransform("C", parent);
    CallLog().clear();

    // The second call sets the value already stored and must stay silent, so the log holds one
    // message per transform instead of two.
    parent->SetLocalPosition(Vector3f(1, 0, 0));
    parent->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(CallLog(), (Strings{"P:OnTransformChanged:0x1", "C:OnTransformChanged:0x101"}));

    CallLog().clear();
    // Scaling is announced with 0xB, which includes the 0x1 that a plain move sends; the child
    // again gets the mask with 0x100 added.
    parent->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(CallLog(), (Strings{"P:OnTransformChanged:0xB", "C:OnTransformChanged:0x10B"}));

    // A child with its own pending change is announced as changed itself.
    CallLog().clear();
    // The deferred rotation contributes 0x2 and sends nothing yet. The parent's move then adds
    // 0x1, so the child is told 0x3 in one message, without the inherited bit 0x100.
    child->SetLocalRotationDeferred(Quaternionf(0, 0.70710677f, 0, 0.70710677f));
    parent->SetLocalPosition(Vector3f(2, 0, 0));
    EXPECT_EQ(CallLog(), (Strings{"P:OnTransformChanged:0x1", "C:OnTransformChanged:0x3"}));
    EXPECT_TRUE(child->GetHasChanged());
    DestroyHierarchy(parent);
}

// A move reaches every descendant in pre-order with the masks a recursion
// gives: along a chain deeper than the walk's own stack, past the gap a
// removed child leaves among its siblings, and through transforms with a
// pending change of their own, above and below the stack's depth; the
// sibling after the chain gets its parent's mask, not the chain's.
TEST(TransformPlacement, AnnouncementReachesADeepTreeInPreOrder)
{
    constexpr int kChain = 150;
    Transform* root = MakeListenedTransform("root");
    std::vector<Transform*> chain;
    // The parent argument is evaluated before push_back adds the new transform, so chain.back() is
    // still the previous link. The first link has to avoid back(), which is undefined on an empty
    // vector.
    for (int i = 0; i < kChain; ++i)
        chain.push_back(MakeListenedTransform(("c" + std::to_string(i)).c_str(), i == 0 ? root : chain.back()));
    // Created between the chain and the sibling, so that taking it out leaves its gap in the
    // middle of the root's children.
    Transform* removed = MakeListenedTransform("removed", root);
    Transform* sibling = MakeListenedTransform("sibling", root);
    Transform* leaf = MakeListenedTransform("leaf", sibling);
    removed->RemoveFromParent(false);
    chain[30]->SetLocalRotationDeferred(Quaternionf(0, 0.70710677f, 0, 0.70710677f));
    chain[100]->SetLocalRotationDeferred(Quaternionf(0, 0.70710677f, 0, 0.70710677f));
    CallLog().clear();

    root->SetLocalPosition(Vector3f(1, 0, 0));

    Strings expected{"root:OnTransformChanged:0x1"};
    // c0 to c29 inherit the root's 0x1 as 0x101. c30 joins its own 0x2 and is announced with 0x3,
    // which c31 to c99 inherit as 0x103. At c100 the inherited bit drops out again for its own
    // change, giving 0x3, and c101 onward return to 0x103.
    for (int i = 0; i < kChain; ++i)
        expected.push_back("c" + std::to_string(i) + ":OnTransformChanged:" +
                           (i == 30 || i == 100 ? "0x3"
                            : i > 30            ? "0x103"
                                                : "0x101"));
    expected.push_back("sibling:OnTransformChanged:0x101");
    expected.push_back("leaf:OnTransformChanged:0x101");
    EXPECT_EQ(CallLog(), expected);
    EXPECT_TRUE(chain.back()->GetHasChanged());
    EXPECT_FALSE(chain.back()->IsWorldMatrixValid());
    // The walk consumes a pending change when it announces it; a bit left behind would be
    // announced a second time by the next flush.
    EXPECT_EQ(chain[30]->GetPendingChanges(), 0u);
    EXPECT_EQ(chain[100]->GetPendingChanges(), 0u);
    EXPECT_FALSE(leaf->IsWorldMatrixValid());
    // No longer among the root's children, this transform would be missed by
    // DestroyHierarchy(root), so it is unlinked and destroyed separately.
    removed->SetParentInternal(nullptr);
    DestroyHierarchy(removed);
    DestroyHierarchy(root);
}

// World matrices of a 200-long chain against glm's products: rotated and
// scaled (uniformly, non-uniformly and mirrored) transforms under a moved
// and scaled root, read leaf first (the chain walk) and then root first
// (each read from the parent's cache), and again after a transform in
// the middle changes: its ancestors keep their matrices, its descendants
// follow it.
TEST(TransformPlacement, DeepChainMatchesGlmAndFollowsAChangeInTheMiddle)
{
    constexpr int kCount = 200;
    // Factors close to 1 keep 200 nested scales in a range floats handle well: 1.01 and 1.02 occur
    // 50 times each and contribute at most about 1.6 and 2.7. The mirrored entry flips the parity
    // at every fourth transform.
    const Vector3f scales[] = {Vector3f(1, 1, 1), Vector3f(1.01f, 1.01f, 1.01f), Vector3f(1.02f, 0.97f, 1.0f),
                               Vector3f(-1, 1, 1)};
    std::vector<Transform*> chain;
    for (int i = 0; i < kCount; ++i)
    {
        chain.push_back(MakeListenedTransform("T", i == 0 ? nullptr : chain.back()));
        const Vector3f position(0.1f * (i % 5), -0.05f * (i % 3), 0.2f);
        const Quaternionf rotation =
            EulerToQuaternion(Vector3f(0.3f * (i % 7), 0.5f, -0.2f * (i % 4)), kRotationOrderZXY);
        chain.back()->SetLocalTRS(position, rotation, i == 0 ? Vector3f(2, 3, 0.5f) : scales[i % 4]);
    }
    chain.front()->SetPosition(Vector3f(4, -1, 2));

    std::vector<glm::mat4> expected = GlmWorlds(chain);
    Matrix4x4f world;
    chain.back()->GetLocalToWorldMatrixCached(world);
    EXPECT_TRUE(MatchesGlm(world, expected.back()));
    // Moving the root invalidates the matrices cached by the leaf read, so the loop below has to
    // compute them again instead of returning earlier results.
    chain.front()->SetLocalPosition(Vector3f(-3, 0.5f, 1));
    expected = GlmWorlds(chain);
    for (int i = 0; i < kCount; ++i)
    {
        chain[i]->GetLocalToWorldMatrixCached(world);
        EXPECT_TRUE(MatchesGlm(world, expected[i])) << "transform " << i;
    }

    constexpr int kMiddle = 120;
    // The loop above left all 200 matrices valid. This change must invalidate 120 to 199 and leave
    // 0 to 119 untouched, which the next loop checks before any read refills the caches.
    chain[kMiddle]->SetLocalRotation(EulerToQuaternion(Vector3f(1.0f, -0.4f, 0.25f), kRotationOrderZXY));
    chain[kMiddle]->SetLocalScale(Vector3f(0.5f, 1.5f, -1.0f));
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(chain[i]->IsWorldMatrixValid(), i < kMiddle) << i;
    expected = GlmWorlds(chain);
    chain.back()->GetLocalToWorldMatrixCached(world);
    EXPECT_TRUE(MatchesGlm(world, expected.back()));
    for (int i = 0; i < kCount; ++i)
    {
        chain[i]->GetLocalToWorldMatrixCached(world);
        EXPECT_TRUE(MatchesGlm(world, expected[i])) << "transform " << i;
    }
    DestroyHierarchy(chain.front());
}

// A root's matrix is its local T x R x S, worked by hand: a quarter turn
// about y, then the scale along each axis.
TEST(TransformPlacement, RootMatrixIsItsLocalTRS)
{
    Transform* root = MakeListenedTransform("R");
    // A quaternion stores half the angle: y = sin 45° and w = cos 45° are both 0.7071, which makes
    // a turn of 90°.
    root->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.70710677f, 0, 0.70710677f), Vector3f(2, 3, 4));
    Matrix4x4f world;
    EXPECT_EQ(root->GetLocalToWorldMatrixCached(world), 2);
    // Columns: x turns to -z (times 2), y stays (times 3), z turns to x
    // (times 4), then the position.
    const float expected[16] = {0, 0, -2, 0, 0, 3, 0, 0, 4, 0, 0, 0, 1, 2, 3, 1};
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(world.m_Data[k], expected[k], 1e-6f) << "element " << k;
    DestroyHierarchy(root);
}

TEST(TransformPlacement, DeferredSettersAndFlush)
{
    Transform* parent = MakeListenedTransform("P");
    Transform* child = MakeListenedTransform("C", parent);
    child->SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    CallLog().clear();

    // Negating all four components describes the same rotation, and a move of 1e-6 is below the
    // tolerance. Both calls must therefore leave the stored values exactly as they were and record
    // nothing.
    child->SetLocalRotationDeferred(Quaternionf(0, -0.6f, 0, -0.8f));
    child->SetLocalPositionDeferred(Vector3f(1e-6f, 0, 0));
    EXPECT_EQ(child->GetPendingChanges(), 0u);
    EXPECT_EQ(child->GetLocalRotation().y, 0.6f);
    EXPECT_EQ(child->GetLocalPosition().x, 0.0f);

    Matrix4x4f before;
    // Fills the cache first, so that the later check on IsWorldMatrixValid shows that deferred
    // setters leave the matrix valid until the flush.
    child->GetLocalToWorldMatrixCached(before);
    child->SetLocalPositionDeferred(Vector3f(0, 3, 0));
    child->SetLocalScaleDeferred(Vector3f(2, 1, 1));
    // The pending mask joins both setters, 0x1 from the position and 0x8 from the scale. The scale
    // kind, by contrast, is updated at once.
    EXPECT_EQ(child->GetPendingChanges(), 0x9u);
    EXPECT_EQ(child->GetScaleKind(), 2);
    EXPECT_TRUE(child->IsWorldMatrixValid());
    EXPECT_TRUE(CallLog().empty());

    // Flushing at the parent reaches the child's pending change. The parent has none of its own,
    // so it sends no message and the child's mask carries no 0x100.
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

    // Worked by hand: (1, 0, 0) doubles to (2, 0, 0), the quarter turn about y takes it to (0, 0,
    // -2), and adding the parent's (1, 2, 3) gives (1, 2, 1).
    const Vector3f world = child->GetPosition();
    EXPECT_TRUE(CompareApproximately(world, Vector3f(1, 2, 1), 1e-5f));
    EXPECT_TRUE(CompareApproximately(parent->InverseTransformPoint(world), Vector3f(1, 0, 0), 1e-5f));
    Matrix4x4f toWorld;
    child->GetLocalToWorldMatrixCached(toWorld);
    EXPECT_TRUE(CompareApproximately(toWorld.MultiplyPoint3(Vector3f(0, 0, 0)), world, 1e-5f));
    EXPECT_TRUE(CompareApproximately(child->GetWorldToLocalMatrix().MultiplyPoint3(world), Vector3f(0, 0, 0), 1e-5f));
    // A direction is turned but neither scaled nor moved: z becomes x with length 1, despite the
    // parent's scale of 2.
    EXPECT_TRUE(CompareApproximately(parent->TransformDirection(Vector3f(0, 0, 1)), Vector3f(1, 0, 0), 1e-5f));

    child->SetPosition(Vector3f(5, 2, 3));
    EXPECT_TRUE(CompareApproximately(child->GetPosition(), Vector3f(5, 2, 3), 1e-5f));

    // An axis scaled to nothing maps back to 0, not to infinity.
    parent->SetLocalScale(Vector3f(0, 1, 1));
    // Relative to the parent the point is (0, 0, 6), which the inverse turn takes to (-6, 0, 0).
    // Dividing by the x scale of 0 would give infinity, so x is the axis that shows the special
    // case.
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
        // The product starts from a default-constructed matrix, which must be the identity. Each
        // local matrix goes on the right, so the result reads root first.
        expected *= local;
    }
    for (Transform* transform : chain)
        EXPECT_FALSE(transform->IsWorldMatrixValid());

    Matrix4x4f actual;
    chain.back()->GetLocalToWorldMatrixCached(actual);
    ExpectMatrixNear(actual, expected, 1e-4f);
    // One read of the leaf caches the 32 transforms nearest to it, 8 to 39; the top eight are
    // computed on the way but stay invalid.
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(chain[i]->IsWorldMatrixValid(), i >= kCount - 32) << i;

    // Cached ancestors serve the next read.
    Matrix4x4f middle;
    // Transform 20 lies in the cached range, so this read checks a matrix stored by the leaf's
    // walk against the product of locals 0 to 20.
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
