// The camera effects on a recording device: the order and ping-pong of
// image-filter chains, blit errors, the halo strip and its fade, flare
// fading, images and element placement, GUI texture meshes and GUI hit
// tests, cubemap render errors and the stereo sequence with a stand-in
// stereo device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Camera/Effects/Blit.h"
#include "Runtime/Camera/RenderLoops/ForwardShadowHooks.h"
#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"
#include "Runtime/Camera/Effects/CameraStandaloneRenders.h"
#include "Runtime/Camera/Effects/GUILayer.h"
#include "Runtime/Camera/Effects/GUITexture.h"
#include "Runtime/Camera/Effects/Halos.h"
#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Camera/Effects/LensFlares.h"
#include "Runtime/Camera/Effects/LightEffects.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/RaycastModuleInterface.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/Runtime/Camera/Effects/CameraEffectsTestSupport.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopRecordingTest.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Width and height of both the screen and the textures from MakeRenderTexture. The GUI hit test
// counts on it: a point at x = 64 lies just outside an element that covers the whole target.
constexpr int kSize = 64;

class SquareScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kSize; }
    int GetHeight() const override { return kSize; }
};

// Installs its own recording device and square screen as the engine's globals for the length of a
// test. Both are members, so the globals point into the fixture and must be cleared before it
// goes. A derived fixture that overrides SetUp or TearDown has to call these versions as well.
class CameraEffectsTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        // Declares every render texture format supported, so that the formats the tests compare do
        // not depend on what the caps held before.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        SetScreenManager(&screen);
        // The log is a function-local static that survives from test to test; without this, size
        // checks would count the calls of an earlier test.
        RecordedFilterCalls().clear();
    }
    void TearDown() override
    {
        // The objects, the copy material and the published shaders go while the device and the
        // screen are still installed. The three globals are cleared last, because they point at
        // members of this fixture.
        RenderLoopTest::TearDown();
        CleanupBlitCopyMaterial();
        ForgetPublishedShaders();
        SetScreenManager(nullptr);
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }
    RenderTexture* MakeRenderTexture(int dimension = kTexDim2D)
    {
        RenderTexture* texture = dynamic_cast<RenderTexture*>(
            Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        // Placed at the front of the base fixture's list, ahead of what was made earlier, such as
        // the GameObject of the camera in MakeFilterCamera.
        made.insert(made.begin(), texture);
        texture->SetWidth(kSize);
        texture->SetHeight(kSize);
        texture->SetDimension(dimension);
        return texture;
    }
    // A camera drawing into a render texture, on a GameObject with two
    // more components to hang filters on.
    Camera* MakeFilterCamera()
    {
        // The tests hang filters on component indices 0 to 2, so the GameObject needs at least
        // three components.
        Kovex::GameObject* gameObject = MakeGameObject({"Camera", "MeshFilter", "MeshRenderer"});
        Camera* camera = Get<Camera>(gameObject);
        target = MakeRenderTexture();
        camera->SetTargetTexture(target);
        camera->SetClearFlags(kClearSolidColor);
        camera->ResetAspect();
        return camera;
    }
    Kovex::Component* ComponentAt(Camera& camera, int index)
    {
        return &camera.GetGameObject().GetComponentAtIndex(index);
    }
    // The component index is also the filter's identity in the log: RecordingFilter writes down
    // FindComponentIndex of the component, so a filter added with index 2 shows up as filter 2.
    void AddFilter(Camera& camera, int component, bool opaqueOnly, bool toLDR = false)
    {
        ImageFilter filter;
        filter.component = ComponentAt(camera, component);
        filter.function = &RecordingFilter;
        filter.opaqueOnly = opaqueOnly;
        filter.transformsToLDR = toLDR;
        CameraAddImageFilter(camera, filter);
    }
    // The image filters run inside the second call, so a test reads RecordedFilterCalls after this
    // returns. The cull results live just for this one render and nothing may keep a reference to
    // them.
    void Render(Camera& camera)
    {
        CullResults results;
        CameraCullDefault(camera, results);
        CameraRenderCulled(camera, results, kRenderFlagDefault);
    }

    RecordingGfxDevice device;
    SquareScreen screen;
    RenderTexture* target = nullptr;
};

// Adds filters out of order and renders once. Three filters need two temporaries: the first goes
// from a to other, the second back from other to a, and the third from a to the camera's target.
TEST_F(CameraEffectsTest, FiltersRunInComponentOrderAndAFinalChainPingPongsOntoTheTarget)
{
    Camera* camera = MakeFilterCamera();
    // The filter of the last component comes first and still runs last.
    AddFilter(*camera, 2, false);
    AddFilter(*camera, 0, false);
    AddFilter(*camera, 1, false);
    Render(*camera);

    const std::vector<FilterCall>& calls = RecordedFilterCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].filter, 0);
    EXPECT_EQ(calls[1].filter, 1);
    EXPECT_EQ(calls[2].filter, 2);
    // The first call defines the names: a is the temporary the camera's image is read from, other
    // the one written first. The checks below follow the swap from there.
    RenderTexture* a = calls[0].source;
    RenderTexture* other = calls[0].destination;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(a, other);
    // With a final filter present the camera's image must arrive in a temporary, since the target
    // is written by the last filter and cannot be its source as well.
    EXPECT_NE(a, target);
    EXPECT_EQ(calls[1].source, other);
    EXPECT_EQ(calls[1].destination, a);
    EXPECT_EQ(calls[2].source, a);
    EXPECT_EQ(calls[2].destination, target);
    // Every temporary went back to the pool.
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
}

// Calls the prepare and run steps directly, without rendering a camera, to pin down where a lone
// opaque filter writes. Its output goes straight to the target if no intermediate is needed and no
// final filter follows; either condition alone diverts it to tempB.
TEST_F(CameraEffectsTest, AnOpaqueChainWritesTheTargetOnlyWhenNothingFollowsIt)
{
    Camera* camera = MakeFilterCamera();
    // The calls below are given no camera, so the current one is set by hand. It is cleared again
    // at the end, before the fixture destroys the camera.
    GetRenderManager().SetCurrentCamera(camera);
    struct Case
    {
        bool needsIntermediate, withFinal, toTarget;
    } cases[] = {{false, false, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases)
    {
        // The cases share one log, so it is emptied to let the size check below see one case at a
        // time.
        RecordedFilterCalls().clear();
        ImageFilters filters;
        ImageFilter filter;
        filter.component = ComponentAt(*camera, 1);
        filter.function = &RecordingFilter;
        filter.opaqueOnly = true;
        ImageFilterList::Add(filters, filter);
        if (c.withFinal)
        {
            // The same filter is added a second time as a final one. The opaque run must pass over
            // it, which is why one recorded call is expected even here.
            filter.opaqueOnly = false;
            ImageFilterList::Add(filters, filter);
        }
        PrepareImageFilterTargets(filters, c.needsIntermediate, false, 1);
        // The fourth argument chooses the chain: true runs the opaque filters, false the final
        // ones.
        RunImageFilters(filters, target, c.needsIntermediate, true, false, false);
        ASSERT_EQ(RecordedFilterCalls().size(), 1u);
        // Compared before the final run, because that run gives the temporaries back and the
        // fields no longer hold them afterwards.
        EXPECT_EQ(RecordedFilterCalls()[0].source, filters.tempA);
        EXPECT_EQ(RecordedFilterCalls()[0].destination, c.toTarget ? target : filters.tempB)
            << c.needsIntermediate << c.withFinal;
        // Run in all three cases, even those without a final filter, since the pool is expected to
        // be empty only after the final chain has ended.
        RunImageFilters(filters, target, c.needsIntermediate, false, false, false);
        EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
    }
    GetRenderManager().SetCurrentCamera(nullptr);
}

// The same hand-over as above but through a whole camera render: the opaque filter reads one
// temporary and writes the other, and the final filter takes that second one to the target.
// Neither filter may read the texture it writes.
TEST_F(CameraEffectsTest, OpaqueAndFinalFiltersOfACameraChainThroughTheSecondTemporary)
{
    Camera* camera = MakeFilterCamera();
    AddFilter(*camera, 1, true);
    AddFilter(*camera, 2, false);
    Render(*camera);
    const std::vector<FilterCall>& calls = RecordedFilterCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].filter, 1);
    EXPECT_NE(calls[0].destination, target);
    EXPECT_NE(calls[0].destination, calls[0].source);
    // The final chain starts from what the opaque chain wrote.
    EXPECT_EQ(calls[1].source, calls[0].destination);
    EXPECT_EQ(calls[1].destination, target);
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
}

