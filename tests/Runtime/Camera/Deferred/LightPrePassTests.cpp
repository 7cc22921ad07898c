// The light pre-pass on a recording device, reached through the camera's
// rendering sequence: the stencil references the normals pass writes, the
// lights' volume marking and stencil tests, the stand-in light buffer, the
// path without a lighting shader, and the order of the objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/Deferred/DeferredPathRegistration.h"
#include "Runtime/Camera/Deferred/LightPrePass.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/DeferredPathHooks.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/Runtime/Camera/Deferred/DeferredCallLogFixture.h"
#include "tests/support/Log/LogCapture.h"

// A named namespace: the test files share unity translation units.
namespace light_prepass_tests
{
using namespace deferred_call_log;

// Also stencil states as set and depth copies.
class PrePassTestDevice : public CallLogDevice
{
public:
    void SetStencilState(const DeviceStencilState* state, int reference) override { RecordStencil(state, reference); }
    void ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) override { Record("ResolveDepth"); }
    void SetRenderer(int id) { renderer = id; }
};

const char* const kLegacyLighting = R"(Shader "Test/LegacyLighting" {
SubShader {
 Pass { ZWrite Off Blend DstColor Zero
  Program "vp" { SubProgram { "VS" } } Program "fp" { SubProgram { "LIGHT_LDR" } } }
 Pass { ZWrite Off Blend One One
  Program "vp" { SubProgram { "VS" } } Program "fp" { SubProgram { "LIGHT_HDR" } } }
}
})";

int g_LightingEvents = 0;

class LightPrePassTest : public DeferredCallLogTest<PrePassTestDevice>
{
protected:
    void SetUp() override
    {
        GraphicsCaps& caps = AllowRenderTextures();
        caps.supportsLightPrePass = true;
        caps.hasDepthTextures = true;
        UseDevice();
        MakeTargetSurfaces();
        RegisterDeferredPaths();
        settings = new GraphicsSettings(MemLabel::BaseObject);
        settings->m_LegacyDeferred.m_Shader = PPtr<Shader>(MakeShader(kLegacyLighting));
        SetGlobalManager(kGraphicsSettings, settings);
        // Shadows end 5 units ahead; no shadow maps are drawn.
        QualitySetting level;
        level.shadows = 0;
        level.shadowDistance = 5.0f;
        UseQualityLevel(level);

        prePass = MakeMaterial(*MakeShader(ShaderOf("Test/PrePass", PassText("ForwardBase", "FORWARD") +
                                                                        PassText("PrePassBase", "NORMALS") +
                                                                        PassText("PrePassFinal", "FINAL"))));
        forwardOnly = MakeMaterial(*MakeShader(ShaderOf("Test/ForwardOnly", PassText("ForwardBase", "FORWARD_ONLY"))));
        cube = MakeCube();
        // The light volumes: any closed mesh does for the call log.
        SetLightVolumes([this](const char*) { return cube; });
        camera = MakeCamera(Vector3f(0, 0, -5), colour, depth);
        camera->SetNear(0.3f);
        camera->SetFar(50.0f);
        camera->SetRenderingPath(kRenderPathLightPrePass);
        for (int event : {kCameraEventLightingBegin, kCameraEventLightingEnd})
        {
            RenderingCommandBuffer* buffer = KOVEX_NEW(RenderingCommandBuffer, MemLabel::Renderer)("count");
            CommandBufferWriter(*buffer).PluginCallback([](int) { ++g_LightingEvents; }, 0);
            GetCameraCommandBuffers(*camera)[event].push_back(buffer);
        }
        g_LightingEvents = 0;
    }
    void TearDown() override
    {
        RemoveAllCommandBuffers(GetCameraCommandBuffers(*camera), kCameraEventCount);
        if (Kovex::Material* legacy = GetLegacyDeferredMaterial())
            made.insert(made.begin(), legacy);
        CleanupLegacyDeferredMaterial();
        SetGlobalManager(kGraphicsSettings, nullptr);
        delete settings;
        ReleaseQualityLevel();
        SetDeferredPathHooks(DeferredPathHooks());
        ForgetLightVolumes();
        RenderLoopTest::TearDown();
        ReleaseDevice();
    }

    MeshRenderer* AddCube(Kovex::Material& material, const Vector3f& position, int layer = 0)
    {
        MeshRenderer* renderer = MakeMeshRenderer(*cube, material, position);
        renderer->GetGameObject().SetLayer(layer);
        return renderer;
    }

    Light* AddLight(int type, const Vector3f& position, float range, uint32_t cullingMask = ~0u)
    {
        Light* light = Get<Light>(MakeGameObject({"Light"}));
        light->SetType(type);
        light->SetRange(range);
        light->SetCullingMask(cullingMask);
        SetPosition(*light, position);
        return light;
    }

