/*
 * Samples a clip's streamed, dense and constant curves at a time, either all into a buffer or one
 * by one, and checks a clip's data before use. Streamed curves need state: the cache holds the
 * current key of each curve and the position of the next frame, so playing forwards reads only the
 * new frames. Dense and constant curves are read straight from the clip. A cache follows one
 * clip's stream, so it must be used with the clip it was allocated for.
 */
#include "Runtime/Kinetra/Clip/ClipSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Kinetra/Values/ValueArray.h"

namespace kinetra
{
namespace
{
constexpr uint32_t kFrameHeaderWords = 2;
constexpr uint32_t kKeyWords = 5;

// Copies the bits through memcpy, since reading the word through a float pointer would break the
// aliasing rules.
float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Walks frames whose time is at most `time` from the read position, storing
// their keys. Stops at the end of the data as well, and at a frame that does
// not fit in it, so data without a final later frame is not read past.
void AdvanceStream(const StreamedClip& streamed, float time, ClipCache& cache)
{
    const uint32_t* words = streamed.data.begin();
    const uint32_t wordCount = streamed.data.count;
    // The cache keeps the position in bytes, while this walk counts words. A first frame with two
    // keys takes 2 + 2 * 5 = 12 words, so the stored position after it is 48.
    uint32_t position = uint32_t(cache.m_ReadPosition) / 4;
    StreamedCurveKey* keys = cache.m_Keys.Get();
    // The first test guards the second: the subtraction is unsigned and would wrap to a huge value
    // for a position past the end.
    while (position <= wordCount && wordCount - position >= kFrameHeaderWords)
    {
        const float frameTime = WordAsFloat(words[position]);
        const uint32_t keyCount = words[position + 1];
        // The negated comparison also stops at a frame time that is not a number. Dividing the
        // remaining words, rather than multiplying the key count, keeps a huge count from
        // overflowing: with 12 words left, (12 - 2) / 5 allows two keys.
        if (!(frameTime <= time) || keyCount > (wordCount - position - kFrameHeaderWords) / kKeyWords)
            break;
        const uint32_t* key = words + position + kFrameHeaderWords;
        // A later key replaces the earlier one of its curve, so after the walk each entry holds
        // the newest key read. Keys of curves beyond the cache's count are skipped, as there is no
        // entry to store them in.
        for (uint32_t k = 0; k < keyCount; ++k, key += kKeyWords)
            if (key[0] < cache.m_KeyCount)
                keys[key[0]] = {frameTime, WordAsFloat(key[1]), WordAsFloat(key[2]), WordAsFloat(key[3]),
                                WordAsFloat(key[4])};
        position += kFrameHeaderWords + keyCount * kKeyWords;
    }
    cache.m_ReadPosition = int32_t(position * 4);
    cache.m_LastTime = time;
}

void UpdateStreamCache(const StreamedClip& streamed, float time, ClipCache& cache)
{
    if (time == cache.m_LastTime)
        return;
    // Keys already passed have been overwritten, so the stream cannot step back. Sampling at 1.0
    // and then at 0.5 starts over from the first frame and reads up to 0.5 again.
    if (time < cache.m_LastTime)
    {
        cache.m_LastTime = -std::numeric_limits<float>::infinity();
        cache.m_ReadPosition = 0;
    }
    AdvanceStream(streamed, time, cache);
}

float EvaluateKey(const StreamedCurveKey& key, float time)
{
    // The polynomial runs on the time since the key, not on clip time. For a key at 2 with a = b =
    // 0, c = 3 and d = 1, time 2.5 gives u = 0.5 and the value 2.5.
    const float u = time - key.time;
    return ((key.a * u + key.b) * u + key.c) * u + key.d;
}

// The two frames and the fraction between them for a time.
struct DenseFrames
{
    uint32_t frame0, frame1;
    float fraction;
};

DenseFrames FindDenseFrames(const DenseClip& dense, float time)
{
    // Position counted in frames. With begin time 0 and rate 30, time 0.55 gives 16.5: frames 16
    // and 17 with fraction 0.5, if the clip is long enough. Callers check DenseFits first, because
    // a frame count of 0 would make `last` -1.
    const float x = (time - dense.m_BeginTime) * dense.m_SampleRate;
    const int32_t last = dense.m_FrameCount - 1;
    // Before the first frame the value is frame 0's: a time in the frame
    // before it would otherwise extrapolate with a negative fraction.
    if (!(x > 0))
        return {0, 0, 0};
    // From the last frame on, its value is held. This also keeps the conversion to an integer
    // below in range.
    if (x >= float(last))
        return {uint32_t(last), uint32_t(last), 0};
    const float whole = std::trunc(x);
    const int32_t i = int32_t(whole);
    return {uint32_t(i), uint32_t(std::min(i + 1, last)), x - whole};
}

bool DenseFits(const DenseClip& dense)
{
    // The product is taken in 64 bits: 70000 frames of 70000 curves would wrap in 32 bits and
    // could seem to fit. Testing the frame count first keeps a negative one out of the unsigned
    // conversion.
    return dense.m_FrameCount >= 1 &&
           uint64_t(dense.m_FrameCount) * dense.m_CurveCount <= uint64_t(dense.m_SampleArray.count);
}

template <class T>
T* NewClipRecord(memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), alignof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}
}