// Three final filters start in HDR, and the first one is marked as turning the image into LDR. The
// temporary it writes must already have the default format, while the one it reads keeps the HDR
// format.
TEST_F(CameraEffectsTest, AfterAFilterThatMakesTheChainLDRTheTemporariesAreLDR)
{
    Camera* camera = MakeFilterCamera();
    GetRenderManager().SetCurrentCamera(camera);
    ImageFilters filters;
    for (int i = 0; i < 3; ++i)
    {
        ImageFilter filter;
        filter.component = ComponentAt(*camera, i);
        filter.function = &RecordingFilter;
        // Only the filter at index 0 carries the mark, so the format has to change at the first
        // step of the chain and not at its end.
        filter.transformsToLDR = i == 0;
        ImageFilterList::Add(filters, filter);
    }
    PrepareImageFilterTargets(filters, true, true, 1);
    ASSERT_NE(filters.tempA, nullptr);
    // Checked before the run, while tempA is still held; the chain leaves the field null.
    EXPECT_EQ(filters.tempA->GetColorFormat(), device.GetDefaultHDRRTFormat());
    RunImageFilters(filters, target, true, false, false, true);
    const std::vector<FilterCall>& calls = RecordedFilterCalls();
    ASSERT_EQ(calls.size(), 3u);
    // By now the chain has returned its temporaries, so this reads the format of a texture that
    // the pool keeps alive.
    EXPECT_EQ(calls[0].destination->GetColorFormat(), device.GetDefaultRTFormat());
    EXPECT_EQ(calls[2].destination, target);
    EXPECT_EQ(filters.tempA, nullptr);
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
    GetRenderManager().SetCurrentCamera(nullptr);
}

// Two ways for a blit to fail: a pass index beyond the material's passes, and a copy without its
// shader. Both must end in one log message, and the first must not reach the device at all.
TEST_F(CameraEffectsTest, ABlitWithAPassTheMaterialLacksReportsAndDrawsNothing)
{
    Kovex::Material* material =
        MakeMaterial(*MakeShader("Shader \"Test/OnePass\" {\nSubShader {\n Pass {\n }\n}\n}\n"));
    // The name is part of the expected message, so it is set explicitly.
    material->SetName("OnePass");
    RenderTexture* destination = MakeRenderTexture();
    // The count is asked of the material instead of assumed, which keeps passes + 4 out of range
    // whatever the parsed shader yields.
    const int passes = material->GetPassCount();
    LogCapture log;
    // Making the shader, material and texture may have used the device; clearing here leaves the
    // blit as the one possible source of calls.
    device.ClearCalls();
    BlitWithMaterial(nullptr, destination, material, passes + 4, true, -1, Vector2f(1, 1), Vector2f(0, 0));
    EXPECT_EQ(log.CountExactly("Invalid pass number (" + std::to_string(passes + 4) +
                               ") for Graphics.Blit. Material=OnePass, npasses=" + std::to_string(passes)),
              1u);
    EXPECT_TRUE(device.Calls().empty());
    // Without the copy shader a copy reports once and draws nothing.
    ClearReportOnceSet();
    // No shader was published in this test, so the copy has none to find. The set of once-only
    // reports was cleared just before, as a report made by an earlier test would otherwise silence
    // this one.
    BlitCopy(destination, nullptr);
    EXPECT_EQ(log.Count("Unable to use Blit. Shader is not yet initialized!"), 1u);
}

// A command buffer's blit is the engine's: a pass the material lacks is
// reported as any blit's and draws nothing, and the targets come back.
TEST_F(CameraEffectsTest, ACommandBufferBlitWithAPassTheMaterialLacksReportsAsAnyBlit)
{
    Kovex::Material* material =
        MakeMaterial(*MakeShader("Shader \"Test/OnePassCmd\" {\nSubShader {\n Pass {\n }\n}\n}\n"));
    material->SetName("OnePassCmd");
    RenderTexture* source = MakeRenderTexture();
    RenderTexture* destination = MakeRenderTexture();
    RenderingCommandBuffer buffer("blit");
    RenderTargetRef from, to;
    // The buffer names its targets and its material by instance ID, so these objects have to stay
    // alive until Execute looks them up.
    from.textureInstanceID = source->GetInstanceID();
    to.textureInstanceID = destination->GetInstanceID();
    // This only records the blit. The message and any device work belong to Execute, which is why
    // the capture and ClearCalls come after it.
    CommandBufferWriter(buffer).Blit(from, to, material->GetInstanceID(), 5);
    // Taken before Execute so that the last check can tell whether the blit left its destination
    // bound.
    const RenderSurfaceHandle before = device.GetActiveRenderColorSurface(0);
    LogCapture log;
    device.ClearCalls();
    buffer.Execute(GetDefaultPassContext());
    EXPECT_EQ(log.CountExactly("Invalid pass number (5) for Graphics.Blit. Material=OnePassCmd, npasses=" +
                               std::to_string(material->GetPassCount())),
              1u);
    // Looks for draws alone, where the direct blit above allows no device call of any kind,
    // because a buffer may switch targets and switch back.
    EXPECT_TRUE(device.CallsNamed("Draw").empty());
    EXPECT_EQ(device.GetActiveRenderColorSurface(0).object, before.object);
}

