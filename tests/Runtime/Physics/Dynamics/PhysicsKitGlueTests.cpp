// The physics kit inside the engine: its errors reach the log, its memory
// is the memory manager's under "Physics", and start-up fails cleanly when
// the kit cannot be started.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Physics/Dynamics/Cloth.h"
#include "Runtime/Physics/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsModule.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "platform/physicskit/Foundation.h"
#include "platform/physicskit/Physics.h"
#include "platform/physicskit/PhysicsKit.h"
#include "tests/Runtime/Physics/Dynamics/PhysicsTestSupport.h"
#include "tests/platform/physicskit/HeapKitAllocator.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// The log observer is a plain function with no object of its own, so what it sees has to be kept
// in a global.
std::vector<int> g_Modes;
void RecordMode(const char*, int mode, int)
{
    g_Modes.push_back(mode);
}

// The modes of the entries reported while it lives.
class ModeRecorder
{
public:
    // All recorders share one list and one observer slot, and the destructor empties the slot.
    // Only one may live at a time.
    ModeRecorder()
    {
        g_Modes.clear();
        SetLogEntryObserver(&RecordMode);
    }
    ~ModeRecorder() { SetLogEntryObserver(nullptr); }
    const std::vector<int>& Modes() const { return g_Modes; }
};

// Read before and after an action, this shows what the action took from the physics label and
// whether it gave everything back.
size_t PhysicsLabelBytes()
{
    return GetMemoryManager().GetAllocator(MemLabel::Physics)->GetAllocatedMemorySize();
}
} // namespace

TEST(PhysicsKitGlue, KitErrorsReachTheLogAsErrorsWithTheKitsLocation)
{
    // Start-up connects the kit's error reports to the engine's log, so the world has to exist
    // first.
    ASSERT_NE(GetPhysicsWorld(), nullptr);
    LogCapture capture;
    ModeRecorder modes;
    const uint8_t garbage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The mesh is refused by its return value as well as by a report. The checks below ask for
    // exactly one log entry.
    EXPECT_EQ(physicskit::CreateTriangleMesh(garbage, sizeof garbage), nullptr);
    ASSERT_EQ(capture.Messages(), std::vector<std::string>{"Triangle mesh data is invalid"});
    EXPECT_EQ(modes.Modes(), std::vector<int>{kLogError});
    ASSERT_EQ(capture.ConsoleLines().size(), 1u);
    // The message itself stays free of the location. The kit's source file shows up only in the
    // console line.
    EXPECT_NE(capture.ConsoleLines()[0].find("KitMeshes.cpp"), std::string::npos) << capture.ConsoleLines()[0];
}

TEST(PhysicsKitGlue, EachKindOfKitReportGoesToTheLogAsItsKindSays)
{
    // One kind of kit report, the log mode it must arrive with, and whether the console line names
    // the source position.
    struct Case
    {
        physicskit::ErrorCode code;
        int mode; // 0: dropped
        bool withLocation;
    };
    const Case cases[] = {
        {physicskit::kErrorDebugInfo, kLogMessage, false},
        {physicskit::kErrorDebugWarning, 0, false},
        {physicskit::kErrorPerfWarning, 0, false},
        {physicskit::kErrorInvalidParameter, kLogError, true},
        {physicskit::kErrorInvalidOperation, kLogError, true},
        {physicskit::kErrorOutOfMemory, kLogError, true},
        {physicskit::kErrorInternal, kLogError, true},
        {physicskit::kErrorAbort, kLogError, true},
    };
    for (const Case& c : cases)
    {
        // Adds the code to any failure, since the loop runs the same checks for each kind.
        SCOPED_TRACE(static_cast<int>(c.code));
        LogCapture capture;
        ModeRecorder modes;
        GetPhysicsErrorStream().ReportError(c.code, "kit says", "KitSource.cpp", 42);
        // Dropped kinds must leave no text and no log entry at all, so there is no console line to
        // look at.
        if (c.mode == 0)
        {
            EXPECT_TRUE(capture.Empty());
            EXPECT_TRUE(modes.Modes().empty());
            continue;
        }
        EXPECT_EQ(capture.Messages(), std::vector<std::string>{"kit says"});
        EXPECT_EQ(modes.Modes(), std::vector<int>{c.mode});
        ASSERT_EQ(capture.ConsoleLines().size(), 1u);
        // The position appears as the file followed by its line. Debug information is logged
        // without it, errors with it.
        const bool located = capture.ConsoleLines()[0].find("KitSource.cpp Line: 42") != std::string::npos;
        EXPECT_EQ(located, c.withLocation) << capture.ConsoleLines()[0];
    }
}

