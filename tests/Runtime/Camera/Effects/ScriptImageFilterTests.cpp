// Script components with "OnRenderImage" join the image filters of the
// camera on their GameObject while enabled: opaque-only when the method is
// marked "ImageEffectOpaque", tone-mapping when marked
// "ImageEffectTransformsToLDR", in component order. A disabled camera
// rendered on request still runs the scripts' "OnRenderObject".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Effects/CameraStandaloneRenders.h"
#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestSupport.h"
#include "tests/Runtime/Camera/RenderLoops/ScriptedRenderTestSupport.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
// One recording device, owned by the fixture, stands in both as the current graphics device and as
// the real one, so the scripts and cameras of each test draw without a GPU.
class ScriptImageFilterTest : public RenderLoopTest
{
protected:
    // The script set is started once for the suite; the tests call StartRenderTestScripts again
    // just to get at the script classes it returns.
    static void SetUpTestSuite() { StartRenderTestScripts(); }
    void SetUp() override
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        // The base class tears down first, while the device is still installed. The two global
        // pointers are cleared after that because the device is a member and dies with the
        // fixture, which would leave them dangling.
        RenderLoopTest::TearDown();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }
    RecordingGfxDevice device;
};

TEST_F(ScriptImageFilterTest, TheMethodsAttributesChooseTheListAndTheToneMappingFlag)
{
    Camera* camera = Get<Camera>(MakeGameObject({"Camera"}));
    const RenderTestScripts& scripts = StartRenderTestScripts();
    Kovex::GameObject& gameObject = camera->GetGameObject();
    // The scripts are added with the tone-mapping one first and the opaque one in the middle, so
    // the expected lists show both the split and the order: opaque gets {opaque}, final gets
    // {toneMapping, plain}.
    MonoBehaviour* toneMapping = AddScriptComponent(gameObject, scripts.toLDRImageFilter);
    MonoBehaviour* opaque = AddScriptComponent(gameObject, scripts.opaqueImageFilter);
    MonoBehaviour* plain = AddScriptComponent(gameObject, scripts.imageFilter);
    ASSERT_TRUE(toneMapping != nullptr && opaque != nullptr && plain != nullptr);

    // This is a reference to the loop's own lists, not a snapshot, so the checks after
    // SetEnabled(false) see the change without fetching it again.
    const ImageFilters& filters = GetImageFilters(*GetCameraRenderState(*camera).loop);
    ASSERT_EQ(filters.opaqueFilters.size(), 1u);
    EXPECT_EQ(filters.opaqueFilters[0].component, opaque);
    EXPECT_TRUE(filters.opaqueFilters[0].opaqueOnly);
    ASSERT_EQ(filters.finalFilters.size(), 2u);
    EXPECT_EQ(filters.finalFilters[0].component, toneMapping);
    EXPECT_TRUE(filters.finalFilters[0].transformsToLDR);
    EXPECT_EQ(filters.finalFilters[1].component, plain);
    EXPECT_FALSE(filters.finalFilters[1].transformsToLDR);

    // Disabling takes out this script's entry alone: the opaque list goes from one to none and the
    // final list keeps its two.
    opaque->SetEnabled(false);
    EXPECT_TRUE(filters.opaqueFilters.empty());
    EXPECT_EQ(filters.finalFilters.size(), 2u);
}

// A filter that runs before the script's queued Start call runs Start
// first, once.
TEST_F(ScriptImageFilterTest, AFilterRunsTheScriptsStartBeforeItsFirstOnRenderImage)
{
    Camera* camera = Get<Camera>(MakeGameObject({"Camera"}));
    RenderScriptEvents().clear();
    MonoBehaviour* filter = AddScriptComponent(camera->GetGameObject(), StartRenderTestScripts().startingImageFilter);
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(RenderScriptEvents().empty()) << "Start waits for the queued call";
    const ImageFilters& filters = GetImageFilters(*GetCameraRenderState(*camera).loop);
    ASSERT_EQ(filters.finalFilters.size(), 1u);
    // The entry is copied out of the list, so both calls below use the same function and component
    // whatever happens to the list meanwhile.
    const ImageFilter entry = filters.finalFilters[0];
    // The filter is called directly, with no frame rendered. The first call must log "Start" and
    // then "OnRenderImage", the second just "OnRenderImage", which gives the three events expected
    // below.
    entry.function(entry.component, nullptr, nullptr);
    entry.function(entry.component, nullptr, nullptr);
    EXPECT_EQ(RenderScriptEvents(), (std::vector<std::string>{"Start", "OnRenderImage", "OnRenderImage"}));
    // The event log is shared between tests, so it is left empty for the next one.
    RenderScriptEvents().clear();
}

TEST_F(ScriptImageFilterTest, AScriptWithoutACameraBesideItFiltersNothing)
{
    Camera* camera = Get<Camera>(MakeGameObject({"Camera"}));
    // The script sits on a GameObject of its own. The camera's lists must stay empty, as a filter
    // joins through the camera beside it and not through whichever camera exists.
    MonoBehaviour* filter = AddScriptComponent(*MakeGameObject({}), StartRenderTestScripts().imageFilter);
    ASSERT_NE(filter, nullptr);
    const ImageFilters& filters = GetImageFilters(*GetCameraRenderState(*camera).loop);
    EXPECT_TRUE(filters.opaqueFilters.empty());
    EXPECT_TRUE(filters.finalFilters.empty());
}
TEST_F(ScriptImageFilterTest, ADisabledCameraRenderedOnRequestRunsOnRenderObjectButTheFrameLoopSkipsIt)
{
    Camera* camera = Get<Camera>(MakeGameObject({"Camera"}));
    MonoBehaviour* counter = AddScriptComponent(*MakeGameObject({}), StartRenderTestScripts().renderObjectCounter);
    ASSERT_NE(counter, nullptr);
    camera->SetEnabled(false);
    // The frame loop comes first, so a count of 0 here and 1 after the standalone render pins the
    // one call on the request. The recorded camera ID then shows that the script ran for this
    // disabled camera.
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(RenderObjectCalls(*counter), 0);
    CameraStandaloneRender(*camera, kRenderFlagDefault, nullptr, nullptr);
    EXPECT_EQ(RenderObjectCalls(*counter), 1);
    EXPECT_EQ(LastRenderObjectCameraID(*counter), camera->GetInstanceID());
}
} // namespace
