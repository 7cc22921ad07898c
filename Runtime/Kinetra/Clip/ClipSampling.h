// Sampling a clip's curves at a time into one float per curve. A ClipCache
// belongs to one clip instance and keeps the streamed decoder's place, so
// playing forward reads each key frame once; sampling an earlier time
// starts the stream again from its first frame.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Kinetra/Blob/OffsetPtr.h"
#include "Runtime/Kinetra/Clip/Clip.h"
#include "Runtime/Kinetra/Memory/Allocator.h"

namespace kinetra
{
// The current key of one streamed curve: its frame time and coefficients.
struct StreamedCurveKey
{
    float time;
    float a, b, c, d;
};

struct ClipCache
{
    OffsetPtr<StreamedCurveKey> m_Keys;
    uint32_t m_KeyCount = 0;
    float m_LastTime = 0;
    // Byte offset in the streamed data of the first frame not yet consumed.
    int32_t m_ReadPosition = 0;
    // How many constant curves sampling writes.
    uint32_t m_ConstantCount = 0;
};

struct ClipSampleBuffer
{
    OffsetPtr<float> m_Values;
    uint32_t m_Count = 0;
};

// `curveCount` is the clip's total or a smaller count of curves bound; the
// constant curves written are those above the streamed and dense ones.
ClipCache* AllocClipCache(const Clip& clip, uint32_t curveCount, memory::Allocator& allocator);
void FreeClipCache(ClipCache* cache, memory::Allocator& allocator);
ClipSampleBuffer* AllocClipSampleBuffer(const Clip& clip, memory::Allocator& allocator);
ClipSampleBuffer* AllocClipSampleBufferForCount(uint32_t count, memory::Allocator& allocator);
void FreeClipSampleBuffer(ClipSampleBuffer* buffer, memory::Allocator& allocator);

// Streamed into [0, curveCount), dense after them, then the cache's constant
// count of constant curves; nothing is written past the buffer's count.
void SampleClipCurves(const Clip& clip, float time, ClipCache& cache, ClipSampleBuffer& buffer);
void SampleStreamedCurves(const StreamedClip& streamed, float time, ClipCache& cache, float* output);
void SampleDenseCurves(const DenseClip& dense, float time, float* output);
// One curve by its output index; 0 for an index past the clip's curves.
float SampleClipCurve(const Clip& clip, float time, ClipCache& cache, uint32_t index);

// A loaded clip: every streamed frame and key inside the data with its curve
// index below curveCount (and as many keys as curves at least), the dense
// samples covering frames x curves, the binding's slots in range.
bool ValidateBlobContent(const Clip& clip, std::string& error);
}