TEST(PhysicsKitGlue, KitObjectsTakeTheirMemoryUnderThePhysicsLabel)
{
    ASSERT_NE(GetPhysicsWorld(), nullptr);
    const size_t before = PhysicsLabelBytes();
    {
        // The inner block ends the life of both objects before the last count. The actor is
        // declared later and so destroyed first, which is why it is taken out of the scene
        // beforehand.
        physicskit::Scene scene;
        std::unique_ptr<physicskit::Actor> actor = scene.CreateDynamic({});
        actor->CreateShape(physicskit::Geometry::Box({1, 1, 1}));
        scene.AddActor(*actor);
        EXPECT_GT(PhysicsLabelBytes(), before + 1024);
        scene.RemoveActor(*actor);
    }
    // Equality, not a limit: a single block left behind under the label fails the test.
    EXPECT_EQ(PhysicsLabelBytes(), before);
}

TEST(PhysicsKitGlue, TheAllocatorGivesAlignedBlocksOfThePhysicsLabel)
{
    BaseAllocator* physics = GetMemoryManager().GetAllocator(MemLabel::Physics);
    const size_t before = physics->GetAllocatedMemorySize();
    // One byte, a size that is no multiple of 16, and a large block: alignment must not depend on
    // the size asked for.
    for (size_t size : {1u, 24u, 4096u})
    {
        void* block = GetPhysicsAllocator().Allocate(size, "type", "file.cpp", 7);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        // Alignment alone would not show where the block came from, so the label's own allocator
        // is asked whether it holds it.
        EXPECT_TRUE(physics->Contains(block));
        EXPECT_GE(physics->GetAllocatedMemorySize(), before + size);
        GetPhysicsAllocator().Deallocate(block);
    }
    EXPECT_EQ(physics->GetAllocatedMemorySize(), before);
}

namespace
{
// Gives no memory at all. The foundation made with it below is still created, which is all the
// test needs from it.
class NoAllocator : public physicskit::AllocatorCallback
{
public:
    void* Allocate(size_t, const char*, const char*, int) override { return nullptr; }
    void Deallocate(void*) override {}
};
// Swallows reports, so that what the test does with its own foundation does not mix with the
// messages expected from the engine.
class NoErrors : public physicskit::ErrorCallback
{
public:
    void ReportError(physicskit::ErrorCode, const char*, const char*, int) override {}
};
} // namespace