TEST(HaloTest, HandlesFollowTheLastAndComeBackAfterTheLastIsRemoved)
{
    HaloManager halos;
    EXPECT_EQ(halos.AddHalo(), 1);
    EXPECT_EQ(halos.AddHalo(), 2);
    EXPECT_EQ(halos.AddHalo(), 3);
    // With 2 and 3 gone, halo 1 is the last in the list again, so the next handle is 1 + 1 = 2. A
    // removed handle can therefore come back for a different halo, and a stale copy of it must not
    // be used.
    halos.RemoveHalo(2);
    halos.RemoveHalo(3);
    EXPECT_EQ(halos.AddHalo(), 2);
    halos.UpdateHalo(2, Vector3f(1, 2, 3), ColorRGBA32(10, 20, 30, 40), 8, 2.5f);
    halos.UpdateHalo(99, Vector3f(9, 9, 9), ColorRGBA32(), 0, 0); // unknown: nothing
    ASSERT_EQ(halos.GetHalos().size(), 2u);
    // The list position is not the handle: handle 2 is at index 1, and index 0 holds handle 1.
    const Halo& halo = halos.GetHalos()[1];
    EXPECT_EQ(halo.position.z, 3.0f);
    EXPECT_EQ(halo.size, 2.5f);
    EXPECT_EQ(halo.layerMask, 8u);
    const Halo& fresh = halos.GetHalos()[0];
    // Halo 1 was never updated, so it shows the defaults: size 1 and full alpha. It also shows
    // that the update of handle 99 did not land on some other entry.
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.color.a, 255);
}

// The one node standing for all halos carries the value it was given,
// marks itself as a renderable's and points back at the manager, not at a
// renderer; it owns nothing the queue would release.
TEST(HaloTest, TheNodeStandingForAllHalosPointsBackAtTheManager)
{
    HaloManager halos;
    halos.AddHalo();
    RenderNodeQueue queue;
    // The 42 is an arbitrary value that must turn up unchanged as the node's list index.
    halos.AddAsRenderNode(queue, 42);
    ASSERT_EQ(queue.nodes.size(), 1u);
    const RenderNode& node = queue.nodes[0];
    EXPECT_EQ(node.listIndex, 42);
    EXPECT_EQ(node.customRenderable, 1);
    EXPECT_EQ(node.renderable, &halos);
    EXPECT_EQ(node.renderer, nullptr);
    EXPECT_EQ(node.materialCount, 0);
    EXPECT_EQ(node.entryIndex, 0);
    EXPECT_EQ(node.flags, 0);
    EXPECT_TRUE(node.cleanupCallback == nullptr && node.drawCallback == nullptr && node.batchCallback == nullptr);
    EXPECT_EQ(node.customProperties, nullptr);
    // The matrix is expected to be all zeros, not the identity, so code that handles this node
    // cannot take a transform from it.
    for (float element : node.worldMatrix.m_Data)
        EXPECT_EQ(element, 0.0f);
    // Clearing has to cope with a node whose cleanup callback is null.
    queue.Clear();
    EXPECT_TRUE(queue.nodes.empty());
}

// A light on a GameObject of its own, with the halo manager the graphics
// settings would have made.
class LightEffectsTest : public CameraEffectsTest
{
protected:
    // Creates a halo manager only if there is none yet and remembers having done so, so that
    // TearDown destroys just what this fixture made. The light sits in layer 3, which the tests
    // meet again as the mask 1 << 3.
    void SetUp() override
    {
        CameraEffectsTest::SetUp();
        madeHalos = GetHaloManager() == nullptr;
        if (madeHalos)
            CreateHaloManager();
        gameObject = MakeGameObject({"Light"});
        light = Get<Light>(gameObject);
        gameObject->SetLayer(3);
        Get<Transform>(gameObject)->SetPosition(Vector3f(1, 2, 3));
    }
    // The base teardown comes first, so that a light destroyed there can still take its entry out
    // of the halo manager. Flare data and the manager go after it.
    void TearDown() override
    {
        CameraEffectsTest::TearDown();
        ClearFlareData();
        if (madeHalos)
            DestroyHaloManager();
    }
    const std::vector<Halo>& Halos() const { return GetHaloManager()->GetHalos(); }

    bool madeHalos = false;
    Kovex::GameObject* gameObject = nullptr;
    Light* light = nullptr;
};

TEST_F(LightEffectsTest, AHaloFollowsItsLightAndGoesWhenTheLightStopsShowingIt)
{
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(Halos().empty());
    // The three colour channels differ, so a swapped channel would show, and no factor is hidden
    // behind equal values.
    light->SetColor(ColorRGBAf(0.5f, 0.25f, 1, 1));
    light->SetRange(4);
    light->SetDrawHalo(true);
    ASSERT_EQ(Halos().size(), 1u);
    EXPECT_EQ(light->GetHaloHandle(), Halos()[0].handle);
    EXPECT_EQ(Halos()[0].position, Vector3f(1, 2, 3));
    EXPECT_EQ(Halos()[0].layerMask, 1u << 3);
    // Colour x the gamma form of the halo strength 0.5 (0.7354), size 0.5 x range.
    EXPECT_NEAR(Halos()[0].color.r, 94, 1);
    // Red is 0.5 x 0.7354 x 255 = 93.8, green 0.25 x 0.7354 x 255 = 46.9, and blue and alpha
    // 187.5. The tolerance of 1 leaves the rounding open.
    EXPECT_NEAR(Halos()[0].color.g, 47, 1);
    EXPECT_NEAR(Halos()[0].color.b, 188, 1);
    EXPECT_NEAR(Halos()[0].color.a, 188, 1);
    EXPECT_FLOAT_EQ(Halos()[0].size, 2.0f);

    Get<Transform>(gameObject)->SetPosition(Vector3f(-4, 0, 0));
    // The test notifies the light itself, so the check covers what the light does with the
    // notification and not how the transform sends it.
    light->OnTransformChanged();
    EXPECT_EQ(Halos()[0].position, Vector3f(-4, 0, 0));
    // Zero intensity blackens the halo but keeps its entry; the next line could not index the list
    // otherwise.
    light->SetIntensity(0);
    EXPECT_EQ(Halos()[0].color.r, 0);

    // Disabling, deactivating and dropping the halo each remove the entry.
    light->SetEnabled(false);
    EXPECT_TRUE(Halos().empty());
    // Zero means no halo, which cannot clash with a real one because AddHalo starts at 1.
    EXPECT_EQ(light->GetHaloHandle(), 0);
    light->SetEnabled(true);
    EXPECT_EQ(Halos().size(), 1u);
    gameObject->Deactivate(0);
    EXPECT_TRUE(Halos().empty());
    gameObject->Activate();
    EXPECT_EQ(Halos().size(), 1u);
    light->SetDrawHalo(false);
    EXPECT_TRUE(Halos().empty());
    light->SetDrawHalo(true);
    EXPECT_EQ(Halos().size(), 1u);
}

