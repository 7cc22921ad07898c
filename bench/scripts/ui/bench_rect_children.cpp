// Removing the children of one layout node: 100,000 children, every other
// one leaving first, then the rest from the front, the list read once
// between the two rounds. Ours: RectNode. The peer: a std::list of
// children, each keeping its iterator into the list, which removes in
// constant time and keeps the order. The read between the rounds walks
// each side's whole list: both must hold exactly the children that stayed,
// in their order, or the run fails.
//
// Each batch of rounds runs in a child process forked for it, after one
// untimed round, so that both sides start from the heap the parent had.
// Run in one process, the side that ran first grew the heap and the
// benchmark library's own blocks then sat above it: ours, run after the
// list, grew past them and the C library's allocator gave memory back to
// the system twice a round, while the list, run after ours, fitted below
// them. The ratio followed the random order: three runs each at a load
// average of 16 to 21, 1.18-1.32x with ours first and 0.67-0.70x with the
// list first (1.34-1.40x and 0.89-0.97x at a load near 11).
//
// Where it stands (one core of a shared machine, 2027-01-01): a leaf
// RectNode is one 120-byte block, its child and component lists made on
// first use and the fields a removal reads beside the allocator's header,
// so the C library's allocator keeps it in its fast bins as it does the
// peer's 32-byte blocks; counted by callgrind over ten rounds, the timed
// work in user space is 294 million instructions for ours against 377 for
// the list. Three runs each at a load average of 13 to 15: 0.81-0.97x with
// ours first, 0.77-0.88x with the list first (medians 0.84 and 0.85); ours
// 3.0-3.9 ms a round, the list 2.9-3.0 ms. What bounds it is memory, not
// the removal. In a child each round frees its whole heap, which the
// allocator gives back to the system (twice a round for ours, once for the
// list, counted with strace), and the next round faults it in again: ours
// needs about 14.6 MB (100,000 nodes of 128 bytes and the parent's 1 MB
// list), the list 7.2 MB, since each of its children holds only its place
// in the list (8 bytes; a layout child also holds a name, anchors, pivot,
// position, size, parent and children). With trimming off
// (GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000) ours ran
// 1.31-1.33x in either order at a load near 12, 1.8-1.9 ms a round against
// 2.4-2.5 ms.
#include <chrono>
#include <list>
#include <memory>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "bench/support/RunInChild.h"
#include "scripts/ui/RectNode.h"

namespace
{
using KovexEngine::UI::RectNode;

constexpr size_t kChildren = 100000;

// What a round's reads found.
enum RoundCheck
{
    kRoundHeld = 0,
    kFirstRoundWrong = 1,
    kChildrenLeft = 2,
};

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

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One round of ours: the children made untimed; their removals, the reads
// and the freeing timed.
double RoundOfOurs(RoundCheck& check)
{
    std::chrono::steady_clock::time_point start;
    {
        RectNode parent("parent");
        std::vector<std::unique_ptr<RectNode>> children;
        children.reserve(kChildren);
        for (size_t i = 0; i < kChildren; ++i)
            children.push_back(std::make_unique<RectNode>("", &parent));
        start = std::chrono::steady_clock::now();
        for (size_t i = 1; i < kChildren; i += 2)
            children[i]->SetParent(nullptr);
        if (!HoldsTheEvenChildrenInOrder(parent.children(), children))
            check = kFirstRoundWrong;
        for (size_t i = 0; i < kChildren; i += 2)
            children[i]->SetParent(nullptr);
        if (!parent.children().empty() && check == kRoundHeld)
            check = kChildrenLeft;
    }
    return SecondsSince(start);
}

struct PeerChild
{
    std::list<PeerChild*>::iterator place;
};

double RoundOfTheList(RoundCheck& check)
{
    std::chrono::steady_clock::time_point start;
    {
        std::list<PeerChild*> parent;
        std::vector<std::unique_ptr<PeerChild>> children;
        children.reserve(kChildren);
        for (size_t i = 0; i < kChildren; ++i)
        {
            children.push_back(std::make_unique<PeerChild>());
            children.back()->place = parent.insert(parent.end(), children.back().get());
        }
        start = std::chrono::steady_clock::now();
        for (size_t i = 1; i < kChildren; i += 2)
            parent.erase(children[i]->place);
        if (!HoldsTheEvenChildrenInOrder(parent, children))
            check = kFirstRoundWrong;
        for (size_t i = 0; i < kChildren; i += 2)
            parent.erase(children[i]->place);
        if (!parent.empty() && check == kRoundHeld)
            check = kChildrenLeft;
    }
    return SecondsSince(start);
}

// Each batch of rounds runs in a child forked for it, after one untimed
// round that grows the child's heap: each side starts from the heap the
// parent had, whichever side ran before.
void RunRoundsInChild(benchmark::State& state, double (*round)(RoundCheck&))
{
    const int64_t rounds = int64_t(state.max_iterations);
    double figures[2] = {};
    const auto batch = [rounds, round](double(&made)[2])
    {
        RoundCheck check = kRoundHeld;
        round(check);
        double seconds = 0;
        for (int64_t i = 0; i < rounds; ++i)
            seconds += round(check);
        made[0] = seconds;
        made[1] = double(check);
        return true;
    };
    if (!RunInChild(state, batch, figures, "the rounds' process failed"))
        return;
    if (figures[1] == double(kFirstRoundWrong))
        state.SkipWithError("the first round left the wrong children");
    else if (figures[1] == double(kChildrenLeft))
        state.SkipWithError("children left");
    else
        for (auto _ : state)
            state.SetIterationTime(figures[0] / double(rounds));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kChildren));
}

void BM_RemoveChildren_Ours(benchmark::State& state)
{
    RunRoundsInChild(state, RoundOfOurs);
}

void BM_RemoveChildren_List(benchmark::State& state)
{
    RunRoundsInChild(state, RoundOfTheList);
}
} // namespace

BENCHMARK(BM_RemoveChildren_Ours)->Name("RemoveChildren/ours/100000")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveChildren_List)->Name("RemoveChildren/list/100000")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
