// The reflections pass of deferred shading on a recording device: the sky
// first, then each probe as its box with the stencil state and reference
// of where it lies against the near and far planes, the composite, the
// order of the probes and the warning when the buffer cannot be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Deferred/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "tests/Runtime/Camera/Deferred/DeferredCallLogFixture.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"
#include "tests/support/Log/LogCapture.h"

// A named namespace: the test files share unity translation units.
namespace deferred_reflections_tests
{
using namespace deferred_call_log;

// Also stencil, depth and raster states as set.
class ReflectionsTestDevice : public CallLogDevice
{
public:
    void SetStencilState(const DeviceStencilState* state, int reference) override { RecordStencil(state, reference); }
    void SetDepthState(const DeviceDepthState* state) override
    {
        Record("Depth func=%d write=%d", state->sourceState.depthFunc, state->sourceState.depthWrite);
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        Record("Raster cull=%d", state->sourceState.cullMode);
    }
};

const char* const kReflectionsShaderText = R"(Shader "Test/DeferredReflections" {
Properties { _SrcBlend ("Src", Float) = 1 _DstBlend ("Dst", Float) = 0 }
SubShader {
 Pass { ZWrite Off Blend [_SrcBlend] [_DstBlend]
  Program "vp" { SubProgram { "VS" } } Program "fp" { SubProgram { "PROBE" } } }
 Pass { ZTest Always ZWrite Off Blend [_SrcBlend] [_DstBlend]
  Program "vp" { SubProgram { "VS" } } Program "fp" { SubProgram { "COMPOSITE" } } }
}
})";

// The built-in cube the probe volumes are drawn with: edge 1 around the origin.
void FillUnitCube(Object& object)
{
    Mesh& mesh = static_cast<Mesh&>(object);
    mesh.SetName("Cube.fbx");
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
    const uint32_t faces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh.SetVertices(corners.data(), 8);
    mesh.SetSubMeshCount(1, false);
    mesh.SetIndices(faces, 36, 0, kPrimitiveTriangles, 0);
}

class DeferredReflectionsTest : public DeferredCallLogTest<ReflectionsTestDevice>
{
protected:
    void SetUp() override
    {
        GetGraphicsCaps().gles.glLevel = kGfxLevelES3;
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().supportsRenderTextureFormat[0] = true;
        UseDevice();
        SetPersistentObjectProvider(&GetStoredObjects());
        GetStoredObjects().AddStoredObject(GetBuiltinResourceManager().GetResourcePath(),
                                           GetBuiltinResourceLocalID("Cube.fbx", kClassMesh), kClassMesh,
                                           &FillUnitCube);
        GetBuiltinResourceManager().InitializeResources();
        MakeTargetSurfaces();
        settings = new GraphicsSettings(MemLabel::BaseObject);
        settings->m_DeferredReflections.m_Shader = PPtr<Shader>(MakeShader(kReflectionsShaderText));
        SetGlobalManager(kGraphicsSettings, settings);
        camera = MakeCamera(Vector3f(0, 0, -5), colour, depth);
        camera->SetNear(0.3f);
        camera->SetFar(100.0f);
        GetRenderManager().SetCurrentCamera(camera);
        loop = CreateRenderLoop(*camera);
        loop->cameraPosition = Vector3f(0, 0, -5);
        loop->worldToCamera = camera->GetWorldToCameraMatrix();
    }
    void TearDown() override
    {
        for (ReflectionProbe* probe : probes)
            GetReflectionProbes().RemoveProbe(*probe);
        ReleaseBuiltinTextures(*loop);
        DeleteRenderLoop(loop);
        GetRenderManager().SetCurrentCamera(nullptr);
        if (Kovex::Material* material = GetDeferredReflectionsMaterial())
            made.insert(made.begin(), material);
        CleanupDeferredReflectionsMaterial();
        SetGlobalManager(kGraphicsSettings, nullptr);
        delete settings;
        RenderLoopTest::TearDown();
        GetBuiltinResourceManager().DestroyAllResources();
        SetPersistentObjectProvider(nullptr);
        ReleaseDevice();
    }

