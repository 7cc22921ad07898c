// The render loop on a recording device: the call log of a small scene, the
// replacement and depth passes, the batcher's queue rules, the draw-state
// key, the sort orders, command buffers of every command kind and the
// graphics settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/CameraDebugOverlayHooks.h"
#include "Runtime/Camera/RenderLoops/CameraEffectHooks.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/ForwardLightingHooks.h"
#include "Runtime/Camera/RenderLoops/ForwardReflectionHooks.h"
#include "Runtime/Camera/RenderLoops/ForwardShadowHooks.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ForwardLoopLighting.h"
#include "Runtime/Lighting/Shadows/ForwardShadows.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Lighting/SkyboxMeshes.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopRecordingTest.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestSupport.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/GfxDevice/RenderTextureCapsScope.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// The skybox hook below is a lambda without captures, so it reaches the material through this
// variable.
Kovex::Material* g_Skybox = nullptr;

// The cubes are made at 8, 2, 32, 4 and 16, an order that is neither front to back nor back to
// front, so the expected log can come only from sorting. Opaque gives 2, 8, 32 and glass 16, 4. A
// second object of the same material logs no new pass, because its draw state is the one already
// set.
TEST_F(RenderLoopRecordingTest, ASmallSceneDrawsClearOpaqueFrontToBackSkyboxThenTransparentBackToFront)
{
    Mesh* cube = MakeCube();
    Kovex::Material* stone = MakeMaterial(*MakeShader(PassShader("Test/Stone", "Geometry", "STONE")));
    Kovex::Material* wood = MakeMaterial(*MakeShader(PassShader("Test/Wood", "Geometry", "WOOD")));
    Kovex::Material* glass = MakeMaterial(*MakeShader(PassShader("Test/Glass", "Transparent", "GLASS")));
    MakeMeshRenderer(*cube, *stone, Vector3f(0, 0, 8));
    MakeMeshRenderer(*cube, *stone, Vector3f(0, 0, 2));
    MakeMeshRenderer(*cube, *wood, Vector3f(0, 0, 32));
    MakeMeshRenderer(*cube, *glass, Vector3f(0, 0, 4));
    MakeMeshRenderer(*cube, *glass, Vector3f(0, 0, 16));
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    camera->SetClearFlags(kClearSkybox);
    camera->SetOpaqueSortMode(1); // front to back in coarse buckets

    g_Skybox = stone;
    ForwardLightingHooks hooks = GetForwardLightingHooks();
    hooks.getSkyboxMaterial = [] { return g_Skybox; };
    // Replaces the sky's drawing with one log line, so the log shows where in the frame the sky
    // comes and nothing of how it is drawn.
    hooks.drawSkybox = [](Camera&, Kovex::Material&)
    { static_cast<RecordingGfxDevice&>(GetGfxDevice()).Record("Skybox"); };
    // Not put back at the end: the fixture's TearDown installs the forward lighting again.
    SetForwardLightingHooks(hooks);

    device.ClearCalls();
    GetRenderManager().RenderCameras(0);
    const std::vector<std::string> expected{
        "Clear flags=7 color=0,0,0,1 depth=1 stencil=0",
        // Both stone cubes after one pass, nearer first; then the far one.
        "Pass STONE",
        "SetWorldMatrix t=0,0,2",
        "Draw",
        "SetWorldMatrix t=0,0,8",
        "Draw",
        "Pass WOOD",
        "SetWorldMatrix t=0,0,32",
        "Draw",
        "Skybox",
        // Glass farther first.
        "Pass GLASS",
        "SetWorldMatrix t=0,0,16",
        "Draw",
        "SetWorldMatrix t=0,0,4",
        "Draw",
    };
    // CallsOf takes a name as a whole word, so "Draw" does not also pick up the "DrawBuffers" line
    // the base device logs for the same draw.
    EXPECT_EQ(CallsOf({"Clear", "Pass", "SetWorldMatrix", "Draw", "Skybox"}), expected);
    // The keywords are those of the last pass applied, here the glass one, as each pass overwrites
    // the string.
    EXPECT_NE(device.keywordsAtPass.find("DIRLIGHTMAP_OFF DYNAMICLIGHTMAP_OFF"), std::string::npos)
        << device.keywordsAtPass;
    EXPECT_NE(device.keywordsAtPass.find("LIGHTMAP_OFF"), std::string::npos);
}

TEST_F(RenderLoopRecordingTest, EachCameraRenderWritesTheShaderTimeValues)
{
    MakeMeshRenderer(*MakeCube(), *MakeMaterial(*MakeShader(PassShader("Test/A", "Geometry", "A"))), Vector3f(0, 0, 5));
    MakeCamera(Vector3f(0, 0, 0), colour, depth);
    Vector4f* vectors = GetBuiltinShaderParamValues().vectors;
    // Values the clocks cannot give, so a vector that the render does not write is noticed.
    vectors[kBuiltinVectorTime] = Vector4f(7, 7, 7, 7);
    vectors[kBuiltinVectorDeltaTime] = Vector4f(7, 7, 7, 7);
    GetRenderManager().RenderCameras(0);
    // No time manager here: every clock reads 0, the frame time its least.
    EXPECT_EQ(vectors[kBuiltinVectorTime].x, 0.0f);
    EXPECT_EQ(vectors[kBuiltinVectorTime].w, 0.0f);
    // The shortest frame time, 0.005 seconds, and its reciprocal beside it: 1 / 0.005 = 200.
    EXPECT_FLOAT_EQ(vectors[kBuiltinVectorDeltaTime].x, 0.005f);
    EXPECT_FLOAT_EQ(vectors[kBuiltinVectorDeltaTime].y, 200.0f);
}

TEST_F(RenderLoopRecordingTest, CullingAndRenderingGuards)
{
    MakeMeshRenderer(*MakeCube(), *MakeMaterial(*MakeShader(PassShader("Test/A", "Geometry", "A"))), Vector3f(0, 0, 5));
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    LogCapture log;
    // A disabled camera still hears its pre-cull message but is not culled
    // unless asked to be.
    camera->SetEnabled(false);
    {
        // One results object goes through both calls: the default cull leaves it unculled, and the
        // forced one then fills it with the single cube.
        CullResults results;
        CameraCullDefault(*camera, results);
        EXPECT_FALSE(results.isCulled);
        CullingRequest request;
        request.camera = camera;
        request.options = kCullEvenWhenDisabled;
        CameraCull(request, results);
        EXPECT_TRUE(results.isCulled);
        EXPECT_EQ(results.visibleNodes.size(), 1u);
    }
    camera->SetEnabled(true);
    // Results that were never culled draw nothing.
    {
        // A default-made CullResults has isCulled false. The render must return before it clears
        // the target, so the log is searched for Clear as well as Draw.
        CullResults results;
        device.ClearCalls();
        CameraRenderCulled(*camera, results, kRenderFlagSetTarget);
        EXPECT_TRUE(CallsOf({"Draw", "Clear"}).empty());
    }
    // A camera asked to render while it renders refuses with the warning.
    {
        CullResults results;
        CameraCullDefault(*camera, results);
        // Set by hand to stand for a render nested inside another of the same camera, and cleared
        // straight after so that the camera can be used again.
        GetCameraRenderState(*camera).isRendering = true;
        CameraRenderCulled(*camera, results, kRenderFlagSetTarget);
        GetCameraRenderState(*camera).isRendering = false;
        EXPECT_EQ(log.Count("Attempting to render from a camera that is currently rendering."), 1u);
        // The same for a cull inside a cull. The count of 1 also shows that the valid cull earlier
        // in this block did not warn.
        GetCameraRenderState(*camera).isCulling = true;
        CameraCullDefault(*camera, results);
        GetCameraRenderState(*camera).isCulling = false;
        EXPECT_EQ(log.Count("Recursive culling with the same camera is not possible."), 1u);
    }
}

namespace
{
// The hooks are plain functions with no state of their own, so the test steers and reads them
// through these two variables.
int g_OverlayDraws = 0;
bool g_OverlayExists = false;
bool OverlayExists()
{
    return g_OverlayExists;
}
void CountOverlayDraw(Camera&)
{
    ++g_OverlayDraws;
}
}

// A debug overlay installed above the render loops is offered each explicit
// render and each render of an enabled camera, while it exists.
TEST_F(RenderLoopRecordingTest, TheDebugOverlayIsOfferedEachRenderedCameraWhileItExists)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    CameraDebugOverlayHooks hooks;
    hooks.exists = &OverlayExists;
    hooks.drawAfterCamera = &CountOverlayDraw;
    SetCameraDebugOverlayHooks(hooks);
    g_OverlayDraws = 0;
    // Culls even a disabled camera, so that its results are valid. Otherwise the render would stop
    // at results that were not culled, and the disabled cases below would say nothing about the
    // overlay.
    const auto render = [&](uint32_t flags)
    {
        CullResults results;
        CullingRequest request;
        request.camera = camera;
        request.options = kCullEvenWhenDisabled;
        CameraCull(request, results);
        CameraRenderCulled(*camera, results, flags);
    };
    // The count goes 0 while no overlay exists, 1 after an enabled camera, still 1 after a
    // disabled one, and 2 when the disabled one is rendered explicitly.
    g_OverlayExists = false;
    render(kRenderFlagSetTarget);
    EXPECT_EQ(g_OverlayDraws, 0);
    g_OverlayExists = true;
    render(kRenderFlagSetTarget);
    EXPECT_EQ(g_OverlayDraws, 1);
    camera->SetEnabled(false);
    render(kRenderFlagSetTarget);
    EXPECT_EQ(g_OverlayDraws, 1);
    render(kRenderFlagSetTarget | kRenderFlagExplicit);
    EXPECT_EQ(g_OverlayDraws, 2);
    // Default hooks hold none of this test's functions, so later tests draw without the overlay.
    SetCameraDebugOverlayHooks(CameraDebugOverlayHooks());
}

