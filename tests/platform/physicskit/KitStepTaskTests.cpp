// A scene's step as a task: handed to the dispatcher, holding the caller's
// completion task until it has run, its results fetched afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/physicskit/Cloth.h"
#include "platform/physicskit/PhysicsKit.h"
#include "platform/physicskit/Tasks.h"

namespace {
using namespace physicskit;

// Keeps the tasks it is given until the test runs them.
class QueueingDispatcher : public CpuDispatcher {
public:
    // Only the address is kept, so a task has to stay alive until RunFirst has taken it out.
    void SubmitTask(BaseTask& task) override { queued.push_back(&task); }
    uint32_t GetWorkerCount() const override { return 0; }
    // Takes the task off the queue before running it, because finishing a step may submit its
    // completion into the same vector. The queue must not be empty.
    void RunFirst() {
        BaseTask* task = queued.front();
        queued.erase(queued.begin());
        task->Run();
        task->Release();
    }
    std::vector<BaseTask*> queued;
};

// Runs each task on a thread of its own; tasks made ready on those threads
// are submitted from them.
class ThreadDispatcher : public CpuDispatcher {
public:
    // A std::thread destroyed while still joinable ends the program, so the threads are joined
    // first.
    ~ThreadDispatcher() override { JoinAll(); }
    // Locked because a worker thread may submit too. The thread holds the task by reference, so
    // the task has to outlive it.
    void SubmitTask(BaseTask& task) override {
        std::lock_guard<std::mutex> lock(mutex);
        threads.emplace_back([&task] {
            task.Run();
            task.Release();
        });
    }
    uint32_t GetWorkerCount() const override { return 1; }
    // Swaps the list out under the lock and joins without it: a running thread may need the mutex
    // to submit a follow-up, and joining under the lock would then deadlock. Threads added
    // meanwhile wait for the next call.
    void JoinAll() {
        std::vector<std::thread> started;
        {
            std::lock_guard<std::mutex> lock(mutex);
            started.swap(threads);
        }
        for (std::thread& thread : started) thread.join();
    }
    std::mutex mutex;
    std::vector<std::thread> threads;
};

class Completion : public LightCpuTask {
public:
    void Run() override { done.store(true, std::memory_order_release); }
    const char* GetName() const override { return "test completion"; }
    // Atomic because a worker may set it while the test's thread reads it.
    std::atomic<bool> done{false};
};

// A dynamic box resting on a static one: the step reports their contact.
struct TouchingBoxes {
    // The ground's top is at y = 0.5 and the box's underside at 0.95 - 0.5 = 0.45, so they overlap
    // by 0.05 and touch in the very first step.
    explicit TouchingBoxes(Scene& scene)
        : ground(scene.CreateStatic({})), box(scene.CreateDynamic({{0, 0.95f, 0}, {}})) {
        ground->CreateShape(Geometry::Box({5, 0.5f, 5}));
        box->CreateShape(Geometry::Box({0.5f, 0.5f, 0.5f}));
        for (Shape* shape : {ground->GetShapes()[0].get(), box->GetShapes()[0].get()})
            shape->SetSimulationFilter({1, 0, 0, 0});
        scene.AddActor(*ground);
        scene.AddActor(*box);
    }
    std::unique_ptr<Actor> ground, box;
};
}  // namespace

TEST(KitStepTask, TheStepWaitsForTheDispatcherAndHoldsTheCompletionUntilItHasRun) {
    Scene scene;
    QueueingDispatcher dispatcher;
    scene.SetCpuDispatcher(&dispatcher);
    TouchingBoxes boxes(scene);
    Completion completion;
    // Gives the completion one reference that belongs to the caller. It cannot become ready until
    // RemoveReference drops it.
    completion.SetContinuation(scene.GetTaskManager(), nullptr);

    scene.Simulate(0.02f, &completion);
    ASSERT_EQ(dispatcher.queued.size(), 1u);
    EXPECT_STREQ(dispatcher.queued[0]->GetName(), "Simulation Step");
    // One reference is the caller's, the other is held by the queued step.
    EXPECT_EQ(completion.GetReference(), 2);
    // False means do not wait: the step is still in the queue, so there is nothing to fetch.
    EXPECT_FALSE(scene.FetchResults(false));

    completion.RemoveReference();  // the caller's
    EXPECT_EQ(dispatcher.queued.size(), 1u);
    EXPECT_FALSE(completion.done);

    dispatcher.RunFirst();  // the step: it lets go of the completion, which becomes ready
    ASSERT_EQ(dispatcher.queued.size(), 1u);
    EXPECT_EQ(dispatcher.queued[0], &completion);
    EXPECT_FALSE(completion.done);
    // The results depend on the step alone and can be fetched while the completion is still
    // queued.
    EXPECT_TRUE(scene.FetchResults(false));
    EXPECT_EQ(scene.GetContactPairs().size(), 1u);

    dispatcher.RunFirst();
    EXPECT_TRUE(completion.done);
    EXPECT_EQ(completion.GetReference(), 0);
}

