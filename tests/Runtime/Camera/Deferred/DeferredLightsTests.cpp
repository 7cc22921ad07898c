// The deferred lights on a recording device: the stencil, raster and depth
// states and references of each light's volume marking and lighting draws
// by lightmap state, plane crossing and excluded layers; the fade values of
// the two draws of a mixed light; the excluded-layer map; the volume meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/Deferred/DeferredLights.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Lighting/Shadows/ShadowMaps.h"
#include "Runtime/Lighting/Shadows/ShadowedLights.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "tests/Runtime/Camera/Deferred/DeferredCallLogFixture.h"
#include "tests/support/GfxDevice/RenderTextureCapsScope.h"
#include "tests/support/Log/LogCapture.h"
#include "tools/make-engine-data/LightVolumeMeshes.h"

namespace deferred_lights_tests
{
using namespace deferred_call_log;

// Logs the render states the lights set and every draw, with the fade values
// a draw was made with.
class LightStateDevice : public CallLogDevice
{
public:
    // Keeps the last stencil state and its reference as text, which later draws quote. The ops are
    // printed as pass, fail, z-fail for front faces and then for back faces, so "005/005" means
    // that a depth failure alone changes the stencil.
    void SetStencilState(const DeviceStencilState* state, int reference) override
    {
        // A null state leaves the previous text in place, so a draw is logged with the last real
        // state that was set; the other state setters below treat null the same way.
        if (state == nullptr)
            return;
        const GfxStencilState& s = state->sourceState;
        char text[160];
        std::snprintf(text, sizeof(text), "stencil on=%d read=%d write=%d func=%d/%d ops=%d%d%d/%d%d%d ref=%d",
                      s.stencilEnable, s.readMask, s.writeMask, s.stencilFuncFront, s.stencilFuncBack,
                      s.stencilPassOpFront, s.stencilFailOpFront, s.stencilZFailOpFront, s.stencilPassOpBack,
                      s.stencilFailOpBack, s.stencilZFailOpBack, reference);
        stencil = text;
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        if (state != nullptr)
            cull = state->sourceState.cullMode;
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        if (state != nullptr)
        {
            depthFunc = state->sourceState.depthFunc;
            depthWrite = state->sourceState.depthWrite;
        }
    }
    void SetBlendState(const DeviceBlendState* state) override
    {
        if (state != nullptr)
            colourMask = state->sourceState.renderTargetWriteMask;
    }
    // Each draw with the states it was made under.
    void RecordDrawWithStates(const char* what)
    {
        // The states go on a line that starts with the draw kind and the shader values on a
        // separate "Values" line, so a test can compare one without listing the other.
        Record("%s %s cull=%d depth=%d write=%d colour=%d", what, stencil.c_str(), cull, depthFunc, depthWrite,
               colourMask);
        // The two vectors are read at the moment of the draw, because a mixed light changes them
        // between its two draws and the final values would hide the first setting.
        const Vector4f& f = GetBuiltinParamValues().vectors[FindBuiltinVectorParam("kovex_LightmapFade")];
        const Vector4f& s = GetBuiltinParamValues().vectors[FindBuiltinVectorParam("_LightShadowData")];
        Record("Values fade=%g,%g,%g,%g shadow=%g,%g,%g,%g", f.x, f.y, f.z, f.w, s.x, s.y, s.z, s.w);
    }
    // The states of the draws alone, in the order they were made; the "Values" lines are left out
    // by the prefixes.
    std::vector<std::string> Drawn() const { return CallsStartingWith(*this, {"Mesh ", "Quad "}); }