// A shader of one sub-shader per (render type, fragment text) pair; a
// non-empty caster text adds a shadow-caster pass after the forward one.
std::string TaggedShader(const char* name, const char* queue,
                         std::initializer_list<std::pair<const char*, const char*>> subShaders, const char* caster)
{
    std::string text = std::string("Shader \"") + name + "\" {\n";
    for (const auto& [renderType, fragment] : subShaders)
    {
        text += std::string("SubShader {\n Tags { \"Queue\" = \"") + queue + "\" \"RenderType\" = \"" + renderType +
                "\" }\n Pass {\n  Tags { \"LightMode\" = \"ForwardBase\" }\n"
                "  Program \"vp\" { SubProgram { \"VS\" } }\n  Program \"fp\" { SubProgram { \"" +
                fragment + "\" } }\n }\n";
        // An empty caster text leaves the caster pass out of each sub-shader; any other puts the
        // same caster pass into all of them.
        if (caster[0] != 0)
            text += std::string(" Pass {\n  Tags { \"LightMode\" = \"ShadowCaster\" }\n"
                                "  Program \"vp\" { SubProgram { \"VS\" } }\n  Program \"fp\" { SubProgram { \"") +
                    caster + "\" } }\n }\n";
        text += "}\n";
    }
    return text + "}\n";
}

// Six objects are culled once and drawn in three ways, and each way's log shows which objects and
// passes it selected. The functions are called directly, outside a camera render, so the test sets
// the current camera itself and clears it at the end.
TEST_F(RenderLoopRecordingTest, ReplacementAndDepthPassesDrawWhatTheirShadersSelect)
{
    Mesh* cube = MakeCube();
    Kovex::Material* stone =
        MakeMaterial(*MakeShader(TaggedShader("Test/Stone", "Geometry", {{"Opaque", "STONE"}}, "STONE_CASTER")));
    Kovex::Material* wood = MakeMaterial(*MakeShader(TaggedShader("Test/Wood", "Geometry", {{"Opaque", "WOOD"}}, "")));
    Kovex::Material* glass = MakeMaterial(
        *MakeShader(TaggedShader("Test/Glass", "Transparent", {{"Transparent", "GLASS"}}, "GLASS_CASTER")));
    Kovex::Material* marker =
        MakeMaterial(*MakeShader(TaggedShader("Test/Marker", "Geometry", {{"Marker", "MARKER"}}, "MARKER_CASTER")));
    // It has no sub-shader for the "Marker" render type, which is why the marker object drops out
    // wherever this shader replaces the material's own.
    Shader* replacement = MakeShader(TaggedShader("Test/Replacement", "Geometry",
                                                  {{"Transparent", "AS_GLASS"}, {"Opaque", "AS_OPAQUE"}}, "AS_CASTER"));
    // The distances place the marker, at 5, between the stones at 2.5 and 3 and the stone at 12.
    // The depth pass therefore applies STONE_CASTER twice: once for the near pair and again after
    // the marker.
    MakeMeshRenderer(*cube, *stone, Vector3f(0, 0, 12));
    MakeMeshRenderer(*cube, *stone, Vector3f(0, 0, 3));
    MakeMeshRenderer(*cube, *stone, Vector3f(0, 0, 2.5f));
    MakeMeshRenderer(*cube, *wood, Vector3f(0, 0, 6));
    MakeMeshRenderer(*cube, *glass, Vector3f(0, 0, 4));
    MakeMeshRenderer(*cube, *marker, Vector3f(0, 0, 5));
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    GetRenderManager().SetCurrentCamera(camera);
    CullResults results;
    CameraCullDefault(*camera, results);
    // With all six known to be visible, an object missing from a log below was left out by the
    // pass and not by the culling.
    ASSERT_EQ(results.visibleNodes.size(), 6u);

    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and are handed the results and
        // the replacement shader.
        void (*run)(const CullResults&, Shader*);
        std::vector<std::string> calls;
    };
    // In the last case AS_CASTER is applied three times although it is the same pass: the material
    // goes from stone (2.5 and 3) to wood (6) and back to stone (12), and each change of material
    // counts as a new state.
    const Case cases[] = {
        // Every pass of the replacement sub-shader the material's tag value
        // picks, each object alone; the marker has no match and is left out.
        {"replacement",
         [](const CullResults& culled, Shader* shader)
         { RenderReplacementFromCullResults(culled.visibleNodes, *shader, "RenderType", GetDefaultPassContext()); },
         {"Pass AS_GLASS",  "SetWorldMatrix t=0,0,4",   "Draw", "Pass AS_CASTER", "SetWorldMatrix t=0,0,4",   "Draw",
          "Pass AS_OPAQUE", "SetWorldMatrix t=0,0,2.5", "Draw", "Pass AS_CASTER", "SetWorldMatrix t=0,0,2.5", "Draw",
          "Pass AS_OPAQUE", "SetWorldMatrix t=0,0,3",   "Draw", "Pass AS_CASTER", "SetWorldMatrix t=0,0,3",   "Draw",
          "Pass AS_OPAQUE", "SetWorldMatrix t=0,0,6",   "Draw", "Pass AS_CASTER", "SetWorldMatrix t=0,0,6",   "Draw",
          "Pass AS_OPAQUE", "SetWorldMatrix t=0,0,12",  "Draw", "Pass AS_CASTER", "SetWorldMatrix t=0,0,12",  "Draw"}},
        // Opaque objects with their own caster pass, nearer first, the pass
        // applied again only when the material changes: the wood has no
        // caster, the glass is transparent.
        {"depth",
         [](const CullResults& culled, Shader*)
         { RenderDepthFromCullResults(culled.visibleNodes, ReplacementSettings(), 0, GetDefaultPassContext()); },
         {"Pass STONE_CASTER", "SetWorldMatrix t=0,0,2.5", "Draw", "SetWorldMatrix t=0,0,3", "Draw",
          "Pass MARKER_CASTER", "SetWorldMatrix t=0,0,5", "Draw", "Pass STONE_CASTER", "SetWorldMatrix t=0,0,12",
          "Draw"}},
        // With a replacement shader: its caster pass of the sub-shader the
        // tag picks, so the wood is drawn and the marker is not.
        {"depth with replacement",
         [](const CullResults& culled, Shader* shader)
         {
             ReplacementSettings settings;
             settings.shader = shader;
             // The tag is looked up in each object's own material; its value then picks the
             // sub-shader of the replacement.
             settings.tagID = GetShaderTagID("RenderType");
             RenderDepthFromCullResults(culled.visibleNodes, settings, 0, GetDefaultPassContext());
         },
         {"Pass AS_CASTER", "SetWorldMatrix t=0,0,2.5", "Draw", "SetWorldMatrix t=0,0,3", "Draw", "Pass AS_CASTER",
          "SetWorldMatrix t=0,0,6", "Draw", "Pass AS_CASTER", "SetWorldMatrix t=0,0,12", "Draw"}},
    };
    for (const Case& c : cases)
    {
        device.ClearCalls();
        c.run(results, replacement);
        EXPECT_EQ(CallsOf({"Pass", "SetWorldMatrix", "Draw"}), c.calls) << c.what;
    }
    GetRenderManager().SetCurrentCamera(nullptr);
}

// A renderer that counts how it is asked to draw.
class CountingRenderer : public BaseRenderer
{
public:
    CountingRenderer(uint8_t kind, bool canBatch) : BaseRenderer(kind), batchable(canBatch) {}
    // The subset is logged because the test passes the draw's number as the subset, so a line
    // tells which draw it was. A batch logs its length instead.
    void Render(int subset, const ChannelAssigns&) override { log->push_back("single " + std::to_string(subset)); }
    void RenderBatch(const DrawBatch& batch, const ChannelAssigns&) override
    {
        log->push_back("batch " + std::to_string(batch.count));
    }
    // The batcher asks this for each renderer; a false answer must first send out what is queued.
    bool CanBatch() const override { return batchable; }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int) const override { return 0; }
    int GetSubsetIndex(int index) const override { return index; }
    void UpdateTransformInfo() override {}
    bool batchable;
    // Null until the test sets it. It has to be set before the renderer is handed to the batcher,
    // since either render method writes through it.
    std::vector<std::string>* log = nullptr;
};