// Follows one flare entry through its life: an ID without data gives none, an ID with data takes
// an entry, a change of light type updates that entry in place, and withdrawn data frees it.
TEST_F(LightEffectsTest, AFlaringLightKeepsOneEntryUntilItsFlareNoLongerResolves)
{
    auto flare = std::make_shared<Flare>();
    flare->elements.resize(1);
    // Registers the flare under an instance ID of the test's choosing; the light reaches it
    // through that ID alone.
    SetFlareData(77, flare);
    light->SetType(kLightDirectional);
    light->SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    light->SetIntensity(2);
    // An instance ID nothing answers to is no flare.
    light->SetFlareInstanceID(78);
    // For flares -1 means none, unlike the 0 used for halos. A flare handle is an index into the
    // manager's entries, so 0 is a valid one.
    EXPECT_EQ(light->GetFlareHandle(), -1);
    light->SetFlareInstanceID(77);
    const int handle = light->GetFlareHandle();
    ASSERT_GE(handle, 0);
    const FlareEntry& entry = GetFlareManager().GetEntries()[size_t(handle)];
    EXPECT_TRUE(entry.used);
    EXPECT_EQ(entry.flare, flare);
    EXPECT_TRUE(entry.directional);
    // A directional light has no place to flare from, so the position field holds the light's Z
    // axis instead.
    EXPECT_EQ(entry.position, light->GetSharedLightData().m_LocalToWorld.GetAxisZ());
    // The entry stores colour times intensity: red 1 x 2 = 2 and blue 0.25 x 2 = 0.5. The values
    // are not clamped to 1.
    EXPECT_FLOAT_EQ(entry.color.r, 2.0f);
    EXPECT_FLOAT_EQ(entry.color.b, 0.5f);
    EXPECT_EQ(entry.layerMask, 1u << 3);
    EXPECT_EQ(entry.ignoreLayers, 6u);
    EXPECT_FLOAT_EQ(entry.strength, 1.0f);
    EXPECT_FLOAT_EQ(entry.fadeSpeed, 3.0f);

    // A point light flares from its position; updates keep the handle.
    light->SetType(kLightPoint);
    EXPECT_EQ(light->GetFlareHandle(), handle);
    EXPECT_FALSE(GetFlareManager().GetEntries()[size_t(handle)].directional);
    EXPECT_EQ(GetFlareManager().GetEntries()[size_t(handle)].position, Vector3f(1, 2, 3));

    // Withdrawing the data does not itself tell the light. Precalc makes it look the ID up again,
    // find nothing and give its entry back.
    SetFlareData(77, nullptr);
    light->Precalc();
    EXPECT_EQ(light->GetFlareHandle(), -1);
    // The entry stays in the array and is merely marked unused, so the indices of other flares do
    // not shift.
    EXPECT_FALSE(GetFlareManager().GetEntries()[size_t(handle)].used);
}

TEST_F(LightEffectsTest, ADestroyedLightLeavesNoHaloOrFlare)
{
    SetFlareData(5, std::make_shared<Flare>());
    light->SetFlareInstanceID(5);
    light->SetDrawHalo(true);
    const int flare = light->GetFlareHandle();
    ASSERT_GE(flare, 0);
    ASSERT_EQ(Halos().size(), 1u);
    // The fixture destroys what is left in this list, so the GameObject must leave it before the
    // test destroys it by hand, or it would be destroyed twice.
    made.erase(std::find(made.begin(), made.end(), gameObject));
    // Destroys the GameObject, not the light directly, so the light has to clean up both entries
    // as a component that goes with its owner.
    DestroyObjectImmediateChecked(gameObject, true);
    EXPECT_TRUE(Halos().empty());
    EXPECT_FALSE(GetFlareManager().GetEntries()[size_t(flare)].used);
}

// With size 1 the fade runs over distances from 2 down to 1. At 2 and beyond the colour is
// untouched, at 1.5 the factor is (1.5 - 1) / 1 = 0.5, giving 128, and at 1 nothing is left.
// Depths are negative because view space looks down -z.
TEST(HaloTest, AHaloFadesAsTheCameraComesWithinTwiceItsSize)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    struct Case
    {
        float z;
        int channel;
    } cases[] = {{-4.0f, 255}, {-2.0f, 255}, {-1.5f, 128}, {-1.0f, 0}};
    for (const Case& c : cases)
    {
        const ColorRGBA32 faded = HaloCloseFade(white, c.z, 1.0f);
        EXPECT_NEAR(faded.r, c.channel, 1) << c.z;
        EXPECT_EQ(faded.a, faded.r) << c.z; // alpha fades too
    }
}

// Checks 21 vertices that alternate between the centre and a ring of outer points. The ring starts
// and ends at the left point, which closes the fan. The doubled centre at both ends lets another
// halo's strip follow with nothing but degenerate triangles in between.
TEST(HaloTest, TheStripIsAFanAroundTheRaisedCentreWithDoubledEnds)
{
    EffectVertex v[kHaloVertexCount];
    // Centre (1, 2) and size 2 put the ring between x -1 and 3 and y 0 and 4, which are the
    // numbers in the table below.
    WriteHaloVertices(Vector3f(1, 2, -10), 2.0f, ColorRGBA32(1, 2, 3, 4), v);
    // The centre is lifted towards the camera by a third of the size: -10 + 0.666 = -9.334. The
    // ring stays at -10, so the fan is a flat pyramid.
    const Vector3f m(1, 2, -10 + 0.333f * 2);
    // M, M, L, M, BL, M, B, M, BR, M, R, M, TR, M, T, M, TL, M, L, M, M
    const float ring[9][4] = {{-1, 2, 0, 0.5f}, {-1, 0, 0, 0},   {1, 0, 0.5f, 0}, {3, 0, 1, 0},    {3, 2, 1, 0.5f},
                              {3, 4, 1, 1},     {1, 4, 0.5f, 1}, {-1, 4, 0, 1},   {-1, 2, 0, 0.5f}};
    // The centre fills indices 0 and 1, then each odd index up to 19, and 20 once more.
    for (int i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20})
    {
        EXPECT_NEAR(v[i].position.z, m.z, 1e-5f) << i;
        EXPECT_EQ(v[i].position.x, m.x) << i;
        EXPECT_EQ(v[i].uv.x, 0.5f) << i;
        EXPECT_EQ(v[i].uv.y, 0.5f) << i;
    }
    for (int k = 0; k < 9; ++k)
    {
        // Ring point k is at index 2 + 2k, so the nine points take the even indices 2 to 18. Point
        // 0 and point 8 are the same left point.
        const EffectVertex& outer = v[2 + 2 * k];
        EXPECT_EQ(outer.position.x, ring[k][0]) << k;
        EXPECT_EQ(outer.position.y, ring[k][1]) << k;
        EXPECT_EQ(outer.position.z, -10.0f) << k;
        EXPECT_EQ(outer.uv.x, ring[k][2]) << k;
        EXPECT_EQ(outer.uv.y, ring[k][3]) << k;
    }
    EXPECT_EQ(v[20].color.a, 4);
}

// A step is speed x time: 3 x 1/30 = 0.1 a frame on the way in, so ten frames. Fading out takes
// twice as long, which makes its step half of that, 0.05.
TEST(LensFlareTest, AtThirtyFramesASecondAndSpeedThreeAFlareFadesInInTenFramesAndOutInTwenty)
{
    float b = 0.0f;
    int in = 0;
    // The limit of 100 frames ends the loop if the brightness ever stops moving, so the test fails
    // on the count instead of hanging.
    while (b < 1.0f && in < 100)
    {
        b = FadeFlareBrightness(b, 1.0f, 3.0f, 1.0f / 30.0f);
        ++in;
    }
    int out = 0;
    while (b > 0.0f && out < 100)
    {
        b = FadeFlareBrightness(b, 0.0f, 3.0f, 1.0f / 30.0f);
        ++out;
    }
    EXPECT_EQ(in, 10);
    EXPECT_EQ(out, 20);
    // A brightness already at its goal stays put, even with a step far larger than the range.
    EXPECT_EQ(FadeFlareBrightness(0.5f, 0.5f, 3.0f, 1.0f), 0.5f);
}

