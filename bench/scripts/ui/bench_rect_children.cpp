// Removing the children of one layout node: 100,000 children, every other
// one leaving first, then the rest from the front, the list read once
// between the two rounds. Ours: RectNode. The peer: a std::list of
// children, each keeping its iterator into the list, which removes in
// constant time and keeps the order. The read between the rounds walks
// each side's whole list: both must hold exactly the children that stayed,
// in their order, or the run fails.
//
// Where it stands (one core of a shared machine, 2027-01-01): a leaf
// RectNode is one 120-byte block, its child and component lists made on
// first use and the fields a removal reads beside the allocator's header,
// so the C library's allocator keeps it in its fast bins as it does the
// peer's 32-byte blocks; counted by callgrind over ten rounds, the timed
// work in user space is 294 million instructions for ours against 377 for
// the list. The ratio depends on which side the random order runs first:
// in a quiet spell (load average 8), 1.01-1.04x with ours first and
// 0.55-0.65x with the list first; over 28 runs at load averages of 8 to
// 68, 0.72-1.26x and 0.53-0.91x (medians 0.83 and 0.67, where the 176-byte
// node it replaced measured 0.64 and 0.53 in the same runs).
// What bounds it is memory, not the removal. Whichever side runs first
// grows the heap to its size and the benchmark library's own blocks then
// sit above it: ours needs about 14.6 MB (100,000 nodes of 128 bytes and
// the parent's 1 MB list), the list 7.2 MB, since each of its children
// holds only its place in the list (8 bytes; a layout child also holds a
// name, anchors, pivot, position, size, parent and children). Run after
// the list, ours grows past those blocks and the allocator gives the 8 MB
// above them back to the system twice a round. With trimming off
// (GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000) ours ran
// 0.85-1.03x in either order at a load near 8: what is left is the
// memory traffic of twice the peer's footprint.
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
