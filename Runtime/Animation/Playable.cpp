/*
 * Keeps the graph of playables: each node holds a pooled record listing its input and output
 * ports, and an edge is stored on both sides. Connect writes both halves or neither, while the
 * disconnect methods clear the far side's port as well. Time and play state spread from a node
 * down through its inputs, and VisitPlayableTree walks the same way with multiplied weights.
 * Records come from lock-free stacks by size class; an empty stack makes one on the spot and asks
 * the main thread's next refill for more.
 */
#include "Runtime/Animation/Playable.h"

#include "Runtime/Animation/PlayableCallbacks.h"

#include <atomic>
#include <unordered_set>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/LockFreeStack.h"
#include "Runtime/Core/Text/FormatString.h"

namespace
{
// Class c reserves 4 << c ports a side, so the classes hold 4, 8, 16, 32 and 64.
constexpr int kSizeClasses = 5;

// Nodes are made, connected and released on job threads as well as on the
// main thread, so the free records wait in lock-free stacks and the counts
// are atomic. A record is freed only when the pool is destroyed at shut-down,
// when no thread can be inside a pop that read it.
struct ConnectionPool
{
    float growthFactor = 1.0f;
    std::atomic<int32_t> refillNeeded{0};
    std::atomic<int32_t> created[kSizeClasses] = {};
    std::atomic<int32_t> handedOut[kSizeClasses] = {};
    LockFreeStack freeRecords[kSizeClasses];
};

ConnectionPool& Pool()
{
    // A function-local static is built on first use, and the language guarantees that this is done
    // once even when threads race to it.
    static ConnectionPool pool;
    return pool;
}

PlayableConnections* NewRecord(int sizeClass)
{
    auto* record = KOVEX_NEW_ALIGNED(PlayableConnections, MemLabel::Director, 16)();
    record->next = nullptr;
    record->sizeClass = sizeClass;
    record->inputs.reserve(size_t(4) << sizeClass);
    record->outputs.reserve(size_t(4) << sizeClass);
    return record;
}

PlayableConnections* PopRecord(int sizeClass)
{
    ConnectionPool& pool = Pool();
    auto* record = static_cast<PlayableConnections*>(pool.freeRecords[sizeClass].Pop());
    if (record == nullptr)
    {
        // A job thread never waits for the refill: it makes its own record and raises the flag.
        // The compare-exchange leaves a flag that is already up as it is.
        record = NewRecord(sizeClass);
        pool.created[sizeClass].fetch_add(1);
        int32_t clear = 0;
        pool.refillNeeded.compare_exchange_strong(clear, 1);
    }
    pool.handedOut[sizeClass].fetch_add(1);
    // Records are emptied when taken, not when returned, so those waiting in a stack may still
    // hold old ports.
    record->inputs.clear();
    record->outputs.clear();
    return record;
}

// Once pushed, the record may be popped by another thread at once, so the caller must have copied
// what it needs and must not touch it again.
void PushRecord(PlayableConnections* record)
{
    ConnectionPool& pool = Pool();
    pool.handedOut[record->sizeClass].fetch_sub(1);
    pool.freeRecords[record->sizeClass].Push(record);
}

std::atomic<int> g_PlayableIds{0};

uint64_t RotateLeft(uint64_t value, unsigned k)
{
    // A shift by 64 is undefined in C++, so a rotation by 0, or by 64 after the mask, returns the
    // value unchanged.
    k &= 63;
    return k == 0 ? value : (value << k) | (value >> (64 - k));
}

void Visit(PlayableVisitor& visitor, DirectorFrameData* frame, Playable* node, Playable* parent, float weight,
           std::unordered_set<const Playable*>& path)
{
    // The set holds only the nodes between the root and here. A loop is cut, yet a node shared by
    // two parents is visited once for each path.
    if (node == nullptr || !path.insert(node).second)
        return;
    // The root is always asked. Further down, nodes are asked only while the answer is still yes,
    // since a single refusal settles it.
    if ((parent == nullptr || visitor.allOffMainThread) && !node->CanPrepareOffMainThread())
        visitor.allOffMainThread = false;
    // The weight is the product along the path, so two inputs of 0.5 give 0.25. A node at zero can
    // still be entered for the hash and the thread check, but gets no callback.
    if (weight > 0 && visitor.callback != nullptr)
        visitor.callback(visitor, frame, node, parent);
    for (int i = 0; i < node->GetInputCount(); ++i)
    {
        const PlayablePort port = node->GetInput(i);
        // Rotating by the port number makes a child moved to another port change the hash. Inputs
        // that are not entered below count too, while weights do not, so fading alone leaves the
        // hash as it was as long as the same nodes are entered.
        if (IsPlayableNode(port.playable))
            visitor.topologyHash ^=
                RotateLeft(uint64_t(uintptr_t(port.playable)) * 0x106689D45497FDB5ull, unsigned(i + 1));
        if (!IsPlayableNode(port.playable))
            continue;
        // Playing inputs are entered even at weight 0 if the visitor asks for it; otherwise the
        // port's own weight must be above 0.
        if (port.playable->GetPlayState() == Playable::kPlaying && visitor.enterPlayingZeroWeightInputs)
            Visit(visitor, frame, port.playable, node, weight * port.weight, path);
        else if (port.weight > 0)
            Visit(visitor, frame, port.playable, node, weight * port.weight, path);
    }
    path.erase(node);
}
}

