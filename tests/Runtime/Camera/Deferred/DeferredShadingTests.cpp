// Deferred shading through the camera's render on a recording device: the
// stencil reference each kind of object writes in the G-buffer pass, the
// lights after it with the main light last, the final pass and the objects
// left to the forward loop; the path without its shader or without the
// deferred library.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/Deferred/DeferredLights.h"
#include "Runtime/Camera/Deferred/DeferredPathRegistration.h"
#include "Runtime/Camera/Deferred/DeferredShading.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/DeferredPathHooks.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/QualitySettings.h"
#include "tests/Runtime/Camera/Deferred/DeferredCallLogFixture.h"
#include "tools/make-engine-data/LightVolumeMeshes.h"

namespace deferred_shading_tests
{
using namespace deferred_call_log;

// A draw shows as "Draw z=<world z> ref=<stencil reference> write=<stencil
// write mask>".
class PathTestDevice : public CallLogDevice
{
public:
    void SetStencilState(const DeviceStencilState* state, int reference) override
    {
        stencilRef = reference;
        stencilWrite = state != nullptr && state->sourceState.stencilEnable ? state->sourceState.writeMask : -1;
    }
    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        worldZ = matrix.GetPosition().z;
        RecordingGfxDevice::SetWorldMatrix(matrix);
    }
    std::vector<std::string> Of(std::initializer_list<const char*> prefixes) const
    {
        return CallsStartingWith(*this, prefixes);
    }

    int stencilRef = 0, stencilWrite = -1;
    float worldZ = 0;

protected:
    void RecordMeshDraw() override { Record("Draw z=%g ref=%d write=%d", worldZ, stencilRef, stencilWrite); }
};

std::string OnePassShader(const char* name, const char* lightMode, const char* fragment)
{
    return std::string("Shader \"") + name + "\" {\nSubShader {\n" + PassText(lightMode, fragment) + "}\n}\n";
}

const char* const kDeferredShadingShader =
    "Shader \"Test/DeferredShading\" {\nProperties {\n_SrcBlend (\"\", Float) = 0\n_DstBlend (\"\", Float) = 0\n}\n"
    "SubShader {\n"
    " Pass { Program \"vp\" { SubProgram { \"VS\" } } Program \"fp\" { SubProgram { \"LIGHT\" } } }\n"
    " Pass { Program \"vp\" { SubProgram { \"VS\" } } Program \"fp\" { SubProgram { \"FINAL\" } } }\n"
    "}\n}\n";