    // Holds the keywords of the latest pass only, so a test that reads it must reset it before the
    // run it wants to examine.
    ShaderKeywordSet keywordsAtPass;
    // These starting values match no real state, so a draw made before a state was set shows up in
    // the log as "stencil none" or -1.
    std::string stencil = "stencil none";
    int cull = -1, depthFunc = -1, depthWrite = -1, colourMask = -1;

protected:
    // The keywords a pass was applied with, in place of its text.
    void RecordPass(const char*) override { keywordsAtPass = GetDefaultPassContext().keywords; }
    void RecordMeshDraw() override { RecordDrawWithStates("Mesh"); }
    void RecordQuad() override { RecordDrawWithStates("Quad"); }
};

const char* const kLightingShader =
    "Shader \"Test/DeferredShading\" {\nSubShader {\n"
    " Pass { Program \"vp\" { SubProgram { \"VS\" } } Program \"fp\" { SubProgram { \"LIGHT\" } } }\n"
    " Pass { Program \"vp\" { SubProgram { \"VS\" } } Program \"fp\" { SubProgram { \"FINAL\" } } }\n"
    "}\n}\n";

// A light as the camera's culling saw it, and its record for the lights pass.
struct CulledLight
{
    // Ties the record to the light's own culling entry. The tests then fill in the remaining
    // fields by hand, such as the plane crossings, the shadow job or a cached map.
    CulledLight(Light& light, uint32_t cullingMask)
    {
        active.SetLight(&light.GetSharedLightData());
        active.cullingMask = cullingMask;
        record.light = &active;
    }
    // Copying is forbidden because record.light points at this object's own active member; a
    // copied record would still point into the source object.
    CulledLight(const CulledLight&) = delete;
    CulledLight& operator=(const CulledLight&) = delete;
    ActiveLight active;
    DeferredLightShadow record;
};

class DeferredLightsTest : public DeferredCallLogTest<LightStateDevice>
{
protected:
    void SetUp() override
    {
        // The device has to be in place before the shader, material and camera below are made for
        // it.
        UseDevice();
        SetLightVolumes(
            [this](const char* name)
            {
                // Any name other than "pyramid.fbx" gets the sphere without subdivision, which is
                // an icosahedron of 60 indices, or 20 triangles.
                const LightVolumeGeometry geometry =
                    std::string(name) == "pyramid.fbx" ? MakeLightVolumePyramid() : MakeLightVolumeSphere(0);
                return MakeMesh(geometry.positions, geometry.indices, &geometry.normals);
            });
        material = MakeMaterial(*MakeShader(kLightingShader));
        camera = MakeCamera(Vector3f(0, 0, 0), RenderSurfaceHandle(), RenderSurfaceHandle());
        loop.camera = camera;
        // The loop carries its own copy of the view matrix, so it has to be set again if a test
        // moves the camera.
        loop.worldToCamera = camera->GetWorldToCameraMatrix();
    }
    void TearDown() override
    {
        // The volume meshes are forgotten before the base class tears down its objects, and the
        // device is released last because both earlier steps may still involve its resources.
        ForgetLightVolumes();
        RenderLoopTest::TearDown();
        ReleaseDevice();
    }
    // The lightmapping mode and the baked flag are set separately and have to agree for the case
    // wanted: the tests use 4 with false for a realtime light, 1 with true for a baked-only one
    // and 2 with true for a mixed one.
    Light* MakeLight(int type, bool baked, int lightmapping, uint32_t cullingMask)
    {
        Light* light = Get<Light>(MakeGameObject({"Light"}));
        light->SetType(type);
        light->SetRange(4.0f);
        light->SetCullingMask(cullingMask);
        light->SetLightmapping(lightmapping);
        light->SetActuallyLightmapped(baked);
        SetPosition(*light, Vector3f(0, 0, 10));
        return light;
    }
    // The setup keeps the address of the layer map, not a copy, so the map passed in must outlive
    // the setup.
    DeferredLightSetup Setup(const LayerStencilMap& layers)
    {
        DeferredLightSetup setup;
        setup.material = material;
        // The four fade components all differ, so a swapped or dropped one is visible in the log,
        // and each is an exact binary fraction that %g prints without rounding.
        setup.fade = Vector4f(0.5f, 0.25f, 0.75f, 0.125f);
        setup.layers = &layers;
        setup.context = &GetDefaultPassContext();
        return setup;
    }

