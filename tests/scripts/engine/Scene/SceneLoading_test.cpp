// Scenes loaded from a script: the first level holds a behaviour whose
// Update makes the call the test queues for that frame, through the engine
// assembly's SceneManager. A load asked for in one frame has happened by
// the end of the next; single loads replace every scene, additive ones add
// a scene beside them; an unknown scene loads nothing. A script that starts
// the load itself keeps its AsyncOperation: it reads the progress, holds
// the loaded scene back until it allows activation, and sees it done.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Loading/Managed/AsyncOperationBindings.h"
#include "Runtime/Loading/Managed/SceneObjectBindings.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/AssetBundle.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/engine/Services.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/WaitFor.h"

namespace KovexEngine
{
namespace
{
struct SceneLoader : MonoBehaviour
{
    static inline ZarvikClass* zarvik_class;
};

// The call the next Update makes, once, whichever loader runs first.
std::function<void()>& PendingCall()
{
    static std::function<void()> call;
    return call;
}
int g_Updates = 0;

void SceneLoader_ctor(SceneLoader*, const ZarvikMethod*) {}
void SceneLoader_Update(SceneLoader*, const ZarvikMethod*)
{
    ++g_Updates;
    std::function<void()> call = std::move(PendingCall());
    PendingCall() = nullptr;
    if (call)
        call();
}

void RegisterLoaderScript()
{
    ZarvikImage* image = zarvik::register_image("Assembly-CSharp.dll");
    zarvik::ClassDef<SceneLoader>(image, "Game", "SceneLoader", MonoBehaviour::zarvik_class)
        .method<&SceneLoader_ctor>(".ctor")
        .method<&SceneLoader_Update>("Update")
        .done();
}

constexpr int32_t kSingle = 0;
constexpr int32_t kAdditive = 1;

class SceneLoadingTest : public BootedPlayerTest
{
protected:
    void Describe(EngineDataDescription& description) override
    {
        static const bool registered = []
        {
            RegisterKovexEngineAssembly();
            RegisterLoaderScript();
            // Entered before the runtime starts, whichever test starts it.
            RegisterSceneObjectInternalCalls();
            RegisterAsyncOperationInternalCalls();
            return true;
        }();
        (void)registered;
        if (!zarvik_is_initialized())
        {
            const char* argv[] = {""};
            ASSERT_TRUE(InitializeZarvik("", "", 1, argv));
        }
        description.scriptAssemblies = {"KovexEngine.dll", "Assembly-CSharp.dll"};
        description.firstLevelGameObjects = 1;
        description.firstLevelScripts = {{"Loader", "Game", "SceneLoader", "Assembly-CSharp.dll", nullptr}};
        PendingCall() = nullptr;
        g_Updates = 0;
    }

    void Frame()
    {
        m_Clock->advance(1.0 / 60.0);
        PlayerLoop(false, true, nullptr);
    }

    // Queues the call for the next Update and runs that frame and the next:
    // the load asked for in the first has completed by the end of the
    // second.
    void FromScript(std::function<void()> call)
    {
        const int before = g_Updates;
        PendingCall() = std::move(call);
        Frame();
        ASSERT_GT(g_Updates, before) << "a loader's Update ran";
        ASSERT_FALSE(PendingCall()) << "the call was made";
        Frame();
    }