ClipCache* AllocClipCache(const Clip& clip, uint32_t curveCount, memory::Allocator& allocator)
{
    ClipCache* cache = NewClipRecord<ClipCache>(allocator);
    if (cache == nullptr)
        return nullptr;
    // Every streamed curve has a key of five words, so a clip that claims
    // more curves than its data can hold gets no cache for the surplus: the
    // cache stays within a small multiple of the clip, whatever it says.
    const uint32_t streamedCount = std::min(clip.m_StreamedClip.curveCount, clip.m_StreamedClip.data.count / 5);
    if (streamedCount != 0)
    {
        void* keys = allocator.Allocate(size_t(streamedCount) * sizeof(StreamedCurveKey), alignof(StreamedCurveKey));
        if (keys == nullptr)
        {
            allocator.Deallocate(cache);
            return nullptr;
        }
        // An all-zero key evaluates to 0 at any finite time, so a curve reads 0 until its first
        // key arrives.
        std::memset(keys, 0, size_t(streamedCount) * sizeof(StreamedCurveKey));
        cache->m_Keys.Set(static_cast<StreamedCurveKey*>(keys));
    }
    cache->m_KeyCount = streamedCount;
    // Earlier than any finite time, so the first sample walks the stream forwards from its start.
    cache->m_LastTime = -std::numeric_limits<float>::infinity();
    cache->m_ReadPosition = 0;
    const uint64_t encoded = uint64_t(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount;
    // Only constants are trimmed by the requested count. With 4 streamed and 3 dense curves, a
    // request for 10 leaves 3 constants and a request for 5 leaves none, though all 7 encoded
    // curves are still sampled.
    const uint64_t constants = curveCount > encoded ? curveCount - encoded : 0;
    // Limiting this to the stored constants is what bounds the copy in SampleClipCurves.
    cache->m_ConstantCount = uint32_t(std::min<uint64_t>(constants, clip.m_ConstantClip.data.count));
    return cache;
}

void FreeClipCache(ClipCache* cache, memory::Allocator& allocator)
{
    if (cache == nullptr)
        return;
    allocator.Deallocate(cache->m_Keys.Get());
    allocator.Deallocate(cache);
}

ClipSampleBuffer* AllocClipSampleBuffer(const Clip& clip, memory::Allocator& allocator)
{
    return AllocClipSampleBufferForCount(GetClipCurveCount(clip), allocator);
}

ClipSampleBuffer* AllocClipSampleBufferForCount(uint32_t count, memory::Allocator& allocator)
{
    ClipSampleBuffer* buffer = NewClipRecord<ClipSampleBuffer>(allocator);
    // For a count of 0 the result is a record without values, so null means a failed allocation
    // and nothing else.
    if (buffer == nullptr || count == 0)
        return buffer;
    void* values = allocator.Allocate(size_t(count) * sizeof(float), alignof(float));
    if (values == nullptr)
    {
        allocator.Deallocate(buffer);
        return nullptr;
    }
    std::memset(values, 0, size_t(count) * sizeof(float));
    buffer->m_Values.Set(static_cast<float*>(values));
    buffer->m_Count = count;
    return buffer;
}

void FreeClipSampleBuffer(ClipSampleBuffer* buffer, memory::Allocator& allocator)
{
    if (buffer == nullptr)
        return;
    allocator.Deallocate(buffer->m_Values.Get());
    allocator.Deallocate(buffer);
}

void SampleStreamedCurves(const StreamedClip& streamed, float time, ClipCache& cache, float* output)
{
    UpdateStreamCache(streamed, time, cache);
    const StreamedCurveKey* keys = cache.m_Keys.Get();
    // Curves without a cache entry are not written, so their outputs keep what they held.
    const uint32_t count = std::min(streamed.curveCount, cache.m_KeyCount);
    // Four curves at a time, the rest one by one: the same formula each.
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
        for (uint32_t k = 0; k < 4; ++k)
            output[i + k] = EvaluateKey(keys[i + k], time);
    for (; i < count; ++i)
        output[i] = EvaluateKey(keys[i], time);
}

void SampleDenseCurves(const DenseClip& dense, float time, float* output)
{
    // When the samples do not fit the stated size, the output is left as it was.
    if (dense.m_CurveCount == 0 || !DenseFits(dense))
        return;
    const DenseFrames frames = FindDenseFrames(dense, time);
    // Samples are stored frame by frame: with 3 curves, frame 2 starts at sample 6.
    const float* p = dense.m_SampleArray.begin() + size_t(frames.frame0) * dense.m_CurveCount;
    const float* q = dense.m_SampleArray.begin() + size_t(frames.frame1) * dense.m_CurveCount;
    for (uint32_t j = 0; j < dense.m_CurveCount; ++j)
        output[j] = p[j] + frames.fraction * (q[j] - p[j]);
}

void SampleClipCurves(const Clip& clip, float time, ClipCache& cache, ClipSampleBuffer& buffer)
{
    float* output = buffer.m_Values.Get();
    const uint64_t streamed = clip.m_StreamedClip.curveCount;
    const uint64_t dense = clip.m_DenseClip.m_CurveCount;
    // A buffer that is too small gets nothing at all, not a partial sample, and the cache does not
    // move. The sum is in 64 bits so that large counts cannot wrap past this test.
    if (streamed + dense + cache.m_ConstantCount > buffer.m_Count)
        return;
    if (streamed > 0)
        SampleStreamedCurves(clip.m_StreamedClip, time, cache, output);
    if (dense > 0)
        SampleDenseCurves(clip.m_DenseClip, time, output + streamed);
    if (cache.m_ConstantCount > 0)
        std::memcpy(output + streamed + dense, clip.m_ConstantClip.data.begin(),
                    size_t(cache.m_ConstantCount) * sizeof(float));
}

// The index is reduced range by range. With 4 streamed and 3 dense curves, index 5 is dense curve
// 1 and index 8 is constant 1. Constants are bounded by the clip's data and not by the cache's
// count, so a cache allocated for fewer curves still reads them.
float SampleClipCurve(const Clip& clip, float time, ClipCache& cache, uint32_t index)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    const DenseClip& dense = clip.m_DenseClip;
    if (index < streamed)
    {
        UpdateStreamCache(clip.m_StreamedClip, time, cache);
        return index < cache.m_KeyCount ? EvaluateKey(cache.m_Keys.Get()[index], time) : 0.0f;
    }
    index -= streamed;
    if (index < dense.m_CurveCount)
    {
        if (!DenseFits(dense))
            return 0;
        const DenseFrames frames = FindDenseFrames(dense, time);
        const float p = dense.m_SampleArray[size_t(frames.frame0) * dense.m_CurveCount + index];
        const float q = dense.m_SampleArray[size_t(frames.frame1) * dense.m_CurveCount + index];
        return p + frames.fraction * (q - p);
    }
    index -= dense.m_CurveCount;
    return index < clip.m_ConstantClip.data.count ? clip.m_ConstantClip.data[index] : 0.0f;
}

