// A skinned mesh renderer without bone transforms on the stripped chain's
// Animator, drawn through the OpenGL ES device on llvmpipe: the frame's
// skinning pass bends a flat quad bound to "Hip" by the evaluated pose, and
// the picture read back shows the quad as the hip's turn at that moment
// puts it, against a rectangle worked out from the clip in the test; the
// renderer's bounds follow it there.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Runtime/Animation/TransformBinding.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/Skinning.h"
#include "tests/Runtime/Animator/ChainAvatarFixture.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestDraw.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace
{
constexpr int kSize = 64;
constexpr float kHalfWidth = 0.6f, kHalfHeight = 0.4f;
const std::array<int, 4> kGreen{0, 255, 0, 255};

class SkinnedMeshFromAnimatorGLESTest : public AvatarFixture, protected GLESTestDraw
{
protected:
    void SetUp() override
    {
        AvatarFixture::SetUp();
        ASSERT_TRUE(scene.Open({}));
        gles = &scene.Device();
        surfaces.push_back(BindColourTargetGLES(*gles, kSize));
        gles->SetRasterState(gles->CreateRasterState(GfxRasterState{0, 0, 0}));
        GfxDepthState noDepth;
        noDepth.depthWrite = false;
        noDepth.depthFunc = 8;
        gles->SetDepthState(gles->CreateDepthState(noDepth));
        UseProgram(kSolidColourProgramES3);
    }
    void TearDown() override
    {
        if (mesh != nullptr)
            DestroySingleObject(mesh);
        DestroyNodes(root);
        root = MakeNode("Root", nullptr);
        if (node != nullptr)
        {
            ReleaseAnimationTree(node);
            node->Teardown(allocator);
        }
        ReleaseGLESDraw();
        Renderer::ProcessPendingSceneUpdates(true);
        AvatarFixture::TearDown();
        scene.Close();
    }

    // A flat quad about the origin, every vertex on "Hip" with an identity
    // bind pose; the mesh names its two bones by their paths.
    Mesh* MakeHipQuad()
    {
        mesh = dynamic_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        const Vector3f corners[4] = {{-kHalfWidth, -kHalfHeight, 0},
                                     {kHalfWidth, -kHalfHeight, 0},
                                     {kHalfWidth, kHalfHeight, 0},
                                     {-kHalfWidth, kHalfHeight, 0}};
        mesh->SetVertices(corners, 4);
        mesh->SetSubMeshCount(1, false);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, 0));
        mesh->GetWritableBindPose().resize_initialized(2, Matrix4x4f());
        BoneInfluence onHip;
        onHip.weight[0] = 1;
        mesh->GetWritableSkin().resize_initialized(4, onHip);
        mesh->GetWritableBoneNameHashes().push_back(Crc("Hip"));
        mesh->GetWritableBoneNameHashes().push_back(Crc("Hip/Knee"));
        mesh->ClearSkinCache();
        return mesh;
    }
    // The frame after the Animator's evaluation: the renderers enter the
    // scene, the skinning pass runs, and the renderer draws in green, the
    // view one unit per pixel half and two units down so that the hip's
    // height comes to the middle.
    std::vector<uint8_t> DrawFrame(SkinnedMeshRenderer& renderer)
    {
        Renderer::ProcessPendingSceneUpdates(true);
        UpdateAllSkinnedMeshes(1, nullptr);
        const float black[4] = {0, 0, 0, 1};
        gles->Clear(1, black, 1.0f, 0);
        Matrix4x4f view;
        view.SetTranslate(Vector3f(0, -2, 0));
        gles->SetProjectionMatrix(Matrix4x4f::identity);
        gles->SetViewMatrix(view);
        AABB bounds;
        renderer.GetWorldAABB(bounds);
        gles->SetWorldMatrix(renderer.GetWorldMatrix());
        BindColour(kGreen);
        renderer.Render(0, output.GetChannels());
        return ReadColourTargetGLES(*gles, kSize);
    }
    // Where the quad lies in the view's units (the hip's height two units
    // down): the hip's local matrix with the clip's rotation at this time
    // (the two keys' normalised blend) applied to its corners; a turn about
    // x keeps the quad's x and shortens its height, seen along z.
    struct Rect
    {
        double left, right, bottom, top;
    };
    static Rect Drawn(const ChainAvatar& chain, float seconds)
    {
        const Quaternionf end = HipTurnEnd();
        const float t = seconds / 2.0f;
        const Quaternionf turn =
            NormalizeForWrite(Quaternionf(end.x * t, end.y * t, end.z * t, (1.0f - t) + end.w * t));
        const Mat hip = Trs(chain.defaultPose[1].position, turn, chain.defaultPose[1].scale);
        return Rect{-hip[0] * kHalfWidth + hip[3], hip[0] * kHalfWidth + hip[3], -hip[5] * kHalfHeight + hip[7] - 2.0,
                    hip[5] * kHalfHeight + hip[7] - 2.0};
    }
    // The picture of that rectangle.
    static std::vector<uint8_t> Expected(const ChainAvatar& chain, float seconds)
    {
        const Rect r = Drawn(chain, seconds);
        return PaintReference(kSize,
                              [&](float x, float y) -> std::array<int, 4>
                              {
                                  if (x >= r.left && x < r.right && y >= r.bottom && y < r.top)
                                      return kGreen;
                                  return {0, 0, 0, 255};
                              });
    }
    static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int differing = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            for (int k = 0; k < 4; ++k)
                if (std::abs(a[i + k] - b[i + k]) > 2)
                {
                    ++differing;
                    break;
                }
        return differing;
    }

    GLESScene scene;
    Mesh* mesh = nullptr;
    kinetra::memory::KinetraAllocator allocator;
    AnimationClipPlayable* node = nullptr;
};