// Each rectangle is given as u from, u to, v from, v to. Layouts 3 and 5 are plain grids counted
// along u first: in the 4 x 4 grid of layout 5, image 6 is column 2 of row 1, hence u from 0.5 to
// 0.75 and v from 0.25 to 0.5.
TEST(LensFlareTest, ImagesOfEachLayout)
{
    // The inset kept from the borders of an image, passed for both axes. In layout 1 the table
    // expects images 0 and 2 to start at their lower borders without it, so those two rows are not
    // to be made uniform with the rest.
    const float h = 0.01f;
    struct Case
    {
        int layout;
        uint32_t image;
        float rect[4];
    } cases[] = {
        {0, 0, {h, 1 - h, h, 0.5f - h}},
        {0, 1, {h, 0.5f - h, 0.5f + h, 0.75f - h}},
        {0, 2, {0.5f + h, 1 - h, 0.5f + h, 0.75f - h}},
        {0, 3, {h, 0.5f - h, 0.75f + h, 1 - h}},
        {1, 0, {0, 1 - h, 0, 0.5f - h}},
        {1, 2, {0, 0.5f - h, 0.75f, 1 - h}},
        {1, 3, {0.5f + h, 0.75f - h, 0.5f + h, 0.625f - h}},
        {1, 4, {0.75f + h, 1 - h, 0.5f + h, 0.625f - h}},
        {2, 0, {h, 1 - h, h, 1 - h}},
        {3, 3, {0.5f + h, 1 - h, 0.5f + h, 1 - h}},
        {5, 6, {0.5f + h, 0.75f - h, 0.25f + h, 0.5f - h}},
    };
    for (const Case& c : cases)
    {
        float rect[4];
        FlareImageRect(c.layout, c.image, h, h, rect);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(rect[k], c.rect[k], 1e-6f) << "layout " << c.layout << " image " << c.image << " " << k;
    }
}

// The centre of an element is (1 - position) times the light's x and y. For the light at (3, -2),
// position 0 gives (3, -2), position 1 gives (0, 0) and position 2 gives (-3, 2), while the depth
// stays -10.
TEST(LensFlareTest, AnElementAtPositionOneSitsAtTheCentreAndAtTwoMirrorsTheLight)
{
    FlareElementDraw draw;
    draw.cameraPosition = Vector3f(3, -2, -10);
    draw.brightness = 1.0f;
    draw.element.size = 10.0f;
    for (float position : {0.0f, 1.0f, 2.0f})
    {
        draw.element.position = position;
        EffectVertex quad[4];
        WriteFlareElementQuad(draw, false, quad);
        // Corners 0 and 2 are diagonal, so their mean is the centre of the quad.
        const float cx = (quad[0].position.x + quad[2].position.x) * 0.5f;
        const float cy = (quad[0].position.y + quad[2].position.y) * 0.5f;
        EXPECT_NEAR(cx, (1 - position) * 3, 1e-5f) << position;
        EXPECT_NEAR(cy, (1 - position) * -2, 1e-5f) << position;
        EXPECT_EQ(quad[1].position.z, -10.0f);
        // Size 10 at depth -10 without zoom: a half-extent of 10 x -10 x 0.01.
        EXPECT_NEAR(quad[0].position.x - cx, 1.0f, 1e-5f);
        EXPECT_EQ(quad[0].color.r, 255);
    }
}

class BlockingRaycast : public IRaycast
{
public:
    bool Raycast(const Ray&, uint32_t, int, RaycastHit&, float) override { return blocked; }
    void RaycastAll(const Ray&, uint32_t, int, std::vector<RaycastHit>&, float) override {}
    int BatchIntersect(std::span<const BatchSegment>, std::vector<BatchSegmentHit>&, uint32_t, bool, int, int,
                       bool) override
    {
        return 0;
    }
    Kovex::GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
    bool blocked = false;
};

// Follows three flares with one camera: one at depth 10, one beyond the far plane and one
// directional. Brightness builds up over frames through UpdateVisibility, so the expected values
// depend on the number of calls as well as on the scene.
TEST_F(CameraEffectsTest, FlaresFadeInWhenInViewAndUnblockedAndOutBeyondTheFarPlaneOrBehindSomething)
{
    Camera* camera = MakeFilterCamera();
    camera->SetFar(100.0f);
    FlareManager flares;
    const int near = flares.AddFlare();
    const int far = flares.AddFlare();
    const int sun = flares.AddFlare();
    // Brightness is kept for each camera separately, so the camera has to be added before it can
    // collect any.
    flares.AddCamera(*camera);
    flares.UpdateFlare(near, nullptr, Vector3f(0, 0, 10), false, ColorRGBAf(1, 1, 1, 1), 1, 6, 1, 3);
    flares.UpdateFlare(far, nullptr, Vector3f(0, 0, 500), false, ColorRGBAf(1, 1, 1, 1), 1, 6, 1, 3);
    // For a directional flare the vector is a direction and not a place, so the far plane does not
    // hide it.
    flares.UpdateFlare(sun, nullptr, Vector3f(0, 0, 1), true, ColorRGBAf(1, 1, 1, 1), 1, 6, 1, 3);
    // Ten frames at speed 3 and 1/30 of a second add ten steps of 0.1, just enough for full
    // brightness.
    for (int frame = 0; frame < 10; ++frame)
        flares.UpdateVisibility(*camera, 1.0f / 30.0f);
    // No raycast interface: everything in view is unblocked.
    EXPECT_FLOAT_EQ(flares.GetBrightness(*camera, near), 1.0f);
    EXPECT_FLOAT_EQ(flares.GetBrightness(*camera, far), 0.0f);
    EXPECT_FLOAT_EQ(flares.GetBrightness(*camera, sun), 1.0f);

    BlockingRaycast raycast;
    raycast.blocked = true;
    SetIRaycast(&raycast);
    // One blocked frame takes off half a fade-in step: 1 - 0.05 = 0.95.
    flares.UpdateVisibility(*camera, 1.0f / 30.0f);
    // The interface is a local of this test, so the global must let go of it before the test
    // returns.
    SetIRaycast(nullptr);
    EXPECT_NEAR(flares.GetBrightness(*camera, near), 0.95f, 1e-5f);

    // A freed entry is reused, starting dark again.
    flares.RemoveFlare(near);
    EXPECT_EQ(flares.AddFlare(), near);
    // Without a reset the new flare would inherit the 0.95 left by the old one and flash up at
    // once.
    EXPECT_EQ(flares.GetBrightness(*camera, near), 0.0f);
    flares.RemoveCamera(*camera);
    // A camera the manager does not know gives -1, which sets it apart from a known camera whose
    // flare is dark at 0.
    EXPECT_EQ(flares.GetBrightness(*camera, near), -1.0f);
}

// A shader whose first sub-shader lies above the level of detail in force,
// so that its second, of two passes, is the active one.
const char* const kTwoLevelShader = "Shader \"Test/TwoLevels\" {\n"
                                    "SubShader {\n LOD 300\n"
                                    " Pass {\n  Program \"vp\" { SubProgram { \"VS\" } }\n"
                                    "  Program \"fp\" { SubProgram { \"HIGH\" } }\n }\n}\n"
                                    "SubShader {\n LOD 100\n"
                                    " Pass {\n  Program \"vp\" { SubProgram { \"VS\" } }\n"
                                    "  Program \"fp\" { SubProgram { \"LOW_A\" } }\n }\n"
                                    " Pass {\n  Program \"vp\" { SubProgram { \"VS\" } }\n"
                                    "  Program \"fp\" { SubProgram { \"LOW_B\" } }\n }\n}\n}\n";

