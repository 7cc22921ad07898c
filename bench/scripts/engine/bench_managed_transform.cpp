// 1,000,000 Transform.position reads and writes a run: a script's
//     Vector3 p = transform.position; p.x += 0.5f; p.y -= 0.25f; transform.position = p;
// over 1,000 transforms, 1,000 rounds (all in cache), and over 100,000
// transforms, 10 rounds (each wrapper and transform fetched from memory
// afresh), through the managed wrappers
// (KovexEngine.Transform's get/set_position, bound at build time: inline in
// the class's header, they call the native bodies directly, the vector in
// registers both ways), beside the same loop of direct native
// GetPosition/SetPosition calls on the same transforms. Half of the
// transforms sit under a rotated, scaled parent, so the world position goes
// through the parent's matrices on both sides. Each run starts from the same
// positions (reset outside the timing) and must end on the positions a
// reference run of the native loop left, bit for bit.
//
// The goal is 0.95x native; measured about 0.94x at 1,000 transforms and
// 0.87x at 100,000 (0.78x and 0.75x through the cells). Both sides run
// the same native bodies; what is left is the layer itself. Per read and
// write, one call more (the binding, which checks the receiver: the
// wrapper's cached object and its class beside it, then jumps to or calls
// the transform's method), about 1 ns a pair. At 100,000 transforms the
// wrapper is a cache line of its own, read before the transform it leads
// to: the load of its cached object holds about three quarters of the
// getter binding's samples.
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "bench/support/RatioReporter.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/engine/Transform.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kReadsAndWrites = 1000000;
constexpr int kFewTransforms = 1000;
constexpr int kManyTransforms = 100000;

struct Scene
{
    int rounds = 0; // rounds * native.size() = kReadsAndWrites
    ::Transform* parent = nullptr;
    std::vector<::Transform*> native;
    std::vector<KovexEngine::Transform*> managed;
    std::vector<Vector3f> start;    // local positions: a world position set back is not bit-exact
    std::vector<Vector3f> expected; // after one run of the native loop
};
Scene* g_FewTransforms = nullptr;
Scene* g_ManyTransforms = nullptr;

// An active game object with a reset Transform, awake, as the engine makes
// one from code.
::Transform* MakeTransform(const char* name)
{
    Kovex::GameObject* gameObject = dynamic_cast<Kovex::GameObject*>(
        Object::Produce(kClassGameObject, 0, MemLabel::BaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    auto* transform =
        dynamic_cast<::Transform*>(Object::Produce(kClassTransform, 0, MemLabel::BaseObject, kCreateObjectDefault));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    gameObject->AwakeAfterLoad(0);
    gameObject->Activate();
    return transform;
}

void StartRuntime()
{
    Thread::SetMainThreadID();
    InitializeObjectModel(EngineClassListHooks());
    KovexEngine::RegisterKovexEngineAssembly();
    const char* argv[] = {""};
    InitializeZarvik("", "", 1, argv);
    PublishObjectScripting();
    auto* manager =
        static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    manager->GetAssemblyNames().push_back(EngineString("KovexEngine.dll"));
    manager->AwakeFromLoad(0);
}

void NativeLoop(const std::vector<::Transform*>& transforms, int rounds)
{
    for (int round = 0; round < rounds; ++round)
        for (::Transform* transform : transforms)
        {
            Vector3f p = transform->GetPosition();
            p.x += 0.5f;
            p.y -= 0.25f;
            transform->SetPosition(p);
        }
}

void ManagedLoop(const std::vector<KovexEngine::Transform*>& transforms, int rounds)
{
    for (int round = 0; round < rounds; ++round)
        for (KovexEngine::Transform* transform : transforms)
        {
            KovexEngine::Vector3 p = KovexEngine::Transform_get_position(transform, nullptr);
            p.x += 0.5f;
            p.y -= 0.25f;
            KovexEngine::Transform_set_position(transform, p, nullptr);
        }
}

void ResetPositions(const Scene& scene)
{
    for (size_t i = 0; i < scene.native.size(); ++i)
        scene.native[i]->SetLocalPosition(scene.start[i]);
}

Scene* MakeScene(int transforms)
{
    auto* scene = new Scene();
    scene->rounds = kReadsAndWrites / transforms;
    scene->parent = MakeTransform("Parent");
    scene->parent->SetLocalTRS(Vector3f(1.0f, -2.0f, 0.5f), Quaternionf(0.2f, 0.1f, -0.3f, 0.927f),
                               Vector3f(1.5f, 0.75f, 2.0f));
    for (int i = 0; i < transforms; ++i)
    {
        ::Transform* transform = MakeTransform("Moved");
        if (i % 2 == 1)
            transform->SetParent(scene->parent, kLocalPositionStays | kDisableTransformMessage);
        transform->SetLocalPosition(Vector3f(0.01f * i, -0.02f * i, 0.5f));
        scene->native.push_back(transform);
        scene->managed.push_back(reinterpret_cast<KovexEngine::Transform*>(GetOrCreateScriptingWrapper(transform)));
        scene->start.push_back(transform->GetLocalPosition());
    }
    NativeLoop(scene->native, scene->rounds);
    for (::Transform* transform : scene->native)
        scene->expected.push_back(transform->GetPosition());
    ResetPositions(*scene);
    return scene;
}

// Empty when every transform is where the reference run left it.
std::string CompareWithReference(const Scene& scene)
{
    for (size_t i = 0; i < scene.native.size(); ++i)
    {
        const Vector3f p = scene.native[i]->GetPosition();
        const Vector3f& e = scene.expected[i];
        if (!(p.x == e.x && p.y == e.y && p.z == e.z))
        {
            char text[160];
            std::snprintf(text, sizeof(text), "transform %zu ends at (%g, %g, %g), the reference at (%g, %g, %g)", i,
                          double(p.x), double(p.y), double(p.z), double(e.x), double(e.y), double(e.z));
            return text;
        }
    }
    return std::string();
}

// The scene of the benchmark's argument: the number of transforms.
template <class Loop>
void Run(benchmark::State& state, Loop loop)
{
    Scene& scene = state.range(0) == kFewTransforms ? *g_FewTransforms : *g_ManyTransforms;
    std::string error;
    for (auto _ : state)
    {
        state.PauseTiming();
        ResetPositions(scene);
        state.ResumeTiming();
        loop(scene);
        benchmark::ClobberMemory();
        state.PauseTiming();
        if (error.empty())
            error = CompareWithReference(scene);
        state.ResumeTiming();
    }
    if (!error.empty())
        state.SkipWithError(error.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kReadsAndWrites);
}

void PositionManaged(benchmark::State& state)
{
    Run(state, [](Scene& scene) { ManagedLoop(scene.managed, scene.rounds); });
}
void PositionNative(benchmark::State& state)
{
    Run(state, [](Scene& scene) { NativeLoop(scene.native, scene.rounds); });
}
}

BENCHMARK(PositionManaged)
    ->Name("TransformPosition/ours")
    ->Arg(kFewTransforms)
    ->Arg(kManyTransforms)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PositionNative)
    ->Name("TransformPosition/native")
    ->Arg(kFewTransforms)
    ->Arg(kManyTransforms)
    ->Unit(benchmark::kMillisecond);

// The runtime starts once around all runs; interleaved repetitions let a
// busy spell of the shared machine weigh on both sides alike.
int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    StartRuntime();
    g_FewTransforms = MakeScene(kFewTransforms);
    g_ManyTransforms = MakeScene(kManyTransforms);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    CleanupObjectModel();
    delete g_FewTransforms;
    delete g_ManyTransforms;
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