    Kovex::Material* material = nullptr;
    Camera* camera = nullptr;
    RenderLoop loop;
};

// The draws of each kind of light with the states they are made under; the
// marking draw comes first where there is one. Functions: 3 Equal, 4
// LessEqual, 5 Greater, 6 NotEqual, 8 Always; ops pass/fail/zfail: 0 Keep,
// 1 Zero, 5 Invert; cull 0 none, 1 front, 2 back.
TEST_F(DeferredLightsTest, EachLightKindDrawsWithItsStencilStatesAndReferences)
{
    // The marking draw: colour writes off, no culling, z-fail inverts the
    // volume bit.
    const std::string marking =
        "Mesh stencil on=1 read=255 write=16 func=8/8 ops=005/005 ref=192 cull=0 depth=4 write=0 colour=0";
    // The middle of a stencil line for lighting draws that need no marking: Equal on both faces
    // with every operation Keep, so the stencil is left as it was despite the full write mask.
    const std::string plain = " write=255 func=3/3 ops=000/000 ";
    // The usual lighting states: back faces culled, depth LessEqual, no depth writes and all four
    // colour channels written (1 + 2 + 4 + 8 = 15).
    const std::string front = " cull=2 depth=4 write=0 colour=15";
    struct Case
    {
        const char* name;
        // The light type, with the baked flag and lightmapping mode after it, decides between a
        // mesh and a quad and between one draw and two.
        int type;
        bool baked;
        int lightmapping;
        // These flags are set by hand instead of being derived from the light's position, so each
        // crossing can be tested with the light in the same place.
        bool crossesNear, crossesFar;
        // Besides being set on the light, this mask alone builds the layer map of the case, so a
        // cleared bit here is an excluded layer there.
        uint32_t cullingMask;
        std::vector<std::string> expected;
    };
    // In the marked case the write mask 16 limits the invert to one bit. A surface inside the
    // volume hides just the back face, so the bit flips once and stays set; a surface in front of
    // both faces flips it twice, back to 0; one behind both never flips it. The lighting draw then
    // reads 144 = 128 + 16 and wants both bits, and its Zero operations clear bit 16 on pass, fail
    // and z-fail alike, leaving it ready for the next light.
    const Case cases[] = {
        {"point inside the view: marked, then tests and clears the volume bit",
         kLightPoint,
         false,
         4,
         false,
         false,
         0xFFFFFFFFu,
         {marking, "Mesh stencil on=1 read=144 write=16 func=3/3 ops=111/111 ref=144" + front}},
        {"point on the near plane: back faces behind the surface, no marking",
         kLightPoint,
         false,
         4,
         true,
         false,
         0xFFFFFFFFu,
         {"Mesh stencil on=1 read=128" + plain + "ref=128 cull=1 depth=5 write=0 colour=15"}},
        {"spot across both planes: a quad",
         kLightSpot,
         false,
         4,
         true,
         true,
         0xFFFFFFFFu,
         {"Quad stencil on=1 read=128" + plain + "ref=128" + front}},
        {"baked-only spot: only objects without baked lighting",
         kLightSpot,
         true,
         1,
         false,
         false,
         0xFFFFFFFFu,
         {"Mesh stencil on=1 read=192" + plain + "ref=192" + front}},
        {"mixed point: unbaked objects, then the baked ones",
         kLightPoint,
         true,
         2,
         false,
         false,
         0xFFFFFFFFu,
         {"Mesh stencil on=1 read=128" + plain + "ref=192" + front,
          "Mesh stencil on=1 read=128" + plain + "ref=128" + front}},
        {"area light: two quads",
         kLightArea,
         false,
         4,
         false,
         false,
         0xFFFFFFFFu,
         {"Quad stencil on=1 read=128" + plain + "ref=192" + front,
          "Quad stencil on=1 read=128" + plain + "ref=128" + front}},
        {"directional: a quad",
         kLightDirectional,
         false,
         4,
         false,
         false,
         0xFFFFFFFFu,
         {"Quad stencil on=1 read=128" + plain + "ref=128" + front}},
        {"point leaving out layer 3: the layer's bit joins the marking and the test",
         kLightPoint,
         false,
         4,
         false,
         false,
         ~(1u << 3),
         {"Mesh stencil on=1 read=255 write=16 func=6/6 ops=005/005 ref=200 cull=0 depth=4 write=0 colour=0",
          "Mesh stencil on=1 read=152 write=16 func=3/3 ops=111/111 ref=144" + front}},
    };
    // In the last case layer 3 is the lowest excluded one and so gets stencil bit 3, value 8.
    // Marking skips pixels equal to 192 + 8 = 200, and lighting reads 128 + 16 + 8 = 152 against
    // reference 144, so a pixel with bit 8 set fails. The baked-only case reads 192 against 192,
    // so it needs bit 64 as well as bit 128.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light* light = MakeLight(c.type, c.baked, c.lightmapping, c.cullingMask);
        // The map builder takes an array of masks, so the single mask needs an address of its own.
        const uint32_t mask = c.cullingMask;
        LayerStencilMap layers;
        BuildLayerStencilMapFromMasks(&mask, 1, layers);
        CulledLight lit(*light, c.cullingMask);
        lit.active.crossesNearPlane = c.crossesNear;
        lit.active.crossesFarPlane = c.crossesFar;
        lit.active.screenRect = Rectf(0.25f, 0.25f, 0.5f, 0.5f);
        // Drops whatever was logged while the light was being set up, or by the case before, so
        // the comparison sees this light's draws alone.
        device.ClearCalls();
        RenderDeferredLight(loop, lit.record, Setup(layers));
        EXPECT_EQ(device.Drawn(), c.expected);
    }
}