TEST(PhysicsKitGlue, AKitThatCannotStartLeavesPhysicsOffAndSaysSo)
{
    // The running world holds the engine's foundation. It has to go before the test can create one
    // of its own.
    DestroyPhysicsWorld();
    NoAllocator allocator;
    NoErrors errors;
    // The kit takes one foundation at a time: another one held makes the engine's fail.
    physicskit::Foundation* held = physicskit::CreateFoundation(physicskit::kKitVersion, allocator, errors);
    ASSERT_NE(held, nullptr);
    {
        LogCapture capture;
        ModeRecorder modes;
        // The engine's foundation is refused here, so start-up must end with no world instead of a
        // half-built one.
        CreatePhysicsWorld();
        EXPECT_EQ(GetPhysicsWorld(), nullptr);
        // The kit's own reason, then the engine's.
        const std::vector<std::string> expected = {"A kit foundation exists already: a process has one at a time",
                                                   "Couldn't load physics"};
        EXPECT_EQ(capture.Messages(), expected);
        EXPECT_EQ(modes.Modes(), (std::vector<int>{kLogError, kLogSeriousError}));
        // With physics off the manager only stores settings.
        GetPhysicsManagerPtr()->Reset();
        // Both calls must work without a world, as there is no scene or material to hand settings
        // to.
        GetPhysicsManagerPtr()->AwakeAfterLoad(0);
    }
    // Once the foreign foundation is released, the engine can start again. The tests that follow
    // rely on a running world.
    physicskit::ReleaseFoundation(held);
    DestroyPhysicsWorld();
    CreatePhysicsWorld();
    ASSERT_NE(GetPhysicsWorld(), nullptr);
    // A new world starts with the kit's values, and this call gives it the manager's settings.
    GetPhysicsManagerPtr()->AwakeAfterLoad(0);
}

namespace
{
// Records that it ran and was released, in order; its continuation is a
// completion task the test waits on.
class RecordingTask : public physicskit::LightCpuTask
{
public:
    void Run() override { steps.push_back("run"); }
    const char* GetName() const override { return "recording"; }
    void Release() override
    {
        // Recorded before the base class releases the task, because that lets the continuation
        // finish, and the waiting thread may then read the steps.
        steps.push_back("release");
        LightCpuTask::Release();
    }
    // Written by whichever thread runs the task and read by the test only after the wait, so it
    // needs no lock.
    std::vector<std::string> steps;
};

// Sends one task through the engine's dispatcher and waits for it. Both tasks live on this stack
// frame, so the function must not return before the work is over.
void SubmitThroughTheEngineAndWait()
{
    physicskit::TaskManager manager;
    manager.SetDispatcher(&GetPhysicsJobDispatcher());
    CompletionTask done;
    // Preparing the completion task gives it a reference of its own, which keeps it from finishing
    // while the chain is still being built.
    done.Prepare(manager);
    RecordingTask task;
    task.SetContinuation(manager, &done);
    // From here on the recording task holds the only reference, so the completion task finishes
    // when that one is released and not earlier.
    done.RemoveReference();
    task.RemoveReference(); // ready: handed to the job queue
    // Queued jobs are run while waiting.
    RunQueuedJobsUntilDone(done);
    EXPECT_TRUE(done.IsDone());
    EXPECT_EQ(task.steps, (std::vector<std::string>{"run", "release"}));
    EXPECT_EQ(done.GetReference(), 0);
}
} // namespace

TEST(PhysicsKitGlue, KitTasksRunAsEngineJobsOnTheQueueOrWithoutOne)
{
    // The count follows the engine's job queue, so it is compared with the queue's and not with a
    // fixed number. This first round runs before the test makes a queue.
    EXPECT_EQ(GetPhysicsJobDispatcher().GetWorkerCount(), GetJobQueueThreadCount());
    SubmitThroughTheEngineAndWait();
    // Two workers on any machine, one processor included.
    CreateJobQueue("Physics test jobs", "Physics test worker", 2);
    // The dispatcher must see the new queue straight away, without the physics world being made
    // again.
    EXPECT_EQ(GetPhysicsJobDispatcher().GetWorkerCount(), 2u);
    SubmitThroughTheEngineAndWait();
    // Other tests expect to start without this queue.
    DestroyJobQueue();
}

