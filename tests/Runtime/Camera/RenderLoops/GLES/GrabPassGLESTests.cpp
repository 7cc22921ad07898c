// GrabPasses drawn by the camera's rendering through the OpenGL ES device on
// llvmpipe: a red square on the left half, then see-through quads whose
// shader grabs the frame and draws it inverted. A default grab copies the
// frame again for every object that uses it; a named one once per camera's
// rendering, so a later object still sees the frame as the first grab found
// it. The grab textures go back to the pool when the camera is done, and
// are forgotten, not released, when the graphics resources are made again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/RenderLoops/GrabPassTextures.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopGLESTest.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace
{
constexpr int kGrabSize = 32;

// The grabbed frame at this pixel, inverted.
const char* const kInvertGrabProgramES3 = KOVEX_TEST_VERTEX_STAGE_ES3
    "#ifdef FRAGMENT\n"
    "uniform lowp sampler2D _GrabTexture;\n"
    "uniform lowp sampler2D _Shared;\n"
    "uniform mediump vec4 _Pick;\n"
    "out mediump vec4 fragColor;\n"
    "void main() {\n"
    "  bool shared = _Pick.x > 0.5;\n"
    "  highp vec2 size = vec2(shared ? textureSize(_Shared, 0) : textureSize(_GrabTexture, 0));\n"
    "  highp vec2 at = gl_FragCoord.xy / size;\n"
    "  mediump vec4 grabbed = shared ? texture(_Shared, at) : texture(_GrabTexture, at);\n"
    "  fragColor = vec4(1.0 - grabbed.rgb, 1.0);\n"
    "}\n"
    "#endif\n";

class GrabPassGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override { ASSERT_TRUE(OpenScene({.targetSize = kGrabSize})); }

    // A red square on the left half and the camera over the whole target.
    void MakeScene()
    {
        const ShaderAssetBuilder solid = BuildTestPrograms({{kSolidColourProgramES3, {"_Color"}, {}}});
        Kovex::Material* red = MakeMaterial(
            *MakeShader(TestShaderText("Test/Solid", "Geometry", "_Color (\"Colour\", Color) = (1, 0, 0, 1)\n",
                                       TestPassText(0, nullptr, "  Cull Off\n")),
                        &solid));
        red->SetColor(FastPropertyName(FastPropertyName::GetID("_Color")), ColorRGBAf(1, 0, 0, 1));
        quad = MakeQuad();
        Place(*MakeMeshRenderer(*quad, *red, Vector3f(-0.5f, 0, 2)), Vector3f(1, 2, 1));
        camera = MakeCamera(Vector3f(0, 0, -5), colour, depth);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1);
    }
    // The inverting material: `grab` is the GrabPass line, `shared` picks
    // the named texture.
    Kovex::Material* InvertingMaterial(const char* grab, bool shared)
    {
        const ShaderAssetBuilder invert =
            BuildTestPrograms({{kInvertGrabProgramES3, {"_Pick"}, {"_GrabTexture", "_Shared"}}});
        const std::string passes =
            std::string(" ") + grab + "\n" + TestPassText(0, nullptr, "  ZWrite Off\n  Cull Off\n");
        Kovex::Material* material =
            MakeMaterial(*MakeShader(TestShaderText(shared ? "Test/InvertShared" : "Test/Invert", "Transparent",
                                                    "_Pick (\"Pick\", Color) = (0, 0, 0, 0)\n", passes),
                                     &invert));
        material->SetColor(FastPropertyName(FastPropertyName::GetID("_Pick")),
                           ColorRGBAf(shared ? 1.0f : 0.0f, 0, 0, 0));
        return material;
    }
    void Place(MeshRenderer& renderer, const Vector3f& scale)
    {
        Transform* transform = dynamic_cast<Transform*>(renderer.GetGameObject().GetTransform());
        transform->SetLocalScale(scale);
    }
    // The colour at the middle of the left and of the right half.
    std::vector<std::vector<int>> ReadHalves()
    {
        const std::vector<uint8_t> pixels = ReadColourTargetGLES(*gles, kGrabSize);
        std::vector<std::vector<int>> halves;
        for (int x : {kGrabSize / 4, 3 * kGrabSize / 4})
        {
            const size_t p = (size_t(kGrabSize / 2) * kGrabSize + x) * 4;
            halves.push_back({pixels[p] > 127, pixels[p + 1] > 127, pixels[p + 2] > 127});
        }
        return halves;
    }

    Mesh* quad = nullptr;
    Camera* camera = nullptr;
};