// Walks the stream with the same frame arithmetic as AdvanceStream, but reports a bad frame where
// sampling would just stop or skip. `error` is set by the checks here when they fail.
bool ValidateBlobContent(const Clip& clip, std::string& error)
{
    const StreamedClip& streamed = clip.m_StreamedClip;
    const uint32_t wordCount = streamed.data.count;
    // Every streamed curve needs a key, so the cache a clip asks for is
    // never larger than its data.
    if (uint64_t(streamed.curveCount) * kKeyWords > wordCount)
    {
        error = "the streamed clip names " + std::to_string(streamed.curveCount) + " curves in " +
                std::to_string(wordCount) + " words";
        return false;
    }
    uint64_t position = 0;
    while (position < wordCount)
    {
        if (wordCount - position < kFrameHeaderWords)
        {
            error = "a streamed frame at word " + std::to_string(position) + " is cut off";
            return false;
        }
        const uint32_t keyCount = streamed.data[size_t(position + 1)];
        if (keyCount > (wordCount - position - kFrameHeaderWords) / kKeyWords)
        {
            error = "the streamed frame at word " + std::to_string(position) + " has " + std::to_string(keyCount) +
                    " keys past the data";
            return false;
        }
        for (uint32_t k = 0; k < keyCount; ++k)
        {
            const uint32_t curve = streamed.data[size_t(position + kFrameHeaderWords + uint64_t(k) * kKeyWords)];
            // Sampling would skip such a key silently; here it rejects the clip.
            if (curve >= streamed.curveCount)
            {
                error = "a streamed key names curve " + std::to_string(curve) + " of " +
                        std::to_string(streamed.curveCount);
                return false;
            }
        }
        // Each pass moves on by at least the two header words, and the key check above keeps the
        // position within the data, so the loop ends.
        position += kFrameHeaderWords + uint64_t(keyCount) * kKeyWords;
    }
    const DenseClip& dense = clip.m_DenseClip;
    // A frame count of 0 is accepted as long as there are no dense curves; a negative one never
    // is.
    if (dense.m_FrameCount < 0 || (dense.m_CurveCount != 0 && !DenseFits(dense)))
    {
        error = "the dense clip's " + std::to_string(dense.m_FrameCount) + " frames of " +
                std::to_string(dense.m_CurveCount) + " curves do not fit its " +
                std::to_string(dense.m_SampleArray.count) + " samples";
        return false;
    }
    // A clip without a binding is valid; otherwise the result is the binding's own.
    if (const ValueArrayConstant* binding = clip.m_Binding.Get())
        return ValidateBlobContent(*binding, error);
    return true;
}
}