TEST(PhysicsKitGlue, TheFixedStepRunsTheSceneThroughTheJobDispatcherAndItsCompletionTask)
{
    PhysicsWorld* world = GetPhysicsWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->scene->GetCpuDispatcher(), &GetPhysicsJobDispatcher());
    EXPECT_STREQ(GetSceneCompletionTask().GetName(), "Completion Task");
    // The scene and the cloth each wait on a task of their own, so finishing one step cannot be
    // taken for finishing the other.
    EXPECT_NE(&GetSceneCompletionTask(), &GetClothCompletionTask());
    CreateJobQueue("Physics test jobs", "Physics test worker", 2);
    PhysicsBox ground = MakeBox("ground", {0, 0, 0}, {10, 1, 10}, false);
    PhysicsBox box = MakeBox("box", {0, 3, 0}, {1, 1, 1}, true);
    // Steps with two workers running, so the scene's tasks really go through the queue.
    StepPhysics(50);
    DestroyJobQueue();
    EXPECT_TRUE(GetSceneCompletionTask().IsDone());
    EXPECT_EQ(GetSceneCompletionTask().GetReference(), 0);
    // The task keeps the manager it was last prepared with, which shows that the step used the
    // scene's own.
    EXPECT_EQ(GetSceneCompletionTask().GetTaskManager(), &world->scene->GetTaskManager());
    EXPECT_LT(box.transform->GetPosition().y, 3.0f);
    // The ground's top is at y = 0.5 and a resting box would have its centre near 1, so a centre
    // above 0.5 has not sunk through.
    EXPECT_GT(box.transform->GetPosition().y, 0.5f); // resting on the ground, not through it
    DestroyBody(box);
    DestroyBody(ground);
    StepPhysics();
}

TEST(PhysicsKitGlue, StartUpMakesTheKitsObjectsWithTheEnginesValuesAndShutDownReleasesThem)
{
    ASSERT_NE(GetPhysicsWorld(), nullptr);
    ASSERT_NE(GetKitPhysics(), nullptr);
    const physicskit::TolerancesScale& scale = physicskit::GetTolerances(*GetKitPhysics());
    // These are the values the engine passes in at start-up. The cooking parameters below must
    // carry the same length scale.
    EXPECT_EQ(scale.length, 1.0f);
    EXPECT_EQ(scale.mass, 1000.0f);
    EXPECT_EQ(scale.speed, 10.0f);
    EXPECT_TRUE(physicskit::ExtensionsOpen());
    EXPECT_TRUE(physicskit::VehicleSdkOpen());
    ASSERT_NE(GetKitCooking(), nullptr);
    const physicskit::CookingParams& cooking = physicskit::GetCookingParams(*GetKitCooking());
    EXPECT_EQ(cooking.scale.length, 1.0f);
    EXPECT_EQ(cooking.skinWidth, 0.025f);
    EXPECT_EQ(cooking.areaTestEpsilon, 0.06f);
    EXPECT_EQ(cooking.meshSizePerformanceTradeOff, 0.55f);
    // Joined with or, so that any one of the three being set fails the check.
    EXPECT_FALSE(cooking.suppressRemapTable || cooking.buildAdjacency || cooking.preprocessMeshes);
    EXPECT_EQ(cooking.hint, 0u);

    DestroyPhysicsWorld();
    // The getters must return null after shut-down, not pointers to released objects.
    EXPECT_EQ(GetKitPhysics(), nullptr);
    EXPECT_EQ(GetKitCooking(), nullptr);
    EXPECT_FALSE(physicskit::ExtensionsOpen());
    EXPECT_FALSE(physicskit::VehicleSdkOpen());
    CreatePhysicsWorld();
    ASSERT_NE(GetPhysicsWorld(), nullptr);
    GetPhysicsManagerPtr()->AwakeAfterLoad(0);
}

