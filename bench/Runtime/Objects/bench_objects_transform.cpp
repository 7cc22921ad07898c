// A frame's worth of transform work: the root of a 10,000-transform
// hierarchy moves (world position setter, which announces the change down
// the whole subtree), then every descendant's cached world matrix is read,
// as the renderers read them. Beside it, the same products computed with
// glm over flat arrays: the same shape, the same local TRS values, world =
// parent world x local, the local matrix built from its TRS each time.
// After timing, the world matrices each side's last timed step left are
// compared with the other side's for the same root position.
//
// Shapes (each a root plus 10,000 descendants, read in parent-first order):
//   Flat    the root with 10,000 direct children;
//   Chains  the root with 100 chains of 100 nested transforms.
// One local scale in four is (1, 1, 1), the others non-uniform near 1, so
// both of our local-matrix paths (with and without scale) run.
//
// What bounds the ratio (perf, x86-64): glm's loop streams flat arrays;
// our side also announces the move to every descendant, which writes the
// flags of each transform, one cache line in each of 10,000 separate
// objects, and along a chain loads the child list and then the child,
// two dependent cache misses a level: about 40% of our time on the chains,
// a quarter on the flat shape. The reads alone take about what glm's whole
// loop takes (placement, flags and cached matrix: three lines a transform).
//
// Beside them, removing every child of a wide parent (1,000 and 10,000
// children): every other child first, then the rest from the front, the
// order checked between the two rounds (the count and one child in every
// timed round; every remaining child, in order, in one more round after
// timing, run as the timed ones are). The
// peer is a std::list whose children keep their iterators, which removes in
// constant time: a ratio that holds from 1,000 to 10,000 children shows our
// removal linear.
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "bench/Runtime/Objects/ObjectModelBenchSupport.h"
#include "bench/support/RatioReporter.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdio>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kDescendants = 10000;
constexpr int kChainLength = 100;

// Parent index of every node, parents before children; node 0 is the root.
std::vector<int> FlatShape()
{
    std::vector<int> parents(kDescendants + 1, 0);
    parents[0] = -1;
    return parents;
}

std::vector<int> ChainsShape()
{
    std::vector<int> parents(kDescendants + 1);
    parents[0] = -1;
    for (int i = 1; i <= kDescendants; ++i)
        parents[i] = (i - 1) % kChainLength == 0 ? 0 : i - 1;
    return parents;
}

// The two world positions the root alternates between, so that every
// step really changes it.
const Vector3f kRootPositions[2] = {Vector3f(1.5f, -2.0f, 0.25f), Vector3f(-0.75f, 3.0f, 1.0f)};

class OurHierarchy
{
public:
    explicit OurHierarchy(const std::vector<int>& parents)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> nearOne(0.9f, 1.1f);
        m_Transforms.reserve(parents.size());
        for (size_t i = 0; i < parents.size(); ++i)
        {
            Transform* transform = MakeBenchTransform("node");
            if (parents[i] >= 0)
                transform->SetParent(m_Transforms[parents[i]], kLocalPositionStays | kDisableTransformMessage);
            const Vector3f position(unit(random), unit(random), unit(random));
            const Quaternionf rotation(unit(random), unit(random), unit(random), unit(random));
            const Vector3f scale =
                i % 4 == 0 ? Vector3f(1.0f, 1.0f, 1.0f) : Vector3f(nearOne(random), nearOne(random), nearOne(random));
            transform->SetLocalTRS(position, rotation, scale);
            m_Transforms.push_back(transform);
        }
        m_World.resize(parents.size());
    }

    ~OurHierarchy() { DestroyGameObjectHierarchy(m_Transforms[0]->GetGameObject()); }

    void Step(const Vector3f& rootPosition)
    {
        m_Transforms[0]->SetPosition(rootPosition);
        for (size_t i = 1; i < m_Transforms.size(); ++i)
            m_Transforms[i]->GetLocalToWorldMatrixCached(m_World[i]);
    }

    const std::vector<Transform*>& Transforms() const { return m_Transforms; }
    const Matrix4x4f& World(size_t i) const { return m_World[i]; }

private:
    std::vector<Transform*> m_Transforms;
    std::vector<Matrix4x4f> m_World;
};

class GlmHierarchy
{
public:
    // The local values are read back from our transforms, so that both
    // sides multiply exactly the same floats.
    GlmHierarchy(const std::vector<int>& parents, const OurHierarchy& ours) : m_Parents(parents)
    {
        for (const Transform* transform : ours.Transforms())
        {
            const Vector3f& p = transform->GetLocalPosition();
            const Quaternionf& q = transform->GetLocalRotation();
            const Vector3f& s = transform->GetLocalScale();
            m_Position.emplace_back(p.x, p.y, p.z);
            m_Rotation.emplace_back(q.w, q.x, q.y, q.z);
            m_Scale.emplace_back(s.x, s.y, s.z);
        }
        m_World.resize(parents.size());
    }