TEST_F(DeferredLightsTest, AMixedLightsSecondDrawSeesTheWholeFadeInTheLightmapFadeOnly)
{
    // Baked together with mode 2 makes the light mixed, which is what gives it two draws.
    Light* light = MakeLight(kLightSpot, true, 2, 0xFFFFFFFFu);
    CulledLight lit(*light, 0xFFFFFFFFu);
    LayerStencilMap layers;
    device.ClearCalls();
    RenderDeferredLight(loop, lit.record, Setup(layers));
    // The first component of the shadow data is one minus the shadow strength: a light of strength
    // 0.75 would log 0.25.
    const float strength = 1.0f - light->GetSharedLightData().m_Shadows.m_Strength;
    char first[128], second[128];
    // In the first draw the last two fade components reach the shadow data and are zero in the
    // lightmap fade; the second draw has them the other way round. The first two lightmap fade
    // components and the second shadow component stay the same in both.
    std::snprintf(first, sizeof(first), "Values fade=0.5,0.25,0,0 shadow=%g,0.25,0.75,0.125", strength);
    std::snprintf(second, sizeof(second), "Values fade=0.5,0.25,0.75,0.125 shadow=%g,0.25,0,0", strength);
    EXPECT_EQ(device.CallsNamed("Values"), (std::vector<std::string>{first, second}));
}

// A map drawn for the light now stays in the camera's cache for the forward
// pass over the leftovers only when there are forward receivers and, for a
// directional light, only with screen-space shadows; otherwise it goes back
// to the pool after the light's draws.
TEST_F(DeferredLightsTest, AFreshShadowMapIsKeptForForwardReceiversElseGivenBack)
{
    // The capabilities are shared by the whole process, so they are copied here and put back at
    // the end; the checks in between do not stop the test, so the restore is reached.
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    caps.hasRenderToTexture = true;
    // Every format is declared supported so that the shadow map can be made whichever one is
    // picked for it.
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
        caps.supportsRenderTextureFormat[format] = true;
    struct Case
    {
        const char* name;
        int type;
        bool forwardReceivers;
        bool kept;
    };
    const Case cases[] = {
        {"spot with forward receivers", kLightSpot, true, true},
        {"spot without forward receivers", kLightSpot, false, false},
        {"directional without screen-space shadows", kLightDirectional, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Empties what the case before may have kept. It has to come before the pool is counted,
        // otherwise the baseline would include an old map.
        ClearShadowMapCache(*camera);
        Light* light = MakeLight(c.type, false, 4, 0xFFFFFFFFu);
        ShadowSettings shadows = light->GetSharedLightData().m_Shadows;
        // Type 1 asks for hard shadows, and a type has to be set for the light to have a shadow
        // map at all.
        shadows.m_Type = 1;
        light->SetShadows(shadows);
        CulledLight lit(*light, 0xFFFFFFFFu);
        ShadowMapJobHeader job;
        job.activeLight = &lit.active;
        job.width = job.height = 64;
        job.lightType = c.type == kLightDirectional ? kShadowLightDirectional : kShadowLightSpot;
        // A job without a cached map makes the light draw its shadow map during the call, which is
        // the fresh map this test follows.
        lit.record.job = &job;
        LayerStencilMap layers;
        DeferredLightSetup setup = Setup(layers);
        setup.qualityShadows = 2;
        setup.forwardReceivers = c.forwardReceivers;
        const size_t taken = GetRenderBufferManager()->GetTakenCount();
        RenderDeferredLight(loop, lit.record, setup);
        // The cache starts empty, so its size tells directly whether this light's map was kept.
        EXPECT_EQ(GetShadowMapCache(*camera).Size(), c.kept ? 1u : 0u);
        // A kept map still counts as taken from the pool, hence one more than before; a map given
        // back returns the count to its starting value.
        EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), c.kept ? taken + 1 : taken);
    }
    // Nothing may stay cached for later tests, and the cache is emptied while the changed
    // capabilities are still in force.
    ClearShadowMapCache(*camera);
    caps = saved;
}

