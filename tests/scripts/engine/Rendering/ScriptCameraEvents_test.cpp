// What the engine tells scripts about cameras, displays and culling groups,
// through the engine assembly: the camera callbacks in the order of one
// camera's culling and rendering, the display list the shell hands over
// with the extents its display bodies report, the screen settings, the
// culling group's events and its release (explicit, or by a finaliser that
// hands the native group to the main thread).
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Core/Jobs/BackgroundJobQueue.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/RaycastModuleInterface.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Platform/iOS/DisplayRecords.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/uikit/UIScreen.h"
#include "scripts/engine/Camera.h"
#include "tests/scripts/engine/Rendering/ScriptRenderingFixture.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Scripting/ScriptFrames.h"

namespace KovexEngine
{
namespace
{
// The one record the watchers write and the tests read. It lives for the whole process, so SetUp
// empties it before each test, and a test that checks it twice clears it in between, because the
// comparisons are against the full list and not just its tail.
std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}
// Compared by address only and not dereferenced. A test sets it before the first handler can run;
// otherwise the trace would say "other" for the right camera.
Camera* g_Expected = nullptr;

std::string Which(Camera* camera)
{
    return camera == g_Expected ? "camera" : "other";
}
// The watchers have the shape of static managed methods: an unused target first, the method last.
// Their middle parameters have to match the delegate type they are bound to, since NewDelegateTo
// does not check one against the other.
void Watcher_OnPreCull(ZarvikObject*, Camera* camera, const ZarvikMethod*)
{
    Trace().push_back("pre-cull " + Which(camera));
}
void Watcher_OnPreRender(ZarvikObject*, Camera* camera, const ZarvikMethod*)
{
    Trace().push_back("pre-render " + Which(camera));
}
void Watcher_OnPostRender(ZarvikObject*, Camera* camera, const ZarvikMethod*)
{
    Trace().push_back("post-render " + Which(camera));
}
void Watcher_OnDisplays(ZarvikObject*, const ZarvikMethod*)
{
    Trace().push_back("displays updated");
}
// Writes index, previous state and new state in decimal, so the event {0, 0, 0x80} becomes "sphere
// 0 0->128".
void Watcher_OnState(ZarvikObject*, CullingGroupEvent event, const ZarvikMethod*)
{
    Trace().push_back("sphere " + std::to_string(event.m_Index) + " " + std::to_string(event.m_PrevState) + "->" +
                      std::to_string(event.m_ThisState));
}
// The group Watcher_OnStateClearing takes the handler from. The handler receives just the event
// and not its group, so the test has to set this before it sends events.
CullingGroup* g_Clearing = nullptr;
// Removes the group's handler while the engine is still delivering a batch to it. The entry is
// pushed first, so the trace shows which event was the last to arrive.
void Watcher_OnStateClearing(ZarvikObject*, CullingGroupEvent event, const ZarvikMethod*)
{
    Trace().push_back("clearing at " + std::to_string(event.m_Index));
    g_Clearing->m_OnStateChanged = nullptr;
}

// Method handles of the registered watcher class, one per handler, kept so that a test can make a
// delegate to a handler without looking it up by name.
struct WatcherMethods
{
    const ZarvikMethod *preCull, *preRender, *postRender, *displays, *state, *stateClearing;
};

// Registers the managed class that holds the handlers. The function-local static runs the lambda
// on the first call only, so the class is registered once however many tests call this through
// SetUp.
const WatcherMethods& Watchers()
{
    static const WatcherMethods methods = []
    {
        WatcherMethods made{};
        ZarvikImage* image = zarvik::register_image("Assembly-CSharp.dll");
        zarvik::ClassDef<ZarvikObject> watcher(image, "Game", "RenderingWatcher");
        watcher.static_method<&Watcher_OnPreCull>("OnPreCull");
        // last_method refers to the method registered just before, so each handle is read before
        // the next static_method call. Moving these reads to the end would give every field the
        // same method.
        made.preCull = watcher.last_method();
        watcher.static_method<&Watcher_OnPreRender>("OnPreRender");
        made.preRender = watcher.last_method();
        watcher.static_method<&Watcher_OnPostRender>("OnPostRender");
        made.postRender = watcher.last_method();
        watcher.static_method<&Watcher_OnDisplays>("OnDisplays");
        made.displays = watcher.last_method();
        watcher.static_method<&Watcher_OnState>("OnState");
        made.state = watcher.last_method();
        watcher.static_method<&Watcher_OnStateClearing>("OnStateClearing");
        made.stateClearing = watcher.last_method();
        watcher.done();
        return made;
    }();
    return methods;
}

// Makes a delegate of type D without a target, which suits the watchers because they are static.
// D::zarvik_class must already be set, and the cast to D relies on the object having been created
// from that class.
template <class D>
D* NewDelegateTo(const ZarvikMethod* method)
{
    return reinterpret_cast<D*>(zarvik::NewDelegate(D::zarvik_class, nullptr, method));
}

// Wraps a native group by setting the pointer field directly, with no managed constructor called
// here. Null gives a group with no native side, which is enough for a test that only delivers
// events.
CullingGroup* NewManagedGroup(::CullingGroup* native)
{
    auto* group = New<CullingGroup>();
    group->m_Ptr = native;
    return group;
}

::CullingGroup* NewRegisteredGroup()
{
    ::CullingGroup* native = KOVEX_NEW(::CullingGroup, MemLabel::Culling)();
    // Registration is what GetCount measures, so each call raises it by one. The caller then hands
    // the pointer to a managed group, whose Dispose or finaliser brings the count down again.
    GetCullingGroupManager().AddCullingGroup(*native);
    return native;
}

// Compared with the log through CountExactly, so the wording and punctuation have to equal the
// engine's message, across the join of the two literals too.
constexpr const char* kNotDisposed = "Culling group was not disposed. You have to call Dispose explicitly from the "
                                     "main thread. This will likely result in a crash.";

// A screen manager of fixed extents; the allowed orientations and the
// requests are the base class's.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 1136; }
    float GetDPI() const override { return 326.0f; }
    void SetSleepTimeout(int timeout) override { sleepTimeout = timeout; }
    // Starts at a value the test does not set (it sets -2), so a call that failed to arrive would
    // show.
    int sleepTimeout = -1;
};
}