    void Step(const Vector3f& rootPosition)
    {
        m_Position[0] = glm::vec3(rootPosition.x, rootPosition.y, rootPosition.z);
        m_World[0] = Local(0);
        for (size_t i = 1; i < m_Parents.size(); ++i)
            m_World[i] = m_World[m_Parents[i]] * Local(i);
    }

    const glm::mat4& World(size_t i) const { return m_World[i]; }

private:
    // Rotation, then scaled columns and the translation: the cheapest way
    // to build T x R x S with glm.
    glm::mat4 Local(size_t i) const
    {
        glm::mat4 m = glm::mat4_cast(m_Rotation[i]);
        m[0] *= m_Scale[i].x;
        m[1] *= m_Scale[i].y;
        m[2] *= m_Scale[i].z;
        m[3] = glm::vec4(m_Position[i], 1.0f);
        return m;
    }

    std::vector<int> m_Parents;
    std::vector<glm::vec3> m_Position;
    std::vector<glm::quat> m_Rotation;
    std::vector<glm::vec3> m_Scale;
    std::vector<glm::mat4> m_World;
};

// Empty when every descendant's world matrix agrees with glm's, else what
// differs first. Relative tolerance: world positions of the deep chains
// grow well past 1.
std::string CompareWorlds(const OurHierarchy& ours, const GlmHierarchy& peer, size_t count)
{
    for (size_t i = 1; i < count; ++i)
    {
        const float* a = ours.World(i).GetPtr();
        const glm::mat4& b = peer.World(i);
        for (int k = 0; k < 16; ++k)
        {
            const float expected = b[k / 4][k % 4];
            if (!(std::fabs(a[k] - expected) <= 1e-4f * (1.0f + std::fabs(expected))))
            {
                char text[160];
                std::snprintf(text, sizeof(text), "world matrix of node %zu differs from glm at element %d: %g vs %g",
                              i, k, double(a[k]), double(expected));
                return text;
            }
        }
    }
    return std::string();
}

// Checks our results against glm's after a move that must invalidate
// matrices already cached: a path that keeps stale caches fails here.
std::string CheckAgainstGlm(const std::vector<int>& parents, OurHierarchy& ours, const Vector3f& position)
{
    GlmHierarchy peer(parents, ours);
    ours.Step(position);
    peer.Step(position);
    return CompareWorlds(ours, peer, parents.size());
}

void RunOurs(benchmark::State& state, const std::vector<int>& parents)
{
    OurHierarchy ours(parents);
    ours.Step(kRootPositions[0]);
    std::string error = CheckAgainstGlm(parents, ours, kRootPositions[1]);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    int flip = 0;
    for (auto _ : state)
    {
        flip ^= 1;
        ours.Step(kRootPositions[flip]);
        benchmark::ClobberMemory();
    }
    // What the last timed step left, then a move after it.
    {
        GlmHierarchy peer(parents, ours);
        peer.Step(kRootPositions[flip]);
        error = CompareWorlds(ours, peer, parents.size());
    }
    if (error.empty())
        error = CheckAgainstGlm(parents, ours, Vector3f(0.5f, 0.5f, -4.0f));
    if (!error.empty())
        state.SkipWithError(error.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kDescendants);
}

void RunGlm(benchmark::State& state, const std::vector<int>& parents)
{
    // Built through our transforms only to share their local values.
    std::unique_ptr<GlmHierarchy> peer;
    {
        OurHierarchy ours(parents);
        peer = std::make_unique<GlmHierarchy>(parents, ours);
    }
    int flip = 0;
    for (auto _ : state)
    {
        flip ^= 1;
        peer->Step(kRootPositions[flip]);
        benchmark::DoNotOptimize(&peer->World(parents.size() - 1));
        benchmark::ClobberMemory();
    }
    // Our transforms at the root position of the last timed step.
    OurHierarchy ours(parents);
    ours.Step(kRootPositions[flip]);
    const std::string error = CompareWorlds(ours, *peer, parents.size());
    if (!error.empty())
        state.SkipWithError(error.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kDescendants);
}