// A stand-in for the stereo display: whether cameras render per eye.
bool g_StereoOn = false;
// Ignores which camera is asked about and answers with the flag, so one camera can serve as mono
// and as stereo in turn.
bool StandInStereo(const Camera&)
{
    return g_StereoOn;
}
// The camera's view when the light's map began, seen by a plug-in call.
const Camera* g_WatchedCamera = nullptr;
Matrix4x4f g_ViewAtShadowMap;
// Runs when the light's command buffer is executed, just as its shadow map begins. The watched
// camera must be set before that, since it is dereferenced without a check; the event number is
// not used.
void LookAtWatchedCamera(int)
{
    g_ViewAtShadowMap = g_WatchedCamera->GetWorldToCameraMatrix();
}

// Compares the 16 elements exactly, with no tolerance, which suits views that are handed on as
// they are and not recomputed.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::equal(a.m_Data, a.m_Data + 16, b.m_Data);
}

const char* const kCollectionShader =
    "Shader \"Hidden/Internal-PrePassCollectShadows\" {\nSubShader {\n"
    " Pass { Program \"vp\" { SubProgram { \"VS\" } } Program \"fp\" { SubProgram { \"COLLECT\" } } }\n"
    "}\n}\n";

// A directional light's fresh map in a stereo camera is drawn with the
// view culling used for both eyes (kept with the light's casters, or the
// light's own for a light culled only when its map was prepared) and stays
// in the camera's cache for the other eye, while this eye's screen-space
// shadow goes back to the pool; in a mono camera the map goes back once
// collected and, without forward receivers, the collection after the
// light's draws.
TEST_F(DeferredLightsTest, AStereoCameraKeepsTheDirectionalMapForTheOtherEyeInsteadOfTheMask)
{
    RenderTextureCapsScope caps;
    ScriptMapper* mapper = GetScriptMapper();
    // A mapper that is already registered is used as it is; one made here has to be unregistered
    // and destroyed at the end.
    const bool ownMapper = mapper == nullptr;
    if (ownMapper)
    {
        mapper = dynamic_cast<ScriptMapper*>(
            Object::Produce(kClassScriptMapper, 0, MemLabel::BaseObject, kCreateObjectDefault));
        ASSERT_NE(mapper, nullptr);
        SetGlobalManager(4, mapper);
    }
    // Collecting the screen-space shadow finds its shader through the mapper by this name, so it
    // has to be registered before the light is drawn.
    mapper->GetShaders().Add(MakeShader(kCollectionShader), kCollectShadowsShaderName);
    const CameraRenderFunctions savedFunctions = GetRenderManager().GetCameraRenderFunctions();
    // Just the stereo query is replaced; the other functions keep their current behaviour, and the
    // saved set is put back afterwards.
    CameraRenderFunctions functions = savedFunctions;
    functions.isStereoEnabled = &StandInStereo;
    GetRenderManager().SetCameraRenderFunctions(functions);
    GetRenderManager().SetCurrentCamera(camera);
    g_WatchedCamera = camera;

    Light* light = MakeLight(kLightDirectional, false, 4, 0xFFFFFFFFu);
    ShadowSettings shadows = light->GetSharedLightData().m_Shadows;
    shadows.m_Type = 1;
    light->SetShadows(shadows);
    RenderingCommandBuffer* buffer = KOVEX_NEW(RenderingCommandBuffer, MemLabel::Renderer)("look at the camera");
    CommandBufferWriter(*buffer).PluginCallback(&LookAtWatchedCamera, 0);
    // Attached to the start of the shadow map, the buffer captures the view the map is drawn with,
    // which can no longer be seen once the light is done because the camera's own view is back by
    // then.
    light->GetSharedLightData().GetCommandBuffers()[kLightEventShadowMapBegin].push_back(buffer);
    const Matrix4x4f ownView = camera->GetWorldToCameraMatrix();
    // The culled and prepared views are shifted to opposite sides of the origin, so neither equals
    // the camera's own view or the other, and the captured matrix shows which one was used.
    Matrix4x4f culledView;
    culledView.SetTranslate(Vector3f(0.032f, 0, 0));

    Matrix4x4f preparedView;
    preparedView.SetTranslate(Vector3f(-0.032f, 0, 0));
    const struct
    {
        const char* what;
        bool stereo;
        // Chooses where the expected view is stored: with the shadowed light when true, in the
        // shadow job when false.
        bool culledWithTheScene; // the light's culling data kept with its casters
    } cases[] = {{"mono", false, true}, {"stereo", true, true}, {"stereo, light culled late", true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const bool stereo = c.stereo;
        g_StereoOn = stereo;
        ClearShadowMapCache(*camera);
        CulledLight lit(*light, 0xFFFFFFFFu);
        ShadowedLight shadowed;
        shadowed.culling.cullData.worldToCamera = culledView;
        shadowed.culling.cullData.projection = camera->GetProjectionMatrix();
        // Without a shadowed light the job's culling data is the one source left for the view,
        // which is the late-culled case.
        lit.active.shadowedLight = c.culledWithTheScene ? &shadowed : nullptr;
        ShadowMapJobHeader job;
        job.activeLight = &lit.active;
        job.width = job.height = 64;
        job.lightType = kShadowLightDirectional;
        // When the shadowed light holds the expected view, the job is given the other one as a
        // decoy; using the job's view by mistake would then fail the matrix check.
        job.shadowCullData.worldToCamera = c.culledWithTheScene ? preparedView : culledView;
        job.shadowCullData.projection = camera->GetProjectionMatrix();
        lit.record.job = &job;
        LayerStencilMap layers;
        DeferredLightSetup setup = Setup(layers);
        setup.qualityShadows = 2;
        setup.forwardReceivers = false;
        const size_t taken = GetRenderBufferManager()->GetTakenCount();
        RenderDeferredLight(loop, lit.record, setup);
        // A mono camera draws the map with its own view even though culling data with a different
        // view is present.
        EXPECT_TRUE(SameMatrix(g_ViewAtShadowMap, stereo ? culledView : ownView));
        // The view may be replaced only while the map is drawn; the camera must have its own again
        // when the light is finished.
        EXPECT_TRUE(SameMatrix(camera->GetWorldToCameraMatrix(), ownView));
        ShadowMapCache& cache = GetShadowMapCache(*camera);
        // The cache is searched by the light's instance ID, and a null result means that nothing
        // was kept for this light.
        const ShadowMapCacheEntry* entry = cache.Find(light->GetSharedLightData().m_InstanceID);
        if (stereo)
        {
            ASSERT_NE(entry, nullptr);
            ASSERT_NE(entry->texture, nullptr);
            // The name and the flag together show that the kept texture is the shadow map and not
            // the collected screen-space mask.
            EXPECT_STREQ(entry->texture->GetName(), "Shadowmap");
            EXPECT_FALSE(entry->screenSpace);
        }
        else
            EXPECT_EQ(entry, nullptr);
        // Exactly one more buffer in stereo: a mask kept next to the map would make it two, and a
        // map given back would make it none.
        EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), stereo ? taken + 1 : taken);
    }
    ClearShadowMapCache(*camera);
    g_StereoOn = false;
    g_WatchedCamera = nullptr;
    GetRenderManager().SetCurrentCamera(nullptr);
    GetRenderManager().SetCameraRenderFunctions(savedFunctions);
    if (ownMapper)
    {
        // The mapper is taken out of its global slot before it is destroyed, so the slot never
        // points at a dead object.
        SetGlobalManager(4, nullptr);
        DestroyObjectImmediateChecked(mapper, true);
    }
}