// Draws on a device that names the passes applied, with the level of
// detail at 200 so that the two-level shader's second sub-shader is active.
class ActiveSubShaderTest : public CameraEffectsTest
{
protected:
    // The base SetUp installs the plain recording device, so the one that names passes must
    // replace it afterwards. A limit of 200 rules out the sub-shader with LOD 300 and admits the
    // one with LOD 100.
    void SetUp() override
    {
        CameraEffectsTest::SetUp();
        SetGfxDevice(&passes);
        SetRealGfxDevice(&passes);
        savedLOD = Shader::GetGlobalMaximumLOD();
        Shader::SetGlobalMaximumLOD(200);
    }
    // Undoes SetUp in reverse. The level of detail is a static of Shader and would carry over into
    // other tests, and the base teardown gets back the device it was set up with.
    void TearDown() override
    {
        Shader::SetGlobalMaximumLOD(savedLOD);
        SetRealGfxDevice(&device);
        SetGfxDevice(&device);
        CameraEffectsTest::TearDown();
    }
    // Keeps the calls that begin with "Pass ", in the order made; rfind with position 0 is a
    // starts-with test. The rest of such a call is the string of the fragment program used, so a
    // result like LOW_A tells both the sub-shader and the pass.
    std::vector<std::string> AppliedPasses() const
    {
        std::vector<std::string> applied;
        for (const std::string& call : passes.Calls())
            if (call.rfind("Pass ", 0) == 0)
                applied.push_back(call);
        return applied;
    }
    LoopTestDevice passes;
    int savedLOD = 0;
};

// A GUI texture is drawn with every pass of its material's active
// sub-shader, not with the passes of the first one.
TEST_F(ActiveSubShaderTest, AGUITextureDrawsThePassesOfTheActiveSubShader)
{
    Kovex::Material* material = MakeMaterial(*MakeShader(kTwoLevelShader));
    const ColorRGBAf white[1] = {ColorRGBAf(1, 1, 1, 1)};
    Texture2D* texture = MakePointTexture(1, 1, white);
    // Drops whatever making the material and texture recorded, so that only the drawing is looked
    // at.
    passes.ClearCalls();
    DrawGUITexture(Rectf(0, 0, 8, 8), texture, ColorRGBA32(255, 255, 255, 255), material);
    // Both passes in order. HIGH in the list would mean the first sub-shader was used, and LOW_A
    // alone that the passes were counted on it, since it has just one.
    EXPECT_EQ(AppliedPasses(), (std::vector<std::string>{"Pass LOW_A", "Pass LOW_B"}));
}

// The halos are drawn with the first pass of the halo shader's active
// sub-shader.
TEST_F(ActiveSubShaderTest, HalosDrawWithThePassOfTheActiveSubShader)
{
    // The halo code asks for its shader by this name, whatever the shader calls itself, so it has
    // to be published before the first Render.
    PublishShaderByName(*MakeShader(kTwoLevelShader), "Hidden/Internal-Halo");
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), RenderSurfaceHandle(), RenderSurfaceHandle());
    // Render is given no camera and works with the current one.
    GetRenderManager().SetCurrentCamera(camera);
    HaloManager halos;
    const int handle = halos.AddHalo();
    // At depth 5 with size 1 the halo is further away than twice its size, so the close fade
    // leaves it fully visible.
    halos.UpdateHalo(handle, Vector3f(0, 0, 5), ColorRGBA32(255, 255, 255, 255), 1, 1.0f);
    passes.ClearCalls();
    CullResults results;
    halos.Render(results, GetDefaultPassContext());
    // One pass is expected although the active sub-shader has two, in contrast to the GUI texture
    // above, which draws them all.
    EXPECT_EQ(AppliedPasses(), (std::vector<std::string>{"Pass LOW_A"}));
    GetRenderManager().SetCurrentCamera(nullptr);
}

// A halo shader whose pass has a variant for the depth-shadow keyword.
const char* const kKeyedHaloShader =
    "Shader \"Test/KeyedHalo\" {\nSubShader {\n"
    " Pass {\n  Program \"vp\" { SubProgram { \"VS\" } }\n"
    "  Program \"fp\" { SubProgram { \"HALO\" } SubProgram { Keywords { \"SHADOWS_DEPTH\" } \"HALO_KEYED\" } }\n"
    " }\n}\n}\n";

// The halos' pass is applied with the pass context they are handed; a
// camera culled with a replacement shader shows none.
TEST_F(ActiveSubShaderTest, HalosDrawInTheGivenPassContextAndNotWithAReplacementShader)
{
    Shader* shader = MakeShader(kKeyedHaloShader);
    PublishShaderByName(*shader, "Hidden/Internal-Halo");
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), RenderSurfaceHandle(), RenderSurfaceHandle());
    GetRenderManager().SetCurrentCamera(camera);
    HaloManager halos;
    const int handle = halos.AddHalo();
    halos.UpdateHalo(handle, Vector3f(0, 0, 5), ColorRGBA32(255, 255, 255, 255), 1, 1.0f);
    // The first two cases differ in the keyword alone and must pick different variants of the same
    // pass. The third has no keyword and must apply no pass.
    const struct
    {
        const char* what;
        bool keyed, replaced;
        std::vector<std::string> passes;
    } cases[] = {
        {"plain context", false, false, {"Pass HALO"}},
        {"context with the keyword", true, false, {"Pass HALO_KEYED"}},
        {"replacement shader", false, true, {}},
    };
    for (const auto& c : cases)
    {
        CullResults results;
        // The halo shader itself serves as the replacement. It is published and drew in the cases
        // before, so an empty result can only come from a replacement being set.
        results.replacementShader = c.replaced ? shader : nullptr;
        // A new context in each round keeps the keyword of the second case out of the third.
        ShaderPassContext context;
        if (c.keyed)
            context.keywords.Enable(kKeywordShadowsDepth);
        passes.ClearCalls();
        halos.Render(results, context);
        EXPECT_EQ(AppliedPasses(), c.passes) << c.what;
    }
    GetRenderManager().SetCurrentCamera(nullptr);
}