// Each case feeds a list of draws to a new batcher and compares how they came out. In "a change of
// kind splits" the draws are of kinds 1, 1 and 2: the third ends the run, so the first two leave
// as "batch 2" and the third, alone in the queue, as "single 2".
TEST_F(RenderLoopRecordingTest, TheBatcherQueuesOnlyRunsOfOnePassAndOneRendererKind)
{
    // positions and other both bind the vertex channel, so either could be batched; they differ in
    // the normal channel and so stand for two passes. noPositions has no vertex channel, which
    // alone rules batching out.
    ChannelAssigns positions, noPositions, other;
    positions.Bind(kShaderChannelVertex, 0);
    other.Bind(kShaderChannelVertex, 0);
    other.Bind(kShaderChannelNormal, 1);
    noPositions.Bind(kShaderChannelNormal, 1);
    struct Draw
    {
        int kind;
        bool canBatch;
        const ChannelAssigns* channels;
    };
    struct Case
    {
        const char* what;
        std::vector<Draw> draws;
        std::vector<std::string> expected;
    } cases[] = {
        {"a run of one kind is one batch",
         {{1, true, &positions}, {1, true, &positions}, {1, true, &positions}},
         {"batch 3"}},
        {"one queued draw uses the single entry", {{1, true, &positions}}, {"single 0"}},
        {"no position channel: one by one",
         {{1, true, &noPositions}, {1, true, &noPositions}},
         {"single 0", "single 1"}},
        {"a change of kind splits",
         {{1, true, &positions}, {1, true, &positions}, {2, true, &positions}},
         {"batch 2", "single 2"}},
        {"a change of pass splits", {{1, true, &positions}, {1, true, &other}}, {"single 0", "single 1"}},
        {"a renderer that cannot batch flushes first",
         {{1, true, &positions}, {1, false, &positions}},
         {"single 0", "single 1"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> log;
        // Held by pointer, so the renderers keep their addresses when the vector grows while the
        // batcher still has earlier ones queued. Declared outside the inner block, they also
        // outlive the batcher.
        std::vector<std::unique_ptr<CountingRenderer>> renderers;
        {
            // A null node table: the batcher works on renderers alone.
            DrawBatcher batcher(nullptr);
            const DrawTransform transform{Matrix4x4f::identity, 0};
            for (size_t i = 0; i < c.draws.size(); ++i)
            {
                renderers.push_back(std::make_unique<CountingRenderer>(uint8_t(c.draws[i].kind), c.draws[i].canBatch));
                renderers.back()->log = &log;
                batcher.AddRenderer(*renderers.back(), transform, int(i), *c.draws[i].channels);
            }
            // The last run has no following draw to end it, so it stays queued until it is flushed
            // here.
            batcher.Flush();
            // Without a node table, nodes are ignored.
            batcher.AddNode(0, 0, positions);
            // Had the node been queued, this flush would add a line to the log and break the
            // comparison.
            batcher.Flush();
        }
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

// The per-object constants resolved once must land where their names do: in
// the device's block and under the identifier the name registry gives.
TEST_F(RenderLoopRecordingTest, PerObjectVectorsResolveToTheSlotsOfTheirNames)
{
    const struct
    {
        PerObjectVector which;
        const char* name;
    } cases[] = {
        {kPerObjectSHAr, "kovex_SHAr"},
        {kPerObjectSHAg, "kovex_SHAg"},
        {kPerObjectSHAb, "kovex_SHAb"},
        {kPerObjectSHBr, "kovex_SHBr"},
        {kPerObjectSHBg, "kovex_SHBg"},
        {kPerObjectSHBb, "kovex_SHBb"},
        {kPerObjectSHC, "kovex_SHC"},
        {kPerObjectLightmapST, "kovex_LightmapST"},
        {kPerObjectDynamicLightmapST, "kovex_DynamicLightmapST"},
    };
    Vector4f* vectors = GetGfxDevice().GetBuiltinParamValues().vectors;
    float tag = 1.0f;
    for (const auto& c : cases)
    {
        // Looked up by name and checked fatally, as a negative slot would index in front of the
        // array below.
        const int slot = FindBuiltinVectorParam(c.name);
        ASSERT_GE(slot, 0) << c.name;
        EXPECT_EQ(GetPerObjectVectorProperty(c.which).index, FastPropertyName::GetID(c.name)) << c.name;
        // Each constant gets its own tag, 1 to 9 in x, so a value written to another constant's
        // slot does not match the one expected there.
        SetPerObjectVector(GetGfxDevice(), c.which, Vector4f(tag, 2, 3, 4));
        EXPECT_EQ(vectors[slot].x, tag) << c.name;
        // Raised after each case, so a slot that was not written cannot pass with the tag of an
        // earlier case.
        tag += 1.0f;
    }
}

// The seven vectors the shaders evaluate the light probes' harmonics from,
// worked by hand for coefficients 1..27 (red 1..9, green 10..18, blue
// 19..27): A = (c3, c1, c2, c0 - c6), B = (c4, c5, 3 c6, c7), C = the c8 of
// each channel.
TEST(SHPerObjectVectorsTest, CoefficientsPackIntoTheSevenShaderVectors)
{
    float coefficients[27];
    // Coefficient i has the value i + 1, so each number in a result tells which coefficient it
    // came from: a 4 is red c3, a 13 is green c3.
    for (int i = 0; i < 27; ++i)
        coefficients[i] = float(i + 1);
    Vector4f vectors[kSHPerObjectVectorCount];
    PackSHPerObjectVectors(coefficients, vectors);
    // The order is A for red, green and blue, then B for the three, then C. Red A is (c3, c1, c2,
    // c0 - c6) = (4, 2, 3, 1 - 7 = -6), and red B is (c4, c5, 3 * 7, c7) = (5, 6, 21, 8). C
    // collects 9, 18 and 27 with 1 as its last component.
    const Vector4f expected[kSHPerObjectVectorCount] = {
        {4, 2, 3, -6},    {13, 11, 12, -6}, {22, 20, 21, -6}, {5, 6, 21, 8},
        {14, 15, 48, 17}, {23, 24, 75, 26}, {9, 18, 27, 1},
    };
    // Exact comparison is right here: the inputs and results are small whole numbers, which a
    // float holds without rounding.
    for (int i = 0; i < kSHPerObjectVectorCount; ++i)
        EXPECT_EQ(vectors[i], expected[i]) << "vector " << i;
}

TEST(DrawStateKeyTest, LODFadeComparesInSixteenthsUnlessNegative)
{
    struct Case
    {
        float a, b;
        bool differs;
    } cases[] = {
        {0.5f, 0.51f, false}, {0.5f, 0.57f, true}, {-0.5f, -0.5000005f, false}, {-0.5f, -0.51f, true},
        {0.0f, -0.0f, false}, {0.0f, 0.01f, true}, {-0.1f, 0.1f, true},
    };
    for (const Case& c : cases)
    {
        DrawStateKey a, b;
        a.lodFade = c.a;
        b.lodFade = c.b;
        EXPECT_EQ(DrawStateKey::Differs(a, b), c.differs) << c.a << " vs " << c.b;
    }
}

TEST(RenderObjectSortingTest, ForwardOrders)
{
    // Objects: sorting key, queue, distance (larger is nearer), material index.
    std::vector<RenderObject> objects(6);
    for (RenderObject& o : objects)
    {
        // Zeroed first, so that fields the test does not set are equal in all objects and cannot
        // decide the order.
        std::memset(&o, 0, sizeof(o));
        o.sortingKey = 0x80008000u;
        o.queue = 3000;
        o.lightmapIndices = 0xFFFFFFFFu;
    }
    // Distances are stored negated: -4 is nearer than -100, and the larger value is the nearer
    // object.
    objects[0].sortDistance = -4;
    objects[1].sortDistance = -100;
    objects[2].sortDistance = -25;
    objects[3].sortDistance = -25;
    objects[3].materialIndex = 1;
    objects[4].queue = 2000;
    objects[4].sortingKey = 0x80008001u; // after everything of a lower key
    objects[5].sortDistance = -100;
    objects[5].queue = 2999;
    dynamic_array<ForwardPassEntry> entries;
    for (int i = 0; i < 6; ++i)
        entries.push_back(ForwardPassEntry{nullptr, i, kForwardPassFirstOfObject});
    const ForwardSortContext context{objects.data(), false};
    JobFence done;
    SortForwardTransparent(entries, context, done);
    std::vector<int> order;
    for (const ForwardPassEntry& e : entries)
        order.push_back(e.objectIndex);
    // Object 5 leads with the lowest queue, 2999. Of queue 3000 the farthest comes first: 1 at
    // -100, then 2 and 3, which tie at -25 and are told apart by material index, then 0 at -4.
    // Object 4 is last in spite of its queue 2000, because the sorting key outranks the queue.
    EXPECT_EQ(order, (std::vector<int>{5, 1, 2, 3, 0, 4}));

    // Opaque: the same material, pass index before distance; nearer first.
    objects.assign(3, objects[0]);
    objects[0].sortDistance = -100;
    objects[1].sortDistance = -1;
    objects[2].sortDistance = -50;
    entries.clear();
    // The low part of the bits is the pass index, here 0 or 1, beside the flag for an object's
    // first pass.
    entries.push_back(ForwardPassEntry{nullptr, 0, kForwardPassFirstOfObject | 0});
    entries.push_back(ForwardPassEntry{nullptr, 1, kForwardPassFirstOfObject | 1});
    entries.push_back(ForwardPassEntry{nullptr, 2, kForwardPassFirstOfObject | 0});
    // Made anew after the list was refilled, because a context holds a bare pointer to the
    // objects.
    const ForwardSortContext opaque{objects.data(), false};
    SortForwardOpaque(entries, opaque, done);
    order.clear();
    for (const ForwardPassEntry& e : entries)
        order.push_back(e.objectIndex);
    // Objects 2 (-50) and 0 (-100) share pass index 0 and go nearer first. Object 1 is the nearest
    // of all at -1, but its pass index 1 puts it behind both.
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
}

TEST(RenderObjectSortingTest, LargeListsUseAtMostFourJobsAndSortFully)
{
    // The limit is 0 below 64 entries, 1 at 64 and 4 at 512.
    EXPECT_EQ(SortJobSlotLimit(63), 0);
    EXPECT_EQ(SortJobSlotLimit(64), 1);
    EXPECT_EQ(SortJobSlotLimit(512), 4);
    // 63 is the longest list that is sorted without jobs; 5000 is far beyond the 512 entries at
    // which four jobs are reached.
    for (int n : {63, 5000})
    {
        std::vector<RenderObject> objects;
        objects.resize(size_t(n));
        dynamic_array<ForwardPassEntry> entries;
        // A fixed seed gives the same list in each run, so a failure can be repeated.
        uint32_t seed = 12345;
        for (int i = 0; i < n; ++i)
        {
            std::memset(&objects[i], 0, sizeof(RenderObject));
            // A linear congruential step; unsigned arithmetic wraps by definition, so the overflow
            // is intended. The top bits of the result give a queue from 2000 to 2015 and a pass
            // index from 0 to 3, and bits 8 to 23 a distance from 0 down to -65535.
            seed = seed * 1664525u + 1013904223u;
            objects[i].queue = int16_t(2000 + (seed >> 28));
            objects[i].sortDistance = -float((seed >> 8) & 0xFFFF);
            entries.push_back(ForwardPassEntry{nullptr, i, uint32_t(seed >> 30)});
        }
        const ForwardSortContext context{objects.data(), true};
        JobFence done;
        const int jobs = SortForwardOpaque(entries, context, done);
        // An upper bound and not an exact number for the long list. For 63 entries the bound is 0,
        // so there it means that no job was used.
        EXPECT_LE(jobs, n < 64 ? 0 : 4);
        // Checks the whole list with the sort's own comparison, so pieces that were sorted by
        // separate jobs but not merged fully are noticed.
        EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                                   [&](const ForwardPassEntry& a, const ForwardPassEntry& b)
                                   { return CompareForwardOpaque(context, a, b); }));
    }
}

// A sort that remembers its last order answers what a fresh sort answers,
// whether the remembered order still holds, no longer holds, or was made
// for a list of another length or other objects.
TEST(RenderObjectSortingTest, ARememberedOrderGivesTheSameResultAsAFreshSort)
{
    // The seed decides the distances, queues and pass indices, so two frames with equal count and
    // seed have the same list to the last entry.
    struct Frame
    {
        const char* what;
        int count;
        uint32_t seed;
        bool transparent;
    };
    // The opaque frames in order: nothing remembered, an order that still holds, the same once
    // more, the right length with other distances, and a list one entry shorter than the
    // remembered one. The transparent frames repeat the first steps on a memory of their own.
    const Frame frames[] = {
        {"first frame", 600, 7, false},
        {"the same frame again", 600, 7, false},
        {"the same frame a third time", 600, 7, false},
        {"other distances, same length", 600, 8, false},
        {"a shorter list", 599, 8, false},
        {"transparent, first", 600, 9, true},
        {"transparent, again", 600, 9, true},
        {"transparent, other objects", 600, 10, true},
    };
    // Both live outside the loop, so each frame starts with what the last frame of its kind left
    // behind.
    ForwardSortMemory opaqueMemory, transparentMemory;
    for (const Frame& frame : frames)
    {
        std::vector<RenderObject> objects(size_t(frame.count));
        dynamic_array<ForwardPassEntry> entries;
        uint32_t seed = frame.seed;
        for (int i = 0; i < frame.count; ++i)
        {
            std::memset(&objects[size_t(i)], 0, sizeof(RenderObject));
            seed = seed * 1664525u + 1013904223u;
            // Eight queues and 1024 distances for 600 objects, with pass index 0 or 1: narrow
            // enough that entries can agree in one of them and the later keys of the comparison
            // come into play.
            objects[size_t(i)].queue = int16_t(2000 + (seed >> 29));
            objects[size_t(i)].sortDistance = -float((seed >> 8) & 0x3FF);
            entries.push_back(ForwardPassEntry{nullptr, i, kForwardPassFirstOfObject | (seed >> 31)});
        }
        const ForwardSortContext context{objects.data(), true};
        // The reference order uses the comparison of the same kind as the sort under test.
        const auto less = [&](const ForwardPassEntry& a, const ForwardPassEntry& b)
        { return frame.transparent ? CompareForwardTransparent(context, a, b) : CompareForwardOpaque(context, a, b); };
        std::vector<ForwardPassEntry> expected(entries.begin(), entries.end());
        // std::sort does not keep equal elements in their old order, so the entry-by-entry check
        // below can hold only if the comparison puts any two entries in a definite order.
        std::sort(expected.begin(), expected.end(), less);

        JobFence done;
        if (frame.transparent)
            SortForwardTransparent(entries, context, done, &transparentMemory);
        else
            SortForwardOpaque(entries, context, done, &opaqueMemory);
        ASSERT_EQ(entries.size(), expected.size()) << frame.what;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            // Stops at the first wrong entry, as one misplaced entry would make most of those
            // after it fail too.
            ASSERT_EQ(entries[i].objectIndex, expected[i].objectIndex) << frame.what << ", entry " << i;
            ASSERT_EQ(entries[i].bits, expected[i].bits) << frame.what << ", entry " << i;
        }
    }
}

// The plugin callback is a function without captures and is given its event number alone, so it
// reports here. It adds up, so a total of 5 means that event 5 came exactly once.
int g_PluginEvents = 0;

// One buffer holds the commands in an order in which each finds what it needs, and is then run
// through the camera event as in a render. The checks read its traces: the draws in the log, the
// globals in the pass context, the temporaries it still holds and the colour surface active
// afterwards.
TEST_F(RenderLoopRecordingTest, ACommandBufferOfEveryKindRunsAndRestoresTheTargets)
{
    Mesh* cube = MakeCube();
    Kovex::Material* material = MakeMaterial(*MakeShader(PassShader("Test/Cmd", "Geometry", "CMD")));
    MeshRenderer* renderer = MakeMeshRenderer(*cube, *material, Vector3f(0, 0, 3));
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    GetRenderManager().SetCurrentCamera(camera);

    // Made on the heap because the camera's list takes it over further down.
    RenderingCommandBuffer* buffer = KOVEX_NEW(RenderingCommandBuffer, MemLabel::Renderer)("every command");
    CommandBufferWriter write(*buffer);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int32_t temporary = FastPropertyName::GetID("_Temporary");
    const int32_t globalFloat = FastPropertyName::GetID("_CommandFloat");
    const int32_t globalVector = FastPropertyName::GetID("_CommandVector");
    const int32_t globalMatrix = FastPropertyName::GetID("_CommandMatrix");
    const int32_t globalTexture = FastPropertyName::GetID("_CommandTexture");
    const float clearColour[4] = {0.25f, 0.5f, 0.75f, 1};
    const float vector[4] = {1, 2, 3, 4};
    ShaderPropertySheet block(MemLabel::Default);
    block.SetFloat(FastPropertyName(globalFloat), 7.0f, false);
    // A block travels in the stream as bytes: its size is asked for first, then it is written into
    // a buffer of exactly that size.
    std::vector<uint8_t> blockBytes(block.GetSerializedSize());
    block.WriteToBuffer(blockBytes.data());
    // A target named by the temporary's property ID. It resolves to a surface only while the
    // temporary is taken.
    RenderTargetRef toTemporary;
    toTemporary.temporaryNameID = temporary;
    RenderTargetRef screen;
    screen.builtinType = 2;

    // Comes first, because the commands that follow name this temporary as a target or a source,
    // and the release is the last command for the same reason.
    write.TempTextureGet(temporary, 16, 16, 0, 16, 1, 1, 1);
    write.SetRenderTarget(toTemporary, 0, -1);
    write.ClearTarget(clearColour, 7, 1.0f, 0);
    write.DrawRenderer(renderer->GetInstanceID(), material->GetInstanceID(), 0, -1);
    write.DrawMesh(identity, cube->GetInstanceID(), material->GetInstanceID(), 0, 0, blockBytes.data(),
                   uint32_t(blockBytes.size()));
    write.DrawProcedural(identity, material->GetInstanceID(), 0, 0, 3, 1);
    // Expected to be refused with a message; the commands after it must still run.
    write.DrawProceduralIndirect(identity, material->GetInstanceID(), 0, 0, 0, 0);
    write.SetRenderTargetMulti(1, &toTemporary, toTemporary, 0, -1);
    write.Blit(screen, toTemporary, material->GetInstanceID(), 0);
    write.GlobalFloat(globalFloat, 1.5f);
    write.GlobalVector(globalVector, vector);
    write.GlobalMatrix(globalMatrix, identity);
    write.SetGlobalTexture(globalTexture, toTemporary);
    write.ShadowSamplingMode(toTemporary, 1);
    write.PluginCallback([](int event) { g_PluginEvents += event; }, 5);
    write.TempTextureRelease(temporary);
    // The event is run once before the buffer is added: an event without buffers must do nothing.
    ExecuteCommandBuffers(GetCameraCommandBuffers(*camera), kCameraEventForwardOpaqueBegin, GetDefaultPassContext());
    GetCameraCommandBuffers(*camera)[kCameraEventForwardOpaqueBegin].push_back(buffer);

    // The commands switch to the temporary as target, so the surface active now is the one that
    // must be active again afterwards.
    const RenderSurfaceHandle before = device.GetActiveRenderColorSurface(0);
    device.ClearCalls();
    LogCapture log;
    ExecuteCameraEvent(*camera, kCameraEventForwardOpaqueBegin, GetDefaultPassContext());
    EXPECT_EQ(device.GetActiveRenderColorSurface(0).object, before.object);
    EXPECT_EQ(g_PluginEvents, 5);
    const ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    float commandFloat = 0;
    // Searches the range of the float properties by name. If the command did not set the float,
    // commandFloat stays 0 and the check fails.
    for (int i = globals.GetKindBegin(kShaderPropFloat); i < globals.GetKindEnd(kShaderPropFloat); ++i)
        if (globals.GetNameAt(i).index == globalFloat)
            commandFloat = globals.GetFloatAt(i);
    EXPECT_EQ(commandFloat, 1.5f);
    EXPECT_TRUE(globals.HasProperty(FastPropertyName(globalVector)));
    EXPECT_TRUE(globals.HasProperty(FastPropertyName(globalMatrix)));
    EXPECT_TRUE(globals.HasProperty(FastPropertyName(globalTexture)));
    // Empty because the stream itself released its temporary, with no camera clean-up involved.
    EXPECT_TRUE(buffer->GetTemporaries().empty());
    // The renderer, the mesh and the blit's quad, then the procedural draw;
    // the indirect draw needs compute support, which this device lacks.
    EXPECT_EQ(CallsOf({"Draw"}).size(), 3u) << ::testing::PrintToString(device.Calls());
    EXPECT_EQ(CallsOf({"DrawNullGeometry"}).size(), 1u);
    EXPECT_TRUE(log.Contains("Can't do indirect Graphics.DrawProcedural"));
    // The searched text is a complete log line, so the flags and the colour must match as well as
    // the call.
    EXPECT_EQ(CallsOf({"Clear flags=7 color=0.25,0.5,0.75,1"}).size(), 1u);
    // Takes the buffer away from the camera; no other line of the test gives it up.
    RemoveAllCommandBuffers(GetCameraCommandBuffers(*camera), kCameraEventCount);
    GetRenderManager().SetCurrentCamera(nullptr);
}

TEST_F(RenderLoopRecordingTest, ABadStreamStopsItsBufferWithAMessage)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    Kovex::Material* material = MakeMaterial(*MakeShader(PassShader("Test/Bad", "Geometry", "BAD")));
    Mesh* cube = MakeCube();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float clearColour[4] = {1, 0, 0, 1};
    struct Case
    {
        const char* what;
        // Writes one stream. It is a plain function pointer, so the IDs, the matrix and the colour
        // are passed in instead of captured.
        void (*write)(CommandBufferWriter&, int32_t mesh, int32_t material, const float* m, const float* c);
        const char* message;
    } cases[] = {
        {"unknown command first",
         [](CommandBufferWriter& w, int32_t, int32_t, const float*, const float* c)
         {
             // A command number the reader does not know, with no arguments. As the length of its
             // arguments cannot be known, reading must stop there, and the valid clear after it
             // must not run.
             w.Raw(99, nullptr, 0);
             w.ClearTarget(c, 7, 1, 0);
         },
         "Unknown RenderingCommandBuffer command: 99 (previous command: 16) in bad stream"},
        {"property block larger than the stream",
         [](CommandBufferWriter& w, int32_t mesh, int32_t material, const float* m, const float* c)
         {
             // The arguments of a mesh draw laid out by hand: the matrix in bytes 0 to 63, the
             // mesh ID at 64, the material ID at 68, four bytes left at zero, and the size of the
             // property block at 76.
             std::vector<uint8_t> args(80, 0);
             std::memcpy(args.data(), m, 64);
             std::memcpy(args.data() + 64, &mesh, 4);
             std::memcpy(args.data() + 68, &material, 4);
             // This is 2147483632, the number in the expected message. Adding 16 or more to it no
             // longer fits a signed 32-bit integer, so the reader must compare it with the bytes
             // that are left and not add it to its position.
             const int32_t huge = 0x7FFFFFF0;
             std::memcpy(args.data() + 76, &huge, 4);
             w.Raw(kRenderCommandDrawMesh, args.data(), args.size());
             w.ClearTarget(c, 7, 1, 0);
         },
         "RenderingCommandBuffer: property block of 2147483632 bytes runs past the end of bad stream"},
        {"invalid pass index",
         [](CommandBufferWriter& w, int32_t, int32_t material, const float*, const float* c)
         {
             // Names renderer ID 0, which no renderer has, and pass 3 of a material with one pass.
             // The command itself is well formed, so reading goes on behind it.
             w.DrawRenderer(0, material, 0, 3);
             w.ClearTarget(c, 7, 1, 0);
         },
         nullptr},
        {"arguments cut short",
         [](CommandBufferWriter& w, int32_t, int32_t, const float*, const float*)
         {
             // Six bytes are fewer than even the colour of a clear takes, which is four floats or
             // 16 bytes.
             const uint8_t half[6] = {};
             w.Raw(kRenderCommandClearTarget, half, sizeof(half));
         },
         "RenderingCommandBuffer: command 7 runs past the end of bad stream"},
    };
    for (const Case& c : cases)
    {
        // The name is part of the messages, which is how a message tells the buffer it came from.
        RenderingCommandBuffer buffer("bad stream");
        CommandBufferWriter writer(buffer);
        c.write(writer, cube->GetInstanceID(), material->GetInstanceID(), identity, clearColour);
        LogCapture log;
        device.ClearCalls();
        buffer.Execute(GetDefaultPassContext());
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.what << ": " << ::testing::PrintToString(log.Messages());
            // Neither the bad command nor the good one after it may reach the device.
            EXPECT_TRUE(CallsOf({"Clear", "Draw"}).empty()) << c.what;
        }
        else
            // The renderer is missing: the command is skipped, the next runs.
            EXPECT_EQ(CallsOf({"Clear"}).size(), 1u) << c.what;
    }
    (void)camera;
}