TEST(PhysicsKitGlue, ExtensionsThatCannotOpenAreReportedAndPhysicsRunsOn)
{
    DestroyPhysicsWorld();
    {
        // Left open by someone else: the engine's start cannot open them again.
        NoErrors errors;
        HeapKitAllocator allocator;
        physicskit::Foundation* foundation = physicskit::CreateFoundation(physicskit::kKitVersion, allocator, errors);
        physicskit::Physics* physics = physicskit::CreatePhysics(physicskit::kKitVersion, foundation, {});
        ASSERT_NE(physics, nullptr);
        // The extensions are opened for this physics object and deliberately not closed. They stay
        // open even after the object and its foundation are released.
        ASSERT_TRUE(physicskit::InitExtensions(*physics));
        physicskit::ReleasePhysics(physics);
        physicskit::ReleaseFoundation(foundation);
    }
    {
        LogCapture capture;
        ModeRecorder modes;
        CreatePhysicsWorld();
        const std::vector<std::string> expected = {"The kit extensions are open already", "PxInitExtensions failed!"};
        EXPECT_EQ(capture.Messages(), expected);
        EXPECT_EQ(modes.Modes(), (std::vector<int>{kLogError, kLogSeriousError}));
        // Unlike a missing foundation, this failure is reported but not fatal: the world and the
        // kit's physics object exist all the same.
        EXPECT_NE(GetPhysicsWorld(), nullptr);
        EXPECT_NE(GetKitPhysics(), nullptr);
    }
    // The engine closes only what it opened.
    DestroyPhysicsWorld();
    EXPECT_TRUE(physicskit::ExtensionsOpen());
    // The test opened them and so has to close them. Otherwise the next start would fail to open
    // them once more.
    physicskit::CloseExtensions();
    CreatePhysicsWorld();
    ASSERT_NE(GetPhysicsWorld(), nullptr);
    EXPECT_TRUE(physicskit::ExtensionsOpen());
    GetPhysicsManagerPtr()->AwakeAfterLoad(0);
}

TEST(PhysicsKitGlue, TheSceneAndTheDefaultMaterialAreMadeByTheKitsPhysicsObject)
{
    // Made again, so that the material's start-up values show.
    DestroyPhysicsWorld();
    CreatePhysicsWorld();
    PhysicsWorld* world = GetPhysicsWorld();
    ASSERT_NE(world, nullptr);
    physicskit::Physics* physics = GetKitPhysics();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(world->scene->GetFlags(), uint32_t(physicskit::kSceneContinuousCollision));
    EXPECT_EQ(world->scene->GetGravity().y, -9.81f);
    EXPECT_EQ(world->scene->GetCpuDispatcher(), &GetPhysicsJobDispatcher());
    EXPECT_TRUE(world->scene->GetPairFilter());
    EXPECT_TRUE(world->scene->GetContinuousFilter());
    const physicskit::SceneDesc adaptive = MakeSceneDesc(true);
    EXPECT_EQ(adaptive.flags, 20u);

    // One material in total: the scene uses the physics object's default and makes no second one.
    ASSERT_EQ(physicskit::GetMaterialCount(*physics), 1u);
    physicskit::Material* material = physicskit::GetDefaultMaterial(*physics);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(&world->scene->DefaultMaterial(), material) << "the scene's actors take the kit's default";
    // Read before the manager's after-load, which replaces all three numbers. Checking both sides
    // shows that the change comes from that call.
    EXPECT_EQ(material->staticFriction, 1.0f);
    EXPECT_EQ(material->dynamicFriction, 1.0f);
    EXPECT_EQ(material->restitution, 0.01f);
    // The manager's after-load gives it the engine's values.
    GetPhysicsManagerPtr()->AwakeAfterLoad(0);
    EXPECT_EQ(material->staticFriction, 0.6f);
    EXPECT_EQ(material->dynamicFriction, 0.6f);
    EXPECT_EQ(material->restitution, 0.0f);

    // The cloth scene is the physics object's too, with the manager's gravity.
    GetPhysicsManagerPtr()->SetGravity(Vector3f(0, -2, 0));
    physicskit::ClothScene& cloth = GetClothScene();
    EXPECT_EQ(cloth.GetGravity().y, -2.0f);
    // A cloth scene left behind would carry the changed gravity into later tests.
    ReleaseClothScene(*world);
    GetPhysicsManagerPtr()->Reset();
}

