// 1,000 boxes dropped onto a plane and stepped 600 times at 50 Hz: through
// the engine (a Rigidbody and a BoxCollider per GameObject, stepped by the
// manager's fixed-step hook, which queues the pair records, writes poses
// back to the Transforms and dispatches messages) beside the same bodies in
// a plain Bullet world with the same material, damping and sleep values.
// The boxes drop in two layers, so half of them land on another box. Both
// sides must end with every box at rest where its placement puts it: a box
// of the lower layer on the plane, one of the upper on the box below it,
// each within a few centimetres of where it was dropped over the plane;
// the run checks it and prints the ratio. The target is at least 0.8.
//
// Where the time goes, pinned to one core (medians of 27 runs, CPU time): the
// plain world takes 430 ms, ours 474 ms, a printed ratio of 0.91 (ours took 482
// ms, 0.89, while the kit kept each remembered pair in a node of its own). A
// profile of ours puts 91% of it in Bullet's own step, the same calls the plain
// world makes (1711 samples against its 1658). The engine's extra outside that
// step is about 36 ms: the kit's pair recording after each step (16 ms: a walk
// over Bullet's manifolds and over every pair it remembers, sleeping ones
// included, to find the pairs that stopped touching; 24 ms with a node per
// pair), the write-back of the awake bodies' poses to their Transforms (12 ms:
// each pose read back from its body and set with its change messages), the
// sleep test of every body before that (4.5 ms) and the queueing of pairs and
// dispatch (3 ms). Resolving each point's shape once per manifold instead of
// per point was tried and made no difference. Short of 0.95, what bounds the
// ratio is that work per pair and per awake body: the step Bullet does is
// already the plain world's.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsRegistration.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Player/TimeManager.h"
#include "bench/support/RatioReporter.h"