// Sets up the rendering fixture with the watcher class registered and an empty trace, and takes
// every handler out again afterwards. Handlers sit in statics that outlive a test, so a new test
// that sets another static should have it reset in TearDown.
class ScriptCameraEventsTest : public ScriptRenderingTest
{
protected:
    void SetUp() override
    {
        ScriptRenderingTest::SetUp();
        Watchers();
        Trace().clear();
    }
    void TearDown() override
    {
        // The handlers go before the base class tears down, so that nothing in the teardown, nor a
        // render in a later test, can call a watcher with a camera that test does not expect.
        CameraStatics& statics = GetCameraStatics();
        statics.onPreCull = statics.onPreRender = statics.onPostRender = nullptr;
        GetDisplayStatics().onDisplaysUpdated = nullptr;
        ScriptRenderingTest::TearDown();
    }

    // Gives a camera with its script wrapper, five units behind the origin and drawing into a 16 x
    // 16 render texture. The tests rely on these numbers: the pixel width of 16, the view centre
    // at 8, and the depth of 5 at the origin.
    Camera* MakeScriptCamera()
    {
        ::Camera* camera = Get<::Camera>(MakeGameObject({"Camera"}));
        SetPosition(*camera, Vector3f(0, 0, -5));
        auto* wrapper = static_cast<Camera*>(GetOrCreateScriptingWrapper(camera));
        RenderTexture* target = New<RenderTexture>();
        RenderTexture_ctor(target, 16, 16, 16, nullptr);
        Keep(target);
        Camera_set_targetTexture(wrapper, target, nullptr);
        return wrapper;
    }
};

// Goes from no handlers to all three and then to one, so it shows the order of the callbacks as
// well as that they do not depend on each other.
TEST_F(ScriptCameraEventsTest, TheCameraCallbacksRunBeforeCullingBeforeRenderingAndAfterRenderingWithTheCamera)
{
    Camera* camera = MakeScriptCamera();
    g_Expected = camera;
    // Without handlers a render calls nothing, and firing by hand does nothing.
    Camera_Render(camera, nullptr);
    // Fires with a null static, the case of a script that has subscribed to nothing. It must pass
    // without raising.
    Camera_FireOnPreRender(nullptr, camera, nullptr);
    EXPECT_TRUE(Trace().empty());

    CameraStatics& statics = GetCameraStatics();
    statics.onPreCull = NewDelegateTo<CameraCallback>(Watchers().preCull);
    statics.onPreRender = NewDelegateTo<CameraCallback>(Watchers().preRender);
    statics.onPostRender = NewDelegateTo<CameraCallback>(Watchers().postRender);
    Camera_Render(camera, nullptr);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"pre-cull camera", "pre-render camera", "post-render camera"}));

    // Each is the camera's static: one handler set, one call.
    Trace().clear();
    // Leaves onPreRender alone in place. The single entry expected below shows that the cleared
    // statics are read afresh on each render and that their absence does not stop the one between
    // them.
    statics.onPreCull = statics.onPostRender = nullptr;
    Camera_Render(camera, nullptr);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"pre-render camera"}));
}