    static std::vector<std::string> SceneNames()
    {
        std::vector<std::string> names;
        for (const Scene* scene : GetRuntimeSceneManager().GetScenes())
            names.push_back(scene->GetName() + "#" + std::to_string(scene->GetBuildIndex()));
        return names;
    }
    static std::vector<int32_t> SceneHandles()
    {
        std::vector<int32_t> handles;
        for (const Scene* scene : GetRuntimeSceneManager().GetScenes())
            handles.push_back(scene->GetHandle());
        return handles;
    }
};

TEST_F(SceneLoadingTest, ScriptsLoadByNameAndIndexAdditiveAndSingle)
{
    Frame();
    ASSERT_GT(g_Updates, 0) << "the first level's loader runs";
    const std::vector<int32_t> first = SceneHandles();
    ASSERT_EQ(first.size(), 1u);
    const std::string main = GetRuntimeSceneManager().GetScenes().front()->GetName();
    EXPECT_EQ(main, "Main");

    // Additive by name, then by index: each adds a scene, the first stays.
    FromScript([] { SceneManager_LoadScene(nullptr, zarvik_string_new("Main"), kAdditive, nullptr); });
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Main#0", "Main#0"}));
    EXPECT_EQ(SceneHandles().front(), first.front());
    FromScript([] { SceneManager_LoadSceneByIndex(nullptr, 0, kAdditive, nullptr); });
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Main#0", "Main#0", "Main#0"}));
    EXPECT_EQ(SceneHandles().front(), first.front());

    // Single by name: one scene, a new one.
    const std::vector<int32_t> beforeSingle = SceneHandles();
    FromScript([] { SceneManager_LoadScene(nullptr, zarvik_string_new("Main"), kSingle, nullptr); });
    ASSERT_EQ(SceneNames(), (std::vector<std::string>{"Main#0"}));
    for (int32_t handle : beforeSingle)
        EXPECT_NE(SceneHandles().front(), handle);

    // Single by index, the same.
    const int32_t beforeIndex = SceneHandles().front();
    FromScript([] { SceneManager_LoadSceneByIndex(nullptr, 0, kSingle, nullptr); });
    ASSERT_EQ(SceneNames(), (std::vector<std::string>{"Main#0"}));
    EXPECT_NE(SceneHandles().front(), beforeIndex);

    // Any mode but additive loads as single.
    FromScript([] { SceneManager_LoadScene(nullptr, zarvik_string_new("Main"), kAdditive, nullptr); });
    ASSERT_EQ(SceneHandles().size(), 2u);
    FromScript([] { SceneManager_LoadSceneByIndex(nullptr, 0, 5, nullptr); });
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Main#0"}));
}

TEST_F(SceneLoadingTest, AnUnknownSceneIsReportedAndLoadsNothing)
{
    Frame();
    const std::vector<int32_t> before = SceneHandles();
    ASSERT_EQ(before.size(), 1u);
    {
        LogCapture capture;
        FromScript([] { SceneManager_LoadScene(nullptr, zarvik_string_new("Nowhere"), kSingle, nullptr); });
        FromScript([] { SceneManager_LoadSceneByIndex(nullptr, 7, kAdditive, nullptr); });
        FromScript([] { SceneManager_LoadSceneByIndex(nullptr, -3, kSingle, nullptr); });
        // The name and the negative index are reported as the resolution
        // reports them; an index past the list is refused without a word.
        EXPECT_EQ(capture.Count("Scene 'Nowhere' (-1) couldn't be loaded"), 1u);
        EXPECT_EQ(capture.Count("Scene '' (-3) couldn't be loaded"), 1u);
        EXPECT_EQ(capture.Messages().size(), 2u);
    }
    EXPECT_EQ(SceneHandles(), before);
    // The loader goes on running in its scene.
    const int updates = g_Updates;
    Frame();
    EXPECT_GT(g_Updates, updates);
}

// What a script that loads a scene in the background calls, and the
// release its handle's finaliser makes.
KOVEX_ICALL(kAsyncOperationInternalDestroyForTest, "KovexEngine.AsyncOperation::InternalDestroy()",
            void (*)(AsyncOperation*));
KOVEX_ICALL(kLoadSceneAsync,
            "KovexEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,"
            "System.Boolean,System.Boolean)",
            AsyncOperation* (*)(ZarvikString*, int32_t, bool, bool));

TEST_F(SceneLoadingTest, AScriptHoldsABackgroundLoadUntilItAllowsActivation)
{
    Frame();
    ASSERT_EQ(SceneHandles().size(), 1u);
    AsyncOperation* operation = nullptr;
    FromScript(
        [&]
        {
            operation = kLoadSceneAsync.Get()(zarvik_string_new("Main"), -1, true, false);
            ASSERT_NE(operation, nullptr);
            EXPECT_TRUE(AsyncOperation_get_allowSceneActivation(operation, nullptr)) << "allowed until the script says";
            AsyncOperation_set_allowSceneActivation(operation, false, nullptr);
            EXPECT_FALSE(AsyncOperation_get_isDone(operation, nullptr));
        });
    ASSERT_NE(operation, nullptr);

    // The loading thread reads the scene: 0.9 of the progress.
    WaitFor([&] { return AsyncOperation_get_progress(operation, nullptr) >= 0.9f; });
    EXPECT_FLOAT_EQ(AsyncOperation_get_progress(operation, nullptr), 0.9f);
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame();
        EXPECT_FALSE(AsyncOperation_get_isDone(operation, nullptr)) << "held back, frame " << frame;
        EXPECT_FLOAT_EQ(AsyncOperation_get_progress(operation, nullptr), 0.9f);
    }
    ASSERT_EQ(SceneHandles().size(), 2u) << "the new scene is listed from the start";
    const Scene* loading = GetRuntimeSceneManager().GetScenes().back();
    EXPECT_EQ(loading->GetLoadState(), Scene::kLoading) << "but not activated";
    EXPECT_TRUE(loading->GetRoots().empty());

    FromScript([&] { AsyncOperation_set_allowSceneActivation(operation, true, nullptr); });
    EXPECT_TRUE(AsyncOperation_get_isDone(operation, nullptr));
    EXPECT_FLOAT_EQ(AsyncOperation_get_progress(operation, nullptr), 1.0f);
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Main#0", "Main#0"})) << "added beside the first";
    EXPECT_EQ(loading->GetLoadState(), Scene::kLoaded);
    EXPECT_FALSE(loading->GetRoots().empty()) << "its loader is in it";

    // The priority is the script's to set, never below 0.
    {
        LogCapture capture;
        AsyncOperation_set_priority(operation, 5, nullptr);
        EXPECT_EQ(AsyncOperation_get_priority(operation, nullptr), 5);
        AsyncOperation_set_priority(operation, -3, nullptr);
        EXPECT_EQ(capture.Count("Priority can't be set to negative value"), 1u);
        EXPECT_EQ(AsyncOperation_get_priority(operation, nullptr), 0);
    }

    // Released, the handle refuses every call.
    kAsyncOperationInternalDestroyForTest.Get()(operation);
    EXPECT_EQ(operation->m_Ptr, nullptr);
    bool raised = false;
    try
    {
        AsyncOperation_get_isDone(operation, nullptr);
    }
    catch (const zarvik::ManagedException& exception)
    {
        raised = exception.exception()->header.klass == zarvik::corlib().null_reference;
    }
    EXPECT_TRUE(raised);
}
}
}