    ReflectionProbe& AddProbe(const Vector3f& position, const Vector3f& size, float blendDistance, int importance = 1)
    {
        probeStore.push_back(std::make_unique<ReflectionProbe>());
        ReflectionProbe& probe = *probeStore.back();
        probe.mode = ReflectionProbe::kCustom;
        probe.position = position;
        probe.boxSize = size;
        probe.blendDistance = blendDistance;
        probe.importance = importance;
        probes.push_back(&probe);
        GetReflectionProbes().AddProbe(probe);
        return probe;
    }

    // The pass's log from the first probe draw on: passes, states and draws.
    std::vector<std::string> RunPass()
    {
        device.ClearCalls();
        dynamic_array<RenderObject> objects(MemLabel::TempAlloc);
        DeferredPassContext pass{*loop, objects};
        RenderTexture* reflections = nullptr;
        // The path turns the passes' own stencil states off around it.
        GetDefaultPassContext().applyStencil = 0;
        RenderDeferredReflections(pass, nullptr, reflections);
        GetDefaultPassContext().applyStencil = 1;
        buffer = reflections;
        return CallsOfKinds(device, {"Pass", "Stencil", "Depth", "Raster", "Draw", "Quad"});
    }

    GraphicsSettings* settings = nullptr;
    Camera* camera = nullptr;
    RenderLoop* loop = nullptr;
    RenderTexture* buffer = nullptr;
    std::vector<std::unique_ptr<ReflectionProbe>> probeStore;
    std::vector<ReflectionProbe*> probes;
};

// The lines after the sky's quad.
std::vector<std::string> AfterSky(const std::vector<std::string>& log)
{
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == "Quad")
            return std::vector<std::string>(log.begin() + long(i) + 1, log.end());
    return {};
}

const std::string kDisabled = "Stencil on=0 read=255 write=255 func=8 ops=0,0,0 ref=0";
// Pass 0's own depth test and culling, set when it is applied.
#define PROBE_PASS "Pass PROBE", "Depth func=4 write=0", "Raster cull=2"
const std::string kGeometryTest = "Stencil on=1 read=128 write=255 func=3 ops=0,0,0 ref=128";

TEST_F(DeferredReflectionsTest, WithoutProbesOnlyTheSkyIsDrawnOverTheWholeViewUnderTheDisabledStencil)
{
    const std::vector<std::string> log = RunPass();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(GetBuiltinTexture(*loop, 14), buffer);
    const std::vector<std::string> expected = {kDisabled, PROBE_PASS, "Depth func=8 write=0", "Quad", kDisabled};
    EXPECT_EQ(log, expected);
}

struct ProbePlacement
{
    const char* name;
    Vector3f position;
    Vector3f size;
    float blendDistance;
    float farPlane;
    std::vector<std::string> expected; // from the probe's pass on, states and draws
};

TEST_F(DeferredReflectionsTest, EachProbeIsDrawnWithTheStencilStateOfWhereItLiesAgainstThePlanes)
{
    // The volume's z-fail marking with the probe's base reference.
    const std::string marking = "Stencil on=1 read=255 write=16 func=8 ops=0,0,5 ref=128";
    const ProbePlacement cases[] = {
        // Wholly between the planes: marked, then drawn where the volume bit is set, clearing it.
        {"inside",
         Vector3f(0, 0, 5),
         Vector3f(2, 2, 2),
         0.5f,
         100.0f,
         {"Raster cull=0", "Depth func=4 write=0", marking, "Draw", PROBE_PASS,
          "Stencil on=1 read=144 write=16 func=3 ops=1,1,1 ref=144", "Draw"}},
        // Around the camera: back faces behind the stored surface, no marking.
        {"crossing near",
         Vector3f(0, 0, -5),
         Vector3f(4, 4, 4),
         1.0f,
         100.0f,
         {PROBE_PASS, "Raster cull=1", "Depth func=5 write=0", kGeometryTest, "Draw"}},
        // Reaching past both planes: a quad over the view under a fresh geometry-bit test.
        {"crossing both", Vector3f(0, 0, -3), Vector3f(20, 20, 20), 0.0f, 4.0f, {PROBE_PASS, kGeometryTest, "Quad"}},
    };
    for (const ProbePlacement& placement : cases)
    {
        SCOPED_TRACE(placement.name);
        camera->SetFar(placement.farPlane);
        AddProbe(placement.position, placement.size, placement.blendDistance);
        std::vector<std::string> relevant = AfterSky(RunPass());
        // The disabled state closes the pass.
        ASSERT_FALSE(relevant.empty());
        EXPECT_EQ(relevant.back(), kDisabled);
        relevant.pop_back();
        EXPECT_EQ(relevant, placement.expected);
        GetReflectionProbes().RemoveProbe(*probes.back());
        probes.pop_back();
        ReleaseBuiltinTextures(*loop);
    }
}