// With hard shadows only, a light asking for soft ones samples hard ones.
TEST_F(DeferredLightsTest, HardShadowsOnlyTurnASoftShadowIntoAHardOne)
{
    Light* light = MakeLight(kLightSpot, false, 4, 0xFFFFFFFFu);
    ShadowSettings shadows = light->GetSharedLightData().m_Shadows;
    shadows.m_Type = 2;
    light->SetShadows(shadows);
    CulledLight lit(*light, 0xFFFFFFFFu);
    // The test takes this buffer itself and so must release it at the end. Its contents do not
    // matter, since only the keywords are compared.
    RenderTexture* map = GetRenderBufferManager()->GetTempBuffer(32, 32, 1, 0, 0, 1, 1);
    ASSERT_NE(map, nullptr);
    ShadowMapCacheEntry cached;
    cached.texture = map;
    // With a cached map and no job, the light samples the existing map instead of drawing one.
    lit.record.cached = &cached;
    LayerStencilMap layers;
    // The shadow keywords SHADOWS_OFF to SHADOWS_NATIVE a light pass is applied with.
    auto shadowKeywords = [](const ShaderKeywordSet& set) { return (set.words[0] >> kKeywordShadowsOff) & 0x7Fu; };
    // Draws the same light at a given shadow quality and returns the shadow keywords of its last
    // pass. The reset makes sure that the answer does not come from an earlier call.
    auto drawnWith = [&](int quality)
    {
        DeferredLightSetup setup = Setup(layers);
        setup.qualityShadows = quality;
        device.keywordsAtPass.Reset();
        RenderDeferredLight(loop, lit.record, setup);
        return shadowKeywords(device.keywordsAtPass);
    };
    // The expected sets come from the same keyword functions and current inputs, so the test holds
    // whichever keywords the device's capabilities select.
    ShaderKeywordSet hard, soft, off;
    SetShadowKeywords(hard, kLightSpot, 1, false, true, CurrentShadowKeywordInputs());
    SetShadowKeywords(soft, kLightSpot, 2, false, true, CurrentShadowKeywordInputs());
    ClearShadowKeywords(off);
    // If hard and soft gave the same keywords here, the comparisons below could not tell them
    // apart.
    ASSERT_NE(shadowKeywords(hard), shadowKeywords(soft));
    const size_t taken = GetRenderBufferManager()->GetTakenCount();
    // Quality 1 lowers the light's soft type 2 to hard, quality 2 leaves it soft and quality 0
    // turns its shadows off, although the map is there in all three runs.
    EXPECT_EQ(drawnWith(1), shadowKeywords(hard));
    EXPECT_EQ(drawnWith(2), shadowKeywords(soft));
    EXPECT_EQ(drawnWith(0), shadowKeywords(off));
    // A cached map is not given back: the camera's cache owns it.
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), taken);
    GetRenderBufferManager()->ReleaseTempBuffer(map);
}