class DeferredShadingTest : public DeferredCallLogTest<PathTestDevice>
{
protected:
    void SetUp() override
    {
        savedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = AllowRenderTextures();
        caps.supportsDeferredShading = true;
        caps.hasDepthTextures = false;
        UseDevice();
        MakeTargetSurfaces();
        RegisterDeferredPaths();
        SetLightVolumes(
            [this](const char*)
            {
                const LightVolumeGeometry geometry = MakeLightVolumeSphere(0);
                return MakeMesh(geometry.positions, geometry.indices, &geometry.normals);
            });
        settings = dynamic_cast<GraphicsSettings*>(
            Object::Produce(GraphicsSettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        settings->m_Deferred.m_Shader = PPtr<Shader>(MakeShader(kDeferredShadingShader));
        settings->m_DeferredReflections.m_Mode = 0;
        SetGlobalManager(kGraphicsSettings, settings);
        QualitySetting level;
        level.pixelLightCount = 4;
        level.shadows = 0;
        level.shadowDistance = 10.0f;
        UseQualityLevel(level);
    }
    void TearDown() override
    {
        RenderLoopTest::TearDown();
        ForgetLightVolumes();
        SetDeferredPathHooks(DeferredPathHooks());
        SetGlobalManager(kGraphicsSettings, nullptr);
        DestroyObjectImmediateChecked(settings, true);
        ReleaseQualityLevel();
        ReleaseDevice();
        GetGraphicsCaps() = savedCaps;
    }
    Camera* MakeDeferredCamera()
    {
        Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
        camera->SetOrthographic(false);
        camera->SetRenderingPath(kRenderPathDeferred);
        camera->SetFar(100.0f);
        return camera;
    }
    Light* MakeLight(int type, const Vector3f& position, uint32_t cullingMask)
    {
        Light* light = Get<Light>(MakeGameObject({"Light"}));
        light->SetType(type);
        light->SetRange(6.0f);
        light->SetIntensity(type == kLightDirectional ? 2.0f : 1.0f);
        light->SetCullingMask(cullingMask);
        SetPosition(*light, position);
        return light;
    }

    // The stencil reference of each object the G-buffer pass drew (under
    // its write mask 0xEF), by the object's world z.
    std::map<float, int> GBufferReferences()
    {
        std::map<float, int> references;
        std::string pass;
        for (const std::string& call : device.Of({"Pass", "Draw z"}))
        {
            float z;
            int ref, write;
            if (call.rfind("Pass ", 0) == 0)
                pass = call;
            else if (std::sscanf(call.c_str(), "Draw z=%g ref=%d write=%d", &z, &ref, &write) == 3 && write == 0xEF)
            {
                EXPECT_EQ(pass, "Pass GBUFFER");
                references[z] = ref;
            }
        }
        return references;
    }

    GraphicsCaps savedCaps;
    GraphicsSettings* settings = nullptr;
};

TEST_F(DeferredShadingTest, GBufferReferencesByObjectKindThenLightsMainLastFinalPassAndForwardLeftovers)
{
    Mesh* cube = MakeCube();
    Kovex::Material* gbuffer = MakeMaterial(*MakeShader(OnePassShader("Test/GBuffer", "Deferred", "GBUFFER")));
    Kovex::Material* forward = MakeMaterial(*MakeShader(OnePassShader("Test/Forward", "ForwardBase", "FORWARD")));
    MakeMeshRenderer(*cube, *gbuffer, Vector3f(0, 0, 4));                                // no baked lighting
    MakeMeshRenderer(*cube, *gbuffer, Vector3f(1, 0, 5))->SetLightmapIndices(0, 0xFFFF); // lightmapped
    MakeMeshRenderer(*cube, *gbuffer, Vector3f(0, 0, 40));                               // beyond the shadow distance
    MakeMeshRenderer(*cube, *gbuffer, Vector3f(0, 0, 10.2f));                            // straddles it
    MeshRenderer* layered = MakeMeshRenderer(*cube, *gbuffer, Vector3f(-1, 0, 6)); // on a layer a light leaves out
    layered->GetGameObject().SetLayer(5);
    MakeMeshRenderer(*cube, *forward, Vector3f(0, 1, 7)); // no deferred sub-shader
    MakeLight(kLightDirectional, Vector3f(0, 0, 0), 0xFFFFFFFFu);
    MakeLight(kLightPoint, Vector3f(0, 0, 20), ~(1u << 5));
    MakeDeferredCamera();

    device.ClearCalls();
    GetRenderManager().RenderCameras(0);

    // The G-buffer pass: every deferred object once, under the G-buffer's
    // write mask 0xEF with its reference; layer 5 is the only excluded
    // layer, so it has bit 3.
    const std::map<float, int> expected{
        {4.0f, 128 | 64}, {5.0f, 128}, {40.0f, 128 | 64 | 32}, {10.2f, 128 | 64}, {6.0f, 128 | 64 | 8}};
    EXPECT_EQ(GBufferReferences(), expected);

    // After the G-buffer: the point light, wholly inside the view, marks its
    // volume (reference 192 with layer 5's bit, tested NotEqual) and lights
    // the marked pixels (128 and the volume bit 16); then the main light's
    // quad, the final pass, and the forward object left over.
    std::vector<std::string> after;
    bool lights = false;
    for (const std::string& call : device.Of({"Pass ", "Draw z", "Quad", "DrawChunk"}))
    {
        lights = lights || call.rfind("Draw z=20", 0) == 0;
        const bool ownPass = call == "Pass LIGHT" || call == "Pass FINAL" || call == "Pass FORWARD";
        if (lights && (call.rfind("Pass ", 0) != 0 || ownPass))
            after.push_back(call.substr(0, call.rfind(" mask=")));
    }
    const std::vector<std::string> order{"Draw z=20 ref=200 write=16",
                                         "Pass LIGHT",
                                         "Draw z=20 ref=144 write=16",
                                         "Pass LIGHT",
                                         "Quad",
                                         "Pass FINAL",
                                         "DrawChunk topology=0 vertices=4 indices=6",
                                         "Pass FORWARD",
                                         "Draw z=7 ref=0 write=-1"};
    EXPECT_EQ(after, order);
    // In low dynamic range the lights multiply into the lighting buffer.
    Kovex::Material* material = GetDeferredShadingMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetFloat(FastPropertyName(FastPropertyName::GetID("_SrcBlend"))), 2.0f);
    EXPECT_EQ(material->GetFloat(FastPropertyName(FastPropertyName::GetID("_DstBlend"))), 0.0f);
}

// With high dynamic range the camera's target is the lighting buffer: it is
// bound as the fourth G-buffer target, lights add into it, and no final
// pass is drawn.
TEST_F(DeferredShadingTest, WithHighDynamicRangeTheLightsAddIntoTheTargetAndNoFinalPassIsDrawn)
{
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
        GetGraphicsCaps().supportsRenderTextureFormat[format] = true;
    Mesh* cube = MakeCube();
    MakeMeshRenderer(*cube, *MakeMaterial(*MakeShader(OnePassShader("Test/GBuffer", "Deferred", "GBUFFER"))),
                     Vector3f(0, 0, 4));
    MakeLight(kLightDirectional, Vector3f(0, 0, 0), 0xFFFFFFFFu);
    Camera* camera = MakeDeferredCamera();
    camera->SetHDR(true);
    ASSERT_TRUE(CameraCalculateUsingHDR(*camera));
    device.ClearCalls();
    GetRenderManager().RenderCameras(0);

    const std::vector<std::string> passes = device.Of({"Pass GBUFFER", "Pass LIGHT", "Pass FINAL"});
    EXPECT_EQ(passes, (std::vector<std::string>{"Pass GBUFFER", "Pass LIGHT"}));
    EXPECT_EQ(device.Of({"SetRenderTargets colors=4"}).size(), 1u);
    EXPECT_EQ(device.Of({"SetRenderTargets colors=3"}).size(), 1u);
    Kovex::Material* material = GetDeferredShadingMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetFloat(FastPropertyName(FastPropertyName::GetID("_SrcBlend"))), 1.0f);
    EXPECT_EQ(material->GetFloat(FastPropertyName(FastPropertyName::GetID("_DstBlend"))), 1.0f);
}