// Values go in through the script setters and come back either from the native camera or from the
// script getters, so both directions of the binding are covered.
TEST_F(ScriptCameraEventsTest, TheCameraPropertiesReachTheEngineCamera)
{
    Camera* camera = MakeScriptCamera();
    // The engine object behind the wrapper. Reading it directly shows that a setter changed the
    // engine's state and not just something the managed side remembers.
    auto* native = static_cast<::Camera*>(ScriptingWrapperGetCachedPtr(camera));
    Camera_set_orthographic(camera, true, nullptr);
    Camera_set_orthographicSize(camera, 3.5f, nullptr);
    Camera_set_nearClipPlane(camera, 0.5f, nullptr);
    Camera_set_farClipPlane(camera, 40.0f, nullptr);
    Camera_set_cullingMask(camera, 0x55, nullptr);
    EXPECT_TRUE(native->GetOrthographic());
    EXPECT_FLOAT_EQ(native->GetOrthographicSize(), 3.5f);
    EXPECT_FLOAT_EQ(Camera_get_nearClipPlane(camera, nullptr), 0.5f);
    EXPECT_FLOAT_EQ(Camera_get_farClipPlane(camera, nullptr), 40.0f);
    EXPECT_EQ(Camera_get_cullingMask(camera, nullptr), 0x55);
    EXPECT_EQ(Camera_get_pixelWidth(camera, nullptr), 16) << "the render texture's size";
    // The centre of the view is half way across the target, at the distance asked.
    const Vector3 centre = Camera_WorldToScreenPoint(camera, Vector3{0, 0, 0}, nullptr);
    // The camera looks at the origin, so the point lands in the middle of the 16-pixel target: 16
    // / 2 = 8 in x and in y. z is the distance from the camera, 0 - (-5) = 5.
    EXPECT_NEAR(centre.x, 8.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 8.0f, 1e-4f);
    EXPECT_NEAR(centre.z, 5.0f, 1e-4f);
    // Null takes the target away again: the camera renders to the screen.
    EXPECT_EQ(ManagedExceptionRaisedBy([camera] { Camera_set_targetTexture(camera, nullptr, nullptr); }), "");
    EXPECT_EQ(native->GetTargetTexture(), nullptr);
    EXPECT_EQ(Camera_get_targetTexture(camera, nullptr), nullptr);

    // The camera list: an array of exactly the count is filled, one fewer raises.
    const int32_t count = Camera_get_allCamerasCount(nullptr, nullptr);
    // Stops the test when the count is 0, because count - 1 becomes an unsigned length below and
    // -1 would turn into an enormous one.
    ASSERT_GE(count, 1);
    ZarvikArray* all = zarvik_array_new(Camera::zarvik_class, uintptr_t(count));
    EXPECT_EQ(Camera_GetAllCameras(nullptr, all, nullptr), count);
    // With a single camera this array has length 0, which still counts as too small and not as
    // missing: the null array further down raises a different exception.
    ZarvikArray* shorter = zarvik_array_new(Camera::zarvik_class, uintptr_t(count - 1));
    EXPECT_EQ(ManagedExceptionRaisedBy([shorter] { Camera_GetAllCameras(nullptr, shorter, nullptr); }),
              "ArgumentException: Passed in array to fill with cameras is to small to hold the number of cameras. "
              "Use Camera.allCamerasCount to get the needed size.");
    EXPECT_EQ(ManagedExceptionRaisedBy([] { Camera_GetAllCameras(nullptr, nullptr, nullptr); }),
              "NullReferenceException: (null)");
}

// Follows one tagged camera through being absent, present and disabled. The untagged camera stays
// enabled throughout, so it would be found if the tag were ignored.
TEST_F(ScriptCameraEventsTest, TheMainCameraIsTheEnabledOneTaggedMainCamera)
{
    Camera* untagged = MakeScriptCamera();
    EXPECT_EQ(Camera_get_main(nullptr, nullptr), nullptr);
    Camera* tagged = MakeScriptCamera();
    auto* native = static_cast<::Camera*>(ScriptingWrapperGetCachedPtr(tagged));
    // Tag 5 is the one Camera_get_main looks for, as the lookups before and after this line show:
    // null first, then this camera.
    native->GetGameObject().SetTag(5);
    EXPECT_EQ(Camera_get_main(nullptr, nullptr), tagged);
    EXPECT_NE(Camera_get_main(nullptr, nullptr), untagged);
    native->SetEnabled(false);
    EXPECT_EQ(Camera_get_main(nullptr, nullptr), nullptr) << "a disabled camera is not the main one";
}