namespace
{
constexpr int kBoxCount = 1000;
constexpr int kColumns = 25; // 500 boxes a layer: 25 x 20 at 2 m spacing
constexpr int kStepCount = 600;
constexpr float kStep = 0.02f;
// What the engine's manager gives every body and the kit's default material.
constexpr float kFriction = 0.6f;
constexpr float kAngularDamping = 0.05f;
constexpr float kSleepThreshold = 0.005f;

struct BoxPlacement
{
    btVector3 position;
    btVector3 halfExtents;
    bool dynamic;
};

std::vector<BoxPlacement> MakeScene()
{
    std::vector<BoxPlacement> boxes = {{btVector3(0, -0.5f, 0), btVector3(60, 0.5f, 60), false}};
    for (int i = 0; i < kBoxCount; ++i)
    {
        const int layer = i / (kBoxCount / 2);
        const int cell = i % (kBoxCount / 2);
        const float x = -24.0f + 2.0f * float(cell % kColumns);
        const float z = -19.0f + 2.0f * float(cell / kColumns);
        boxes.push_back(
            {btVector3(x, 1.5f + 2.5f * float(layer) + 0.1f * float(cell % 7), z), btVector3(0.5f, 0.5f, 0.5f), true});
    }
    return boxes;
}

// Every box rests on the plane (0.5) or on the box below (1.5).
struct Outcome
{
    double sumOfHeights = 0;
    int resting = 0;
    // Dynamic boxes (0 the first placed) not at rest where their placement
    // puts them, and the farthest any ended from below its drop point.
    std::vector<int> misplaced;
    float drift = 0;
};

// How far a box may end from below its drop point, across the plane.
constexpr float kMostDrift = 0.1f;

// Dynamic box i of the scene, at rest at position with speed.
void Count(Outcome& outcome, int i, const btVector3& dropped, const btVector3& position, float speed)
{
    const float height = float(position.y());
    outcome.sumOfHeights += height;
    const bool onPlane = std::fabs(height - 0.5f) < 0.05f, onBox = std::fabs(height - 1.5f) < 0.05f;
    if ((onPlane || onBox) && speed < 0.05f)
        ++outcome.resting;
    // The lower layer on the plane, the upper on the box below.
    const float expected = i < kBoxCount / 2 ? 0.5f : 1.5f;
    const float drift = std::hypot(float(position.x() - dropped.x()), float(position.z() - dropped.z()));
    outcome.drift = std::max(outcome.drift, drift);
    if (std::fabs(height - expected) >= 0.05f || speed >= 0.05f || drift > kMostDrift)
        outcome.misplaced.push_back(i);
}

Outcome g_Engine, g_Plain;

template <class T>
T* Produce(int classID)
{
    return dynamic_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
}

struct EngineBox
{
    Kovex::GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;
};

EngineBox MakeEngineBox(const BoxPlacement& box)
{
    EngineBox made;
    made.gameObject = Produce<Kovex::GameObject>(kClassGameObject);
    made.gameObject->Reset();
    auto* transform = Produce<Transform>(kClassTransform);
    transform->Reset();
    made.gameObject->AddComponentInternal(transform);
    transform->SetPositionAndRotation(Vector3f(box.position.x(), box.position.y(), box.position.z()),
                                      Quaternionf::identity());
    if (box.dynamic)
    {
        made.rigidbody = Produce<Rigidbody>(kClassRigidbody);
        made.rigidbody->Reset();
        made.gameObject->AddComponentInternal(made.rigidbody);
    }
    auto* collider = Produce<BoxCollider>(kClassBoxCollider);
    collider->Reset();
    const btVector3 size = box.halfExtents * 2;
    collider->SetSize(Vector3f(size.x(), size.y(), size.z()));
    made.gameObject->AddComponentInternal(collider);
    made.gameObject->AwakeAfterLoad(0);
    made.gameObject->Activate();
    return made;
}

void DestroyEngineBox(EngineBox& box)
{
    Kovex::GameObject* gameObject = box.gameObject;
    for (int i = gameObject->GetComponentCount() - 1; i >= 0; --i)
    {
        Kovex::Component& component = gameObject->GetComponentAtIndex(i);
        if (component.GetClassID() != kClassTransform)
            component.Deactivate(1);
    }
    dynamic_array<Kovex::ComponentPair> components = gameObject->GetComponentContainer();
    gameObject->GetComponentContainerInternal().clear();
    for (size_t i = 0; i < components.size(); ++i)
    {
        components[i].component->SetGameObjectInternal(nullptr);
        DestroySingleObject(components[i].component);
    }
    DestroySingleObject(gameObject);
}

void Boxes3D_Ours(benchmark::State& state)
{
    const std::vector<BoxPlacement> scene = MakeScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<EngineBox> boxes;
        for (const BoxPlacement& box : scene)
            boxes.push_back(MakeEngineBox(box));
        GetTimeManager()->SetFixedDeltaTime(kStep);
        state.ResumeTiming();
        for (int step = 0; step < kStepCount; ++step)
            CallPlayerLoopHook(kPhysicsSimulateHook);
        state.PauseTiming();
        g_Engine = Outcome();
        for (size_t b = 0; b < boxes.size(); ++b)
            if (boxes[b].rigidbody != nullptr)
            {
                const Vector3f p = boxes[b].rigidbody->GetPosition();
                Count(g_Engine, int(b) - 1, scene[b].position, btVector3(p.x, p.y, p.z),
                      Magnitude(boxes[b].rigidbody->GetVelocity()));
            }
        for (EngineBox& box : boxes)
            DestroyEngineBox(box);
        CallPlayerLoopHook(kPhysicsSimulateHook); // drops the pairs of the destroyed colliders
        state.ResumeTiming();
    }
}