// A renderer lit from probes counts as baked-lit only when the scene's
// probe set can serve its kind of lookup: a set of probes without cells
// serves lookups by index but not by position, so the renderer that looks
// up by position is marked as taking no baked lighting (bit 64).
TEST_F(DeferredShadingTest, OnlyARendererTheProbeSetCanServeCountsAsBakedLit)
{
    auto* lightmaps = dynamic_cast<LightmapSettings*>(
        Object::Produce(LightmapSettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    auto* probes = dynamic_cast<LightProbes*>(
        Object::Produce(LightProbes::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(lightmaps, nullptr);
    ASSERT_NE(probes, nullptr);
    probes->m_Positions.push_back(Vector3f(0, 0, 0));
    probes->m_BakedCoefficients.push_back(SphericalHarmonicsL2());
    lightmaps->SetLightProbes(probes);
    SetGlobalManager(kLightmapSettings, lightmaps);

    Mesh* cube = MakeCube();
    Kovex::Material* gbuffer = MakeMaterial(*MakeShader(OnePassShader("Test/GBuffer", "Deferred", "GBUFFER")));
    MakeMeshRenderer(*cube, *gbuffer, Vector3f(0, 0, 4))->SetLightProbeUsage(1); // by position
    MakeMeshRenderer(*cube, *gbuffer, Vector3f(0, 0, 5))->SetLightProbeUsage(2); // by index
    MakeLight(kLightDirectional, Vector3f(0, 0, 0), 0xFFFFFFFFu);
    MakeDeferredCamera();
    device.ClearCalls();
    GetRenderManager().RenderCameras(0);
    const std::map<float, int> expected{{4.0f, 128 | 64}, {5.0f, 128}};
    EXPECT_EQ(GBufferReferences(), expected);

    SetGlobalManager(kLightmapSettings, nullptr);
    DestroyObjectImmediateChecked(lightmaps, true);
    DestroyObjectImmediateChecked(probes, true);
}

TEST_F(DeferredShadingTest, WithoutItsShaderThePathDrawsNothingAndLeavesNothingForward)
{
    settings->m_Deferred.m_Shader = PPtr<Shader>();
    Mesh* cube = MakeCube();
    MakeMeshRenderer(*cube, *MakeMaterial(*MakeShader(OnePassShader("Test/GBuffer", "Deferred", "GBUFFER"))),
                     Vector3f(0, 0, 4));
    MakeMeshRenderer(*cube, *MakeMaterial(*MakeShader(OnePassShader("Test/Forward", "ForwardBase", "FORWARD"))),
                     Vector3f(0, 0, 6));
    MakeDeferredCamera();
    device.ClearCalls();
    GetRenderManager().RenderCameras(0);
    EXPECT_TRUE(device.Of({"Draw"}).empty());

    // Without the deferred library the camera is drawn forward.
    SetDeferredPathHooks(DeferredPathHooks());
    device.ClearCalls();
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(device.Of({"Pass FORWARD"}).size(), 1u);
}
} // namespace deferred_shading_tests