TEST_F(SkinnedMeshFromAnimatorGLESTest, ASkinnedMeshWithoutBonesFollowsItsAnimatorsPoseInTheFrame)
{
    ClipPtr clip = HipTurnClip();
    node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    PlayOnAStrippedAnimator(*node, clip);
    std::string error;
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(
        AddComponent(root->GetGameObject(), SkinnedMeshRenderer::kClassID, nullptr, &error));
    ASSERT_NE(renderer, nullptr) << error;
    renderer->SetMaterialCount(1);
    renderer->SetQuality(1);
    renderer->SetMesh(MakeHipQuad()->GetInstanceID());

    // One second in the hip has turned 45 degrees; half a second later
    // further, and the quad is shorter.
    struct Frame
    {
        float advance, seconds;
        const char* name;
    };
    for (const Frame& frame :
         {Frame{0.0f, 1.0f, "skinned_from_animator_1s.png"}, Frame{0.5f, 1.5f, "skinned_from_animator_1_5s.png"}})
    {
        SCOPED_TRACE(frame.name);
        if (frame.advance > 0)
            StepFrame(frame.advance);
        const std::vector<uint8_t> drawn = DrawFrame(*renderer);
        WriteScreenPNG(drawn, kSize, kSize, frame.name);
        EXPECT_NE(renderer->GetSkinState().boundAnimator, 0) << "bound to the Animator's skeleton";
        EXPECT_LE(Differing(drawn, Expected(chain, frame.seconds)), 2 * kSize) << "pixels off the reference";
        const size_t middle = (size_t(kSize / 2) * kSize + kSize / 2) * 4;
        EXPECT_EQ(drawn[middle + 1], 255) << "the quad's middle is drawn";
        // Culling sees the quad where the pose put it, around the hip's
        // height (the mesh stores it below 0.4): the bounds hold the drawn
        // rectangle.
        const Rect drawnRect = Drawn(chain, frame.seconds);
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        EXPECT_LE(bounds.GetMin().y, drawnRect.bottom + 2.0 + 1e-3);
        EXPECT_GE(bounds.GetMax().y, drawnRect.top + 2.0 - 1e-3);
        EXPECT_LE(bounds.GetMin().x, drawnRect.left + 1e-3);
        EXPECT_GE(bounds.GetMax().x, drawnRect.right - 1e-3);
    }
}
} // namespace
