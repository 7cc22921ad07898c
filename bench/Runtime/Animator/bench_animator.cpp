// A frame of Animators: 200 (and 2,000) hierarchies of 30 bones (a root
// with six chains of five), each with an Animator playing a two-clip blend (weights 0.6 and
// 0.4) through a mixer; the director advances the graphs, evaluates them in
// job batches and writes the poses back. Beside it, legacy Animation
// components playing the same clips with the same weights on an identical
// set of hierarchies. After each side's run the poses its last timed frame
// left are compared with the other side's at the same time, made once on a
// fresh scene advanced in one step: both sets must hold the same poses.
//
// Where it stands (one core of a machine that other builds kept loaded,
// three runs each, alternating with the code before the temporary records
// moved to the thread's scratch and the write-back loaded its transforms
// ahead): at 2,000 the median is 0.71x the legacy components' throughput
// (0.63x to 0.76x; 0.52x before, 0.36x to 0.64x), at 200 1.04x (0.91x to
// 1.06x; 1.08x before). At 200 the scene fits the cache and the
// evaluation's own work bounds the frame (the curve sampling, the mixer's
// blend and the sample maps). At 2,000 it is the memory: the scene is far
// larger than the last-level cache, so each Animator's state comes from
// memory every frame. Counted in a simulated 8 MB last-level cache, a frame
// fetched about 465 lines of 64 bytes per Animator before these changes
// against about 170 per legacy component: the write-back's walk of the
// transform curves, the transforms and the announcement of their changes
// (about 115; the legacy components' writes and announcement about 85), the
// clip playables' key caches and sample buffers (about 150: a key cache
// keeps five floats for each streamed curve, 4.2 KB for this clip), the
// sample maps and value arrays and the playables, the Animator and its
// binding records (the rest). Closing it takes a smaller state per
// Animator, not another order of the phases.
#include "Runtime/Animation/AnimationClipPlayable.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationRegistration.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Animation/LegacyAnimationClock.h"
#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Kinetra/Blob/BlobTransferViews.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "tests/support/Animation/SkeletonScene.h"
#include "bench/support/RatioReporter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// A power of two, so that clip times add up exactly on both sides.
constexpr double kFrame = 1.0 / 64.0;
constexpr float kWeightA = 0.6f;
constexpr float kWeightB = 0.4f;

double g_Now = 0;
// Set when a run's poses differ, so that the program fails (the reporter
// alone would only mark the run).
bool g_PosesDiffered = false;
double Now()
{
    return g_Now;
}

uint32_t PathHash(const std::string& path)
{
    return CRC32End(CRC32Update(CRC32Begin(), path.data(), path.size()));
}

using namespace skeleton_scene;

// One cubic piece per key of a curve component, as the legacy curve
// evaluates it: the streamed form of the compiled clip.
struct StreamedKey
{
    uint32_t curve;
    float a, b, c, d;
};

template <class T>
void AddPieces(const AnimationCurveTpl<T>& curve, int components, uint32_t firstCurve,
               std::map<float, std::vector<StreamedKey>>& frames)
{
    const int count = curve.GetKeyCount();
    for (int k = 0; k < count; ++k)
    {
        const KeyframeTpl<T>& l = curve.GetKey(k);
        for (int i = 0; i < components; ++i)
        {
            StreamedKey key{firstCurve + uint32_t(i), 0, 0, 0, l.value[i]};
            if (k + 1 < count)
            {
                const KeyframeTpl<T>& r = curve.GetKey(k + 1);
                float dx = r.time - l.time;
                if (dx < 0.0001f)
                    dx = 0.0001f;
                const float m1 = l.outSlope[i], m2 = r.inSlope[i];
                const float dy = r.value[i] - l.value[i];
                key.a = (dx * m1 + dx * m2 - 2.0f * dy) / (dx * dx * dx);
                key.b = (3.0f * dy - 2.0f * dx * m1 - dx * m2) / (dx * dx);
                key.c = m1;
            }
            frames[l.time].push_back(key);
        }
    }
}

