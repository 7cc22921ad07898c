// A frame of legacy animation: 500 hierarchies of 30 bones (a root with six
// chains of five), each with an Animation playing one looping clip that
// moves and turns every bone; the animation manager advances them all and
// the blended poses are written to the transforms. Beside it, the same
// curves evaluated with the curve evaluator at the same wrapped time and
// written to a second, identical set of transforms. After each side's run
// the poses its last timed frame left are compared with the other side's
// at the same clip time, made once on a fresh scene: both sets must hold the
// same local poses.
//
// Where a frame goes, on one core: both sides evaluate the same 30,000 curves
// and normalise the same 15,000 rotations, and each evaluation is a chain of
// dependent steps (the cached segment's cubic, the sample returned through
// the stack, a square root and a division, the write). The direct loop also
// announces every write to the bone's descendants, about 250 instructions a
// bone that the processor runs beside those chains; the component writes
// without announcing and announces once per animated subtree, about 30% fewer
// instructions in all (callgrind: 275 against 387 a bone). When it sampled
// and wrote one binding after the other, each binding's chain waited behind
// the last one's division and out-of-line write, and it ran at 0.93x (815 us
// against 754, medians of five runs). It now takes every sample of a sole
// state first and then writes them, so the evaluations overlap: 1.4x (544 us
// against 756). Of its time the writes with their change tests take a
// quarter, the subtree announcements a fifth, the evaluation and its loop the
// rest.
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationRegistration.h"
#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Animation/LegacyAnimationClock.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "tests/support/Animation/SkeletonScene.h"
#include "bench/support/RatioReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kHierarchies = 500;
constexpr double kFrame = 1.0 / 60.0;
constexpr double kClipLength = 2.0;

double g_Now = 0;
double Now()
{
    return g_Now;
}

using namespace skeleton_scene;

// The clip every skeleton plays.
AnimationClip* MakeClip()
{
    return MakeSkeletonClip("Dance", 0, 5);
}

struct Scene
{
    AnimationClip* clip = MakeClip();
    std::vector<Skeleton*> skeletons;
    std::vector<Animation*> animations;

    explicit Scene(bool animated)
    {
        for (int i = 0; i < kHierarchies; ++i)
        {
            skeletons.push_back(new Skeleton(i));
            if (!animated)
                continue;
            auto* animation = dynamic_cast<Animation*>(
                Object::Produce(kClassAnimation, 0, MemLabel::BaseObject, kCreateObjectDefault));
            skeletons.back()->root->GetGameObject().AddComponentInternal(animation);
            animation->SetClips({clip});
            animation->Play("Dance", kPlayStopSameLayer);
            animations.push_back(animation);
        }
    }
    ~Scene()
    {
        for (Skeleton* skeleton : skeletons)
            delete skeleton;
        DestroySingleObject(clip);
    }
};

// The peer: evaluate each curve at the wrapped time and set the transform.
void EvaluateDirectly(Scene& scene, double time)
{
    AnimationClip& clip = *scene.clip;
    const float t = WrapAnimationTime(0.0f, float(kClipLength), kWrapModeLoop, time);
    for (Skeleton* skeleton : scene.skeletons)
        for (int b = 0; b < kBones; ++b)
        {
            Transform& bone = *skeleton->bones[size_t(b)].transform;
            bone.SetLocalPosition(clip.GetPositionCurves()[size_t(b)].curve.Evaluate(t));
            bone.SetLocalRotation(Normalize(clip.GetRotationCurves()[size_t(b)].curve.Evaluate(t)));
        }
}

