// Drawing a shadow map's casters on a recording device: the sort key, the
// LOD fade rule, the call log of one cascade, where a run of entries that
// can share a pass applies it once, and the light's command buffers at its
// shadow-map and screen-mask events.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Lighting/Shadows/ShadowSettings.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Shadows/ShadowCasterDrawing.h"
#include "Runtime/Lighting/Shadows/ShadowMaps.h"
#include "Runtime/Meshes/BillboardConstants.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestSupport.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/GfxDevice/RenderTextureCapsScope.h"

namespace
{
// Checks shadow caster drawing from the sort key up to whole maps and screen masks, mostly by
// comparing a recorded list of device calls with an expected one. The fixture fills a shadow map
// job header by hand through AddCaster and installs CasterTestDevice as the global device. The
// drawing code then writes its passes, draws, cull modes and clears into that device's log. Shader
// sources carry a short marker text that comes back in the log and names the pass. Tests share
// global state (graphics caps, the default pass context, the render manager, the manager slot), so
// several put back what they change before they end.
TEST(ShadowCasterSortKey, BitsHoldDepthMeshMaterialAndTwoSided)
{
    struct Case
    {
        float depth;
        int32_t mesh;
        uint32_t material;
        bool twoSided;
        uint64_t key;
    };
    // The key from low to high: depth in bits 0 to 13, the mesh's low 16 bits from bit 16, the
    // material's low 31 bits from bit 32, two-sided in bit 63. Depth is clamped to 0..1 and scaled
    // by 16383 with the fraction dropped, so 0.5 gives 8191.5 and then 8191. Mesh -1 must fill
    // just its own 16 bits, and material 0xFFFFFFFF loses its top bit so that it can't pass for
    // two-sided.
    const Case cases[] = {
        {0.0f, 0, 0, false, 0},
        {1.0f, 0, 0, false, 16383},
        {2.5f, 0, 0, false, 16383},
        {-1.0f, 0, 0, false, 0},
        {0.5f, 0, 0, false, 8191},
        {0.0f, 0x12345, 0, false, uint64_t(0x2345) << 16},
        {0.0f, -1, 0, false, uint64_t(0xFFFF) << 16},
        {0.0f, 0, 0xFFFFFFFFu, false, uint64_t(0x7FFFFFFF) << 32},
        {0.0f, 0, 0, true, uint64_t(1) << 63},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeShadowCasterSortKey(c.depth, c.mesh, c.material, c.twoSided), c.key)
            << c.depth << " " << c.mesh << " " << c.material << " " << c.twoSided;
}

TEST(ShadowCasterSortKey, FadesMatchBySignThenStep)
{
    struct Case
    {
        float a, b;
        bool match;
    };
    // Zero matches neither a small positive nor a small negative fade. Positive fades tolerate a
    // gap of 0.05 here but not one of 0.0626, while the negative pair already splits at a gap of
    // 0.01.
    const Case cases[] = {
        {0.0f, 0.0f, true},  {0.0f, 0.01f, false},   {0.0f, -0.01f, false},      {0.3f, -0.3f, false},
        {0.5f, 0.55f, true}, {0.5f, 0.5626f, false}, {-0.4f, -0.4000005f, true}, {-0.4f, -0.41f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShadowCasterFadesMatch(c.a, c.b), c.match) << c.a << " " << c.b;
}

TEST(ShadowCasterSortKey, ManyEntriesSortOnWorkersByKey)
{
    // The job queue is global: the test makes one if there is none, and later destroys it only if
    // it made it.
    const bool ownQueue = GetJobQueue() == nullptr;
    if (ownQueue)
        CreateJobQueue("Kovex Job System", "Worker Thread");
    std::mt19937_64 random(7);
    std::vector<ShadowCasterSortEntry> entries(5000);
    // 5000 entries over at most 977 different keys force many duplicates. The order among equal
    // keys is left open, so the comparison below looks at keys alone. The fixed seed gives the
    // same keys on each run.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = ShadowCasterSortEntry{random() % 977, int32_t(i), i};
    std::vector<uint64_t> expected;
    for (const ShadowCasterSortEntry& e : entries)
        expected.push_back(e.key);
    std::sort(expected.begin(), expected.end());
    // Sorts in place and returns how many jobs it used; the test accepts 1 to 4 instead of one
    // exact count.
    const int jobs = SortShadowCasterEntries(entries.data(), entries.data() + entries.size());
    EXPECT_GE(jobs, 1);
    EXPECT_LE(jobs, 4);
    for (size_t i = 0; i < entries.size(); ++i)
        ASSERT_EQ(entries[i].key, expected[i]) << i;
    if (ownQueue)
        DestroyJobQueue();
}

// The built-in vector the billboard camera position and angle go into.
const int kBillboardCameraSlot = kBuiltinVectorCount - 1;

// Keeps the program's source text, so that a pass can be recognised in the log by the text its
// shader was written with.
class TextProgram : public GpuProgram
{
public:
    explicit TextProgram(const char* source) : text(source) {}
    std::string text;
};

// A pass shows as "Pass <fragment text> bias=<normal bias> fade=<0/1>", a
// caster's draw as "Draw <name>".
class CasterTestDevice : public RecordingGfxDevice
{
public:
    // Each program this device creates is a TextProgram, which is what makes the static_cast in
    // SetShadersMainThread valid.
    GpuProgram* CreateGpuProgram(int, const char* source, CreatedGpuProgramData&) override
    {
        return KOVEX_NEW(TextProgram, MemLabel::GfxDevice)(source);
    }
    // Logs the state at the moment a pass is applied. The keywords come from the default pass
    // context and not from an argument, so a test has to draw with that context for the fade flag
    // to mean anything.
    void SetShadersMainThread(const GpuProgramStageBinding stages[kShaderTypeCount], int) override
    {
        const GpuProgram* fragment = stages[kShaderFragment].program;
        const Vector4f bias = GetBuiltinParamValues().vectors[FindBuiltinVectorParam("kovex_LightShadowBias")];
        // Copied into a std::string so that the text outlives the temporary it is taken from.
        const std::string keywords = KeywordSetToString(GetDefaultPassContext().keywords).c_str();
        Record("Pass %s bias=%g fade=%d",
               fragment != nullptr ? static_cast<const TextProgram*>(fragment)->text.c_str() : "-", bias.z,
               keywords.find("LOD_FADE_CROSSFADE") != std::string::npos ? 1 : 0);
        // The billboard values are stored and not logged, so they describe the latest pass
        // applied.
        billboardAtPass = GetBuiltinParamValues().vectors[kBillboardCameraSlot];
        billboardKeywordAtPass = keywords.find("BILLBOARD_FACE_CAMERA_POS") != std::string::npos;
    }
    void SetForceCullMode(int mode) override
    {
        Record("ForceCull %d", mode);
        RecordingGfxDevice::SetForceCullMode(mode);
    }
    void SetGlobalDepthBias(float factor, float units) override
    {
        Record("DepthBias %g %g", factor, units);
        RecordingGfxDevice::SetGlobalDepthBias(factor, units);
    }
    Vector4f billboardAtPass;
    bool billboardKeywordAtPass = false;
};

// A renderer whose draw is one log line. It keeps the name as a bare pointer, so the string must
// outlive it; the tests pass literals. Render casts the device to RecordingGfxDevice, so it must
// be given one of that type.
class CasterRenderer : public BaseRenderer
{
public:
    CasterRenderer(uint8_t kind, GfxDevice& device, const char* name) : BaseRenderer(kind), device(device), name(name)
    {
    }
    void Render(int, const ChannelAssigns&) override
    {
        static_cast<RecordingGfxDevice&>(device).Record("Draw %s", name);
    }
    bool CanBatch() const override { return false; }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int) const override { return 0; }
    int GetSubsetIndex(int index) const override { return index; }
    void UpdateTransformInfo() override {}
    GfxDevice& device;
    const char* name;
};

// Builds the source of a shader with a single ShadowCaster pass. The fragment argument stands
// where program code would, travels through CreateGpuProgram into a TextProgram and shows up as
// "Pass <fragment>" in the log.
std::string CasterShader(const char* name, const char* fragment)
{
    return std::string("Shader \"") + name +
           "\" {\nSubShader {\n Pass {\n  Tags { \"LightMode\" = \"ShadowCaster\" }\n"
           "  Program \"vp\" { SubProgram { \"VS\" } }\n  Program \"fp\" { SubProgram { \"" +
           fragment + "\" } }\n }\n}\n}\n";
}

// Owns the chain the drawing walks: an item points by index at a render node and at a range of
// pieces, and the node points at a renderer held in renderers. The device is declared first and so
// destroyed last, after the renderers that refer to it.
class ShadowCasterDrawingTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        GetGraphicsCaps().gles.glLevel = kGfxLevelES3;
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatShadowMap] = true;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        // The header goes first, while the renderers and materials its nodes and pieces point at
        // still exist. The base teardown runs with the device still installed; the global pointers
        // are cleared last, before the device member dies.
        header.reset();
        RenderLoopTest::TearDown();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }
    // One caster with one piece; depth is its centre's z (the header's
    // shadow-range matrix is the identity).
    void AddCaster(const char* name, uint8_t kind, Shader& shader, Kovex::Material& material, float depth,
                   float lodFade = 0.0f, bool twoSided = false, int mask = 1)
    {
        renderers.push_back(std::make_unique<CasterRenderer>(kind, device, name));
        RenderNode node{};
        node.worldMatrix = Matrix4x4f::identity;
        node.renderer = renderers.back().get();
        node.rendererType = kind;
        node.flags = twoSided ? kRenderNodeTwoSidedShadows : 0;
        header->renderNodes.nodes.push_back(node);
        // The reference taken here is given straight back, so the piece borrows the data and the
        // material must stay alive until the draw is done.
        SharedMaterialData* data = material.AcquireSharedMaterialData();
        data->Release(MemLabel::Material);
        header->casterPieces.push_back(ShadowCasterPiece{0, 0, &shader, data});
        const size_t piece = header->casterPieces.size() - 1;
        // The last two values are a half-open range of pieces. For the third caster added to a
        // fresh header the node index is 2 and the range is 2 to 3. Bit n of the mask puts the
        // caster in cascade n, so the default 1 means cascade 0.
        header->casterItems.push_back(ShadowCasterItem{AABB(Vector3f(0, 0, depth), Vector3f(1, 1, 1)), lodFade,
                                                       int32_t(header->renderNodes.nodes.size() - 1), mask, piece,
                                                       piece + 1});
    }

    CasterTestDevice device;
    std::unique_ptr<ShadowMapJobHeader> header = std::make_unique<ShadowMapJobHeader>();
    std::vector<std::unique_ptr<CasterRenderer>> renderers;
};