void Boxes3D_Bullet(benchmark::State& state)
{
    const std::vector<BoxPlacement> scene = MakeScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, -9.81f, 0));
        // The solver settings the engine's scene steps with: its default
        // iteration count and bounce threshold (the averaging of frictions
        // is Bullet's process-wide callback, which the engine's scene set).
        world.getSolverInfo().m_numIterations = 6;
        world.getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
        std::vector<std::unique_ptr<btBoxShape>> shapes;
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        const float sleepSpeed = std::sqrt(2.0f * kSleepThreshold);
        for (const BoxPlacement& box : scene)
        {
            shapes.push_back(std::make_unique<btBoxShape>(box.halfExtents));
            const float mass = box.dynamic ? 1.0f : 0.0f;
            btVector3 inertia(0, 0, 0);
            if (box.dynamic)
                shapes.back()->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes.back().get(), inertia);
            info.m_startWorldTransform.setIdentity();
            info.m_startWorldTransform.setOrigin(box.position);
            info.m_friction = kFriction;
            info.m_restitution = 0;
            // The kit hands Bullet the share of speed a drag coefficient loses
            // in a second, not the coefficient itself.
            info.m_angularDamping = 1.0f - std::exp(-kAngularDamping);
            info.m_linearSleepingThreshold = sleepSpeed;
            info.m_angularSleepingThreshold = sleepSpeed;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(bodies.back().get());
        }
        state.ResumeTiming();
        for (int step = 0; step < kStepCount; ++step)
            world.stepSimulation(kStep, 0, kStep);
        state.PauseTiming();
        g_Plain = Outcome();
        for (size_t b = 0; b < bodies.size(); ++b)
            if (bodies[b]->getInvMass() > 0)
                Count(g_Plain, int(b) - 1, scene[b].position, bodies[b]->getWorldTransform().getOrigin(),
                      float(bodies[b]->getLinearVelocity().length()));
        for (const auto& body : bodies)
            world.removeRigidBody(body.get());
        state.ResumeTiming();
    }
}

void EnterBenchClasses3D()
{
    RegisterMeshClasses();
    RegisterPhysicsClasses();
}
} // namespace

BENCHMARK(Boxes3D_Ours)->Name("Boxes3D/ours")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(Boxes3D_Bullet)->Name("Boxes3D/bullet")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Thread::SetMainThreadID();
    InitializeModuleLifecycle(GetModuleLifecycleCallbacks());
    GetModuleLifecycleCallbacks().create.Invoke();
    ObjectModelStartupHooks hooks = EngineClassListHooks();
    hooks.registerClasses = &EnterBenchClasses3D;
    hooks.registerMessages = &RegisterPhysicsMessages;
    InitializeObjectModel(hooks);
    auto* time = Produce<TimeManager>(kClassTimeManager);
    time->Reset();
    GetGlobalManagerContext().managers[kTimeManager] = time;
    auto* manager = Produce<PhysicsManager>(kClassPhysicsManager);
    manager->Reset();
    GetGlobalManagerContext().managers[kPhysicsManager] = manager;
    manager->AwakeAfterLoad(0);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool same = g_Engine.resting == kBoxCount && g_Plain.resting == kBoxCount &&
                      std::fabs(g_Engine.sumOfHeights - g_Plain.sumOfHeights) < 0.01 * g_Plain.sumOfHeights &&
                      g_Engine.misplaced.empty() && g_Plain.misplaced.empty();
    std::printf("same work: %s (boxes at rest %d engine, %d plain; sum of heights %.3f engine, %.3f plain; "
                "not where their placement puts them %zu engine, %zu plain, first %d and %d; farthest drift "
                "%.4f and %.4f m)\n",
                same ? "yes" : "NO", g_Engine.resting, g_Plain.resting, g_Engine.sumOfHeights, g_Plain.sumOfHeights,
                g_Engine.misplaced.size(), g_Plain.misplaced.size(),
                g_Engine.misplaced.empty() ? -1 : g_Engine.misplaced[0],
                g_Plain.misplaced.empty() ? -1 : g_Plain.misplaced[0], double(g_Engine.drift), double(g_Plain.drift));

    GetGlobalManagerContext().managers[kPhysicsManager] = nullptr;
    DestroySingleObject(manager);
    GetGlobalManagerContext().managers[kTimeManager] = nullptr;
    DestroySingleObject(time);
    CleanupObjectModel();
    GetModuleLifecycleCallbacks().cleanup.Invoke();
    benchmark::Shutdown();
    return same && !reporter.Failed() ? 0 : 1;
}