// Without borders the mesh is a quad of 4 vertices and 6 indices. A single non-zero border, on
// whichever side, is enough for the full grid of 4 x 4 vertices and 9 cells of 6 indices, 54 in
// all.
TEST(GUITextureTest, BordersChooseTheNineSliceAndEdgesSnapHalvesUp)
{
    // Edges snap as floor(x + 0.5): 10.5 becomes 11 and -0.5 becomes 0. Rounding halves away from
    // zero would give -1 for the second, which is why a negative case is in the table.
    struct Case
    {
        Rectf rect;
        int left, right, top, bottom;
        int vertices, indices;
        float x0, y0;
    } cases[] = {
        {Rectf(10.5f, 4, 20, 10), 0, 0, 0, 0, 4, 6, 11, 4},
        {Rectf(-0.5f, -0.5f, 20, 10), 0, 0, 0, 0, 4, 6, 0, 0},
        {Rectf(0, 0, 40, 40), 3, 0, 0, 0, 16, 54, 0, 0},
        {Rectf(0, 0, 40, 40), 0, 0, 0, 1, 16, 54, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Sized for the larger mesh, the grid; the quad fills just the start of both arrays.
        EffectVertex v[16];
        uint16_t indices[54];
        int indexCount = 0;
        const int count = BuildGUITextureMesh(c.rect, 16, 16, Rectf(0, 0, 1, 1), c.left, c.right, c.top, c.bottom,
                                              ColorRGBA32(255, 255, 255, 255), v, indices, indexCount);
        EXPECT_EQ(count, c.vertices);
        EXPECT_EQ(indexCount, c.indices);
        // The bottom-left corner (the third vertex of the quad, the last of the grid).
        const EffectVertex& corner = count == 4 ? v[2] : v[12];
        EXPECT_EQ(corner.position.x, c.x0);
        EXPECT_EQ(corner.position.y, c.y0);
    }
    // The grid: rows from y1 down, the border columns in texels.
    EffectVertex v[16];
    uint16_t indices[54];
    int indexCount = 0;
    // All four borders differ, so a mix-up of sides shows. They are 4 left, 2 right, 1 top and 3
    // bottom, on a 40 x 20 rectangle and a 16 x 8 texture.
    BuildGUITextureMesh(Rectf(0, 0, 40, 20), 16, 8, Rectf(0, 0, 1, 1), 4, 2, 1, 3, ColorRGBA32(), v, indices,
                        indexCount);
    // A border is as many pixels wide on screen as it has texels, so only the middle stretches:
    // the right column starts at 40 - 2 = 38 on screen and at 1 - 2/16 in the texture.
    const float xs[4] = {0, 4, 38, 40}, us[4] = {0, 4 / 16.0f, 1 - 2 / 16.0f, 1};
    // Position y falls while v rises. The first row is at y 20 with v 0, and the bottom border of
    // 3 leads to y 17 and v 3/8.
    const float ys[4] = {20, 17, 1, 0}, vs[4] = {0, 3 / 8.0f, 1 - 1 / 8.0f, 1};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const EffectVertex& p = v[row * 4 + column];
            EXPECT_EQ(p.position.x, xs[column]);
            EXPECT_EQ(p.position.y, ys[row]);
            EXPECT_FLOAT_EQ(p.uv.x, us[column]);
            EXPECT_FLOAT_EQ(p.uv.y, vs[row]);
        }
    // A cell with first vertex n is the triangles n, n+4, n+1 and n+1, n+4, n+5, as a row has 4
    // vertices. The last of the nine cells starts at vertex 10 and at index 8 x 6 = 48.
    const uint16_t firstCell[6] = {0, 4, 1, 1, 4, 5}, lastCell[6] = {10, 14, 11, 11, 14, 15};
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(indices[k], firstCell[k]);
        EXPECT_EQ(indices[48 + k], lastCell[k]);
    }
}

// A rectangle element for the hit tests; the registry resolves it by its
// instance ID.
class TestGUIElement : public Kovex::Component, public GUIElement
{
public:
    explicit TestGUIElement(MemLabel label) : Kovex::Component(label) {}
    void RenderGUIElement(const Rectf&) override { ++draws; }
    // Returns the stored rectangle whatever it is handed, so the tests place elements directly in
    // screen pixels.
    Rectf GetGUIElementScreenRect(const Rectf&) override { return rect; }
    uint32_t GetGUIElementLayer() const override { return layer; }
    float GetGUIElementDepth() const override { return depth; }
    Rectf rect;
    uint32_t layer = 0;
    float depth = 0;
    int draws = 0;
};