TEST_F(DeferredLightsTest, TheLayerMapGivesTheFourLowestExcludedLayersBitsThreeToZero)
{
    // Layers 1, 4, 9, 20 and 30 are left out by one light or the other; a
    // zero mask counts as lighting everything.
    const uint32_t masks[] = {~((1u << 1) | (1u << 9)), ~((1u << 4) | (1u << 20) | (1u << 30)), 0u};
    LayerStencilMap map;
    // Excluded layers are gathered from all the masks together. Read literally, the zero mask
    // would exclude all 32 layers and the checks below would fail.
    BuildLayerStencilMapFromMasks(masks, 3, map);
    EXPECT_EQ(map.excludedLayers, (1u << 1) | (1u << 4) | (1u << 9) | (1u << 20) | (1u << 30));
    EXPECT_EQ(map.excludedLayerCount, 5);
    // Bits are handed out from 3 downwards as the layer number rises: layer 1 gets 3, layer 4 gets
    // 2, layer 9 gets 1 and layer 20 gets 0.
    EXPECT_EQ(map.stencilBit[1], 3);
    EXPECT_EQ(map.stencilBit[4], 2);
    EXPECT_EQ(map.stencilBit[9], 1);
    EXPECT_EQ(map.stencilBit[20], 0);
    // The fifth excluded layer finds no bit left and gets -1, the same as a layer that nobody
    // excludes, though it still counts in the excluded set. That is why leaving out layers 4 and
    // 30 gives 1 << 2 = 4 and nothing for layer 30.
    EXPECT_EQ(map.stencilBit[30], -1);
    EXPECT_EQ(map.stencilBit[0], -1);
    // A light leaving out layers 4 and 30 tests bit 2 only; one lighting
    // everything tests none.
    EXPECT_EQ(GetExcludedLayerStencilBits(~((1u << 4) | (1u << 30)), map), 4);
    EXPECT_EQ(GetExcludedLayerStencilBits(0xFFFFFFFFu, map), 0);
    LayerStencilMap none;
    // No lights at all is valid input: a null array with a count of zero gives a map without
    // exclusions.
    BuildLayerStencilMapFromMasks(nullptr, 0, none);
    EXPECT_EQ(none.excludedLayers, 0u);
}

