// A frame of many Animators writes back and announces its transforms in
// groups: the poses, the transform-changed messages (in their order, with
// their masks) and the clip events must be those of writing the whole batch
// back before the first announcement, for scenes where the grouping applies
// and for those where it must not (nested and shared hierarchies), with the
// jobs in line and on the workers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClipPlayable.h"
#include "Runtime/Animation/AnimationEventDispatch.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "tests/Runtime/Animator/AnimatorTestSupport.h"

namespace
{
constexpr float kFrame = 0.125f;
constexpr int kFrames = 6;

struct SceneCase
{
    const char* name;
    int skeletons;
    // An Animator on skeleton 0's bone c0, playing c0's child d0.
    bool nested = false;
    // A second Animator on skeleton 1's root, playing its bone e1.
    bool shared = false;
    // The clips move the roots, which apply it.
    bool rootMotion = false;
    // The recorder of skeleton 0's bone a0 disables the last skeleton's
    // Animator when it hears its first change, in the first frame.
    bool disableMidFrame = false;
    // The skeletons' roots are children of one GameObject.
    bool underOneParent = false;
    // The jobs run on the job system's workers instead of in line.
    bool workers = false;
};

std::vector<std::string>& EventLog()
{
    static std::vector<std::string> log;
    return log;
}

bool RecordEvent(AnimationEvent& event, Kovex::Component& owner)
{
    char text[96];
    std::snprintf(text, sizeof(text), "event %s %g", owner.GetGameObject().GetName(), double(event.time));
    EventLog().push_back(text);
    return true;
}

std::string Name(const char* stem, int index)
{
    return stem + std::to_string(index);
}

// What a run of the scene shows: per frame every transform's local pose
// and world position, and the messages and events in the order they came.
struct Trace
{
    std::vector<float> poses;
    std::vector<std::string> log;
};

// The skeletons (root S<k> with a<k>/b<k> and c<k>, each bone with a
// recorder), their clips and Animators.
class Scene
{
public:
    explicit Scene(const SceneCase& c)
    {
        Transform* c0 = nullptr;
        Transform* parent = nullptr;
        if (c.underOneParent)
        {
            parent = Node("Group", nullptr);
            top.push_back(parent);
        }
        for (int k = 0; k < c.skeletons; ++k)
        {
            Transform* root = Node(Name("S", k), parent);
            if (parent == nullptr)
                top.push_back(root);
            Transform* a = Node(Name("a", k), root);
            Node(Name("b", k), a);
            Transform* bone = Node(Name("c", k), root);
            roots.push_back(root);
            const float x = 0.5f * float(k + 1);
            std::vector<BoundCurve> curves = {
                PositionCurve(Name("a", k).c_str(), {0, 0, 0}, {x, 1, 0}, 2),
                PositionCurve((Name("a", k) + "/" + Name("b", k)).c_str(), {x, 0, 0}, {0, 0, 2}, 2),
                PositionCurve(Name("c", k).c_str(), {0, x, 0}, {1, 0, x}, 2)};
            std::vector<LinearKeys> motion;
            if (c.rootMotion)
                motion = {LinearKeys{{{0, 0}, {2, x}}}, LinearKeys{{{0, 0}, {2, 0}}}, LinearKeys{{{0, 0}, {2, 1}}},
                          LinearKeys{{{0, 0}, {2, 0}}}, LinearKeys{{{0, 0}, {2, 0}}}, LinearKeys{{{0, 0}, {2, 0}}},
                          LinearKeys{{{0, 1}, {2, 1}}}};
            Animator* animator = Play(root, MakeLinearClip(Name("Clip", k).c_str(), curves, 2, true, motion));
            animator->SetApplyRootMotion(c.rootMotion);
            if (k == 0)
                c0 = bone;
        }
        // Last in the frame, so that other animators' writes come between
        // these and the skeleton whose hierarchy they share.
        if (c.nested)
        {
            Node("d0", c0);
            Play(c0, MakeLinearClip("Nested", {PositionCurve("d0", {0, 0, 0}, {0, 3, 0}, 1)}, 1, true));
        }
        if (c.shared)
        {
            Node("e1", roots[1]);
            Play(roots[1], MakeLinearClip("Shared", {PositionCurve("e1", {2, 0, 0}, {0, 2, 0}, 1)}, 1, true));
        }
        if (c.disableMidFrame)
            recorders[1]->disableOnChange = animators[size_t(c.skeletons - 1)];
    }
    ~Scene()
    {
        for (Transform* root : top)
            DestroyNodes(root);
        for (AnimationClipPlayable* node : nodes)
        {
            ReleaseAnimationTree(node);
            node->Teardown(allocator);
        }
    }

