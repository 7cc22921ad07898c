// Builds the core's records in memory for tests, fuzz seeds and benchmarks:
// an arena that owns everything it hands out, clips from streamed frames,
// dense samples and constants, and a playable graph that records weights.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Kinetra/Clip/Clip.h"
#include "Runtime/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Kinetra/StateMachine/StatePlayables.h"

namespace kinetra_test
{
// Owns every block it hands out until it is destroyed, so records must not be used after the
// arena. Copying is disabled because two arenas would free the same blocks.
class RecordArena
{
public:
    RecordArena() = default;
    ~RecordArena();
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    void* Allocate(size_t size, size_t align);
    // The record is constructed in place and belongs to the arena; callers must not delete it.
    template <class T>
    T* New()
    {
        return new (Allocate(sizeof(T), alignof(T))) T();
    }
    // Copies the values into a new block, so the vector may be a temporary. Filling an array again
    // leaves its earlier block in the arena.
    template <class T>
    void Fill(BlobArray<T>& array, const std::vector<T>& values)
    {
        array.count = uint32_t(values.size());
        // An empty vector sets the count to 0 and leaves the data pointer untouched.
        if (values.empty())
            return;
        T* elements = static_cast<T*>(Allocate(values.size() * sizeof(T), alignof(T)));
        // Elements are assigned onto zeroed bytes without being constructed, which suits plain
        // value types only.
        for (size_t i = 0; i < values.size(); ++i)
            elements[i] = values[i];
        array.data.Set(elements);
    }
    // A list of offsets to the records.
    template <class T>
    void FillList(BlobArray<OffsetPtr<T>>& list, const std::vector<T*>& records)
    {
        list.count = uint32_t(records.size());
        if (records.empty())
            return;
        auto* elements = static_cast<OffsetPtr<T>*>(Allocate(records.size() * sizeof(OffsetPtr<T>), 8));
        for (size_t i = 0; i < records.size(); ++i)
        {
            // Each pointer is constructed and set in its final slot, so no stored offset has to
            // survive a move. The records themselves are not copied.
            new (elements + i) OffsetPtr<T>();
            elements[i].Set(records[i]);
        }
        list.data.Set(elements);
    }

private:
    // Growing this vector moves only the pointers, never the blocks, so earlier records keep their
    // addresses.
    std::vector<void*> m_Blocks;
};

// One curve's key: the curve index and four coefficients, written to the stream in this order.
struct StreamedKey
{
    uint32_t curve;
    float a, b, c, d;
};
struct StreamedFrame
{
    float time;
    std::vector<StreamedKey> keys;
};
// Frames and keys are written in the order given, without sorting.
std::vector<uint32_t> StreamedWords(const std::vector<StreamedFrame>& frames);

// The counts are copied into the clip as they stand and are not checked against the length of
// samples.
struct DenseSpec
{
    int32_t frameCount = 0;
    uint32_t curveCount = 0;
    float sampleRate = 0;
    float beginTime = 0;
    std::vector<float> samples;
};

// The streamed curve count is passed separately because it is not derived from the keys.
kinetra::Clip* MakeClip(RecordArena& arena, const std::vector<StreamedFrame>& frames, uint32_t streamedCurves,
                        const DenseSpec& dense, const std::vector<float>& constants);

kinetra::ValueArrayConstant* MakeLayout(RecordArena& arena, const std::vector<kinetra::ValueConstant>& slots);

// A playable graph whose playables are plain records: mixers and machine
// playables hold inputs with weights, clip playables a ClipInstance.
class RecordingGraph final : public kinetra::StatePlayableGraph
{
public:
    struct Node
    {
        enum Kind
        {
            kMixer,
            kClip,
            kPose
        } kind = kMixer;
        // Parallel to weights: a port is an index into both, and a null entry is an empty port.
        std::vector<Node*> inputs;
        std::vector<float> weights;
        kinetra::ClipInstance clip;
        const void* clipObject = nullptr;
        // Set by Release and never cleared; the node's memory stays.
        bool released = false;
    };

    ~RecordingGraph();
    // A machine playable with two empty input ports.
    kinetra::Playable* CreateMachinePlayable();

    kinetra::Playable* CreateMixer() override;
    kinetra::Playable* CreateClipPlayable(const kinetra::StateClip& clip) override;
    kinetra::Playable* CreatePoseCapture() override;
    bool Connect(kinetra::Playable* source, kinetra::Playable* destination, int32_t port) override;
    void Disconnect(kinetra::Playable* destination, int32_t port) override;
    void Release(kinetra::Playable* playable) override;
    int32_t GetInputCount(const kinetra::Playable* playable) override;
    kinetra::Playable* GetInput(const kinetra::Playable* playable, int32_t port) override;
    float GetInputWeight(const kinetra::Playable* playable, int32_t port) override;
    void SetInputWeight(kinetra::Playable* playable, int32_t port, float weight) override;
    kinetra::ClipInstance* GetClipInstance(kinetra::Playable* playable) override;

    // Valid only for handles this graph created, since they really point at a Node. Null stays
    // null, which GetClipInstance relies on.
    static Node* AsNode(const kinetra::Playable* playable)
    {
        return reinterpret_cast<Node*>(const_cast<kinetra::Playable*>(playable));
    }
    size_t LiveCount() const;

private:
    kinetra::Playable* Add(Node::Kind kind);
    // Nodes are held by pointer so that their addresses, which serve as the handles, survive
    // growth of the vector.
    std::vector<std::unique_ptr<Node>> m_Nodes;
};
}