// Among several, the main camera is the first in the tagged game objects'
// list, not the first the render manager draws (its lists go by depth).
TEST_F(ScriptCameraEventsTest, TheMainCameraIsTheFirstTaggedOneWhateverTheDepths)
{
    ::Camera* cameras[2];
    // The loop variable is a reference to the pointer, so the assignment fills the array itself
    // and not a copy.
    for (::Camera*& camera : cameras)
    {
        camera = static_cast<::Camera*>(ScriptingWrapperGetCachedPtr(MakeScriptCamera()));
        camera->GetGameObject().SetTag(5);
    }
    // The list is a ring and this link is its head, not an entry. The walk therefore begins at
    // head->next and is over when it meets the head again; reading an owner from the head would be
    // wrong.
    Kovex::ActiveListLink* head = Kovex::GameObject::GetTaggedActiveList();
    ASSERT_NE(head, nullptr);
    ::Camera* first = nullptr;
    // Looks up which camera comes first instead of assuming the order of creation, so the test
    // does not depend on the end at which the list inserts. Tagged objects that are neither of the
    // two cameras are passed over.
    for (Kovex::ActiveListLink* link = head->next; link != head && first == nullptr; link = link->next)
        for (::Camera* camera : cameras)
            if (link->owner == &camera->GetGameObject())
                first = camera;
    ASSERT_NE(first, nullptr);
    ::Camera* second = first == cameras[0] ? cameras[1] : cameras[0];
    // The depths are set against the list order: the first has 10 and the second -10. A lookup
    // that went by ascending depth would return the second and fail here.
    first->SetDepth(10);
    second->SetDepth(-10);
    EXPECT_EQ(ScriptingWrapperGetCachedPtr(Camera_get_main(nullptr, nullptr)), first);
    // Disabling the first one moves the answer on to the next tagged camera, so the search does
    // not give up at a disabled entry.
    first->SetEnabled(false);
    EXPECT_EQ(ScriptingWrapperGetCachedPtr(Camera_get_main(nullptr, nullptr)), second);
}

TEST_F(ScriptCameraEventsTest, TheDisplayListStartsWithOneDisplayAndFollowsTheShellsScreens)
{
    // Before the shell reports displays: one display without a native one,
    // whose extents read 0 x 0 through the display bodies.
    DisplayStatics& statics = GetDisplayStatics();
    ASSERT_NE(statics.displays, nullptr);
    // Held across the list update below, so that the old body can be read again once the list no
    // longer contains it.
    Display* first = statics._mainDisplay;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_NativeDisplay, nullptr);
    EXPECT_EQ(Display_get_renderingWidth(first, nullptr), 0);
    EXPECT_EQ(Display_get_systemHeight(first, nullptr), 0);

    // The shell's queries give each screen a rendering size and a system
    // size (its drawable, here twice what it renders at); its list update
    // recreates the managed list, the main screen first.
    ShellDisplayQueries queries;
    // The count comes from the same screen list the shell's update goes through, so the length
    // check below holds on a host with more than one screen.
    queries.displayCount = [] { return int(UIScreen::screens().size()); };
    queries.displayAvailable = [](const UIScreen*) { return true; };
    queries.renderingResolution = [](const UIScreen*, int* width, int* height)
    {
        *width = 375;
        *height = 667;
    };
    queries.systemResolution = [](const UIScreen*, int* width, int* height)
    {
        *width = 750;
        *height = 1334;
    };
    // Installed before the list update, since the extents checked further down are answered by
    // these lambdas. The two sizes differ (375 x 667 and 750 x 1334), so a getter that asked the
    // wrong query would be caught.
    SetShellDisplayQueries(queries);
    statics.onDisplaysUpdated = NewDelegateTo<DisplaysUpdatedDelegate>(Watchers().displays);
    KovexUpdateDisplayList();
    // The trace must hold exactly one entry after the update and this call together, so an update
    // that fired the handler as well would fail the check.
    Display_FireDisplaysUpdated(nullptr, nullptr);
    ASSERT_EQ(zarvik_array_length32(statics.displays), int32_t(UIScreen::screens().size()));
    Display* main = statics._mainDisplay;
    EXPECT_EQ(main, zarvik::ArrayAt<Display*>(statics.displays, 0));
    EXPECT_EQ(main->m_NativeDisplay, UIScreen::mainScreen().get());
    EXPECT_EQ(Display_get_renderingWidth(main, nullptr), 375);
    EXPECT_EQ(Display_get_renderingHeight(main, nullptr), 667);
    EXPECT_EQ(Display_get_systemWidth(main, nullptr), 750);
    EXPECT_EQ(Display_get_systemHeight(main, nullptr), 1334);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"displays updated"}));
    // The display made before stays valid, out of the list.
    EXPECT_EQ(Display_get_renderingWidth(first, nullptr), 0);
    // A handle no list handed out reads as 0 x 0.
    Display* madeUp = New<Display>();
    // The address of the local queries object serves as a handle that is certainly not a screen.
    // It is only compared, so its type does not matter.
    Display_ctor_native(madeUp, &queries, nullptr);
    EXPECT_EQ(Display_get_renderingWidth(madeUp, nullptr), 0);

    // Two native displays: the first is the main one.
    ZarvikArray* two = zarvik_array_new(zarvik::corlib().intptr, 2);
    zarvik::ArrayAt<void*>(two, 0) = &statics;
    zarvik::ArrayAt<void*>(two, 1) = &queries;
    Display_RecreateDisplayList(nullptr, two, nullptr);
    EXPECT_EQ(statics._mainDisplay->m_NativeDisplay, &statics);
    EXPECT_EQ(zarvik::ArrayAt<Display*>(statics.displays, 1)->m_NativeDisplay, &queries);
    // Puts back an empty set of queries, so that later tests do not get this test's fixed sizes.
    SetShellDisplayQueries(ShellDisplayQueries());
}