// A buffer's procedural draws need what a script's need: the indirect one
// both compute and instancing support.
TEST_F(RenderLoopRecordingTest, ABuffersIndirectDrawNeedsComputeAndInstancing)
{
    Kovex::Material* material = MakeMaterial(*MakeShader(PassShader("Test/Indirect", "Geometry", "IND")));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GraphicsCaps& caps = GetGraphicsCaps();
    // Global caps, kept here and put back after the last case.
    const bool savedCompute = caps.hasComputeShaders, savedInstancing = caps.hasInstancing;
    // Each support is missing once while the other is there, so a check of only one of them fails
    // a case. With both present one draw must arrive.
    const struct
    {
        bool compute, instancing;
        size_t draws;
    } cases[] = {{true, false, 0}, {false, true, 0}, {true, true, 1}};
    for (const auto& c : cases)
    {
        caps.hasComputeShaders = c.compute;
        caps.hasInstancing = c.instancing;
        RenderingCommandBuffer buffer("indirect");
        CommandBufferWriter writer(buffer);
        writer.DrawProceduralIndirect(identity, material->GetInstanceID(), 0, 0, 5, 16);
        LogCapture log;
        device.ClearCalls();
        buffer.Execute(GetDefaultPassContext());
        const std::string what =
            std::string("compute ") + (c.compute ? "on" : "off") + ", instancing " + (c.instancing ? "on" : "off");
        EXPECT_EQ(CallsOf({"DrawNullGeometryIndirect"}).size(), c.draws) << what;
        // The message and the draw exclude each other: it must be there when nothing was drawn and
        // absent when the draw was made.
        EXPECT_EQ(log.Contains("Can't do indirect Graphics.DrawProcedural"), c.draws == 0) << what;
    }
    caps.hasComputeShaders = savedCompute;
    caps.hasInstancing = savedInstancing;
}