using Halves = std::vector<std::vector<int>>;

TEST_F(GrabPassGLESTest, ADefaultGrabPassBindsTheFrameDrawnSoFar)
{
    MakeScene();
    Place(*MakeMeshRenderer(*quad, *InvertingMaterial("GrabPass { }", false), Vector3f(0, 0, 1)), Vector3f(2, 2, 1));
    const size_t takenBefore = GetRenderBufferManager()->GetTakenCount();
    GetRenderManager().RenderCameras(0);
    WriteScreenPNG(ReadColourTargetGLES(*gles, kGrabSize), kGrabSize, kGrabSize, "grab-pass.png");
    // Red inverted is cyan; the black background inverted white.
    EXPECT_EQ(ReadHalves(), (Halves{{0, 1, 1}, {1, 1, 1}}));
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), takenBefore) << "back in the pool after the camera";
    dynamic_array<Object*> textures(MemLabel::TempAlloc);
    Object::FindObjectsOfType(RenderTexture::kClassID, textures);
    int named = 0;
    for (Object* texture : textures)
        named += std::string(texture->GetName()) == "GrabPass Temp";
    EXPECT_EQ(named, 1);
}

TEST_F(GrabPassGLESTest, ADefaultGrabPassGrabsForEveryObjectANamedOneOncePerFrame)
{
    // Two inverting quads: the farther one over the left half draws first,
    // then the nearer one over everything. Grabbing again, the nearer one
    // sees the first one's cyan and turns it red again; grabbing once, it
    // sees the red square and draws cyan.
    struct Case
    {
        const char* grab;
        bool shared;
        Halves expected;
    };
    for (const Case& c : {Case{"GrabPass { }", false, {{1, 0, 0}, {1, 1, 1}}},
                          Case{"GrabPass { \"_Shared\" }", true, {{0, 1, 1}, {1, 1, 1}}}})
    {
        MakeScene();
        Kovex::Material* material = InvertingMaterial(c.grab, c.shared);
        Place(*MakeMeshRenderer(*quad, *material, Vector3f(-0.5f, 0, 1.5f)), Vector3f(1, 2, 1));
        Place(*MakeMeshRenderer(*quad, *material, Vector3f(0, 0, 1)), Vector3f(2, 2, 1));
        GetRenderManager().RenderCameras(0);
        EXPECT_EQ(ReadHalves(), c.expected) << c.grab;
        RenderLoopTest::TearDown();
    }
}
TEST_F(GrabPassGLESTest, AGraphicsResetForgetsTheGrabTexturesInsteadOfReleasingThem)
{
    MakeScene();
    RenderBufferManager& pool = *GetRenderBufferManager();
    const size_t takenBefore = pool.GetTakenCount();
    GetRenderManager().SetCurrentCamera(camera);
    ApplyGrabPass(FastPropertyName(), GetDefaultPassContext());
    ApplyGrabPass(FastPropertyName(FastPropertyName::GetID("_Shared")), GetDefaultPassContext());
    GetRenderManager().SetCurrentCamera(nullptr);
    ASSERT_EQ(pool.GetTakenCount(), takenBefore + 2);
    dynamic_array<Object*> textures(MemLabel::TempAlloc);
    Object::FindObjectsOfType(RenderTexture::kClassID, textures);

    // What the reset made of the pool's textures is no longer the grabs':
    // the end of a later camera's rendering hands nothing back.
    GetGlobalCallbacks().beforeGraphicsResourcesRecreated.Invoke();
    ReleaseGrabTextures();
    EXPECT_EQ(pool.GetTakenCount(), takenBefore + 2);
    for (Object* texture : textures)
        if (std::string(texture->GetName()) == "GrabPass Temp")
            pool.ReleaseTempBuffer(static_cast<RenderTexture*>(texture));
    EXPECT_EQ(pool.GetTakenCount(), takenBefore);
}
} // namespace