TEST_F(CameraEffectsTest, TheGUILayerHitsTheFrontmostElementInsideItsLeftAndBottomEdges)
{
    Kovex::GameObject* gameObject = MakeGameObject({"Camera", "GUILayer"});
    Camera* camera = Get<Camera>(gameObject);
    camera->SetTargetTexture(MakeRenderTexture());
    GUILayer* layer = Get<GUILayer>(gameObject);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(GetGUIElementRegistry(), nullptr);
    std::vector<TestGUIElement*> elements;
    // Builds an element outside any GameObject. It needs its instance ID before it is queued,
    // because the registry is given the ID and not the pointer.
    auto makeElement = [&](Rectf rect, float depth, uint32_t elementLayer)
    {
        TestGUIElement* element = KOVEX_NEW(TestGUIElement, MemLabel::BaseObject)(MemLabel::BaseObject);
        Object::AssignRuntimeInstanceID(element);
        element->rect = rect;
        element->depth = depth;
        element->layer = elementLayer;
        GetGUIElementRegistry()->QueueAdd(element->GetInstanceID());
        elements.push_back(element);
        return element;
    };
    TestGUIElement* back = makeElement(Rectf(10, 10, 20, 20), 0.0f, 0);
    TestGUIElement* front = makeElement(Rectf(20, 20, 20, 20), 1.0f, 0);
    // Covers the whole target at the greatest depth, so it would win the first five cases below if
    // it could be hit. It is drawn like the others, but in layer 2 the hit test must pass it over.
    TestGUIElement* hidden = makeElement(Rectf(0, 0, 64, 64), 5.0f, 2);
    layer->RenderGUILayer(); // applies the queue and draws all three
    EXPECT_EQ(back->draws + front->draws + hidden->draws, 3);

    // The back element spans 10 to 30 and the front one 20 to 40 on both axes. The point (10, 10)
    // lies on the lower edges and counts as inside, while (30, 15) and (40, 40) lie on upper edges
    // and do not. At (29.9, 29.9) both contain the point and the greater depth wins.
    struct Case
    {
        Vector2f point;
        TestGUIElement* hit;
    } cases[] = {
        {Vector2f(10, 10), back},    {Vector2f(29.9f, 29.9f), front}, {Vector2f(25, 15), back},
        {Vector2f(30, 15), nullptr}, {Vector2f(40, 40), nullptr},     {Vector2f(64, 5), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer->HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;

    // Removal is queued while the element still exists to give its ID, and ApplyPending then
    // empties the queue, so the registry keeps no ID of a destroyed element.
    for (TestGUIElement* element : elements)
    {
        GetGUIElementRegistry()->QueueRemove(element->GetInstanceID());
        DestroySingleObject(element);
    }
    GetGUIElementRegistry()->ApplyPending();
}

// Three targets must be refused, each with a message of its own: none at all, a render texture
// that is not a cube, and a cubemap that cannot be read. The mask 63 sets six bits, one for each
// face, so the refusals are not due to an empty mask.
TEST_F(CameraEffectsTest, CubemapRendersRefuseWrongTargetsAndAnEmptyMaskStillRestoresTheCamera)
{
    Camera* camera = MakeFilterCamera();
    LogCapture log;
    EXPECT_FALSE(CameraRenderToCubemap(*camera, nullptr, 63));
    EXPECT_FALSE(CameraRenderToCubemap(*camera, MakeRenderTexture(kTexDim2D), 63));
    Cubemap* unreadable =
        dynamic_cast<Cubemap*>(Object::Produce(Cubemap::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.insert(made.begin(), unreadable);
    // The cubemap is properly initialised first, so that the cleared readable flag is the one
    // reason left to refuse it.
    ASSERT_TRUE(unreadable->InitTexture(8, 8, kTexFormatARGB32, 0));
    unreadable->SetIsReadable(false);
    EXPECT_FALSE(CameraRenderToCubemap(*camera, unreadable, 63));
    EXPECT_EQ(log.CountExactly("A valid Cubemap texture or render texture must be provided"), 1u);
    EXPECT_EQ(log.CountExactly("Render texture must be a cubemap"), 1u);
    EXPECT_EQ(log.CountExactly("Unable to render to cubemap, make sure it's marked as'Readable'"), 1u);

    // A known field of view is set so that a value left over from the cube render would show.
    camera->SetFov(50.0f);
    // With mask 0 no face is asked for, yet the call succeeds, and the camera must have its own
    // field of view and target back.
    EXPECT_TRUE(CameraRenderToCubemap(*camera, MakeRenderTexture(kTexDimCube), 0));
    EXPECT_EQ(camera->GetFov(), 50.0f);
    EXPECT_EQ(camera->GetTargetTexture(), target);
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
}

// What a script-requested render ran first, in order.
std::vector<std::string> g_BeforeRender;

// A render a script asks for brings the UI up to date as the frame does:
// camera canvases placed, canvases rebuilt, then the render callbacks.
TEST_F(CameraEffectsTest, AScriptRequestedRenderPlacesAndRebuildsCanvasesBeforeItsCallbacks)
{
    Camera* camera = MakeFilterCamera();
    PlayerLoopHook* hooks = GetPlayerLoopHooks();
    // Copies of the hooks in place, put back below, because the table is global and the
    // replacements are meant for this test alone.
    const PlayerLoopHook placeBefore = hooks[kUIBatchSyncHook], rebuildBefore = hooks[kUIWillRenderCanvasesHook];
    g_BeforeRender.clear();
    SetPlayerLoopHook(kUIBatchSyncHook, [](int) { g_BeforeRender.push_back("place"); });
    SetPlayerLoopHook(kUIWillRenderCanvasesHook, [](int) { g_BeforeRender.push_back("rebuild"); });
    // Kept in a variable so that Register and Unregister get the same pointer. A plain function
    // pointer cannot carry captures, which is why the order is noted in a global.
    void (*callback)(Camera&) = [](Camera&) { g_BeforeRender.push_back("callback"); };
    GetGlobalCallbacks().beforeStandaloneRender.Register(callback);
    CameraStandaloneRender(*camera, 2, nullptr, nullptr);
    GetGlobalCallbacks().beforeStandaloneRender.Unregister(callback);
    SetPlayerLoopHook(kUIBatchSyncHook, placeBefore);
    SetPlayerLoopHook(kUIWillRenderCanvasesHook, rebuildBefore);
    EXPECT_EQ(g_BeforeRender, (std::vector<std::string>{"place", "rebuild", "callback"}));
}

// Goes through the faces in the order +x, -x, +y, -y, +z, -z. Only the viewing direction is
// checked; how a face is turned about its axis is left open.
TEST(CubemapFaceTest, EachFaceLooksDownItsAxis)
{
    // The camera looks down its view -z: the world direction that maps to
    // (0, 0, -1) is the face's axis.
    const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face)
    {
        const Vector3f view = CubemapFaceViewRotation(face).MultiplyVector3(axes[face]);
        EXPECT_NEAR(view.x, 0, 1e-6f) << face;
        EXPECT_NEAR(view.y, 0, 1e-6f) << face;
        EXPECT_NEAR(view.z, -1, 1e-6f) << face;
    }
}

// Logs the calls that make up the stereo sequence. The queries for an eye's matrices and for the
// stereo state stay out of the log, so they may be made any number of times without changing the
// expected order.
class StandInStereoDevice : public CameraStereoDevice
{
public:
    bool IsStereoRendering() const override { return true; }
    void BeginCamera(Camera&) override { calls.push_back("begin"); }
    void EndCamera(Camera&) override { calls.push_back("end"); }
    void SelectEye(int eye) override { calls.push_back("select " + std::to_string(eye)); }
    void FinishEye(int eye) override { calls.push_back("finish " + std::to_string(eye)); }
    Matrix4x4f GetEyeViewMatrix(int eye) override
    {
        Matrix4x4f m = Matrix4x4f::identity;
        // Shifts the eyes by equal amounts to opposite sides, so the two views differ from each
        // other and from the camera's own.
        m.Get(0, 3) = eye == 0 ? 0.03f : -0.03f;
        return m;
    }
    Matrix4x4f GetEyeProjectionMatrix(int) override { return Matrix4x4f::identity; }
    void GetCombinedCullingMatrices(Matrix4x4f& view, Matrix4x4f& projection) override
    {
        calls.push_back("combined");
        view = projection = Matrix4x4f::identity;
    }
    std::vector<std::string> calls;
};

// The shadow hooks of the test below capture nothing and reach the log through this pointer. It is
// set only while that test's device is alive.
StandInStereoDevice* g_ShadowLog = nullptr;

TEST_F(CameraEffectsTest, AStereoCameraRendersEachEyeOfItsTargetEyeMask)
{
    StandInStereoDevice stereo;
    SetCameraStereoDevice(&stereo);
    // The camera's shadow maps are given back before and after both eyes,
    // not at the end of the first eye's render, which the second shares.
    const ForwardShadowHooks savedShadows = GetForwardShadowHooks();
    ForwardShadowHooks shadows;
    // A cleanup at the end of an eye's render is logged only if the camera is no longer in stereo.
    // If the first eye gave the shared shadows back, an extra entry would appear between the eyes
    // and break the expected order.
    shadows.cleanupCamera = [](Camera& camera)
    {
        if (!camera.IsStereoEnabled())
            g_ShadowLog->calls.push_back("clear shadows");
    };
    shadows.clearCameraShadows = [](Camera&) { g_ShadowLog->calls.push_back("clear shadows"); };
    SetForwardShadowHooks(shadows);
    g_ShadowLog = &stereo;
    Kovex::GameObject* gameObject = MakeGameObject({"Camera"});
    Camera* camera = Get<Camera>(gameObject);
    camera->SetClearFlags(kClearSolidColor);
    EXPECT_TRUE(CameraIsStereoEnabled(*camera));
    SetPosition(*camera, Vector3f(0, 0, -4));
    // Taken after the camera has moved and before the stereo render, so it is the matrix that must
    // be back afterwards.
    const Matrix4x4f own = camera->GetWorldToCameraMatrix();
    // Both eyes, culled together.
    CameraRenderStereo(*camera, kRenderFlagDefault);
    // The combined matrices are asked for once, ahead of both eyes, as one cull serves them both.
    // Eye 0 is selected again after the second eye has finished and before the device ends the
    // camera.
    const std::vector<std::string> expected{"begin",    "clear shadows", "combined", "select 0", "finish 0",
                                            "select 1", "finish 1",      "select 0", "end",      "clear shadows"};
    EXPECT_EQ(stereo.calls, expected);
    // The hooks write to a local of this test through the global pointer, so the saved ones come
    // back first and then the pointer is cleared.
    SetForwardShadowHooks(savedShadows);
    g_ShadowLog = nullptr;
    // The camera's own matrices are back.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(camera->GetWorldToCameraMatrix().m_Data[i], own.m_Data[i]) << i;
    // Without a device the same camera no longer counts as stereo, and the global does not outlive
    // the local it pointed at.
    SetCameraStereoDevice(nullptr);
    EXPECT_FALSE(CameraIsStereoEnabled(*camera));
}
} // namespace