// A buffer's messages are the engine's one-time messages: one text once,
// and again once the engine forgets what it reported (as a scene load does).
TEST_F(RenderLoopRecordingTest, ABuffersMessageIsReportedOnceUntilTheEngineForgetsItsReports)
{
    RenderingCommandBuffer buffer("repeated stream");
    CommandBufferWriter writer(buffer);
    writer.Raw(98, nullptr, 0);
    const char* const message = "Unknown RenderingCommandBuffer command: 98 (previous command: 16) in repeated stream";
    // Forgets what earlier tests reported, since a text already on the list would not be logged
    // the first time here.
    ClearReportOnceSet();
    LogCapture log;
    buffer.Execute(GetDefaultPassContext());
    // The second run meets the same bad command and must stay silent, so the count is 1. After the
    // set is cleared, one more run brings it to 2.
    buffer.Execute(GetDefaultPassContext());
    EXPECT_EQ(log.Count(message), 1u) << ::testing::PrintToString(log.Messages());
    ClearReportOnceSet();
    buffer.Execute(GetDefaultPassContext());
    EXPECT_EQ(log.Count(message), 2u) << ::testing::PrintToString(log.Messages());
}

TEST_F(RenderLoopRecordingTest, GraphicsSettingsDefaultsKindsAndBuiltinMaterials)
{
    GraphicsSettings settings(MemLabel::BaseObject);
    Shader* onePass = MakeShader(PassShader("Test/OnePass", "Geometry", "ONE"));
    settings.m_Deferred.m_Shader = PPtr<Shader>(onePass);
    // Set to values other than the defaults, so that the reset has something to change. The shader
    // is set too, and it must survive the reset.
    settings.m_Deferred.m_Mode = 0;
    settings.m_ShaderSettings.useScreenSpaceShadows = true;
    settings.ResetToContextDefaults();
    EXPECT_EQ(settings.m_Deferred.m_Mode, 1);
    EXPECT_EQ(settings.m_Deferred.m_Shader.GetInstanceID(), onePass->GetInstanceID());
    EXPECT_FALSE(settings.m_ShaderSettings.useScreenSpaceShadows);
    // Compares addresses: the function has to return the member itself and not a copy, as callers
    // go on to use it in place.
    EXPECT_EQ(&GetBuiltinShaderSettings(settings, 5), &settings.m_Deferred);
    EXPECT_EQ(&GetBuiltinShaderSettings(settings, 2), &settings.m_LegacyDeferred);

    Kovex::Material* slot = nullptr;
    LogCapture log;
    // The shader has one pass and two are asked for, so the slot stays null and a message names
    // the number needed.
    SetupBuiltinShaderMaterial(settings.m_Deferred, slot, 2);
    EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(log.Contains("This custom render path shader needs to have at least 2 passes."));
    SetupBuiltinShaderMaterial(settings.m_Deferred, slot, 1);
    ASSERT_NE(slot, nullptr);
    // The material belongs to no fixture method, so the test enters it itself. The shader made
    // next goes in front of it, so the backward walk destroys the material before the shader it
    // ends up with.
    made.insert(made.begin(), slot);
    Kovex::Material* first = slot;
    Shader* other = MakeShader(PassShader("Test/Other", "Geometry", "OTHER"));
    settings.m_Deferred.m_Shader = PPtr<Shader>(other);
    SetupBuiltinShaderMaterial(settings.m_Deferred, slot, 1);
    // A filled slot keeps its material and only changes the shader, so pointers to the material
    // stay good.
    EXPECT_EQ(slot, first);
    EXPECT_EQ(slot->GetShader(), other);
}