TEST_F(DeferredReflectionsTest, AViewFillingProbeAfterAMarkedOneTestsOnlyTheGeometryBit)
{
    // Drawn first: marked, its draw tests and clears the volume bit.
    AddProbe(Vector3f(0, 0, 5), Vector3f(2, 2, 2), 0.5f, 1);
    // Drawn second over the whole view: the volume test left behind would
    // find no volume bit anywhere and draw nothing.
    camera->SetFar(4.0f);
    AddProbe(Vector3f(0, 0, -3), Vector3f(20, 20, 20), 0.0f, 2);
    const std::vector<std::string> log = RunPass();
    const auto quad = std::find(log.rbegin(), log.rend(), "Quad");
    ASSERT_NE(quad, log.rend());
    EXPECT_EQ(*(quad + 1), kGeometryTest);
}

TEST_F(DeferredReflectionsTest, ProbesAreOrderedByImportanceThenLargerBoxFirst)
{
    ReflectionProbe small, large, important;
    small.boxSize = Vector3f(2, 2, 2);
    large.boxSize = Vector3f(8, 8, 8);
    important.boxSize = Vector3f(1, 1, 1);
    important.importance = 2;
    ReflectionProbe emptyBox;
    emptyBox.boxSize = Vector3f(0, 0, 0);
    struct Case
    {
        const ReflectionProbe* a;
        const ReflectionProbe* b;
        bool aFirst;
    };
    const Case cases[] = {
        {&large, &small, true},      {&small, &large, false},  {&small, &important, true},
        {&important, &large, false}, {&small, &small, false},  {nullptr, &important, true},
        {&emptyBox, nullptr, false}, {nullptr, &small, false}, {&small, nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareReflectionProbesForDeferred(c.a, c.b), c.aFirst)
            << (c.a != nullptr ? c.a->importance : -1) << " vs " << (c.b != nullptr ? c.b->importance : -1);
}

TEST_F(DeferredReflectionsTest, TheCompositeAddsWithHighDynamicRangeAndMultipliesWithout)
{
    RunPass();
    ASSERT_NE(buffer, nullptr);
    Kovex::Material* material = GetDeferredReflectionsMaterial();
    ASSERT_NE(material, nullptr);
    const FastPropertyName source(FastPropertyName::GetID("_SrcBlend")),
        destination(FastPropertyName::GetID("_DstBlend"));
    dynamic_array<RenderObject> objects(MemLabel::TempAlloc);
    DeferredPassContext pass{*loop, objects};
    for (bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "high dynamic range" : "low dynamic range");
        camera->SetHDR(hdr);
        GetGraphicsCaps().supportsRenderTextureFormat[2] = hdr;
        device.ClearCalls();
        ApplyDeferredReflections(pass, buffer, nullptr);
        EXPECT_EQ(material->GetFloat(source), hdr ? 1.0f : 2.0f);
        EXPECT_EQ(material->GetFloat(destination), hdr ? 1.0f : 0.0f);
        EXPECT_EQ(device.CallsNamed("Pass"), std::vector<std::string>{"Pass COMPOSITE"});
        EXPECT_EQ(device.CallsNamed("Quad").size(), 1u);
    }
    // Without a reflections buffer the frame has nothing to add.
    device.ClearCalls();
    ApplyDeferredReflections(pass, nullptr, nullptr);
    EXPECT_TRUE(device.CallsNamed("Pass").empty());
}

TEST_F(DeferredReflectionsTest, ABufferThePoolCannotMakeIsReportedAndNothingIsDrawn)
{
    AddProbe(Vector3f(0, 0, 5), Vector3f(2, 2, 2), 0.5f);
    // Without a current camera the pool has no size to make the buffer at.
    GetRenderManager().SetCurrentCamera(nullptr);
    LogCapture log;
    const std::vector<std::string> drawn = RunPass();
    EXPECT_EQ(buffer, nullptr);
    EXPECT_TRUE(drawn.empty());
    EXPECT_TRUE(log.Contains("Failed to create RenderTexture with format 0"));
}
} // namespace deferred_reflections_tests