// After a level's objects are gone, a scene left without actors is made
// again (what the kit kept for the last level is returned) and takes the
// manager's settings; a scene that still holds a collider is kept. Either
// way the trigger pairs are forgotten.
TEST(PhysicsKitGlue, ALevelUnloadThatLeavesNoActorsMakesTheSceneAgain)
{
    PhysicsWorld* world = GetPhysicsWorld();
    ASSERT_NE(world, nullptr);
    PhysicsManager& manager = *GetPhysicsManagerPtr();
    // Leaves traces the manager would not: a threshold of 7, a friction of 0.3 and one entry in
    // each trigger table. What survives the unload tells a kept scene from a new one.
    auto markTheScene = [&]
    {
        world->scene->SetBounceThreshold(7.0f);
        physicskit::GetDefaultMaterial(*GetKitPhysics())->staticFriction = 0.3f;
        world->otherTriggerPairs[ShapeKey(nullptr, nullptr)] = TriggerPairEntry();
        world->triggerStayPairs[ShapeKey(nullptr, nullptr)] = TriggerPairEntry();
    };

    PhysicsBox ground = MakeBox("Ground", Vector3f(0, 0, 0), Vector3f(10, 1, 10), false);
    markTheScene();
    // The engine's own signal for a finished unload is used, so the physics callback must be
    // registered for this to do anything.
    GetGlobalCallbacks().worldDestroyed.Invoke();
    EXPECT_EQ(world->scene->GetBounceThreshold(), 7.0f) << "a scene with a static collider is kept";
    EXPECT_TRUE(world->otherTriggerPairs.empty());
    EXPECT_TRUE(world->triggerStayPairs.empty());

    DestroyBody(ground);
    StepPhysics();
    // Static and dynamic actors are counted separately, and both must be gone for the scene to be
    // replaced.
    ASSERT_EQ(world->scene->GetActorCount(false) + world->scene->GetActorCount(true), 0);
    markTheScene();
    GetGlobalCallbacks().worldDestroyed.Invoke();
    // The 7 is gone, so the scene is a new one. The world object itself stays, which is why the
    // scene is read through it each time and not kept in a variable.
    EXPECT_EQ(world->scene->GetBounceThreshold(), manager.GetBounceThreshold());
    EXPECT_EQ(world->scene->GetGravity().y, manager.GetGravity().y);
    EXPECT_EQ(world->scene->GetFlags(), uint32_t(physicskit::kSceneContinuousCollision));
    EXPECT_EQ(world->scene->GetCpuDispatcher(), &GetPhysicsJobDispatcher());
    // The default material belongs to the physics object and not to the scene, so its value has to
    // be set again as well.
    EXPECT_EQ(physicskit::GetDefaultMaterial(*GetKitPhysics())->staticFriction, 0.6f);
    EXPECT_TRUE(world->otherTriggerPairs.empty());
    EXPECT_TRUE(world->triggerStayPairs.empty());

    // The new scene simulates what the next level brings.
    PhysicsBox falling = MakeBox("Falling", Vector3f(0, 5, 0), Vector3f(1, 1, 1), true);
    // The body must land in the new scene, where it is the only dynamic actor.
    EXPECT_EQ(world->scene->GetActorCount(true), 1);
    StepPhysics(5);
    EXPECT_LT(falling.transform->GetPosition().y, 5.0f);
    DestroyBody(falling);
    StepPhysics();
}

// The physics module the engine's slot holds is physics memory.
TEST(PhysicsKitGlue, ThePhysicsModuleIsAllocatedUnderThePhysicsLabel)
{
    RemovePhysicsModule();
    EXPECT_EQ(GetIPhysics(), nullptr);
    // Counted while no module is installed, so that the difference below is the module's own
    // memory.
    const size_t before = PhysicsLabelBytes();
    InstallPhysicsModule();
    ASSERT_NE(GetIPhysics(), nullptr);
    // The installed object derives from the interface and so takes at least its size.
    EXPECT_GE(PhysicsLabelBytes(), before + sizeof(IPhysics));
    RemovePhysicsModule();
    EXPECT_EQ(PhysicsLabelBytes(), before);
    // Other tests reach physics through this slot and need it filled again.
    InstallPhysicsModule();
}