// A camera destroyed gives up what it held: its target texture's surfaces
// (the back buffer made active first, with the error, when the target is the
// active texture) and the temporary textures a render took and did not
// return.
TEST_F(RenderLoopRecordingTest, ADestroyedCameraReleasesItsTargetAndWhatItsRenderTook)
{
    RenderTextureCapsScope caps;
    GetGraphicsCaps().hasDepthTextures = true;
    RenderTexture* target = dynamic_cast<RenderTexture*>(
        Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    target->Reset();
    target->SetWidth(32);
    target->SetHeight(16);
    made.insert(made.begin(), target);
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    camera->SetTargetTexture(target);
    camera->SetDepthTextureMode(1);
    RenderBufferManager& pool = *GetRenderBufferManager();
    // The pool is shared, so the checks compare with the count found here and not with zero.
    const size_t takenBefore = pool.GetTakenCount();
    // Sized after the current camera, as in a render.
    GetRenderManager().SetCurrentCamera(camera);
    {
        CullResults results;
        CameraCullDefault(*camera, results);
        ASSERT_TRUE(results.isCulled);
        // Called by itself and not through a full camera render, whose end would return the
        // texture; this way the camera still holds it when it is destroyed.
        CameraRenderDepthTextures(*camera, results);
    }
    // Cleared before the camera is destroyed, so the render manager does not keep a pointer to it.
    GetRenderManager().SetCurrentCamera(nullptr);
    ASSERT_EQ(pool.GetTakenCount(), takenBefore + 1) << "the depth texture is the camera's until its clean-up";
    ASSERT_TRUE(RenderTexture::SetActive(target));

    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // Destroys the camera component alone. The list made holds its GameObject, which TearDown
    // destroys later, so nothing is destroyed twice.
    DestroyObjectImmediateChecked(camera, true);
    EXPECT_EQ(log.Count("Releasing render texture that is set to be RenderTexture.active!"), 1u);
    // The target is both the active texture and the camera's target. It must be reported once, as
    // the active one, and not a second time as the camera's.
    EXPECT_EQ(log.Count("Releasing render texture that is set as Camera.targetTexture!"), 0u);
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr) << "the back buffer is active";
    // The surfaces are gone, but the texture object is still alive: it is in made and can be
    // asked.
    EXPECT_FALSE(target->IsCreated());
    EXPECT_EQ(pool.GetTakenCount(), takenBefore);
}

// A shader of the given number of forward-base passes, the fragment of pass
// i being "P<i>".
std::string ManyPassShader(int passes)
{
    // The pass number in the fragment text is what lets the log tell the passes apart: with 2
    // passes they are P0 and P1.
    std::string text = "Shader \"Test/Sky" + std::to_string(passes) + "\" {\nSubShader {\n";
    for (int i = 0; i < passes; ++i)
        text += " Pass {\n  Tags { \"LightMode\" = \"ForwardBase\" }\n  Program \"vp\" { SubProgram { \"VS\" } }\n"
                "  Program \"fp\" { SubProgram { \"P" +
                std::to_string(i) + "\" } }\n }\n";
    return text + "}\n}\n";
}

// Six passes draw the six cube faces, one pass a face, while the shader's
// description flag is clear; any other count, or the flag set, draws the
// sphere once per pass. A disabled pass is left out either way.
TEST_F(RenderLoopRecordingTest, ASkyboxDrawsSixFacesOrOneSpherePerPassAndLeavesOutDisabledPasses)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    const std::string face = "DrawBuffers streams=1 indexed=0 [topology=0 first=0 indices=0 vertices=6]";
    // The vertex count is asked for and not written down, so the test does not depend on how
    // finely the sphere is divided.
    const std::string sphere = "DrawBuffers streams=1 indexed=0 [topology=0 first=0 indices=0 vertices=" +
                               std::to_string(GetSkyboxSphereVertexCount()) + "]";
    struct Case
    {
        int passes;
        bool flag;
        int disabled; // -1 none
        std::vector<int> drawn;
        bool faces;
    };
    // Six passes with the flag clear is the one mix that gives faces, tried with all passes and
    // with pass 2 disabled. The flag set, one pass fewer and one pass more each give spheres; the
    // case of seven also disables its last pass.
    const Case cases[] = {
        {6, false, -1, {0, 1, 2, 3, 4, 5}, true}, {6, false, 2, {0, 1, 3, 4, 5}, true},
        {6, true, -1, {0, 1, 2, 3, 4, 5}, false}, {5, false, -1, {0, 1, 2, 3, 4}, false},
        {7, false, 6, {0, 1, 2, 3, 4, 5}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.passes << " passes, flag " << c.flag << ", disabled " << c.disabled);
        // A new shader for each case, because the flag and the disabled pass are written straight
        // into its runtime data and would otherwise carry over.
        Shader* shader = MakeShader(ManyPassShader(c.passes));
        Prismel::RuntimeShader* runtime = shader->GetRuntimeShader();
        ASSERT_NE(runtime, nullptr);
        ASSERT_EQ(runtime->GetActiveSubShader().GetPassCount(), c.passes);
        runtime->descriptionFlag = c.flag ? 1 : 0;
        if (c.disabled >= 0)
            runtime->GetActiveSubShader().GetPass(c.disabled)->disabled = true;
        Kovex::Material* material = MakeMaterial(*shader);
        device.ClearCalls();
        device.ClearDraws();
        RenderSkybox(material, *camera);
        std::vector<std::string> expected;
        // One pass and one draw for each pass that is not disabled, in pass order.
        for (int pass : c.drawn)
        {
            expected.push_back("Pass P" + std::to_string(pass));
            expected.push_back(c.faces ? face : sphere);
        }
        std::vector<std::string> calls = CallsOf({"Pass", "DrawBuffers"});
        // Each face starts at its own six vertices.
        std::vector<std::string> firstVertices;
        for (const RecordedDraw& draw : device.Draws())
            firstVertices.push_back(std::to_string(draw.ranges[0].firstVertex));
        EXPECT_EQ(calls, expected);
        if (c.faces)
        {
            std::vector<std::string> starts;
            // A face belongs to its pass number and not to its place among the drawn ones. With
            // pass 2 disabled the starts are 0, 6, 18, 24 and 30, so the vertices from 12 to 17
            // are skipped.
            for (int pass : c.drawn)
                starts.push_back(std::to_string(6 * pass));
            EXPECT_EQ(firstVertices, starts);
        }
    }
    // The sky's meshes are kept between draws, so they are released here while the device that
    // made their buffers is still installed.
    ReleaseSkyboxMeshes();
}
uint32_t g_SetupFlagsSeen = 0;
// Its address is what the shadow hook hands out as its state; the value is not read.
int g_ShadowState = 0;