TEST_F(ScriptCameraEventsTest, TheScreenPropertiesReadAndSetTheScreenManager)
{
    EXPECT_EQ(Screen_get_width(nullptr, nullptr), 0) << "no screen manager yet";
    // Owned by the test: the manager is installed as a plain pointer and deleted at the end.
    auto* screen = new FixedScreen;
    SetScreenManager(screen);
    EXPECT_EQ(Screen_get_width(nullptr, nullptr), 640);
    EXPECT_EQ(Screen_get_height(nullptr, nullptr), 1136);
    EXPECT_FLOAT_EQ(Screen_get_dpi(nullptr, nullptr), 326.0f);
    Screen_set_autorotateToLandscapeLeft(nullptr, true, nullptr);
    Screen_set_autorotateToPortrait(nullptr, false, nullptr);
    EXPECT_TRUE(Screen_get_autorotateToLandscapeLeft(nullptr, nullptr));
    EXPECT_FALSE(Screen_get_autorotateToPortrait(nullptr, nullptr));
    // The autorotate switches end up as bits in the manager's allowed orientations. Masking with
    // the one bit keeps the check independent of what the other orientations are set to.
    EXPECT_EQ(screen->GetAllowedOrientations() & ScreenManager::kAllowLandscapeLeft,
              int(ScreenManager::kAllowLandscapeLeft));
    Screen_set_orientation(nullptr, ScreenManager::kLandscapeRight, nullptr);
    EXPECT_EQ(screen->GetRequestedOrientation(), int(ScreenManager::kLandscapeRight));
    Screen_set_sleepTimeout(nullptr, -2, nullptr);
    EXPECT_EQ(screen->sleepTimeout, -2);
    // Uninstalled before it is deleted, so the global pointer does not refer to a destroyed object
    // at any moment. The checks above are non-fatal, so this point is reached even when one of
    // them fails.
    SetScreenManager(nullptr);
    delete screen;
}

TEST_F(ScriptCameraEventsTest, CullingEventsReachTheHandlerInOrderUntilAHandlerClearsIt)
{
    // No native group is needed: the events are handed over by the test and the handler is read
    // from the managed object.
    CullingGroup* group = NewManagedGroup(nullptr);
    const CullingGroupEvent events[3] = {{0, 0, 0x80}, {4, 0x80, 0}, {7, 1, 2}};
    // Without a handler nothing is delivered.
    CullingGroup_SendEvents(nullptr, group, const_cast<CullingGroupEvent*>(events), 3, nullptr);
    EXPECT_TRUE(Trace().empty());

    group->m_OnStateChanged = NewDelegateTo<CullingGroupStateChanged>(Watchers().state);
    // The cast is there because the call takes a non-const pointer. The same three events are sent
    // each time, so the traces can be compared with each other.
    CullingGroup_SendEvents(nullptr, group, const_cast<CullingGroupEvent*>(events), 3, nullptr);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"sphere 0 0->128", "sphere 4 128->0", "sphere 7 1->2"}));

    // A handler that clears the handler stops the rest with a null reference.
    Trace().clear();
    // Set before the handler is installed, because the first event already makes the handler write
    // through this pointer.
    g_Clearing = group;
    group->m_OnStateChanged = NewDelegateTo<CullingGroupStateChanged>(Watchers().stateClearing);
    // rfind with position 0 can match only at the start, so 0 means the text begins with the
    // exception's name. The rest of the message is left open.
    EXPECT_EQ(ManagedExceptionRaisedBy(
                  [group, &events]
                  { CullingGroup_SendEvents(nullptr, group, const_cast<CullingGroupEvent*>(events), 3, nullptr); })
                  .rfind("NullReferenceException", 0),
              0u);
    // One entry out of three events: the handler ran for index 0, and the missing handler was met
    // at the second event, before index 4 could be recorded.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"clearing at 0"}));
}

TEST_F(ScriptCameraEventsTest, ADisposedGroupIsGoneAtOnceAndItsFinaliserLogsNothing)
{
    // Counts are compared with this starting value and not with 0, so groups registered elsewhere
    // do not disturb the test.
    const size_t before = GetCullingGroupManager().GetCount();
    CullingGroup* group = NewManagedGroup(NewRegisteredGroup());
    ASSERT_EQ(GetCullingGroupManager().GetCount(), before + 1);
    LogCapture log;
    CullingGroup_Dispose(group, nullptr);
    EXPECT_EQ(group->m_Ptr, nullptr);
    EXPECT_EQ(GetCullingGroupManager().GetCount(), before);
    // By now m_Ptr is null. A second Dispose and the finaliser must both accept that, without
    // releasing the native group again and without the warning about an undisposed group.
    CullingGroup_Dispose(group, nullptr);
    CullingGroup_Finalize(group, nullptr);
    EXPECT_TRUE(log.Empty());
}