// Empty when both scenes hold the same local poses.
std::string ComparePoses(const Scene& ours, const Scene& peer)
{
    for (size_t s = 0; s < ours.skeletons.size(); ++s)
        for (int b = 0; b < kBones; ++b)
        {
            const Transform& a = *ours.skeletons[s]->bones[size_t(b)].transform;
            const Transform& p = *peer.skeletons[s]->bones[size_t(b)].transform;
            const Vector3f dp = a.GetLocalPosition() - p.GetLocalPosition();
            const Quaternionf qa = a.GetLocalRotation(), qp = p.GetLocalRotation();
            const float dot = std::fabs(qa.x * qp.x + qa.y * qp.y + qa.z * qp.z + qa.w * qp.w);
            if (Magnitude(dp) > 1e-4f || dot < 1.0f - 1e-5f)
            {
                char text[160];
                std::snprintf(text, sizeof(text), "skeleton %zu bone %d: pose differs (position off by %g)", s, b,
                              double(Magnitude(dp)));
                return text;
            }
        }
    return std::string();
}

// Empty when the state's clip time lies in the clip and is the frame clock's
// on the loop. The state's float steps drift from the clock by about 1e-9 s
// a frame, so a sixteenth of a frame holds for a million frames; a step
// lost, repeated or wrapped wrongly is off by a frame or more.
std::string CompareClipTime(const AnimationState& state, double now)
{
    const double clipTime = state.GetWrappedTime();
    const double apart = std::fmod(std::fabs(clipTime - std::fmod(now, kClipLength)), kClipLength);
    if (clipTime >= 0 && clipTime <= kClipLength && std::min(apart, kClipLength - apart) <= kFrame / 16)
        return std::string();
    char text[160];
    std::snprintf(text, sizeof(text), "clip time %.9g after %.9g s of frames", clipTime, now);
    return text;
}

// The scene's components are all on the manager's update list.
void StepOurs()
{
    g_Now += kFrame;
    GetAnimationManager()->UpdateList(false, g_Now);
}

void BM_LegacyAnimation_Ours(benchmark::State& state)
{
    g_Now = 0;
    Scene scene(true);
    for (auto _ : state)
    {
        StepOurs();
        benchmark::ClobberMemory();
    }
    // At the clip time the states sampled: their float sum of the steps and
    // the unwrapped time may round apart at the loop's end, one reaching the
    // clip's end and the other its start. That time is the clock's, checked
    // first.
    const AnimationState& dance = *scene.animations[0]->GetState("Dance");
    Scene peer(false);
    EvaluateDirectly(peer, dance.GetWrappedTime());
    std::string error = CompareClipTime(dance, g_Now);
    if (error.empty())
        error = ComparePoses(scene, peer);
    if (!error.empty())
        state.SkipWithError(error.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kHierarchies * kBones);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LegacyAnimation_Direct(benchmark::State& state)
{
    double time = 0;
    Scene scene(false);
    for (auto _ : state)
    {
        time += kFrame;
        EvaluateDirectly(scene, time);
        benchmark::ClobberMemory();
    }
    // The components on a fresh scene, set to the same time and sampled: a
    // state set to a time wraps it as the loop above does (a step onto the
    // clip's end would wrap it to the start).
    g_Now = 0;
    Scene ours(true);
    for (Animation* animation : ours.animations)
    {
        animation->GetState("Dance")->SetTime(time);
        animation->Sample();
    }
    const std::string error = ComparePoses(ours, scene);
    if (!error.empty())
        state.SkipWithError(error.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kHierarchies * kBones);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_LegacyAnimation_Ours)->Name("Frame/ours/500x30")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyAnimation_Direct)->Name("Frame/direct/500x30")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    Thread::SetMainThreadID();
    InitializeModuleLifecycle(GetModuleLifecycleCallbacks());
    GetModuleLifecycleCallbacks().create.Invoke();
    ObjectModelStartupHooks hooks = EngineClassListHooks();
    hooks.registerClasses = &RegisterAnimationClasses;
    InitializeObjectModel(hooks);
    SetLegacyAnimationTimeSource(&Now);
    const bool passed = RunBenchmarksInterleavedWithRatios(argc, argv);
    SetLegacyAnimationTimeSource(nullptr);
    CleanupObjectModel();
    GetModuleLifecycleCallbacks().cleanup.Invoke();
    return passed ? 0 : 1;
}