// Per bone a position and a rotation curve of five keys over two seconds;
// `phaseShift` makes the two clips differ. The clip carries both its legacy
// curves and the compiled form the Animator evaluates.
AnimationClip* MakeClip(const char* name, float phaseShift)
{
    AnimationClip* clip = MakeSkeletonClip(name, phaseShift, 4);
    Skeleton shape(-1);
    std::map<float, std::vector<StreamedKey>> frames;
    for (int b = 0; b < kBones; ++b)
    {
        GenericBinding binding;
        binding.path = PathHash(shape.bones[size_t(b)].path);
        binding.classID = uint16_t(kClassTransform);
        binding.attribute = kBindTransformPosition;
        clip->GetBindingConstant().genericBindings.push_back(binding);
        binding.attribute = kBindTransformRotation;
        clip->GetBindingConstant().genericBindings.push_back(binding);
        AddPieces(clip->GetPositionCurves()[size_t(b)].curve, 3, uint32_t(b * 7), frames);
        AddPieces(clip->GetRotationCurves()[size_t(b)].curve, 4, uint32_t(b * 7 + 3), frames);
    }
    std::vector<uint32_t> words;
    auto word = [&](float f)
    {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        words.push_back(w);
    };
    for (const auto& [time, keys] : frames)
    {
        word(time);
        words.push_back(uint32_t(keys.size()));
        for (const StreamedKey& key : keys)
        {
            words.push_back(key.curve);
            word(key.a);
            word(key.b);
            word(key.c);
            word(key.d);
        }
    }
    clip->SetMuscleClipSize(uint32_t(words.size() * 4 + 4096));
    kinetra::ClipMuscleConstant* muscle = clip->GetOrCreateMuscleClip();
    muscle->m_StartTime = 0;
    muscle->m_StopTime = 2;
    muscle->m_LoopTime = true;
    BlobAllocatorScope scope(&clip->GetClipAllocator());
    muscle->m_Clip.Set(NewBlobRecord<kinetra::Clip>());
    kinetra::Clip& compiled = *muscle->m_Clip.Get();
    compiled.m_StreamedClip.curveCount = uint32_t(kBones * 7);
    BlobVectorView<uint32_t> data{compiled.m_StreamedClip.data};
    SerializeContainer<BlobVectorView<uint32_t>>::Resize(data, words.size(), MemLabel::Animation);
    for (size_t i = 0; i < words.size(); ++i)
        compiled.m_StreamedClip.data[i] = words[i];
    return clip;
}

struct Clips
{
    AnimationClip* a = MakeClip("A", 0.0f);
    AnimationClip* b = MakeClip("B", 2.1f);
    ~Clips()
    {
        DestroySingleObject(a);
        DestroySingleObject(b);
    }
};

Clips& SharedClips()
{
    static Clips* clips = new Clips();
    return *clips;
}

// Our side: an Animator per hierarchy playing mixer(A 0.6, B 0.4).
struct AnimatorScene
{
    std::vector<Skeleton*> skeletons;
    kinetra::memory::KinetraAllocator allocator;
    std::vector<AnimationMixerPlayable*> trees;

    explicit AnimatorScene(int hierarchies)
    {
        for (int i = 0; i < hierarchies; ++i)
        {
            skeletons.push_back(new Skeleton(i));
            auto* mixer = NewAnimationPlayable<AnimationMixerPlayable>(allocator);
            for (AnimationClip* clip : {SharedClips().a, SharedClips().b})
            {
                auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
                node->SetClip(clip);
                Playable::Connect(node, mixer, -1, -1);
            }
            Playable::SetInputWeight(mixer, 0, kWeightA);
            Playable::SetInputWeight(mixer, 1, kWeightB);
            auto* animator =
                dynamic_cast<Animator*>(Object::Produce(kClassAnimator, 0, MemLabel::BaseObject, kCreateObjectDefault));
            animator->Reset();
            skeletons.back()->root->GetGameObject().AddComponentInternal(animator);
            animator->Play(mixer);
            trees.push_back(mixer);
        }
    }
    ~AnimatorScene()
    {
        for (Skeleton* skeleton : skeletons)
            delete skeleton;
        GetDirectorManager()->ProcessGraphRemovals();
        for (AnimationMixerPlayable* tree : trees)
        {
            ReleaseAnimationTree(tree);
            tree->Teardown(allocator);
        }
    }
};

void StepAnimators(double delta = kFrame)
{
    DirectorManager* director = GetDirectorManager();
    director->AdvanceFrameTime(float(delta), float(delta), 1.0f);
    director->RunStage(kStagePreAnimation);
    director->RunStage(kStagePostAnimation);
}