Playable::Playable() : m_Connections(PopRecord(0))
{
    // Each node starts with one free output port, so output 0 can be connected straight away.
    m_Connections->outputs.push_back(PlayablePort{});
}

Playable::~Playable()
{
    // Only the record goes back. Ports of neighbours that name this node are cleared by
    // DisconnectFromNeighbours, not here.
    PushRecord(m_Connections);
}

int GeneratePlayableUniqueId()
{
    return ++g_PlayableIds;
}

// Moves the ports to a record of the next class, or doubles the capacity in place once the largest
// class is reached. References into the old record are invalid afterwards, as it is back in the
// pool.
void Playable::GrowInputs()
{
    PlayableConnections* old = m_Connections;
    if (old->sizeClass < kSizeClasses - 1)
    {
        PlayableConnections* larger = PopRecord(old->sizeClass + 1);
        for (const PlayablePort& port : old->inputs)
            larger->inputs.push_back(port);
        for (const PlayablePort& port : old->outputs)
            larger->outputs.push_back(port);
        PushRecord(old);
        m_Connections = larger;
    }
    else
    {
        old->inputs.reserve(old->inputs.capacity() * 2);
        old->outputs.reserve(old->outputs.capacity() * 2);
    }
}

bool Playable::SetInputConnection(Playable* source, int port)
{
    dynamic_array<PlayablePort>& inputs = m_Connections->inputs;
    if (port == -1)
    {
        // Grows one port early: with capacity 4, the fourth input already moves the node to the
        // next class.
        if (inputs.size() + 1 >= inputs.capacity())
            GrowInputs();
        // Goes through m_Connections again because GrowInputs may have replaced the record that
        // the local reference points into.
        m_Connections->inputs.push_back(PlayablePort{1.0f, source});
        return true;
    }
    if (port < 0 || port >= int(inputs.size()))
        return false;
    if (inputs[size_t(port)].playable == kPlayerMarker)
        return false;
    // Only the playable is replaced; the port keeps its weight.
    inputs[size_t(port)].playable = source;
    return true;
}