TEST_F(ScriptCameraEventsTest, AFinaliserHandsAnUndisposedGroupToTheMainThread)
{
    const size_t before = GetCullingGroupManager().GetCount();
    LogCapture log;
    // Made on a thread whose stack is gone afterwards, so that nothing
    // refers to the managed group when the collector runs.
    std::thread(
        []
        {
            // A thread has to be attached to the runtime before it allocates managed objects, and
            // it is detached before it ends. The wrapper's result is dropped at once, so no
            // variable keeps it alive.
            ZarvikThread* attached = zarvik_thread_attach(zarvik_domain_get());
            NewManagedGroup(NewRegisteredGroup());
            zarvik_thread_detach(attached);
        })
        .join();
    // The thread has finished, yet its native group is still registered: losing the last reference
    // releases nothing until a collection has run.
    ASSERT_EQ(GetCullingGroupManager().GetCount(), before + 1);
    bool released = false;
    // One collection may not find the object, for instance when a stale value still looks like a
    // reference to it, so up to ten rounds are allowed. The loop ends with the round that releases
    // the group.
    for (int attempt = 0; attempt < 10 && !released; ++attempt)
    {
        zarvik_gc_collect();
        ASSERT_TRUE(zarvik_gc_wait_for_pending_finalizers(10000));
        // Checked after the finalisers and before the callbacks. A finaliser that removed the
        // group itself would already have brought the count down here, on the wrong thread.
        EXPECT_EQ(GetCullingGroupManager().GetCount(), before + 1) << "never released on the finaliser thread";
        // This test is the main thread, so the release queued by the finaliser happens inside this
        // call.
        GetBackgroundJobQueue()->RunMainThreadCallbacks();
        released = GetCullingGroupManager().GetCount() == before;
    }
    ASSERT_TRUE(released) << "the group is released on the main thread";
    // Exactly one warning over all rounds: the finaliser complains once for the group, however
    // many collections were needed.
    EXPECT_EQ(log.CountExactly(kNotDisposed), 1u);
}

namespace
{
// Stand-ins for the physics modules: they count and keep what they were
// asked and answer with the game object set, or with no hit.
struct AskedRay
{
    Vector3f origin, direction;
    float distance = 0;
    int layerMask = 0;
    // Stays -1 where there is no trigger mode, which is the case for each 2D query.
    int triggerInteraction = -1;
    int calls = 0;
};

class StubRaycast : public IRaycast
{
public:
    bool Raycast(const ::Ray& ray, uint32_t layerMask, int trigger, ::RaycastHit&, float maxDistance) override
    {
        // Replaces the whole record but carries the call count on: asked.calls + 1 is worked out
        // from the old record before the assignment takes place.
        asked = {ray.origin, ray.direction, maxDistance, int(layerMask), trigger, asked.calls + 1};
        // A hit is reported exactly when a game object is set. The hit record is left untouched,
        // which is fine because GetHitGameObject ignores it and returns the same object.
        return hitObject != nullptr;
    }
    void RaycastAll(const ::Ray&, uint32_t, int, std::vector<::RaycastHit>&, float) override {}
    int BatchIntersect(std::span<const BatchSegment>, std::vector<BatchSegmentHit>&, uint32_t, bool, int, int,
                       bool) override
    {
        return 0;
    }
    Kovex::GameObject* GetHitGameObject(const ::RaycastHit&) override { return hitObject; }
    AskedRay asked;
    Kovex::GameObject* hitObject = nullptr;
};

class StubPhysics2D : public IPhysics2D
{
public:
    void FixedUpdate() override {}
    void Update() override {}
    ScriptingObjectPtr ConvertCollision2DToScripting(Collision2DReport&) override { return nullptr; }
    bool GetRayIntersection(const Ray3D& ray, int layerMask, RaycastHit2D&, float distance) override
    {
        // The same record as in 3D, with -1 in the place of the trigger mode, so both modules can
        // be checked in the same way.
        asked = {ray.origin, ray.direction, distance, layerMask, -1, asked.calls + 1};
        return hitObject != nullptr;
    }
    Kovex::GameObject* GetHitGameObject2D(const RaycastHit2D&) override { return hitObject; }
    int BatchCircleCast(const BatchSegment2D*, int, BatchHit2D*, int, int) override { return 0; }
    AskedRay asked;
    Kovex::GameObject* hitObject = nullptr;
};

// Puts stand-in modules in place for one test and the kept ones back after.
class StubModules
{
public:
    // The current modules are read in the initialiser list, before the body replaces them. The
    // destructor puts them back, also when a failed ASSERT leaves the test early, and the modules
    // kept here are not owned.
    StubModules() : m_KeptRaycast(GetIRaycast()), m_KeptPhysics2D(GetIPhysics2D())
    {
        SetIRaycast(&raycast);
        SetIPhysics2D(&physics2D);
    }
    ~StubModules()
    {
        SetIRaycast(m_KeptRaycast);
        SetIPhysics2D(m_KeptPhysics2D);
    }
    StubRaycast raycast;
    StubPhysics2D physics2D;

private:
    IRaycast* m_KeptRaycast;
    IPhysics2D* m_KeptPhysics2D;
};
}

