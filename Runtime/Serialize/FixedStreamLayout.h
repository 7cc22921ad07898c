// Classes whose stream form is a fixed run of bytes: a Transfer that reads
// only scalars, plain values (kPlainWordSize) and other such classes, with
// Align between them, in straight-line code. A class says so with
//
//     static constexpr bool kFixedStreamLayout = true;
//
// (value types whose traits list their members, in their SerializeTraits),
// and the stream reads then take one of its objects as a block: one check
// that its bytes lie in the reader's locked block, then plain loads.
//
// The block's size is counted by running the class's Transfer with
// FixedStreamLayoutMeasure; as that code is straight-line, the compiler
// folds the count to a constant, and with it the block reader's own checks
// of every field against the count. Those checks keep the reader inside the
// block even for a Transfer that branches on what it read and so leaves the
// counted layout: it then takes more than was counted, and the object is
// read again field by field. Any other field (a string, a container, a
// reference) in such a class fails to compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"

template <class T>
constexpr bool FixedStreamLayoutOf()
{
    if constexpr (requires { SerializeTraits<T>::kFixedStreamLayout; })
        return SerializeTraits<T>::kFixedStreamLayout;
    else if constexpr (requires { T::kFixedStreamLayout; })
        return T::kFixedStreamLayout;
    else
        return false;
}
template <class T>
inline constexpr bool kFixedStreamLayout = FixedStreamLayoutOf<T>();

static_assert(sizeof(bool) == 1, "a bool takes one byte in memory as in a stream");

// What the measure and the block reader share: the transfer protocol a
// fixed-layout Transfer may use, each value handed to Derived as a scalar
// (Scalar) or a plain value (Plain).
template <class Derived>
class FixedStreamLayoutWalk : public TransferBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;

    using TransferBase::TransferBase;

    template <class T>
    void Transfer(T& data, const char*, uint32_t = kNoTransferMetaFlags)
    {
        Visit(data);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char*, const char*, uint32_t = kNoTransferMetaFlags)
    {
        Visit(data);
    }
    template <class T>
    void TransferBasicData(T& data)
    {
        static_assert(SerializeTraits<T>::kIsBasicType, "only scalars are basic data");
        static_cast<Derived&>(*this).Scalar(data);
    }

private:
    template <class T>
    void Visit(T& data)
    {
        if constexpr (kPlainStreamWordSize<T> != 0)
        {
            static_cast<Derived&>(*this).Plain(data);
        }
        else
        {
            static_assert(SerializeTraits<T>::kIsBasicType || kFixedStreamLayout<T>,
                          "a class of fixed stream layout transfers only scalars, plain values and classes of fixed "
                          "stream layout");
            SerializeTraits<T>::Transfer(data, static_cast<Derived&>(*this));
        }
    }
};

// Counts the bytes an object's fields take when it starts at a multiple of
// 4, and whether it aligns at all (when not, it may start anywhere).
class FixedStreamLayoutMeasure : public FixedStreamLayoutWalk<FixedStreamLayoutMeasure>
{
public:
    using FixedStreamLayoutWalk::FixedStreamLayoutWalk;

    template <class T>
    void Scalar(T&)
    {
        m_Size += sizeof(T);
    }
    template <class T>
    void Plain(T&)
    {
        m_Size += sizeof(T);
    }
    void Align()
    {
        m_Size = (m_Size + 3) & ~size_t(3);
        m_Aligns = true;
    }

    size_t Size() const { return m_Size; }
    bool Aligns() const { return m_Aligns; }

private:
    size_t m_Size = 0;
    bool m_Aligns = false;
};

// Reads an object's fields from size bytes it is given, exactly as the
// stream read takes them (a bool is a byte that is not 0; the swapped kind
// reverses the words). A field that would end past those bytes is not
// read; from then on nothing is, and Taken() answers more than size.
template <bool kSwap>
class FixedStreamLayoutReader : public FixedStreamLayoutWalk<FixedStreamLayoutReader<kSwap>>
{
public:
    FixedStreamLayoutReader(const uint8_t* bytes, size_t size, uint32_t flags, MemLabel label)
        : FixedStreamLayoutWalk<FixedStreamLayoutReader<kSwap>>(flags, label), m_Bytes(bytes), m_Size(size)
    {
    }

    bool NeedsByteSwap() const { return kSwap; }

    template <class T>
    void Scalar(T& data)
    {
        if (!Fits(sizeof(T)))
            return;
        if constexpr (std::is_same_v<T, bool>)
        {
            data = m_Bytes[m_Taken] != 0;
        }
        else
        {
            T value;
            std::memcpy(&value, m_Bytes + m_Taken, sizeof(T));
            if constexpr (kSwap)
                SwapEndianBytesInPlace(value);
            data = value;
        }
        m_Taken += sizeof(T);
    }
    template <class T>
    void Plain(T& data)
    {
        if (!Fits(sizeof(T)))
            return;
        std::memcpy(&data, m_Bytes + m_Taken, sizeof(T));
        if constexpr (kSwap && kPlainStreamWordSize < T >> 1)
            SwapEndianWords(&data, sizeof(T), kPlainStreamWordSize<T>);
        m_Taken += sizeof(T);
    }
    // The object starts at a multiple of 4, so its offsets align as the
    // stream's positions do.
    void Align() { m_Taken = (m_Taken + 3) & ~size_t(3); }

    size_t Taken() const { return m_Taken; }

private:
    bool Fits(size_t size)
    {
        if (m_Taken + size <= m_Size)
            return true;
        m_Taken = m_Size + 1;
        return false;
    }

    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Taken = 0;
};
