// A GameObject's renderer bounds in its own transform's space.
#include "Runtime/Camera/Culling/RendererLocalBounds.h"
#include "Runtime/Core/Math/EulerAngles.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "tests/Runtime/Renderers/RendererTestSupport.h"

namespace
{
class RendererLocalBoundsTest : public RendererTest
{
protected:
    static Transform& TransformOf(Kovex::GameObject* gameObject)
    {
        return *dynamic_cast<Transform*>(gameObject->GetTransform());
    }
    // With a null mesh the MeshFilter is left without one, which gives the renderer the empty box
    // that the first test needs.
    Kovex::GameObject* MakeDrawn(Mesh* mesh)
    {
        Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
        if (mesh != nullptr)
            Get<MeshFilter>(gameObject)->SetSharedMesh(mesh->GetInstanceID());
        return gameObject;
    }
    static void ExpectNear(const Vector3f& a, const Vector3f& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
};

TEST_F(RendererLocalBoundsTest, NoRendererOrAnEmptyBoxGivesNothing)
{
    // The box starts away from zero so that the check after the call proves a failing call resets
    // it, and does not merely leave it alone.
    AABB out(Vector3f(5, 5, 5), Vector3f(5, 5, 5));
    EXPECT_FALSE(GetRendererLocalBounds(*MakeGameObject({"MeshFilter"}), out));
    EXPECT_EQ(out, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));

    out = AABB(Vector3f(5, 5, 5), Vector3f(5, 5, 5));
    EXPECT_FALSE(GetRendererLocalBounds(*MakeDrawn(nullptr), out));
    EXPECT_EQ(out, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
}

TEST_F(RendererLocalBoundsTest, BoundsStayInTheTransformsSpaceAndFollowAStaticBatchRoot)
{
    // The vertices span 0 to 2, 0 to 4 and 0 to 6, so both the centre and the extent are (1, 2,
    // 3).
    Mesh* mesh = MakeMesh({{0, 0, 0}, {2, 0, 0}, {0, 4, 6}}, {{0, 1, 2}});
    Kovex::GameObject* gameObject = MakeDrawn(mesh);
    Transform& transform = TransformOf(gameObject);
    transform.SetLocalScale(Vector3f(2, 3, 4));
    // Uneven scale and rotation would enlarge or shift a box that went through world space and
    // back; the local result must show no trace of them.
    transform.SetLocalRotation(EulerToQuaternion(Vector3f(0.3f, 0.7f, 0.1f), kRotationOrderZXY));
    transform.SetLocalPosition(Vector3f(5, -1, 2));

    AABB out;
    ASSERT_TRUE(GetRendererLocalBounds(*gameObject, out));
    ExpectNear(out.m_Center, Vector3f(1, 2, 3));
    ExpectNear(out.m_Extent, Vector3f(1, 2, 3));

    // A statically batched renderer draws at its root: the box, carried into
    // this transform's space, moves with the root.
    Kovex::GameObject* root = MakeGameObject({"Transform"});
    TransformOf(root).SetLocalPosition(Vector3f(5, 9, 2));
    // With no rotation or scale the transform is a plain move by (5, -1, 2). The root stands at
    // (5, 9, 2), which is (0, 10, 0) away, so the centre's y goes from 2 to 12 and the extent
    // stays the same.
    transform.SetLocalRotation(Quaternionf::identity());
    transform.SetLocalScale(Vector3f(1, 1, 1));
    MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
    // The slot has to exist first, because setting a subset index outside the material count does
    // nothing.
    renderer->SetMaterialCount(1);
    renderer->SetSubsetIndex(0, 0);
    renderer->SetStaticBatchRoot(TransformOf(root).GetInstanceID());
    renderer->MarkTransformInfoDirty();
    ASSERT_TRUE(GetRendererLocalBounds(*gameObject, out));
    ExpectNear(out.m_Center, Vector3f(1, 12, 3));
    ExpectNear(out.m_Extent, Vector3f(1, 2, 3));
}
} // namespace
