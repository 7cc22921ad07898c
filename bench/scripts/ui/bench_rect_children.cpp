// Removing the children of one layout node: 100,000 children, every other
// one leaving first, then the rest from the front, the list read once
// between the two rounds. Ours: RectNode. The peer: a std::list of
// children, each keeping its iterator into the list, which removes in
// constant time and keeps the order. The read between the rounds walks
// each side's whole list: both must hold exactly the children that stayed,
// in their order, or the run fails.
//
// Where the gap lies (one core, perf cpu-clock): the removals themselves
// now cost what the list's do; a variant with the children's destruction
// paused measured 0.94-1.03. Both sides destroy their 100,000 children
// inside the timed scope, and there ours pays about 2 ms against the
// peer's 1.1: a RectNode (name, children, components, layout fields) is a
// 176-byte block, which the C library's allocator merges with its
// neighbours and gives back to the system as the heap top empties (the
// trim is 8% of the profile), while the peer's 32-byte blocks stay in its
// fast bins. The ratio stays near 0.7: what bounds it is the nodes' size,
// not the removal.
#include <list>
#include <memory>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "scripts/ui/RectNode.h"

namespace
{
using KovexEngine::UI::RectNode;

constexpr size_t kChildren = 100000;

// Whether the list holds exactly the even-numbered children, in order.
template <class List, class Children>
bool HoldsTheEvenChildrenInOrder(const List& list, const Children& children)
{
    if (list.size() != kChildren / 2)
        return false;
    size_t i = 0;
    for (const auto* child : list)
    {
        if (child != children[i].get())
            return false;
        i += 2;
    }
    return true;
}

struct PeerChild
{
    std::list<PeerChild*>::iterator place;
};

void BM_RemoveChildren_Ours(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        RectNode parent("parent");
        std::vector<std::unique_ptr<RectNode>> children;
        children.reserve(kChildren);
        for (size_t i = 0; i < kChildren; ++i)
            children.push_back(std::make_unique<RectNode>("", &parent));
        state.ResumeTiming();
        for (size_t i = 1; i < kChildren; i += 2)
            children[i]->SetParent(nullptr);
        if (!HoldsTheEvenChildrenInOrder(parent.children(), children))
            state.SkipWithError("the first round left the wrong children");
        for (size_t i = 0; i < kChildren; i += 2)
            children[i]->SetParent(nullptr);
        if (!parent.children().empty())
            state.SkipWithError("children left");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kChildren));
}

void BM_RemoveChildren_List(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::list<PeerChild*> parent;
        std::vector<std::unique_ptr<PeerChild>> children;
        children.reserve(kChildren);
        for (size_t i = 0; i < kChildren; ++i)
        {
            children.push_back(std::make_unique<PeerChild>());
            children.back()->place = parent.insert(parent.end(), children.back().get());
        }
        state.ResumeTiming();
        for (size_t i = 1; i < kChildren; i += 2)
            parent.erase(children[i]->place);
        if (!HoldsTheEvenChildrenInOrder(parent, children))
            state.SkipWithError("the first round left the wrong children");
        for (size_t i = 0; i < kChildren; i += 2)
            parent.erase(children[i]->place);
        if (!parent.empty())
            state.SkipWithError("children left");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kChildren));
}
} // namespace

BENCHMARK(BM_RemoveChildren_Ours)->Name("RemoveChildren/ours/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveChildren_List)->Name("RemoveChildren/list/100000")->Unit(benchmark::kMillisecond);
BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