TEST(KitStepTask, WithoutADispatcherTheStepRunsAtOnceAndTheCompletionWhenTheCallerLetsGo) {
    Scene scene;
    TouchingBoxes boxes(scene);
    Completion completion;
    completion.SetContinuation(scene.GetTaskManager(), nullptr);
    scene.Simulate(0.02f, &completion);
    // The step ran inside Simulate and already dropped its reference; the caller's is the one
    // left. Dropping that runs the completion before RemoveReference returns.
    EXPECT_FALSE(completion.done);
    EXPECT_EQ(completion.GetReference(), 1);
    completion.RemoveReference();
    EXPECT_TRUE(completion.done);
    EXPECT_TRUE(scene.FetchResults(false));
    EXPECT_EQ(scene.GetContactPairs().size(), 1u);
}

TEST(KitStepTask, AStepOnAnotherThreadIsFetchedWhenItEnds) {
    // Declared before the scene so that it is destroyed after it, as the scene keeps a pointer to
    // it.
    ThreadDispatcher dispatcher;
    Scene scene;
    scene.SetCpuDispatcher(&dispatcher);
    TouchingBoxes boxes(scene);
    for (int step = 0; step < 3; ++step) {
        Completion completion;
        completion.SetContinuation(scene.GetTaskManager(), nullptr);
        scene.Simulate(0.02f, &completion);
        completion.RemoveReference();
        // True waits for the step on the other thread.
        EXPECT_TRUE(scene.FetchResults(true));
        EXPECT_EQ(scene.GetContactPairs().size(), 1u);
        // The step's thread submits the completion before it ends.
        dispatcher.JoinAll();
        // The first call may swap out only the step's thread, which adds the completion's thread
        // before it ends; the second call joins that one. The completion is local to the round, so
        // both must be over by then.
        dispatcher.JoinAll();
        EXPECT_TRUE(completion.done);
    }
}

TEST(KitStepTask, AClothStepOfNoTimeStillMakesItsCompletionReady) {
    ClothScene scene;
    QueueingDispatcher dispatcher;
    scene.SetCpuDispatcher(&dispatcher);
    Completion completion;
    completion.SetContinuation(scene.GetTaskManager(), nullptr);
    scene.Simulate(0.0f, &completion);
    // A step of zero seconds queues no work and keeps no hold on the completion, so the caller's
    // reference alone decides when it is ready.
    EXPECT_TRUE(dispatcher.queued.empty());
    completion.RemoveReference();
    ASSERT_EQ(dispatcher.queued.size(), 1u);
    dispatcher.RunFirst();
    EXPECT_TRUE(completion.done);

    // The count fell to zero when the completion ran, so it needs a new reference before reuse,
    // and done is reset by hand.
    completion.SetContinuation(scene.GetTaskManager(), nullptr);
    completion.done = false;
    scene.Simulate(0.02f, &completion);
    completion.RemoveReference();
    ASSERT_EQ(dispatcher.queued.size(), 1u);
    // This is the cloth step; the completion is queued behind it and run by the second RunFirst.
    dispatcher.RunFirst();
    EXPECT_TRUE(scene.FetchResults(false));
    ASSERT_EQ(dispatcher.queued.size(), 1u);
    dispatcher.RunFirst();
    EXPECT_TRUE(completion.done);
}