    Trace Run()
    {
        Trace trace;
        for (TestChangeRecorder* recorder : recorders)
            recorder->log = &trace.log;
        EventLog().clear();
        SetAnimationEventSink(&RecordEvent);
        for (int frame = 1; frame <= kFrames; ++frame)
        {
            trace.log.push_back("frame " + std::to_string(frame));
            StepFrame(kFrame);
            for (const std::string& event : EventLog())
                trace.log.push_back(event);
            EventLog().clear();
            for (const Transform* node : transforms)
            {
                const Vector3f p = node->GetLocalPosition(), w = node->GetPosition();
                const Quaternionf q = node->GetLocalRotation();
                trace.poses.insert(trace.poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, w.x, w.y, w.z});
            }
        }
        SetAnimationEventSink(nullptr);
        for (TestChangeRecorder* recorder : recorders)
            recorder->log = nullptr;
        return trace;
    }

    std::vector<Animator*> animators;

private:
    Transform* Node(const std::string& name, Transform* parent)
    {
        Transform* node = MakeNode(name.c_str(), parent);
        auto* recorder = dynamic_cast<TestChangeRecorder*>(
            Object::Produce(kClassTestChangeRecorder, 0, MemLabel::BaseObject, kCreateObjectDefault));
        node->GetGameObject().AddComponentInternal(recorder);
        recorders.push_back(recorder);
        transforms.push_back(node);
        return node;
    }
    Animator* Play(Transform* root, ClipPtr clip)
    {
        AnimationEvent event;
        event.time = 0.3f;
        event.functionName = "OnStep";
        clip->GetEvents().push_back(event);
        auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
        node->SetClip(clip.get());
        Animator* animator = AddAnimator(root);
        animator->Play(node);
        clips.push_back(std::move(clip));
        nodes.push_back(node);
        animators.push_back(animator);
        return animator;
    }

    std::vector<ClipPtr> clips;
    kinetra::memory::KinetraAllocator allocator;
    std::vector<AnimationClipPlayable*> nodes;
    std::vector<Transform*> roots;
    std::vector<Transform*> top;
    std::vector<Transform*> transforms;
    std::vector<TestChangeRecorder*> recorders;
};

Trace RunWithGroupSize(const SceneCase& c, size_t groupSize)
{
    if (c.workers)
        CreateJobQueue("Kovex Job System", "Worker Thread");
    const size_t previous = Animator::GetWriteBackGroupSize();
    Animator::SetWriteBackGroupSize(groupSize);
    Scene scene(c);
    Trace trace = scene.Run();
    if (c.disableMidFrame)
    {
        EXPECT_FALSE(scene.animators[size_t(c.skeletons - 1)]->GetEnabled());
    }
    Animator::SetWriteBackGroupSize(previous);
    if (c.workers)
        DestroyJobQueue();
    return trace;
}

struct WriteGroups : ::testing::TestWithParam<SceneCase>
{
};

TEST_P(WriteGroups, GroupedFramesMatchTheWholeBatchWrittenAtOnce)
{
    const SceneCase& c = GetParam();
    const Trace whole = RunWithGroupSize(c, 0);
    // Not vacuous: the bones moved, their recorders heard it, events fired.
    ASSERT_GT(whole.log.size(), size_t(3 * kFrames));
    const size_t perFrame = whole.poses.size() / kFrames;
    EXPECT_NE(std::vector<float>(whole.poses.begin(), whole.poses.begin() + perFrame),
              std::vector<float>(whole.poses.end() - perFrame, whole.poses.end()));
    bool anyEvent = false;
    for (const std::string& line : whole.log)
        anyEvent = anyEvent || line.rfind("event ", 0) == 0;
    EXPECT_TRUE(anyEvent);
    for (size_t groupSize : {size_t(1), size_t(3)})
    {
        const Trace grouped = RunWithGroupSize(c, groupSize);
        EXPECT_EQ(grouped.log, whole.log) << "groups of " << groupSize;
        EXPECT_EQ(grouped.poses, whole.poses) << "groups of " << groupSize;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, WriteGroups,
                         ::testing::Values(SceneCase{"Many", 7}, SceneCase{"Nested", 7, true},
                                           SceneCase{"Shared", 7, false, true},
                                           SceneCase{"RootMotion", 7, false, false, true},
                                           SceneCase{"DisabledMidFrame", 7, false, false, false, true},
                                           SceneCase{"UnderOneParent", 7, false, false, true, false, true},
                                           SceneCase{"NestedUnderOneParent", 7, true, false, false, false, true},
                                           SceneCase{"Everything", 7, true, true, true, true, true},
                                           SceneCase{"ManyOnWorkers", 7, false, false, false, false, false, true},
                                           SceneCase{"EverythingOnWorkers", 7, true, true, true, true, true, true}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return info.param.name; });
} // namespace