// The peer: a legacy Animation per hierarchy with both states enabled at
// the same weights.
struct LegacyScene
{
    std::vector<Skeleton*> skeletons;

    explicit LegacyScene(int hierarchies)
    {
        for (int i = 0; i < hierarchies; ++i)
        {
            skeletons.push_back(new Skeleton(i));
            auto* animation = dynamic_cast<Animation*>(
                Object::Produce(kClassAnimation, 0, MemLabel::BaseObject, kCreateObjectDefault));
            skeletons.back()->root->GetGameObject().AddComponentInternal(animation);
            animation->SetClips({SharedClips().a, SharedClips().b});
            animation->Play("A", kPlayStopSameLayer);
            AnimationState* a = animation->GetState("A");
            AnimationState* b = animation->GetState("B");
            a->SetWeight(kWeightA, false);
            b->SetEnabled(true);
            b->SetWeight(kWeightB, false);
        }
    }
    ~LegacyScene()
    {
        for (Skeleton* skeleton : skeletons)
            delete skeleton;
    }
};

void StepLegacy()
{
    g_Now += kFrame;
    GetAnimationManager()->UpdateList(false, g_Now);
}

// Empty when both scenes hold the same local poses.
std::string ComparePoses(const std::vector<Skeleton*>& ours, const std::vector<Skeleton*>& peer)
{
    for (size_t s = 0; s < ours.size(); ++s)
        for (int b = 0; b < kBones; ++b)
        {
            const Transform& a = *ours[s]->bones[size_t(b)].transform;
            const Transform& p = *peer[s]->bones[size_t(b)].transform;
            const Vector3f dp = a.GetLocalPosition() - p.GetLocalPosition();
            const Quaternionf qa = a.GetLocalRotation(), qp = p.GetLocalRotation();
            const float dot = std::fabs(qa.x * qp.x + qa.y * qp.y + qa.z * qp.z + qa.w * qp.w);
            if (Magnitude(dp) > 1e-4f || dot < 1.0f - 1e-5f)
            {
                char text[200];
                std::snprintf(text, sizeof(text), "skeleton %zu bone %d: pose differs (position off by %g, dot %g)", s,
                              b, double(Magnitude(dp)), double(dot));
                return text;
            }
        }
    return std::string();
}

void FailOnDifferentPoses(benchmark::State& state, const std::vector<Skeleton*>& ours,
                          const std::vector<Skeleton*>& peer)
{
    const std::string error = ComparePoses(ours, peer);
    if (!error.empty())
    {
        g_PosesDiffered = true;
        state.SkipWithError(error.c_str());
    }
}

void BM_Animator_Ours(benchmark::State& state)
{
    const int hierarchies = int(state.range(0));
    AnimatorScene scene(hierarchies);
    int64_t frames = 0;
    for (auto _ : state)
    {
        StepAnimators();
        ++frames;
        benchmark::ClobberMemory();
    }
    // The legacy components at the same time.
    g_Now = 0;
    LegacyScene peer(hierarchies);
    g_Now = double(frames) * kFrame;
    GetAnimationManager()->UpdateList(false, g_Now);
    FailOnDifferentPoses(state, scene.skeletons, peer.skeletons);
    state.SetItemsProcessed(int64_t(state.iterations()) * hierarchies * kBones);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Animator_Legacy(benchmark::State& state)
{
    const int hierarchies = int(state.range(0));
    g_Now = 0;
    LegacyScene scene(hierarchies);
    for (auto _ : state)
    {
        StepLegacy();
        benchmark::ClobberMemory();
    }
    // The Animators at the same time.
    {
        AnimatorScene ours(hierarchies);
        StepAnimators(g_Now);
        FailOnDifferentPoses(state, ours.skeletons, scene.skeletons);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * hierarchies * kBones);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

// The argument is the number of hierarchies: the second size shows whether
// the cost per Animator stays flat as the scene grows.
BENCHMARK(BM_Animator_Ours)->Name("Frame/ours/30x2")->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Animator_Legacy)->Name("Frame/legacy/30x2")->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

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
    delete &SharedClips();
    SetLegacyAnimationTimeSource(nullptr);
    CleanupObjectModel();
    GetModuleLifecycleCallbacks().cleanup.Invoke();
    if (g_PosesDiffered)
        std::fprintf(stderr, "bench_animator: the Animator's poses differ from the legacy components'\n");
    return passed && !g_PosesDiffered ? 0 : 1;
}
