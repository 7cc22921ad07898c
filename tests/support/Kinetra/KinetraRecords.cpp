/*
 * Records are zeroed heap blocks that the arena frees together, and clips and layouts are filled
 * by copying the caller's vectors into such blocks. The graph hands out pointers to its own Node
 * records cast to Playable, and later calls cast them back to read or edit ports. Releasing only
 * marks nodes, so a handle can still be inspected after Release, until the graph itself is
 * destroyed.
 */
#include "tests/support/Kinetra/KinetraRecords.h"

#include <cstdlib>
#include <cstring>

namespace kinetra_test
{
RecordArena::~RecordArena()
{
    // Only memory is given back: no record's destructor runs, so a record placed here must not own
    // anything outside the arena.
    for (void* block : m_Blocks)
        std::free(block);
}

void* RecordArena::Allocate(size_t size, size_t align)
{
    // The size is rounded up to a multiple of 16, so 20 bytes take a 32-byte block; only the
    // requested 20 are zeroed.
    void* block = std::aligned_alloc(align < 16 ? 16 : align, (size + 15) & ~size_t(15));
    std::memset(block, 0, size);
    m_Blocks.push_back(block);
    return block;
}

std::vector<uint32_t> StreamedWords(const std::vector<StreamedFrame>& frames)
{
    auto word = [](float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    };
    // Each frame becomes its time, its key count and five words per key, floats kept as raw bits.
    // A frame with two keys thus takes 2 + 2 * 5 = 12 words.
    std::vector<uint32_t> words;
    for (const StreamedFrame& frame : frames)
    {
        words.push_back(word(frame.time));
        words.push_back(uint32_t(frame.keys.size()));
        for (const StreamedKey& key : frame.keys)
        {
            words.push_back(key.curve);
            words.push_back(word(key.a));
            words.push_back(word(key.b));
            words.push_back(word(key.c));
            words.push_back(word(key.d));
        }
    }
    return words;
}

kinetra::Clip* MakeClip(RecordArena& arena, const std::vector<StreamedFrame>& frames, uint32_t streamedCurves,
                        const DenseSpec& dense, const std::vector<float>& constants)
{
    kinetra::Clip* clip = arena.New<kinetra::Clip>();
    arena.Fill(clip->m_StreamedClip.data, StreamedWords(frames));
    clip->m_StreamedClip.curveCount = streamedCurves;
    clip->m_DenseClip.m_FrameCount = dense.frameCount;
    clip->m_DenseClip.m_CurveCount = dense.curveCount;
    clip->m_DenseClip.m_SampleRate = dense.sampleRate;
    clip->m_DenseClip.m_BeginTime = dense.beginTime;
    arena.Fill(clip->m_DenseClip.m_SampleArray, dense.samples);
    arena.Fill(clip->m_ConstantClip.data, constants);
    return clip;
}

kinetra::ValueArrayConstant* MakeLayout(RecordArena& arena, const std::vector<kinetra::ValueConstant>& slots)
{
    kinetra::ValueArrayConstant* layout = arena.New<kinetra::ValueArrayConstant>();
    arena.Fill(layout->m_ValueArray, slots);
    return layout;
}

RecordingGraph::~RecordingGraph() = default;

kinetra::Playable* RecordingGraph::Add(Node::Kind kind)
{
    m_Nodes.push_back(std::make_unique<Node>());
    m_Nodes.back()->kind = kind;
    return reinterpret_cast<kinetra::Playable*>(m_Nodes.back().get());
}

kinetra::Playable* RecordingGraph::CreateMachinePlayable()
{
    kinetra::Playable* machine = Add(Node::kMixer);
    // Both ports exist from the start because Connect refuses a non-negative port beyond the
    // current inputs.
    AsNode(machine)->inputs.assign(2, nullptr);
    AsNode(machine)->weights.assign(2, 0.0f);
    return machine;
}

kinetra::Playable* RecordingGraph::CreateMixer()
{
    return Add(Node::kMixer);
}

kinetra::Playable* RecordingGraph::CreateClipPlayable(const kinetra::StateClip& clip)
{
    kinetra::Playable* playable = Add(Node::kClip);
    // Only the length and the animation-clip flag reach the ClipInstance; the clip pointer is kept
    // beside it to tell which clip the playable was made for.
    AsNode(playable)->clip.clipLength = clip.length;
    AsNode(playable)->clip.isAnimationClip = clip.isAnimationClip;
    AsNode(playable)->clipObject = clip.clip;
    return playable;
}

kinetra::Playable* RecordingGraph::CreatePoseCapture()
{
    return Add(Node::kPose);
}

bool RecordingGraph::Connect(kinetra::Playable* source, kinetra::Playable* destination, int32_t port)
{
    Node* node = AsNode(destination);
    // A negative port appends a new one with weight 0. Inputs and weights grow together, so one
    // port number is valid in both.
    if (port < 0)
    {
        node->inputs.push_back(AsNode(source));
        node->weights.push_back(0);
        return true;
    }
    if (size_t(port) >= node->inputs.size())
        return false;
    // Replacing an input leaves the port's weight as it was.
    node->inputs[size_t(port)] = AsNode(source);
    return true;
}

void RecordingGraph::Disconnect(kinetra::Playable* destination, int32_t port)
{
    Node* node = AsNode(destination);
    // The port is emptied, not erased, so later ports keep their numbers and the weight stays.
    if (port >= 0 && size_t(port) < node->inputs.size())
        node->inputs[size_t(port)] = nullptr;
}

void RecordingGraph::Release(kinetra::Playable* playable)
{
    Node* node = AsNode(playable);
    node->released = true;
    // Everything upstream is marked too, so an input that must outlive this playable has to be
    // disconnected first. The recursion needs a graph without cycles.
    for (Node* input : node->inputs)
        if (input != nullptr)
            Release(reinterpret_cast<kinetra::Playable*>(input));
}

int32_t RecordingGraph::GetInputCount(const kinetra::Playable* playable)
{
    return int32_t(AsNode(playable)->inputs.size());
}

kinetra::Playable* RecordingGraph::GetInput(const kinetra::Playable* playable, int32_t port)
{
    Node* node = AsNode(playable);
    return port >= 0 && size_t(port) < node->inputs.size() ? reinterpret_cast<kinetra::Playable*>(node->inputs[port])
                                                           : nullptr;
}

float RecordingGraph::GetInputWeight(const kinetra::Playable* playable, int32_t port)
{
    Node* node = AsNode(playable);
    // -1 marks a port that does not exist; SetInputWeight never stores a negative, so the two
    // cases stay distinct.
    return port >= 0 && size_t(port) < node->weights.size() ? node->weights[size_t(port)] : -1.0f;
}

void RecordingGraph::SetInputWeight(kinetra::Playable* playable, int32_t port, float weight)
{
    Node* node = AsNode(playable);
    // Negative and NaN weights both fail the comparison and leave the old value in place.
    if (port >= 0 && size_t(port) < node->weights.size() && weight >= 0)
        node->weights[size_t(port)] = weight;
}

kinetra::ClipInstance* RecordingGraph::GetClipInstance(kinetra::Playable* playable)
{
    Node* node = AsNode(playable);
    // Null, mixers and pose captures give null, so callers can probe any input, including an empty
    // port.
    return node != nullptr && node->kind == Node::kClip ? &node->clip : nullptr;
}

size_t RecordingGraph::LiveCount() const
{
    // Counts nodes not yet marked, connected or not, so a playable that was detached but never
    // released still shows up.
    size_t live = 0;
    for (const auto& node : m_Nodes)
        live += node->released ? 0 : 1;
    return live;
}
}