// The camera set-up that restores the target after an opaque list's shadow
// maps keeps the flags its caller gave: after a deferred path the forward
// leftovers pass 0x80, so a target texture is not copied again over what
// the deferred path drew into the intermediate texture.
TEST_F(RenderLoopRecordingTest, TheTargetRestoredAfterShadowMapsKeepsTheCallersSetupFlags)
{
    Mesh* cube = MakeCube();
    Kovex::Material* stone = MakeMaterial(*MakeShader(PassShader("Test/Stone", "Geometry", "STONE")));
    MakeMeshRenderer(*cube, *stone, Vector3f(0, 0, 4));
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    GetRenderManager().SetCurrentCamera(camera);

    const ForwardShadowHooks savedShadows = GetForwardShadowHooks();
    const CameraEffectHooks savedEffects = GetCameraEffectHooks();
    ForwardShadowHooks shadows;
    // A result that is not null tells the loop that shadow maps were drawn. That leads it to
    // restore the camera's target, the step this test watches.
    shadows.renderShadows = [](RenderLoop&, const dynamic_array<RenderObject>&, const dynamic_array<int32_t>&,
                               const dynamic_array<uint8_t>&, ShaderPassContext&) -> void* { return &g_ShadowState; };
    // Nothing to free, as the state is the address of a global.
    shadows.release = [](void*) {};
    SetForwardShadowHooks(shadows);
    // Starts from the installed hooks, so that only the image filter set-up is replaced.
    CameraEffectHooks effects = savedEffects;
    effects.setupImageFilters = [](Camera& target, RenderLoop&, uint32_t flags) -> RenderTexture*
    {
        // Records the flags and answers with the camera's own target texture, so the loop goes on
        // as it would without filters.
        g_SetupFlagsSeen = flags;
        return target.GetTargetTexture();
    };
    SetCameraEffectHooks(effects);

    // The restore adds 0x02 to the flags it was given: 0 becomes 0x02, and 0x80 becomes 0x82. A
    // restore that dropped the caller's flags would show 0x02 in both cases.
    const struct
    {
        uint32_t given, expected;
    } cases[] = {{0, 0x02}, {0x80, 0x82}};
    for (const auto& c : cases)
    {
        CullResults results;
        CameraCullDefault(*camera, results);
        RenderLoop& loop = *GetCameraRenderState(*camera).loop;
        // RenderForward is called here without the camera render around it, so the test fills in
        // what the loop reads: the results, the object lists and the queue range.
        loop.cullResults = &results;
        PrepareRenderObjects(loop, results);
        ASSERT_EQ(loop.opaqueObjects.size(), 1u);
        loop.queueStart = 0;
        loop.queueEnd = 2501;
        // Neither case expects 0, so a hook that was not called fails the check.
        g_SetupFlagsSeen = 0;
        RenderForward(loop, loop.opaqueObjects, true, true, false, c.given);
        EXPECT_EQ(g_SetupFlagsSeen, c.expected) << c.given;
        // The loop belongs to the camera and outlives this pass of the for loop, while results
        // does not, so the pointer is taken back.
        loop.cullResults = nullptr;
    }
    SetCameraEffectHooks(savedEffects);
    SetForwardShadowHooks(savedShadows);
    GetRenderManager().SetCurrentCamera(nullptr);
}

// A shader whose shadow-caster pass has a depth-shadow variant beside a
// plain one: the call log names the variant the pass was applied with.
std::string CasterVariantsShader(const char* name)
{
    // Both caster variants sit in one pass and differ in the SHADOWS_DEPTH keyword. Their texts
    // differ too, so the logged fragment tells which one was chosen.
    return std::string("Shader \"") + name +
           "\" {\nSubShader {\n Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\" }\n"
           " Pass {\n  Tags { \"LightMode\" = \"ForwardBase\" }\n"
           "  Program \"vp\" { SubProgram { \"VS\" } }\n  Program \"fp\" { SubProgram { \"BASE\" } }\n }\n"
           " Pass {\n  Tags { \"LightMode\" = \"ShadowCaster\" }\n"
           "  Program \"vp\" { SubProgram { \"VS\" } }\n"
           "  Program \"fp\" { SubProgram { \"PLAIN_CASTER\" } SubProgram { Keywords { \"SHADOWS_DEPTH\" } "
           "\"DEPTH_CASTER\" } }\n }\n}\n}\n";
}

// The depth pass draws the casters as a directional light's hard shadow
// would: the depth-shadow variant, with its own copy of the keywords.
TEST_F(RenderLoopRecordingTest, TheDepthPassDrawsTheDepthShadowVariantOfCasters)
{
    Mesh* cube = MakeCube();
    Kovex::Material* stone = MakeMaterial(*MakeShader(CasterVariantsShader("Test/StoneCaster")));
    MakeMeshRenderer(*cube, *stone, Vector3f(0, 0, 2));
    MakeMeshRenderer(*cube, *stone, Vector3f(0, 0, 3));
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    GetRenderManager().SetCurrentCamera(camera);
    const ForwardShadowHooks savedShadows = GetForwardShadowHooks();
    // Supplies the shadow hooks through which the depth pass comes to the depth variant. The next
    // test leaves this call out and gets PLAIN_CASTER from the same kind of shader.
    InstallForwardShadows();
    // A copy by value, taken before the pass, so that a keyword left switched on in the caller's
    // context is noticed.
    const ShaderKeywordSet callerKeywords = GetDefaultPassContext().keywords;

    CullResults results;
    CameraCullDefault(*camera, results);
    ASSERT_EQ(results.visibleNodes.size(), 2u);
    device.ClearCalls();
    RenderDepthFromCullResults(results.visibleNodes, ReplacementSettings(), 0, GetDefaultPassContext());
    // Both cubes follow one applied pass, since they share the material and have no properties of
    // their own.
    const std::vector<std::string> expected{"Pass DEPTH_CASTER", "SetWorldMatrix t=0,0,2", "Draw",
                                            "SetWorldMatrix t=0,0,3", "Draw"};
    EXPECT_EQ(CallsOf({"Pass", "SetWorldMatrix", "Draw"}), expected);
    EXPECT_TRUE(GetDefaultPassContext().keywords == callerKeywords);

    SetForwardShadowHooks(savedShadows);
    GetRenderManager().SetCurrentCamera(nullptr);
}

// A renderer with its own property block is a draw state of its own in the
// depth pass: the caster pass is applied again for it instead of its draw
// joining the neighbour's, which has none.
TEST_F(RenderLoopRecordingTest, ADepthPassCasterWithItsOwnPropertyBlockIsANewDrawState)
{
    Mesh* cube = MakeCube();
    Kovex::Material* stone = MakeMaterial(*MakeShader(CasterVariantsShader("Test/StoneCaster")));
    MeshRenderer* near = MakeMeshRenderer(*cube, *stone, Vector3f(0, 0, 2));
    MakeMeshRenderer(*cube, *stone, Vector3f(0, 0, 3));
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    GetRenderManager().SetCurrentCamera(camera);
    // No property is set in it: that a renderer has a block at all is enough to make it a draw
    // state of its own.
    ShaderPropertySheet* own = KOVEX_NEW(ShaderPropertySheet, MemLabel::Renderer)(MemLabel::Renderer);
    // The same two cubes are drawn twice. Without the block one applied pass serves both; with it
    // on the nearer cube, the pass is applied again when the draws move on to the farther one.
    const struct
    {
        const char* what;
        bool ownBlock;
        std::vector<std::string> calls;
    } cases[] = {
        {"one state", false, {"Pass PLAIN_CASTER", "SetWorldMatrix t=0,0,2", "Draw", "SetWorldMatrix t=0,0,3", "Draw"}},
        {"a property block splits",
         true,
         {"Pass PLAIN_CASTER", "SetWorldMatrix t=0,0,2", "Draw", "Pass PLAIN_CASTER", "SetWorldMatrix t=0,0,3",
          "Draw"}},
    };
    for (const auto& c : cases)
    {
        near->SetCustomProperties(c.ownBlock ? own : nullptr);
        CullResults results;
        CameraCullDefault(*camera, results);
        ASSERT_EQ(results.visibleNodes.size(), 2u);
        device.ClearCalls();
        RenderDepthFromCullResults(results.visibleNodes, ReplacementSettings(), 0, GetDefaultPassContext());
        EXPECT_EQ(CallsOf({"Pass", "SetWorldMatrix", "Draw"}), c.calls) << c.what;
    }
    // The renderer lets go of the block before the test gives up its own hold on it.
    near->SetCustomProperties(nullptr);
    own->Release(MemLabel::Renderer);
    GetRenderManager().SetCurrentCamera(nullptr);
}

// A shader with a pass of each vertex-lit kind and a forward base pass.
std::string VertexLitShader(const char* name)
{
    std::string text = std::string("Shader \"") + name +
                       "\" {\nSubShader {\n Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\" }\n";
    // The light mode also serves as the fragment text, so the logged pass is the name of the mode
    // that was chosen.
    for (const char* mode : {"Vertex", "VertexLM", "VertexLMRGBM", "ForwardBase"})
        text += std::string(" Pass {\n  Tags { \"LightMode\" = \"") + mode +
                "\" }\n  Program \"vp\" { SubProgram { \"VS\" } }\n  Program \"fp\" { SubProgram { \"" + mode +
                "\" } }\n }\n";
    return text + "}\n}\n";
}