bool Playable::SetOutputConnection(Playable* target, int port)
{
    // Here -1 means the first port; unlike on the input side, it does not append one.
    if (port == -1)
        port = 0;
    if (port < 0 || port >= GetOutputCount())
    {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    PlayablePort& slot = m_Connections->outputs[size_t(port)];
    // An occupied output is refused rather than redirected, because the old target's input would
    // go on naming this node.
    if (!IsPlayableNode(slot.playable))
    {
        slot.playable = target;
        return true;
    }
    ErrorString(FormatString("Cannot connect output %d, it is already connected, the tree topology will be invalid. "
                             "Disconnect it first",
                             port)
                    .c_str());
    return false;
}

bool Playable::Feeds(const Playable* node) const
{
    // Searches this node and everything upstream of it. The node counts as feeding itself, so
    // Connect also refuses to wire a playable to itself. The seen set keeps shared inputs from
    // being searched twice.
    std::vector<const Playable*> pending{this};
    std::unordered_set<const Playable*> seen;
    while (!pending.empty())
    {
        const Playable* current = pending.back();
        pending.pop_back();
        if (current == node)
            return true;
        if (!seen.insert(current).second)
            continue;
        for (int i = 0; i < current->GetInputCount(); ++i)
            if (IsPlayableNode(current->GetInput(i).playable))
                pending.push_back(current->GetInput(i).playable);
    }
    return false;
}

bool Playable::Connect(Playable* source, Playable* target, int sourceOutputPort, int targetInputPort)
{
    const bool targetIsNode = IsPlayableNode(target);
    if (targetIsNode && IsPlayableNode(source) && source->Feeds(target))
    {
        ErrorString("Cannot connect a playable to one of its own inputs: the graph would have a cycle");
        return false;
    }
    Playable* previousSource = nullptr;
    const bool appended = targetInputPort == -1;
    if (targetIsNode)
    {
        // Remembered for the undo below. The weight needs no saving, since setting an existing
        // port leaves it alone.
        if (!appended && targetInputPort >= 0 && targetInputPort < target->GetInputCount())
            previousSource = target->GetInput(targetInputPort).playable;
        if (!target->SetInputConnection(source, targetInputPort))
            return false;
    }
    // The output half comes second because it can fail on an occupied port; a null source has no
    // output half.
    if (source != nullptr && !source->SetOutputConnection(target, sourceOutputPort))
    {
        // Undo the input half so the graph stays as it was.
        if (targetIsNode)
        {
            if (appended)
                target->m_Connections->inputs.pop_back();
            else
                target->m_Connections->inputs[size_t(targetInputPort)].playable = previousSource;
        }
        return false;
    }
    return true;
}

void Playable::DisconnectInput(Playable* node, int port)
{
    if (node == nullptr)
        return;
    if (port < 0 || port >= node->GetInputCount())
    {
        ErrorString(FormatString("Attempt to disconnect invalid input (%d)", port).c_str());
        return;
    }
    PlayablePort& slot = node->m_Connections->inputs[size_t(port)];
    if (IsPlayableNode(slot.playable) && slot.playable->GetOutputCount() != 0)
        slot.playable->m_Connections->outputs[0].playable = nullptr;
    // The port itself stays, weight included, so the remaining inputs keep their numbers.
    slot.playable = nullptr;
}

// The fresh connection record keeps the output ports: the parent's input
// still names this playable, and a record without them would leave the
// parent wired to a playable that no longer knows it (the graph's two sides
// would disagree for traversal and for a later disconnect).
void Playable::ClearInputs(Playable* node)
{
    if (node == nullptr)
        return;
    for (int i = 0; i < node->GetInputCount(); ++i)
        DisconnectInput(node, i);
    PlayableConnections* fresh = PopRecord(0);
    // Copied before the old record is pushed, since another thread could take that record and
    // clear it right after.
    for (const PlayablePort& port : node->m_Connections->outputs)
        fresh->outputs.push_back(port);
    PushRecord(node->m_Connections);
    node->m_Connections = fresh;
}

void Playable::SetInputWeight(Playable* node, int port, float weight)
{
    if (node == nullptr || weight < 0 || port < 0 || port >= node->GetInputCount())
        return;
    node->m_Connections->inputs[size_t(port)].weight = weight;
}

float Playable::GetInputWeight(const Playable* node, int port)
{
    // Minus one cannot be mistaken for a weight set through SetInputWeight, which refuses negative
    // values.
    if (node == nullptr || port < 0 || port >= node->GetInputCount())
        return -1;
    return node->GetInput(port).weight;
}

void Playable::SetTime(double time)
{
    // The managed callback gets a float, while the inputs are passed the full double. A false
    // result stops the time from spreading further down.
    const float managedTime = float(time);
    if (!TellManagedClass(kCallbackOnSetTime, &managedTime, nullptr))
        return;
    for (int i = 0; i < GetInputCount(); ++i)
        if (IsPlayableNode(GetInput(i).playable))
            GetInput(i).playable->SetTime(time);
}

void Playable::SetPlayState(int32_t state)
{
    // Stored before the callback runs, so this node keeps the new state even when the callback
    // stops it from reaching the inputs.
    m_PlayState = state;
    if (!TellManagedClass(kCallbackOnSetPlayState, nullptr, &state))
        return;
    for (int i = 0; i < GetInputCount(); ++i)
        if (IsPlayableNode(GetInput(i).playable))
            GetInput(i).playable->SetPlayState(state);
}

void Playable::ForwardToInputs(void* a, void* b)
{
    for (int i = 0; i < GetInputCount(); ++i)
        if (IsPlayableNode(GetInput(i).playable))
            GetInput(i).playable->ForwardToInputs(a, b);
}

void Playable::DisconnectFromNeighbours()
{
    // The neighbours' ports on the far side stop naming this node.
    auto forget =
        [this](const dynamic_array<PlayablePort>& ports, dynamic_array<PlayablePort> PlayableConnections::*side)
    {
        for (const PlayablePort& port : ports)
            if (IsPlayableNode(port.playable))
                for (PlayablePort& other : port.playable->m_Connections->*side)
                    if (other.playable == this)
                        other.playable = nullptr;
    };
    forget(m_Connections->outputs, &PlayableConnections::inputs);
    forget(m_Connections->inputs, &PlayableConnections::outputs);
}

void VisitPlayableTree(PlayableVisitor& visitor, DirectorFrameData* frame, Playable* root)
{
    // Both results are reset on each walk, so one visitor can be used again; the callback and the
    // zero-weight choice stay as the caller set them.
    visitor.topologyHash = 0;
    visitor.allOffMainThread = true;
    std::unordered_set<const Playable*> path;
    Visit(visitor, frame, root, nullptr, 1.0f, path);
}

PlayablePoolCounts GetPlayablePoolCounts()
{
    ConnectionPool& pool = Pool();
    PlayablePoolCounts counts{};
    for (int c = 0; c < kSizeClasses; ++c)
    {
        // Each counter is read on its own while other threads may be working, so the figures need
        // not belong to the same instant.
        counts.created[c] = pool.created[c].load();
        counts.handedOut[c] = pool.handedOut[c].load();
    }
    return counts;
}

// On the main thread, once a frame.
void RefillPlayableConnectionPool()
{
    ConnectionPool& pool = Pool();
    // The flag is taken before the pass rather than cleared after it: a job
    // thread that drains a class the pass has already looked at then sets it
    // again for the next frame instead of losing its request to the clear.
    if (pool.refillNeeded.exchange(0) == 0)
        return;
    for (int c = 0; c < kSizeClasses; ++c)
    {
        // A class never used, or one with records still free, is passed over.
        const int32_t created = pool.created[c].load();
        if (created < 1 || !pool.freeRecords[c].IsEmpty())
            continue;
        // With a growth factor of 1 the class doubles: 6 records created so far bring 6 more,
        // making 12.
        const int count = int(float(created) * pool.growthFactor);
        for (int i = 0; i < count; ++i)
            pool.freeRecords[c].Push(NewRecord(c));
        pool.created[c].fetch_add(count);
    }
}

void DestroyPlayableConnectionPool()
{
    // Frees only what lies in the stacks. Records still held by playables are not reached and
    // remain in the created count.
    ConnectionPool& pool = Pool();
    for (int c = 0; c < kSizeClasses; ++c)
        while (auto* record = static_cast<PlayableConnections*>(pool.freeRecords[c].Pop()))
        {
            KOVEX_DELETE(record, MemLabel::Director);
            pool.created[c].fetch_sub(1);
        }
}
