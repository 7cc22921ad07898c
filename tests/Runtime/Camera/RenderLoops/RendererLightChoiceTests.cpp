// Which lights a visible renderer is given: on the deferred paths only what
// is drawn forward is lit (an empty slot draws with the default material),
// and a renderer lit from baked data (a lightmap or light probes) leaves out
// the lights that are baked only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Lighting/CullLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopRecordingTest.h"

namespace
{
std::vector<int> LightsOfNode(CullResults& results, int node)
{
    SyncRendererLightJobs(results);
    const RendererLights lights = GetRendererLights(results, node);
    std::vector<int> out;
    for (int i = 0; i < lights.count; ++i)
        out.push_back(lights.entries[i].activeLightIndex);
    return out;
}
} // namespace

std::string DeferredShader(const char* name, const char* passes)
{
    return std::string("Shader \"") + name + "\" {\nSubShader {\n" + passes + "}\n}\n";
}

std::string LightModePass(const char* mode)
{
    return std::string(" Pass {\n  Tags { \"LightMode\" = \"") + mode +
           "\" }\n  Program \"vp\" { SubProgram { \"VS\" } }\n  Program \"fp\" { SubProgram { \"G\" } }\n }\n";
}

// A node on the deferred paths is lit only when one of its materials has no
// pass for the camera's path. An empty slot is drawn with the default
// material, made over the shader named "Standard": here one drawn forward.
TEST_F(RenderLoopRecordingTest, OnTheDeferredPathsOnlyWhatIsDrawnForwardIsLit)
{
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GetGraphicsCaps().supportsDeferredShading = true;
    auto* mapper = dynamic_cast<ScriptMapper*>(
        Object::Produce(ScriptMapper::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(mapper, nullptr);
    mapper->GetShaders().Add(MakeShader(PassShader("Test/Forward", "Geometry", "F")), "Standard");
    SetGlobalManager(kScriptMapper, mapper);
    Kovex::Material* deferredOnly =
        MakeMaterial(*MakeShader(DeferredShader("Test/D", LightModePass("Deferred").c_str())));
    Kovex::Material* both = MakeMaterial(
        *MakeShader(DeferredShader("Test/PD", (LightModePass("PrePassBase") + LightModePass("Deferred")).c_str())));
    MeshRenderer* renderer = MakeMeshRenderer(*MakeCube(), *both, Vector3f(0, 0, 5));
    MakeDirectionalLight(Quaternionf::identity());
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    Kovex::Material* defaultMaterial = Kovex::Material::GetDefaultMaterial();
    ASSERT_NE(defaultMaterial, nullptr);

    const int kLightPrePass = 2, kDeferred = 3;
    struct Case
    {
        Kovex::Material* first;
        bool emptySecondSlot;
        int renderingPath;
        bool lit;
    };
    for (const Case& c :
         {Case{both, false, kDeferred, false}, Case{both, false, kLightPrePass, false},
          Case{deferredOnly, false, kDeferred, false}, Case{deferredOnly, false, kLightPrePass, true},
          Case{both, true, kDeferred, true}, Case{both, true, kLightPrePass, true}, Case{both, true, 1, true}})
    {
        renderer->SetMaterialCount(c.emptySecondSlot ? 2 : 1);
        renderer->SetMaterial(c.first->GetInstanceID(), 0);
        if (c.emptySecondSlot)
            renderer->SetMaterial(0, 1);
        CullResults results;
        CameraCullDefault(*camera, results);
        ASSERT_EQ(results.visibleNodes.size(), 1u);
        ScheduleRendererLightJobs(results, c.renderingPath);
        EXPECT_EQ(LightsOfNode(results, 0).size(), c.lit ? 1u : 0u)
            << c.first->GetName() << " " << c.emptySecondSlot << " path " << c.renderingPath;
    }
    DestroySingleObject(defaultMaterial);
    Kovex::Material::CleanupClass();
    SetGlobalManager(kScriptMapper, nullptr);
    DestroySingleObject(mapper);
    GetGraphicsCaps() = savedCaps;
}

// A light that is baked only is already in the lightmaps and the probes:
// it never becomes active, so no renderer (lightmapped, lit from probes or
// neither) is given it on any path.
TEST_F(RenderLoopRecordingTest, BakedOnlyLightsReachNoRenderer)
{
    Kovex::Material* material = MakeMaterial(*MakeShader(PassShader("Test/A", "Geometry", "A")));
    MeshRenderer* lightmapped = MakeMeshRenderer(*MakeCube(), *material, Vector3f(-1, 0, 5));
    lightmapped->SetLightmapIndices(0, 0xFFFF);
    MeshRenderer* probeLit = MakeMeshRenderer(*MakeCube(), *material, Vector3f(0, 0, 5));
    probeLit->SetLightmapIndices(0xFFFF, 0xFFFF);
    probeLit->SetLightProbeUsage(2);
    MeshRenderer* plain = MakeMeshRenderer(*MakeCube(), *material, Vector3f(1, 0, 5));
    plain->SetLightmapIndices(0xFFFF, 0xFFFF);
    MakeDirectionalLight(Quaternionf::identity());
    Light* baked = MakeDirectionalLight(Quaternionf::identity());
    baked->SetLightmapping(kLightmappingBakedOnly);
    baked->SetActuallyLightmapped(true);
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);

    auto* probes = dynamic_cast<LightProbes*>(
        Object::Produce(LightProbes::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(probes, nullptr);
    probes->m_Positions.push_back(Vector3f(0, 0, 5));
    probes->m_BakedCoefficients.push_back(SphericalHarmonicsL2());
    auto* settings = dynamic_cast<LightmapSettings*>(
        Object::Produce(LightmapSettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(settings, nullptr);
    settings->Reset();
    settings->SetLightProbes(probes);
    SetGlobalManager(kLightmapSettings, settings);

    for (int renderingPath : {0, 1})
    {
        CullResults results;
        CameraCullDefault(*camera, results);
        ASSERT_EQ(results.visibleNodes.size(), 3u);
        EXPECT_EQ(GetActiveLights(results).lights.size(), 1u);
        ScheduleRendererLightJobs(results, renderingPath);
        for (int node = 0; node < 3; ++node)
            EXPECT_EQ(LightsOfNode(results, node).size(), 1u) << "path " << renderingPath << " node " << node;
    }
    SetGlobalManager(kLightmapSettings, nullptr);
    DestroySingleObject(settings);
    DestroySingleObject(probes);
}