    // The log's passes, stencil states, draws and quads.
    std::vector<std::string> Render()
    {
        device.ClearCalls();
        GetRenderManager().RenderCameras(0);
        return CallsOfKinds(device, {"Pass", "Stencil", "Draw", "Quad", "Clear"});
    }

    // The stencil state set after each pass of that fragment.
    static std::vector<std::string> StencilAfter(const std::vector<std::string>& log, const std::string& pass)
    {
        std::vector<std::string> out;
        for (size_t i = 0; i + 1 < log.size(); ++i)
            if (log[i] == pass && log[i + 1].rfind("Stencil", 0) == 0)
                out.push_back(log[i + 1]);
        return out;
    }

    GraphicsSettings* settings = nullptr;
    Kovex::Material* prePass = nullptr;
    Kovex::Material* forwardOnly = nullptr;
    Mesh* cube = nullptr;
    Camera* camera = nullptr;
};

TEST_F(LightPrePassTest, TheNormalsPassWritesEachObjectsStencilBitsAndLeavesForwardObjectsOut)
{
    // A light leaving layer 8 out gives that layer stencil bit 3.
    AddLight(kLightDirectional, Vector3f(0, 0, 0), 10.0f, ~(1u << 8));
    AddCube(*prePass, Vector3f(0, 0, 0));     // near: geometry and no baked lighting
    AddCube(*prePass, Vector3f(1, 0, 20));    // wholly beyond the shadow distance
    AddCube(*prePass, Vector3f(-1, 0, 0), 8); // on the layer the light leaves out
    AddCube(*forwardOnly, Vector3f(0, 1, 0)); // no light pre-pass sub-shader
    const std::vector<std::string> log = Render();
    std::vector<std::string> references;
    for (const std::string& state : StencilAfter(log, "Pass NORMALS"))
    {
        EXPECT_EQ(state.substr(0, state.find(" ref=")), "Stencil on=1 read=255 write=239 func=8 ops=2,0,0");
        references.push_back(state.substr(state.find(" ref=") + 5));
    }
    std::sort(references.begin(), references.end());
    EXPECT_EQ(references, (std::vector<std::string>{"192", "200", "224"}));
    // The forward-only object is drawn by the forward loop afterwards, the others by the final pass.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Pass FORWARD_ONLY"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Pass FORWARD"), 0);
    const auto final = std::find(log.begin(), log.end(), "Pass FINAL");
    ASSERT_NE(final, log.end());
    EXPECT_LT(final - log.begin(), std::find(log.begin(), log.end(), "Pass FORWARD_ONLY") - log.begin());
    EXPECT_EQ(g_LightingEvents, 2);
}

TEST_F(LightPrePassTest, ALightInsideTheViewIsMarkedWithBase192AndTheMainLightIsDrawnLastAsAQuad)
{
    AddCube(*prePass, Vector3f(0, 0, 0));
    AddCube(*prePass, Vector3f(-1, 0, 0), 8);
    AddLight(kLightDirectional, Vector3f(0, 0, 0), 10.0f);
    // A small point light in front of the camera, leaving layer 8 unlit.
    AddLight(kLightPoint, Vector3f(0.5f, 0, 0), 1.0f, ~(1u << 8));
    const std::vector<std::string> log = Render();
    const auto lighting = std::find(log.begin(), log.end(), "Clear flags=1 color=1,1,1,1 depth=1 stencil=0");
    ASSERT_NE(lighting, log.end()) << "the light buffer is cleared to white";
    const std::vector<std::string> expected = {
        // The point light: z-fail marking of its volume (where layer 8's bit is
        // not set), then the lighting draw testing the geometry and volume bits.
        "Stencil on=1 read=255 write=16 func=6 ops=0,0,5 ref=200", "Draw", "Pass LIGHT_LDR",
        "Stencil on=1 read=152 write=16 func=3 ops=1,1,1 ref=144", "Draw",
        // The main directional light, last, over the view.
        "Pass LIGHT_LDR", "Stencil on=1 read=128 write=255 func=3 ops=0,0,0 ref=128", "Quad",
        "Stencil on=0 read=255 write=255 func=8 ops=0,0,0 ref=0"};
    const std::vector<std::string> lights(lighting + 1, lighting + 1 + long(expected.size()));
    EXPECT_EQ(lights, expected);
}