TEST_F(ScriptCameraEventsTest, TheCamerasPointerTestsAskThePhysicsModulesAndHandOutTheGameObjectHit)
{
    Camera* camera = MakeScriptCamera();
    // The two masks overlap only in part, and neither equals their intersection, so using one of
    // them alone would give a different number from the one expected.
    Camera_set_cullingMask(camera, 0x0f3, nullptr);
    Camera_set_eventMask(camera, 0x1b6, nullptr);
    Kovex::GameObject* target = MakeGameObject({});
    const Ray ray{Vector3{0, 2, 0}, Vector3{0, 0, 4}};
    StubModules modules;

    // Without the modules nothing is hit.
    SetIRaycast(nullptr);
    // Clearing the modules after StubModules was built does not upset the restoring, since it
    // keeps its own pointers to the earlier ones.
    SetIPhysics2D(nullptr);
    EXPECT_EQ(Camera_RaycastTry(camera, ray, 10.0f, 1, nullptr), nullptr);
    EXPECT_EQ(Camera_RaycastTry2D(camera, ray, 10.0f, 1, nullptr), nullptr);
    SetIRaycast(&modules.raycast);
    SetIPhysics2D(&modules.physics2D);

    // The ray goes normalised, the mask is culling & event without layer 2
    // (0x0f3 & 0x1b6 = 0xb2, less 0x04 -- not set here -- stays 0xb2), and
    // the script's mask is not used.
    const int expectedMask = 0x0f3 & 0x1b6 & ~4;
    // Null this time because no hit object is set, and not because the module was skipped: the
    // call count below becomes 1.
    EXPECT_EQ(Camera_RaycastTry(camera, ray, 30.0f, 0x30, nullptr), nullptr);
    EXPECT_EQ(modules.raycast.asked.calls, 1);
    EXPECT_FLOAT_EQ(modules.raycast.asked.origin.y, 2.0f);
    // The ray was given with direction (0, 0, 4), so a z of 1 shows the normalising. The distance
    // is not scaled along with it: 30 stays 30.
    EXPECT_FLOAT_EQ(modules.raycast.asked.direction.z, 1.0f);
    EXPECT_FLOAT_EQ(modules.raycast.asked.distance, 30.0f);
    EXPECT_EQ(modules.raycast.asked.layerMask, expectedMask);
    EXPECT_EQ(Camera_RaycastTry2D(camera, ray, 40.0f, 0x40, nullptr), nullptr);
    EXPECT_EQ(modules.physics2D.asked.calls, 1);
    EXPECT_FLOAT_EQ(modules.physics2D.asked.direction.z, 1.0f);
    EXPECT_FLOAT_EQ(modules.physics2D.asked.distance, 40.0f);
    EXPECT_EQ(modules.physics2D.asked.layerMask, expectedMask);

    modules.raycast.hitObject = modules.physics2D.hitObject = target;
    // The expected result is the object's own script wrapper, compared by address, so returning a
    // second wrapper for the same object would fail.
    ZarvikObject* wrapper = GetOrCreateScriptingWrapper(target);
    EXPECT_EQ(reinterpret_cast<ZarvikObject*>(Camera_RaycastTry(camera, ray, 5.0f, -1, nullptr)), wrapper);
    EXPECT_EQ(reinterpret_cast<ZarvikObject*>(Camera_RaycastTry2D(camera, ray, 5.0f, -1, nullptr)), wrapper);
    EXPECT_EQ(ManagedExceptionRaisedBy([&ray] { Camera_RaycastTry(nullptr, ray, 5.0f, -1, nullptr); }),
              "NullReferenceException: ");
    EXPECT_EQ(ManagedExceptionRaisedBy([&ray] { Camera_RaycastTry2D(nullptr, ray, 5.0f, -1, nullptr); }),
              "NullReferenceException: ");
}