TEST_F(DeferredLightsTest, AMissingVolumeMeshIsReportedOnceAndItsLightsAreNotDrawn)
{
    // Replaces the sphere volume with no mesh, so a point light has nothing to draw its volume
    // with.
    SetDeferredLightMesh("icosahedron.fbx", 0);
    Light* light = MakeLight(kLightPoint, false, 4, 0xFFFFFFFFu);
    CulledLight lit(*light, 0xFFFFFFFFu);
    LayerStencilMap layers;
    LogCapture log;
    device.ClearCalls();
    // The light is drawn twice under one log capture, so a message repeated for each draw would be
    // counted as two.
    RenderDeferredLight(loop, lit.record, Setup(layers));
    RenderDeferredLight(loop, lit.record, Setup(layers));
    EXPECT_TRUE(device.Drawn().empty());
    EXPECT_EQ(log.Count("icosahedron.fbx"), 1);
}

TEST(LightVolumeMeshes, TheSpheresEncloseTheUnitSphereAndThePyramidSpansItsBase)
{
    // Each subdivision splits a triangle into four, so the index count grows by a factor of four:
    // 60 for level 0 and 60 << 4 = 960 for level 2.
    for (int subdivisions : {0, 2})
    {
        const LightVolumeGeometry sphere = MakeLightVolumeSphere(subdivisions);
        EXPECT_EQ(sphere.indices.size(), size_t(60) << (2 * subdivisions));
        float nearest = 1e9f, farthest = 0;
        for (size_t t = 0; t + 2 < sphere.indices.size(); t += 3)
        {
            const Vector3f& a = sphere.positions[sphere.indices[t]];
            const Vector3f& b = sphere.positions[sphere.indices[t + 1]];
            const Vector3f& c = sphere.positions[sphere.indices[t + 2]];
            const Vector3f n = Cross(b - a, c - a);
            // The signed distance from the origin to the triangle's plane. A triangle wound inward
            // gives a negative value and fails the same check as one that cuts into the unit
            // sphere.
            const float distance = Dot(n, a) / std::sqrt(Dot(n, n));
            // Wound outward and never cutting into the unit sphere.
            nearest = std::min(nearest, distance);
            farthest = std::max(farthest, std::sqrt(Dot(a, a)));
        }
        // The small slack below 1 allows for rounding on faces that touch the unit sphere.
        EXPECT_GE(nearest, 0.9999f);
        // An icosahedron whose faces touch the unit sphere has its corners at about 1.26, so 1.3
        // just admits it; the finer sphere has to fit much more closely.
        EXPECT_LT(farthest, subdivisions == 0 ? 1.3f : 1.05f);
    }
    const LightVolumeGeometry pyramid = MakeLightVolumePyramid();
    // Stops the test on a wrong count, because the checks below index all five positions.
    ASSERT_EQ(pyramid.positions.size(), 5u);
    EXPECT_EQ(pyramid.positions[0], Vector3f(0, 0, 0));
    for (size_t i = 1; i < 5; ++i)
    {
        // The apex is at the origin and the base corners lie at plus or minus 1 on the plane z =
        // 1, so scaling x, y and z separately can fit the pyramid to a spot's width and range.
        EXPECT_EQ(std::fabs(pyramid.positions[i].x), 1.0f);
        EXPECT_EQ(std::fabs(pyramid.positions[i].y), 1.0f);
        EXPECT_EQ(pyramid.positions[i].z, 1.0f);
    }
    // Six triangles: four sides and two for the square base, which closes the volume.
    EXPECT_EQ(pyramid.indices.size(), 18u);
}
} // namespace deferred_lights_tests