// One more round after timing, as the timed rounds run it (each starts from
// a fresh parenting), with every child its first half leaves checked in
// order: empty when they are all there.
const char* OrderAfterFirstRound(Transform& parent, const std::vector<Transform*>& children)
{
    const char* error = nullptr;
    for (Transform* child : children)
        child->SetParent(&parent, kLocalPositionStays | kDisableTransformMessage);
    for (size_t i = 1; i < children.size(); i += 2)
        parent.RemoveChild(children[i]);
    if (parent.GetChildrenCount() != int(children.size() / 2))
        error = "the first round left the wrong children";
    for (size_t k = 0; error == nullptr && 2 * k < children.size(); ++k)
        if (&parent.GetChild(int(k)) != children[2 * k])
            error = "the first round left the children out of order";
    for (size_t i = 0; i < children.size(); i += 2)
        parent.RemoveChild(children[i]);
    for (Transform* child : children)
        child->SetParentInternal(nullptr);
    return error;
}

void RemoveChildrenOurs(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    Transform* parent = MakeBenchTransform("parent");
    std::vector<Transform*> children;
    for (size_t i = 0; i < count; ++i)
        children.push_back(MakeBenchTransform("child"));
    for (auto _ : state)
    {
        state.PauseTiming();
        for (Transform* child : children)
            child->SetParent(parent, kLocalPositionStays | kDisableTransformMessage);
        state.ResumeTiming();
        for (size_t i = 1; i < count; i += 2)
            parent->RemoveChild(children[i]);
        if (parent->GetChildrenCount() != int(count / 2) || &parent->GetChild(1) != children[2])
            state.SkipWithError("the first round left the wrong children");
        for (size_t i = 0; i < count; i += 2)
            parent->RemoveChild(children[i]);
        if (parent->GetChildrenCount() != 0)
            state.SkipWithError("children left");
        state.PauseTiming();
        for (Transform* child : children)
            child->SetParentInternal(nullptr);
        state.ResumeTiming();
    }
    if (const char* error = state.error_occurred() ? nullptr : OrderAfterFirstRound(*parent, children))
        state.SkipWithError(error);
    for (Transform* child : children)
        DestroyGameObjectHierarchy(child->GetGameObject());
    DestroyGameObjectHierarchy(parent->GetGameObject());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

struct PeerChild
{
    std::list<PeerChild*>::iterator place;
};

// The list's form of the same round.
const char* OrderAfterFirstRound(std::vector<PeerChild>& children)
{
    std::list<PeerChild*> parent;
    for (PeerChild& child : children)
        child.place = parent.insert(parent.end(), &child);
    for (size_t i = 1; i < children.size(); i += 2)
        parent.erase(children[i].place);
    if (parent.size() != children.size() / 2)
        return "the first round left the wrong children";
    size_t k = 0;
    for (const PeerChild* child : parent)
        if (child != &children[2 * k++])
            return "the first round left the children out of order";
    return nullptr;
}

void RemoveChildrenList(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<PeerChild> children(count);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::list<PeerChild*> parent;
        for (PeerChild& child : children)
            child.place = parent.insert(parent.end(), &child);
        state.ResumeTiming();
        for (size_t i = 1; i < count; i += 2)
            parent.erase(children[i].place);
        if (parent.size() != count / 2 || *std::next(parent.begin()) != &children[2])
            state.SkipWithError("the first round left the wrong children");
        for (size_t i = 0; i < count; i += 2)
            parent.erase(children[i].place);
        if (!parent.empty())
            state.SkipWithError("children left");
    }
    if (const char* error = state.error_occurred() ? nullptr : OrderAfterFirstRound(children))
        state.SkipWithError(error);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

void FlatOurs(benchmark::State& state)
{
    RunOurs(state, FlatShape());
}
void FlatGlm(benchmark::State& state)
{
    RunGlm(state, FlatShape());
}
void ChainsOurs(benchmark::State& state)
{
    RunOurs(state, ChainsShape());
}
void ChainsGlm(benchmark::State& state)
{
    RunGlm(state, ChainsShape());
}
}

BENCHMARK(FlatOurs)->Name("TransformFlat/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(FlatGlm)->Name("TransformFlat/glm")->Unit(benchmark::kMicrosecond);
BENCHMARK(ChainsOurs)->Name("TransformChains/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(ChainsGlm)->Name("TransformChains/glm")->Unit(benchmark::kMicrosecond);
BENCHMARK(RemoveChildrenOurs)
    ->Name("TransformRemoveChildren/ours")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RemoveChildrenList)
    ->Name("TransformRemoveChildren/list")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// The object model starts once around all runs; interleaved repetitions
// let a busy spell of the shared machine weigh on both sides alike.
int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    StartObjectModelForBench();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    StopObjectModelForBench();
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