// The edge cases of both tests, through the internal calls as the managed
// side enters them: what reaches the module, if anything, and the mask.
TEST_F(ScriptCameraEventsTest, TheCamerasPointerTestsEdgeCases)
{
    using PointerTest3D = ZarvikObject* (*)(ZarvikObject*, const Ray*, float, int32_t, int32_t);
    using PointerTest2D = ZarvikObject* (*)(ZarvikObject*, const Ray*, float, int32_t);
    // Internal calls are found by their full name and come back untyped, so the casts must match
    // the registered signatures exactly. The 3D call takes one integer more than the 2D one, the
    // trigger mode.
    auto test3D = reinterpret_cast<PointerTest3D>(zarvik_resolve_icall("KovexEngine.Camera::INTERNAL_CALL_RaycastTry"));
    auto test2D =
        reinterpret_cast<PointerTest2D>(zarvik_resolve_icall("KovexEngine.Camera::INTERNAL_CALL_RaycastTry2D"));
    ASSERT_NE(test3D, nullptr);
    ASSERT_NE(test2D, nullptr);
    Camera* camera = MakeScriptCamera();
    auto* self = reinterpret_cast<ZarvikObject*>(camera);
    Kovex::GameObject* target = MakeGameObject({});
    StubModules modules;
    // With a hit object set for the whole test, a null result can only mean that the module was
    // not asked.
    modules.raycast.hitObject = modules.physics2D.hitObject = target;

    // One row of input with its expected outcome, applied to the 3D and the 2D test alike.
    // maskAsked has no meaning where asks is false and is not read then.
    struct Case
    {
        const char* what;
        Vector3 direction;
        float distance;
        int32_t cullingMask, eventMask, scriptMask;
        bool asks;     // whether the module is asked at all
        int maskAsked; // the mask it is asked with
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows sit on both sides of each limit: 1e-7 is refused and 1.1920929e-7 casts; a
    // direction of length 1e-5 is refused and 2e-5 casts. NaN counts as too small. An empty mask
    // does not prevent the query: 4 & 4 & ~4 = 0 is still passed on. For 0x0ff and 0xf0f the
    // result is 0x00f, less layer 2, which is 0x00b.
    const Case cases[] = {
        {"distance 0", {0, 0, 1}, 0.0f, -1, -1, -1, false, 0},
        {"distance below the smallest", {0, 0, 1}, 1e-7f, -1, -1, -1, false, 0},
        {"distance NaN", {0, 0, 1}, nan, -1, -1, -1, false, 0},
        {"negative distance", {0, 0, 1}, -3.0f, -1, -1, -1, false, 0},
        {"the smallest distance casts", {0, 0, 1}, 1.1920929e-7f, -1, -1, 0, true, ~4},
        {"a zero direction", {0, 0, 0}, 10.0f, -1, -1, -1, false, 0},
        {"a direction of length 1e-5", {1e-5f, 0, 0}, 10.0f, -1, -1, -1, false, 0},
        {"a direction of length 2e-5", {0, 2e-5f, 0}, 10.0f, -1, -1, -1, true, ~4},
        {"a NaN direction", {nan, 0, 0}, 10.0f, -1, -1, -1, false, 0},
        {"every layer asked: never layer 2", {0, 0, 1}, 10.0f, -1, -1, -1, true, ~4},
        {"only layer 2 everywhere", {0, 0, 1}, 10.0f, 4, 4, 4, true, 0},
        {"culling & event", {0, 0, 1}, 10.0f, 0x0ff, 0xf0f, 0, true, 0x00f & ~4},
        {"the script's mask is not used", {0, 0, 1}, 10.0f, 0x30, 0x70, 0x1, true, 0x30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Camera_set_cullingMask(camera, c.cullingMask, nullptr);
        Camera_set_eventMask(camera, c.eventMask, nullptr);
        const Ray ray{Vector3{0, 0, 0}, c.direction};
        // The counters run on through the table, so each row is measured from where the row before
        // left them.
        const int calls3D = modules.raycast.asked.calls;
        const int calls2D = modules.physics2D.asked.calls;
        ZarvikObject* expected = c.asks ? GetOrCreateScriptingWrapper(target) : nullptr;
        EXPECT_EQ(test3D(self, &ray, c.distance, c.scriptMask, 2), expected);
        EXPECT_EQ(test2D(self, &ray, c.distance, c.scriptMask), expected);
        EXPECT_EQ(modules.raycast.asked.calls, calls3D + (c.asks ? 1 : 0));
        EXPECT_EQ(modules.physics2D.asked.calls, calls2D + (c.asks ? 1 : 0));
        // After a refusal the records still hold the values of an earlier row, so there is nothing
        // of this row to compare.
        if (!c.asks)
            continue;
        EXPECT_EQ(modules.raycast.asked.layerMask, c.maskAsked);
        EXPECT_EQ(modules.physics2D.asked.layerMask, c.maskAsked);
        EXPECT_EQ(modules.raycast.asked.triggerInteraction, 2) << "the trigger mode is passed on";
        // A tolerance, because dividing by the length rounds. The row with length 2e-5 shows that
        // a short direction is scaled up to 1 and not merely let through.
        EXPECT_NEAR(Magnitude(modules.raycast.asked.direction), 1.0f, 1e-6f);
        EXPECT_NEAR(Magnitude(modules.physics2D.asked.direction), 1.0f, 1e-6f);
        EXPECT_FLOAT_EQ(modules.raycast.asked.distance, c.distance);
    }
}
}