TEST_F(LightPrePassTest, WithoutLightsAStandInBufferIsWhiteAndWithHighDynamicRangeBlack)
{
    AddCube(*prePass, Vector3f(0, 0, 0));
    const std::vector<std::string> lowRange = Render();
    EXPECT_NE(std::find(lowRange.begin(), lowRange.end(), "Clear flags=1 color=1,1,1,1 depth=1 stencil=0"),
              lowRange.end());
    const std::vector<std::string> made = device.CallsNamed("CreateColorRenderSurfacePlatform");
    EXPECT_EQ(std::count(made.begin(), made.end(), "CreateColorRenderSurfacePlatform 16x16 format=0"), 1);
    camera->SetHDR(true);
    GetGraphicsCaps().supportsRenderTextureFormat[device.GetDefaultHDRRTFormat()] = true;
    const std::vector<std::string> highRange = Render();
    EXPECT_NE(std::find(highRange.begin(), highRange.end(), "Clear flags=1 color=0,0,0,0 depth=1 stencil=0"),
              highRange.end());
    EXPECT_EQ(g_LightingEvents, 4);
    EXPECT_EQ(std::count(highRange.begin(), highRange.end(), "Pass FINAL"), 1);
}

TEST_F(LightPrePassTest, WithoutTheLightingShaderNoLightIsDrawnAndTheFinalPassStillRuns)
{
    settings->m_LegacyDeferred.m_Shader = PPtr<Shader>();
    AddCube(*prePass, Vector3f(0, 0, 0));
    AddLight(kLightPoint, Vector3f(0.5f, 0, 0), 1.0f);
    const std::vector<std::string> log = Render();
    EXPECT_EQ(g_LightingEvents, 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Pass LIGHT_LDR"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Pass NORMALS"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Pass FINAL"), 1);
}

TEST_F(LightPrePassTest, OnOpenGLES2TheObjectsDrawADepthOfTheirOwnInsteadOfACopy)
{
    AddCube(*prePass, Vector3f(0, 0, 0));
    struct Case
    {
        int renderer;
        long normalsPasses; // the normals pass, plus the base depth on OpenGL ES 2
        size_t depthCopies;
    };
    for (const Case& c : {Case{kGfxRendererOpenGLES3x, 1, 1}, Case{kGfxRendererOpenGLES20, 2, 0}})
    {
        SCOPED_TRACE(c.renderer);
        device.SetRenderer(c.renderer);
        const std::vector<std::string> log = Render();
        EXPECT_EQ(std::count(log.begin(), log.end(), "Pass NORMALS"), c.normalsPasses);
        EXPECT_EQ(device.CallsNamed("ResolveDepth").size(), c.depthCopies);
    }
    device.SetRenderer(kGfxRendererOpenGLES3x);
}

TEST_F(LightPrePassTest, ObjectsOfOneMaterialAtOneDistanceGoLargerSecondaryOrderFirst)
{
    RenderObject a{}, b{};
    a.material = b.material = prePass;
    a.sortDistance = b.sortDistance = -4.0f;
    a.secondaryOrder = 1;
    b.secondaryOrder = 3;
    EXPECT_TRUE(ComparePrePassObjects(b, a, true));
    EXPECT_FALSE(ComparePrePassObjects(a, b, true));
    // Any earlier key still decides first.
    a.queue = 1000;
    b.queue = 2000;
    EXPECT_TRUE(ComparePrePassObjects(a, b, true));
    // A negative order counts as a large unsigned one.
    a.queue = b.queue;
    a.secondaryOrder = -1;
    EXPECT_TRUE(ComparePrePassObjects(a, b, true));
}
// A camera target that cannot be made (too large and not a power of two)
// leaves the pre-pass unable to run: it says so, and the camera's objects
// are drawn forward, each once, with no pre-pass pass.
TEST_F(LightPrePassTest, WhenThePathCannotRunItSaysSoAndTheCameraIsDrawnForward)
{
    AddCube(*prePass, Vector3f(0, 0, 0));
    AddCube(*forwardOnly, Vector3f(1, 0, 0));
    auto* target = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.push_back(target);
    const int tooLarge = GetGraphicsCaps().maxRenderTextureSize * 2 + 1;
    target->SetWidth(tooLarge);
    target->SetHeight(tooLarge);
    camera->SetTargetTexture(target);
    LogCapture log;
    device.ClearCalls();
    GetRenderManager().RenderOffscreenCameras();
    const std::vector<std::string> calls = CallsOfKinds(device, {"Pass"});
    camera->SetTargetTexture(nullptr);
    EXPECT_TRUE(log.Contains("The light pre-pass could not run for this camera; it is drawn forward instead."));
    for (const char* pass : {"Pass NORMALS", "Pass FINAL"})
        EXPECT_EQ(std::count(calls.begin(), calls.end(), pass), 0) << pass;
    for (const char* pass : {"Pass FORWARD", "Pass FORWARD_ONLY"})
        EXPECT_EQ(std::count(calls.begin(), calls.end(), pass), 1) << pass;
}
} // namespace light_prepass_tests
