// A clip's curves in the three encodings its builder chooses per curve:
// streamed (cubic pieces delivered as key frames in time order), dense
// (values sampled at a fixed rate) and constant (one value each), with the
// layout of the values they animate. Sampling writes streamed curves first,
// then dense, then constant, so a curve's output index is fixed by its
// encoding: streamed i -> i, dense j -> curveCount + j, constant k ->
// curveCount + m_CurveCount + k.
//
// Streamed `data` words: a frame is {time (float), key count n (uint32)}
// followed by n keys {curve index (uint32), a, b, c, d (floats)}, 8 + 20n
// bytes; frames follow without gaps in non-decreasing time. A key of frame
// time t0 defines its curve until the curve's next key:
// ((a u + b) u + c) u + d with u = t - t0.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Blob/BlobTransferViews.h"
#include "Runtime/Kinetra/Values/ValueArrayConstant.h"

namespace kinetra
{
struct StreamedClip
{
    BlobArray<uint32_t> data;
    uint32_t curveCount = 0;

    static const char* GetTypeString() { return "StreamedClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        BlobVectorView<uint32_t> words{data};
        transfer.Transfer(words, "data");
        TRANSFER(curveCount);
    }
    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        v.Array(data);
        v.Value(curveCount);
    }
};

// m_FrameCount is at least 1 whenever m_CurveCount is not 0; the samples of
// frame f start at f * m_CurveCount.
struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    BlobArray<float> m_SampleArray;

    static const char* GetTypeString() { return "DenseClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FrameCount);
        TRANSFER(m_CurveCount);
        TRANSFER(m_SampleRate);
        TRANSFER(m_BeginTime);
        BlobVectorView<float> samples{m_SampleArray};
        transfer.Transfer(samples, "m_SampleArray");
    }
    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        v.Value(m_FrameCount);
        v.Value(m_CurveCount);
        v.Value(m_SampleRate);
        v.Value(m_BeginTime);
        v.Array(m_SampleArray);
    }
};

struct ConstantClip
{
    BlobArray<float> data;

    static const char* GetTypeString() { return "ConstantClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        BlobVectorView<float> values{data};
        transfer.Transfer(values, "data");
    }
    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        v.Array(data);
    }
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    static const char* GetTypeString() { return "Clip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StreamedClip);
        TRANSFER(m_DenseClip);
        TRANSFER(m_ConstantClip);
        OffsetPtrView<ValueArrayConstant> binding{m_Binding};
        transfer.Transfer(binding, "m_Binding");
    }
    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        v.Record(m_StreamedClip);
        v.Record(m_DenseClip);
        v.Record(m_ConstantClip);
        v.Pointer(m_Binding);
    }
};

inline uint32_t GetClipCurveCount(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.data.count;
}
}
