// Builds one relocatable block from a record and everything its offsets
// reach: the root at offset 0, then each non-null array or sub-record, in
// member order and depth first, as a new sub-block at the end of the output
// at the next multiple of its alignment, its offset field set to the
// distance. Scalars are written in the byte order asked for; padding is 0.
//
// With sharing on (constants), a finished sub-block that holds no offsets
// and whose bytes equal an earlier sub-block of the same type and length is
// dropped and its field pointed at the earlier one. Only whole sub-blocks are
// shared, never a run inside another, so that the regions of a blob never
// partly overlap: the reader refuses blobs in which they do. Candidates are
// found by a hash of their bytes, so that sharing costs what one block costs.
//
// The output grows as the blocks are appended (geometrically: resizing
// an engine array reserves at least double its capacity). Any byte array
// with the engine array's resize calls can take the output.
#pragma once

#include <cstring>
#include <functional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Kinetra/Blob/BlobTraits.h"

namespace kinetra
{
template <class Output>
class BasicBlobBuilder
{
public:
    BasicBlobBuilder(ByteOrder order, bool share, Output& out)
        : m_Swap(order != NativeByteOrder()), m_Share(share), m_Out(out)
    {
    }

    // False when the output could not grow (it is then cleared).
    template <class R>
    bool BuildRoot(const R& root)
    {
        m_Out.clear();
        m_Failed = !m_Out.resize_initialized(sizeof(R), 0);
        if (!m_Failed)
            WriteRecordAt(root, 0);
        // The block's size is a multiple of 16, so that copies stay aligned.
        if (!m_Failed)
            m_Failed = !m_Out.resize_initialized((m_Out.size() + 15) & ~size_t(15), 0);
        if (m_Failed)
            m_Out.clear();
        return !m_Failed;
    }

    // The visitor side: members of the record being written.
    template <class T>
    void Value(const T& field)
    {
        WriteScalar(OutPosition(&field), field);
    }
    template <class T>
    void Record(const T& record)
    {
        const_cast<T&>(record).VisitBlob(*this);
    }
    template <class T>
    void Array(const BlobArray<T>& array)
    {
        ArrayPair(array.count, array.data);
    }
    template <class T>
    void ArrayPair(const uint32_t& count, const OffsetPtr<T>& data)
    {
        Value(count);
        WriteOffset(OutPosition(&data), count == 0 ? nullptr : data.Get(), count);
    }
    template <class T>
    void SharedArray(const uint32_t& count, const OffsetPtr<T>& data)
    {
        WriteOffset(OutPosition(&data), count == 0 ? nullptr : data.Get(), count);
    }
    template <class T>
    void Pointer(const OffsetPtr<T>& pointer)
    {
        WriteOffset(OutPosition(&pointer), pointer.Get(), 1);
    }

private:
    size_t OutPosition(const void* field) const
    {
        return m_OutBase + size_t(static_cast<const uint8_t*>(field) - m_InBase);
    }

    template <class T>
    void WriteScalar(size_t position, const T& value)
    {
        if (m_Failed)
            return;
        std::memcpy(m_Out.data() + position, &value, sizeof(T));
        if (m_Swap)
            SwapBlobWords(m_Out.data() + position, sizeof(T), BlobWordSize<T>());
    }

    template <class T>
    void WriteRecordAt(const T& record, size_t position)
    {
        const uint8_t* savedIn = m_InBase;
        const size_t savedOut = m_OutBase;
        m_InBase = reinterpret_cast<const uint8_t*>(&record);
        m_OutBase = position;
        Record(record);
        m_InBase = savedIn;
        m_OutBase = savedOut;
    }

    template <class T>
    void WriteOffset(size_t field, const T* elements, uint32_t count)
    {
        int64_t distance = 0;
        if (elements != nullptr)
        {
            const size_t block = WriteElements(elements, count);
            distance = int64_t(block) - int64_t(field);
            m_WroteOffset = true;
        }
        if (m_Failed)
            return;
        std::memcpy(m_Out.data() + field, &distance, sizeof(distance));
        if (m_Swap)
            SwapBlobWords(m_Out.data() + field, sizeof(distance), 8);
    }

    template <class T>
    size_t WriteElements(const T* elements, uint32_t count)
    {
        const size_t align = BlobAlignment<T>();
        const size_t start = (m_Out.size() + align - 1) & ~(align - 1);
        const size_t length = size_t(count) * sizeof(T);
        if (m_Failed || !m_Out.resize_initialized(start + length, 0))
        {
            m_Failed = true;
            return start;
        }
        const bool outerWroteOffset = m_WroteOffset;
        m_WroteOffset = false;
        for (uint32_t i = 0; i < count; ++i)
        {
            const size_t position = start + size_t(i) * sizeof(T);
            if constexpr (IsBlobScalar<T>())
                WriteScalar(position, elements[i]);
            else if constexpr (IsOffsetPtr<T>::value)
            {
                const uint8_t* savedIn = m_InBase;
                const size_t savedOut = m_OutBase;
                m_InBase = reinterpret_cast<const uint8_t*>(&elements[i]);
                m_OutBase = position;
                Pointer(elements[i]);
                m_InBase = savedIn;
                m_OutBase = savedOut;
            }
            else
                WriteRecordAt(elements[i], position);
        }
        const bool holdsOffsets = m_WroteOffset;
        m_WroteOffset = outerWroteOffset;
        if (!m_Share || holdsOffsets || m_Failed)
            return start;
        return ShareBlock(&BlobTypeTag<T>::tag, start, length);
    }

    // An earlier sub-block of the same type and bytes, or `start` itself.
    size_t ShareBlock(const void* type, size_t start, size_t length)
    {
        const std::string_view bytes(reinterpret_cast<const char*>(m_Out.data() + start), length);
        std::vector<size_t>& earlier = m_Leaves[{type, length, std::hash<std::string_view>()(bytes)}];
        for (size_t candidate : earlier)
            if (std::memcmp(m_Out.data() + candidate, m_Out.data() + start, length) == 0)
            {
                m_Out.resize_uninitialized(start);
                return candidate;
            }
        earlier.push_back(start);
        return start;
    }

    bool m_Swap;
    bool m_Share;
    bool m_WroteOffset = false;
    bool m_Failed = false;
    Output& m_Out;
    const uint8_t* m_InBase = nullptr;
    size_t m_OutBase = 0;

    // A leaf block's type, length and hash of its bytes.
    using LeafKey = std::tuple<const void*, size_t, size_t>;
    struct LeafKeyHash
    {
        size_t operator()(const LeafKey& key) const
        {
            const size_t type = std::hash<const void*>()(std::get<0>(key));
            return std::get<2>(key) ^ (type + 0x9e3779b97f4a7c15ull + (std::get<1>(key) << 6));
        }
    };
    std::unordered_map<LeafKey, std::vector<size_t>, LeafKeyHash> m_Leaves;
};

using BlobBuilder = BasicBlobBuilder<dynamic_array<uint8_t>>;

// The blob of `root` in `order`; sharing on for constants.
template <class R, class Output>
bool BuildBlob(const R& root, ByteOrder order, bool share, Output& out)
{
    BasicBlobBuilder<Output> builder(order, share, out);
    return builder.BuildRoot(root);
}
}