// The vertex-lit path draws the vertex-lit passes only: an object without a
// lightmap its "Vertex" pass, a lightmapped one its "VertexLMRGBM" pass on a
// device that decodes RGBM lightmaps (three texture units or more) and its
// "VertexLM" pass elsewhere; never the forward base pass.
TEST_F(RenderLoopRecordingTest, TheVertexLitPathChoosesPassesByLightmapAndRGBMSupport)
{
    Mesh* cube = MakeCube();
    Kovex::Material* material = MakeMaterial(*MakeShader(VertexLitShader("Test/VertexLit")));
    MeshRenderer* plain = MakeMeshRenderer(*cube, *material, Vector3f(0, 0, 4));
    MeshRenderer* lightmapped = MakeMeshRenderer(*cube, *material, Vector3f(0, 0, 8));
    // Makes this cube the lightmapped one; the nearer cube keeps the indices it was made with.
    lightmapped->SetLightmapIndices(0, 0xFFFF);
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    camera->SetRenderingPath(0);
    (void)plain;

    GraphicsCaps& caps = GetGraphicsCaps();
    // The whole structure is copied, so one assignment at the end undoes both changes.
    const GraphicsCaps saved = caps;
    // RGBM support alone does not decide. With it but only 2 texture units the path falls back to
    // VertexLM, the same pass as on a device without the support.
    const struct
    {
        bool rgbm;
        int units;
        const char* lightmappedPass;
    } cases[] = {{false, 8, "Pass VertexLM"}, {true, 8, "Pass VertexLMRGBM"}, {true, 2, "Pass VertexLM"}};
    for (const auto& c : cases)
    {
        caps.hasLightmapRGBM = c.rgbm;
        caps.maxTexUnits = c.units;
        device.ClearCalls();
        GetRenderManager().RenderCameras(0);
        // The nearer cube, without a lightmap, comes first. ForwardBase is in the shader too and
        // would show up in this list if the path drew it.
        const std::vector<std::string> expected{"Pass Vertex", "Draw", c.lightmappedPass, "Draw"};
        EXPECT_EQ(CallsOf({"Pass", "Draw"}), expected) << c.rgbm << " " << c.units;
    }
    caps = saved;
}

} // namespace

namespace
{
// The device the stand-in reflection values are logged on, and the renderer
// whose values were looked up last.
RecordingGfxDevice* g_ReflectionLog = nullptr;
// Compared by address and not read through, so it may be left pointing at a renderer that no
// longer exists.
const BaseRenderer* g_LastReflectionRenderer = nullptr;

// A shader of one pass of the given light mode.
std::string OnePassShader(const char* name, const char* lightMode, const char* fragment)
{
    return std::string("Shader \"") + name +
           "\" {\nSubShader {\n Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\" }\n Pass {\n"
           "  Tags { \"LightMode\" = \"" +
           lightMode + "\" }\n  Program \"vp\" { SubProgram { \"VS\" } }\n  Program \"fp\" { SubProgram { \"" +
           fragment + "\" } }\n }\n}\n}\n";
}
} // namespace

// Every drawn pass, whatever its light mode, reads the reflection values of
// its own renderer: they are looked up for each entry and set again before
// the pass of a renderer whose values differ from the last ones set.
TEST_F(RenderLoopRecordingTest, EveryPassGetsTheReflectionValuesOfItsRenderer)
{
    const ForwardReflectionHooks saved = GetForwardReflectionHooks();
    ForwardReflectionHooks hooks;
    // Each list starts with no renderer remembered, so the first entry always counts as changed,
    // even if the same renderer came last in the list before.
    hooks.beginList = [] { g_LastReflectionRenderer = nullptr; };
    // Answers whether the values differ from the last ones. Here each renderer counts as having
    // its own, so moving from one cube to the other is a change.
    hooks.findRendererValues = [](BaseRenderer& renderer)
    {
        const bool changed = &renderer != g_LastReflectionRenderer;
        g_LastReflectionRenderer = &renderer;
        return changed;
    };
    // Reaches the device through the global, as the hook has no captures and is given the pass
    // context alone.
    hooks.applyRendererValues = [](ShaderPassContext&) { g_ReflectionLog->Record("Reflections"); };
    SetForwardReflectionHooks(hooks);
    g_ReflectionLog = &device;
    Mesh* cube = MakeCube();
    Kovex::Material* material = MakeMaterial(*MakeShader(OnePassShader("Test/Always", "Always", "ALWAYS")));
    MakeMeshRenderer(*cube, *material, Vector3f(0, 0, 4));
    MakeMeshRenderer(*cube, *material, Vector3f(0, 0, 8));
    MakeCamera(Vector3f(0, 0, 0), colour, depth);
    const struct
    {
        const char* lightMode;
        const char* fragment;
    } cases[] = {{"Always", "ALWAYS"}, {"ForwardBase", "BASE"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lightMode);
        // The material stays and gets a new shader in each case. The joined name is a temporary
        // string that lives until the end of this whole statement, so the pointer passed on is
        // good during the call.
        material->SetShader(
            MakeShader(OnePassShader((std::string("Test/") + c.lightMode).c_str(), c.lightMode, c.fragment)));
        device.ClearCalls();
        GetRenderManager().RenderCameras(0);
        const std::string pass = std::string("Pass ") + c.fragment;
        // The two cubes share mesh, material and pass, which would normally need the pass only
        // once. It is applied again for the second because its reflection values were set in
        // between.
        const std::vector<std::string> expected{"Reflections", pass, "Draw", "Reflections", pass, "Draw"};
        EXPECT_EQ(CallsOf({"Reflections", "Pass", "Draw"}), expected);
    }
    // The hooks that log through it are taken out on the next line, and the device itself goes
    // with the fixture.
    g_ReflectionLog = nullptr;
    SetForwardReflectionHooks(saved);
}

namespace
{
// Logs each render with what it was handed: the number of nodes its cull
// results hold and whether the context is the loop's.
class LoggingRenderable : public Renderable
{
public:
    // Keeps a reference, so the device must outlive the renderable; in the test below the device
    // is a member of the fixture and does.
    explicit LoggingRenderable(RecordingGfxDevice& log) : m_Log(log) {}
    // Adds no node, so the count logged by Render is that of the mesh renderers alone.
    void AddAsRenderNode(RenderNodeQueue&, int) override {}
    void Render(const CullResults& results, ShaderPassContext& context) override
    {
        // The context is compared by address: a copy with the same content would log 0.
        m_Log.Record("Renderable nodes=%zu loopContext=%d", results.visibleNodes.size(),
                     &context == &GetDefaultPassContext());
    }

private:
    RecordingGfxDevice& m_Log;
};
} // namespace

// A renderable at queue 3000 draws among the transparent objects: after
// those of lower queues, before those of its own queue and above, and
// after the last object when none reaches its queue; it is handed the cull
// results of the camera and the loop's pass context.
TEST_F(RenderLoopRecordingTest, ARenderableDrawsAtItsQueueWithTheCullResultsAndPassContext)
{
    Mesh* cube = MakeCube();
    LoggingRenderable renderable(device);
    // The manager is given the address of a local object, so it has to be removed again before the
    // test returns.
    GetRenderManager().AddCustomRenderable(3000, &renderable);
    MakeCamera(Vector3f(0, 0, 0), colour, depth);
    // The three queues are 2999, 3000 and 3001, one below, at and above the renderable's own.
    Kovex::Material* below = MakeMaterial(*MakeShader(PassShader("Test/Below", "Transparent-1", "BELOW")));
    Kovex::Material* at = MakeMaterial(*MakeShader(PassShader("Test/At", "Transparent", "AT")));
    Kovex::Material* above = MakeMaterial(*MakeShader(PassShader("Test/Above", "Transparent+1", "ABOVE")));
    // The object at 4 is nearer than the one at 8, and transparent objects go farther first. BELOW
    // is still expected before ABOVE in the first case, because the queue outranks the distance.
    MeshRenderer* first = MakeMeshRenderer(*cube, *below, Vector3f(0, 0, 4));
    MeshRenderer* second = MakeMeshRenderer(*cube, *above, Vector3f(0, 0, 8));
    const std::string drawn = "Renderable nodes=2 loopContext=1";
    // In the second case both objects are at queue 3000 with one material, so the renderable comes
    // first and a single pass then serves two draws. In the third nothing reaches its queue, and
    // it must still be drawn, at the end of the list.
    const struct
    {
        const char* what;
        Kovex::Material *first, *second;
        std::vector<std::string> calls;
    } cases[] = {
        {"between 2999 and 3001", below, above, {"Pass BELOW", "Draw", drawn, "Pass ABOVE", "Draw"}},
        {"before its own queue", at, at, {drawn, "Pass AT", "Draw", "Draw"}},
        {"after the last object", below, below, {"Pass BELOW", "Draw", "Draw", drawn}},
    };
    for (const auto& c : cases)
    {
        // The two renderers stay and only change material, so each case culls the same two nodes
        // and the renderable's log line is the same throughout.
        first->SetMaterial(c.first->GetInstanceID(), 0);
        second->SetMaterial(c.second->GetInstanceID(), 0);
        device.ClearCalls();
        GetRenderManager().RenderCameras(0);
        EXPECT_EQ(CallsOf({"Renderable", "Pass", "Draw"}), c.calls) << c.what;
    }
    GetRenderManager().RemoveCustomRenderable(&renderable);
}