// Two materials with their own caster passes, A's casters nearer than B's.
// Equal runs share one pass; a new fade, a two-sided caster and a renderer
// kind without normal bias each apply the pass again; the cull mode changes
// only at the two-sided caster and back; a caster outside the cascade is
// not drawn; the materials' keywords do not stay in the caller's context.
TEST_F(ShadowCasterDrawingTest, RunsOfEqualKeysApplyThePassOnce)
{
    Shader* shaderA = MakeShader(CasterShader("Test/CasterA", "A"));
    Shader* shaderB = MakeShader(CasterShader("Test/CasterB", "B"));
    Kovex::Material* a = MakeMaterial(*shaderA);
    Kovex::Material* b = MakeMaterial(*shaderB);
    // Added far before near, so the expected order can come only from sorting. The caster with
    // mask 2 belongs to cascade 1 and must be absent when cascade 0 is drawn.
    AddCaster("a-far", 1, *shaderA, *a, 0.6f);
    AddCaster("a-near", 1, *shaderA, *a, 0.2f);
    AddCaster("a-two-sided", 1, *shaderA, *a, 0.1f, 0.0f, true);
    AddCaster("a-fading", 1, *shaderA, *a, 0.7f, 0.5f);
    AddCaster("a-other-cascade", 1, *shaderA, *a, 0.3f, 0.0f, false, 2);
    AddCaster("b-kind-6", 6, *shaderB, *b, 0.4f);
    AddCaster("b-near", 1, *shaderB, *b, 0.3f);

    ShaderPassContext& context = GetDefaultPassContext();
    // A copy, since the drawing changes the context's keywords in place.
    const ShaderKeywordSet keywords = context.keywords;
    // The z component, 0.25, is the normal bias the log prints as "bias=0.25". The log is cleared
    // afterwards so that it starts with the drawing itself.
    SetShadowCasterBias(device, context, Vector4f(0.1f, 1.0f, 0.25f, 0.0f));
    device.ClearCalls();
    DrawShadowCasters(*header, 0, context);

    std::vector<std::string> calls;
    // rfind with position 0 tests for a prefix; other device calls are ignored, so they may change
    // without breaking this test.
    for (const std::string& call : device.Calls())
        if (call.rfind("Pass", 0) == 0 || call.rfind("Draw", 0) == 0 || call.rfind("ForceCull", 0) == 0 ||
            call.rfind("DepthBias", 0) == 0)
            calls.push_back(call);
    // The fade is not part of the sort key. The fading caster ends the run because its depth, 0.7,
    // is the greatest; at 0.4 it would fall between the two others and cost a further pass.
    const std::vector<std::string> runA = {"Pass A bias=0.25 fade=0", "Draw a-near", "Draw a-far",
                                           "Pass A bias=0.25 fade=1", "Draw a-fading"};
    // B's kind-6 caster is the farther of the two: it takes a pass of its
    // own, without the normal bias.
    const std::vector<std::string> runB = {"Pass B bias=0.25 fade=0", "Draw b-near", "Pass B bias=0 fade=0",
                                           "Draw b-kind-6"};
    std::vector<std::string> expected = {"DepthBias 1 1"};
    // The material's hash sits above depth in the key and its value isn't fixed by the test, so
    // the expected order is worked out from the same low 31 bits. The two runs stay whole either
    // way, although b-near at 0.3 lies between a-near at 0.2 and a-far at 0.6.
    const bool aFirst = uint32_t(a->GetSharedMaterialData().shadowCasterHash & 0x7FFFFFFF) <
                        uint32_t(b->GetSharedMaterialData().shadowCasterHash & 0x7FFFFFFF);
    for (const std::vector<std::string>* run : aFirst ? std::vector{&runA, &runB} : std::vector{&runB, &runA})
        expected.insert(expected.end(), run->begin(), run->end());
    // The two-sided caster is the nearest of all at 0.1 but comes last, because its flag is the
    // key's top bit. Culling is forced off for it, then both the depth bias and the forced cull
    // mode are reset.
    const std::vector<std::string> tail = {"ForceCull 0", "Pass A bias=0.25 fade=0", "Draw a-two-sided",
                                           "DepthBias 0 0", "ForceCull -1"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(calls, expected);
    // Finds bits that are set now but were not before: 0110 after 0010 leaves 0100 and fails. A
    // keyword that was switched off would not show here.
    EXPECT_EQ(context.keywords.words[0] & ~keywords.words[0], 0u);
}

// A spot light's map: the casters see billboards facing the light from its
// position (no camera-position keyword); afterwards the camera's billboard
// values and keyword are back and the casters' render nodes are released.
TEST_F(ShadowCasterDrawingTest, AMapPutsBackTheBillboardsAndReleasesItsNodes)
{
    Shader* shader = MakeShader(CasterShader("Test/CasterSpot", "S"));
    Kovex::Material* material = MakeMaterial(*shader);
    AddCaster("spot-caster", 1, *shader, *material, 0.5f);
    header->lightType = kShadowLightSpot;
    header->width = header->height = 64;
    header->format = kRTFormatShadowMap;
    header->lightPosition = Vector3f(3, 4, 5);
    // A cotangent of 1 is a 90-degree cone, from 0.1 to 10 units.
    header->spotProjection.SetPerspectiveCotan(1.0f, 0.1f, 10.0f);
    header->spotView.SetTranslate(-header->lightPosition);

    ShaderPassContext& context = GetDefaultPassContext();
    const int keyword = GetBillboardFaceCameraPosKeyword();
    // The keyword and a recognisable camera vector are set beforehand, so that the checks
    // afterwards can tell restored values from untouched defaults.
    context.keywords.Enable(keyword);
    const Vector4f camera(7, 8, 9, 1.5f);
    device.GetBuiltinParamValues().vectors[kBillboardCameraSlot] = camera;
    RenderTexture* texture = RenderShadowMap(*header, context);
    ASSERT_NE(texture, nullptr);
    // Needed for the next checks to mean something: the captured keyword flag starts as false and
    // would pass even if nothing had been drawn.
    EXPECT_EQ(device.CallsNamed("Draw").size(), 1u);
    EXPECT_FALSE(device.billboardKeywordAtPass);
    EXPECT_EQ(device.billboardAtPass.x, 0.0f);
    EXPECT_EQ(device.billboardAtPass.z, 0.0f);
    EXPECT_TRUE(context.keywords.IsEnabled(keyword));
    const Vector4f after = device.GetBuiltinParamValues().vectors[kBillboardCameraSlot];
    EXPECT_EQ(after.x, camera.x);
    EXPECT_EQ(after.w, camera.w);
    EXPECT_TRUE(header->renderNodes.nodes.empty());
    // The default context outlives this test, so the keyword is switched off again. The returned
    // map is a pooled buffer that the caller has to release.
    context.keywords.Disable(keyword);
    GetRenderBufferManager()->ReleaseTempBuffer(texture);
}
// Each light event's list holds one buffer that clears with the event's
// number as its red value, so the call log shows where each event ran.
void AddEventClears(const Light& light)
{
    CommandBufferList* lists = light.GetSharedLightData().GetCommandBuffers();
    for (int event = 0; event < kLightEventCount; ++event)
    {
        RenderingCommandBuffer* buffer = KOVEX_NEW(RenderingCommandBuffer, MemLabel::Renderer)("light event");
        // Starting at 2 keeps the events apart from the map's and the mask's own clears, whose red
        // is 1. Event 0 clears with red 2, event 3 with red 5.
        const float colour[4] = {float(event + 2), 0, 0, 1};
        CommandBufferWriter(*buffer).ClearTarget(colour, 1, 1.0f, 0);
        lists[event].push_back(buffer);
    }
}

std::vector<std::string> ClearsOf(const RecordingGfxDevice& device)
{
    // Keeps call order, which is what the event tests compare.
    std::vector<std::string> clears;
    for (const std::string& call : device.Calls())
        if (call.rfind("Clear", 0) == 0)
            clears.push_back(call);
    return clears;
}

const std::string kMapClear = "Clear flags=7 color=1,1,1,1 depth=1 stencil=0";
std::string EventClear(int event)
{
    return "Clear flags=1 color=" + std::to_string(event + 2) + ",0,0,1 depth=1 stencil=0";
}

TEST_F(ShadowCasterDrawingTest, TheShadowMapEventsRunTheLightsBuffersAfterTheClearAndAfterTheCasters)
{
    Shader* shader = MakeShader(CasterShader("Test/CasterEvents", "E"));
    Kovex::Material* material = MakeMaterial(*shader);
    Light* light = MakeDirectionalLight(Quaternionf(0, 0, 0, 1));
    AddEventClears(*light);
    ActiveLight active;
    active.SetLight(&light->GetSharedLightData());
    // Points at a local, while the header lives on until TearDown; that is why the pointer is set
    // to null at the end of the test.
    header->activeLight = &active;
    header->width = header->height = 64;
    header->format = kRTFormatShadowMap;
    header->lightPosition = Vector3f(0, 0, -5);
    header->spotProjection.SetPerspectiveCotan(1.0f, 0.1f, 10.0f);
    header->spotView.SetTranslate(-header->lightPosition);
    // All six faces share the spot view. The test looks at the order of clears, so real cube
    // directions aren't needed.
    for (int f = 0; f < 6; ++f)
    {
        header->faceProjection[f].SetPerspectiveCotan(1.0f, 0.1f, 10.0f);
        header->faceView[f] = header->spotView;
    }
    AddCaster("caster", 1, *shader, *material, 0.5f);
    struct Case
    {
        int lightType;
        int mapClears; // one a face for a point light
    } const cases[] = {{kShadowLightSpot, 1}, {kShadowLightPoint, 6}};
    for (const Case& c : cases)
    {
        header->lightType = c.lightType;
        device.ClearCalls();
        RenderTexture* texture = RenderShadowMap(*header, GetDefaultPassContext());
        ASSERT_NE(texture, nullptr);
        std::vector<std::string> expected = {kMapClear, EventClear(kLightEventShadowMapBegin)};
        // The begin event runs once, after the first face's clear, and not again for the other
        // faces. A spot light thus logs three clears and a point light eight: map, begin, five
        // more map clears, end.
        for (int f = 1; f < c.mapClears; ++f)
            expected.push_back(kMapClear);
        expected.push_back(EventClear(kLightEventShadowMapEnd));
        EXPECT_EQ(ClearsOf(device), expected) << "light type " << c.lightType;
        GetRenderBufferManager()->ReleaseTempBuffer(texture);
        // RenderShadowMap empties the header's render nodes, so the next light type needs a caster
        // of its own.
        AddCaster("caster", 1, *shader, *material, 0.5f);
    }
    header->activeLight = nullptr;
}

// A script mapper in its global slot that holds the collection shader.
ScriptMapper* PublishCollectionShader(Shader* collection)
{
    ScriptMapper* mapper =
        dynamic_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (mapper == nullptr)
        return nullptr;
    SetGlobalManager(4, mapper);
    // Registered under the same name its source declares, so that it can be found by name through
    // the mapper.
    mapper->GetShaders().Add(collection, kCollectShadowsShaderName);
    return mapper;
}

// Empties the slot before destroying the mapper, so the global never points at a dead object. The
// slot number must match the one in PublishCollectionShader.
void ForgetCollectionShader(ScriptMapper* mapper)
{
    SetGlobalManager(4, nullptr);
    DestroyObjectImmediateChecked(mapper, true);
}

TEST_F(ShadowCasterDrawingTest, TheScreenMaskEventsRunAroundTheCollection)
{
    ScriptMapper* mapper = PublishCollectionShader(MakeShader(CasterShader(kCollectShadowsShaderName, "COLLECT")));
    ASSERT_NE(mapper, nullptr);
    const bool colourTextures = GetGraphicsCaps().supportsRenderTextureFormat[0];
    GetGraphicsCaps().supportsRenderTextureFormat[0] = true;
    Camera* camera = Get<Camera>(MakeGameObject({"Camera"}));
    GetRenderManager().SetCurrentCamera(camera);
    Light* light = MakeDirectionalLight(Quaternionf(0, 0, 0, 1));
    AddEventClears(*light);
    // Not released by this test: for a camera without stereo the collection itself returns the map
    // to the pool. The mask is the caller's to release.
    RenderTexture* shadowMap = GetRenderBufferManager()->GetTempBuffer(64, 64, 1, kRTFormatShadowMap, 0, 1, 1);
    ASSERT_NE(shadowMap, nullptr);

    device.ClearCalls();
    RenderTexture* mask =
        RenderScreenSpaceShadows(*camera, light->GetSharedLightData(), shadowMap, 1, GetDefaultPassContext());
    ASSERT_NE(mask, nullptr);
    // The mask is cleared first, then the begin event runs, and the end event follows the
    // collection.
    const std::vector<std::string> expected = {"Clear flags=1 color=1,0,1,0 depth=1 stencil=0",
                                               EventClear(kLightEventScreenShadowMaskBegin),
                                               EventClear(kLightEventScreenShadowMaskEnd)};
    EXPECT_EQ(ClearsOf(device), expected);
    GetRenderBufferManager()->ReleaseTempBuffer(mask);
    GetRenderManager().SetCurrentCamera(nullptr);
    ForgetCollectionShader(mapper);
    GetGraphicsCaps().supportsRenderTextureFormat[0] = colourTextures;
}

// The stereo hook is a plain function pointer and can't carry state, so the test steers it through
// this global.
bool g_StereoOn = false;
bool StandInStereo(const Camera&)
{
    return g_StereoOn;
}

// The collection gives the shadow map back to the pool, unless the camera
// renders in stereo: then the other eye collects from it again.
TEST_F(ShadowCasterDrawingTest, TheCollectionKeepsTheMapOnlyForAStereoCamera)
{
    ScriptMapper* mapper = PublishCollectionShader(MakeShader(CasterShader(kCollectShadowsShaderName, "COLLECT")));
    ASSERT_NE(mapper, nullptr);
    RenderTextureCapsScope caps;
    const CameraRenderFunctions saved = GetRenderManager().GetCameraRenderFunctions();
    CameraRenderFunctions functions = saved;
    functions.isStereoEnabled = &StandInStereo;
    GetRenderManager().SetCameraRenderFunctions(functions);
    Camera* camera = Get<Camera>(MakeGameObject({"Camera"}));
    GetRenderManager().SetCurrentCamera(camera);
    Light* light = MakeDirectionalLight(Quaternionf(0, 0, 0, 1));
    RenderBufferManager& pool = *GetRenderBufferManager();
    for (bool stereo : {false, true})
    {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        g_StereoOn = stereo;
        RenderTexture* shadowMap = pool.GetTempBuffer(64, 64, 1, kRTFormatShadowMap, 0, 1, 1);
        ASSERT_NE(shadowMap, nullptr);
        // Counted with the map already taken. If that makes 1, mono gives the map back and lends
        // the mask, leaving 1, while stereo keeps both, leaving 2.
        const size_t taken = pool.GetTakenCount();
        RenderTexture* mask =
            RenderScreenSpaceShadows(*camera, light->GetSharedLightData(), shadowMap, 1, GetDefaultPassContext());
        ASSERT_NE(mask, nullptr);
        // The mask is lent; the map stays lent only in stereo.
        EXPECT_EQ(pool.GetTakenCount(), stereo ? taken + 1 : taken);
        pool.ReleaseTempBuffer(mask);
        // In mono the map has already gone back to the pool, and releasing it here would return it
        // twice.
        if (stereo)
            pool.ReleaseTempBuffer(shadowMap);
    }
    // The flag, the camera functions and the current camera are all global and must not leak into
    // later tests.
    g_StereoOn = false;
    GetRenderManager().SetCameraRenderFunctions(saved);
    GetRenderManager().SetCurrentCamera(nullptr);
    ForgetCollectionShader(mapper);
}
} // namespace
