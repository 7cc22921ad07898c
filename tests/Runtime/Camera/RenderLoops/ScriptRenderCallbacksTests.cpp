// Script behaviours with "OnRenderObject": linked into the render manager's
// list while enabled, each called once per camera render with that camera
// current, and unlinked when disabled or destroyed.
#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopRecordingTest.h"
#include "tests/Runtime/Camera/RenderLoops/ScriptedRenderTestSupport.h"

namespace
{
// Fixture whose tests put a counting script on a game object, render through one or more cameras,
// then read back how often the script ran and with which camera.
class ScriptRenderCallbacksTest : public RenderLoopRecordingTest
{
protected:
    static void SetUpTestSuite() { StartRenderTestScripts(); }
    // Culls into fresh results each time, so a script or camera changed between two renders is
    // seen by the next one.
    void Render(Camera& camera, uint32_t flags = kRenderFlagDefault)
    {
        CullResults results;
        CameraCullDefault(camera, results);
        CameraRenderCulled(camera, results, flags);
    }
    MonoBehaviour* AddCounter()
    {
        return AddScriptComponent(*MakeGameObject({}), StartRenderTestScripts().renderObjectCounter);
    }
};

// The camera ID is checked along with the count: rendering first, second, first must give 3 calls
// and end on the first camera's ID again, so a camera left current from the second render would
// fail.
TEST_F(ScriptRenderCallbacksTest, OnRenderObjectRunsOncePerCameraRenderWithThatCameraCurrent)
{
    Camera* first = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    Camera* second = MakeCamera(Vector3f(0, 0, 5), colour, depth);
    MonoBehaviour* counter = AddCounter();
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(GetRenderManager().HasScriptRenderCallbacks());

    Render(*first);
    EXPECT_EQ(RenderObjectCalls(*counter), 1);
    EXPECT_EQ(LastRenderObjectCameraID(*counter), first->GetInstanceID());
    Render(*second);
    Render(*first);
    EXPECT_EQ(RenderObjectCalls(*counter), 3);
    EXPECT_EQ(LastRenderObjectCameraID(*counter), first->GetInstanceID());
}

TEST_F(ScriptRenderCallbacksTest, ADisabledOrInactiveBehaviourLeavesTheListAndAnEnabledOneReturns)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    MonoBehaviour* counter = AddCounter();
    ASSERT_NE(counter, nullptr);
    counter->SetEnabled(false);
    EXPECT_FALSE(GetRenderManager().HasScriptRenderCallbacks());
    Render(*camera);
    EXPECT_EQ(RenderObjectCalls(*counter), 0);

    counter->SetEnabled(true);
    Render(*camera);
    EXPECT_EQ(RenderObjectCalls(*counter), 1);

    // The behaviour itself stays enabled here; only its game object goes inactive. The count must
    // stay at 1, the call made while it was active.
    counter->GetGameObject().Deactivate(0);
    Render(*camera);
    EXPECT_EQ(RenderObjectCalls(*counter), 1);
}

TEST_F(ScriptRenderCallbacksTest, ADestroyedBehaviourIsUnlinked)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), colour, depth);
    MonoBehaviour* counter = AddCounter();
    ASSERT_NE(counter, nullptr);
    // The counter pointer is dead after this, so its count can't be read. The test checks the
    // manager's list instead, and the render that follows would reach a stale entry if one were
    // still linked.
    DestroyObjectImmediateChecked(counter, true);
    EXPECT_FALSE(GetRenderManager().HasScriptRenderCallbacks());
    Render(*camera);
}
} // namespace
