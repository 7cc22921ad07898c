// How each kind of value is transferred. A class writes its fields once:
//
//     template <class TransferFunction>
//     void Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);
//         TRANSFER(m_Enabled);
//         transfer.Align();
//         TRANSFER(m_Name);
//     }
//
// and every transfer kind runs that one function. `transfer.Transfer(value,
// name)` opens the field (in the kinds that have nodes) and hands the value
// to SerializeTraits<T>, which says what the value is: a scalar, a string, a
// container, a pair, an object reference, or a compound whose own Transfer
// lists its members. A class also answers its type name with a static
// GetTypeString().
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/TransferFlags.h"

#define TRANSFER(x) transfer.Transfer(x, #x)
#define TRANSFER_WITH_FLAGS(x, metaFlags) transfer.Transfer(x, #x, metaFlags)

// Compounds: classes and structs with a Transfer template of their own.
template <class T>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsReference = false;
    // The fewest bytes one value can occupy in a stream; bounds the counts
    // read from data before anything is allocated for them.
    static constexpr size_t kMinStreamSize = 1;

    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template <class T>
struct SerializeTraitsBasic
{
    static constexpr bool kIsBasicType = true;
    static constexpr bool kIsReference = false;
    static constexpr size_t kMinStreamSize = sizeof(T);

    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

#define KOVEX_SERIALIZE_BASIC_TYPE(T, name)                                                                            \
    template <>                                                                                                        \
    struct SerializeTraits<T> : SerializeTraitsBasic<T>                                                                \
    {                                                                                                                  \
        static const char* GetTypeString() { return KOVEX_COMMON_STRING(name); }                                       \
    };

KOVEX_SERIALIZE_BASIC_TYPE(bool, "bool")
KOVEX_SERIALIZE_BASIC_TYPE(char, "char")
KOVEX_SERIALIZE_BASIC_TYPE(int8_t, "SInt8")
KOVEX_SERIALIZE_BASIC_TYPE(uint8_t, "UInt8")
KOVEX_SERIALIZE_BASIC_TYPE(int16_t, "SInt16")
KOVEX_SERIALIZE_BASIC_TYPE(uint16_t, "UInt16")
KOVEX_SERIALIZE_BASIC_TYPE(int32_t, "int")
KOVEX_SERIALIZE_BASIC_TYPE(uint32_t, "unsigned int")
KOVEX_SERIALIZE_BASIC_TYPE(int64_t, "SInt64")
KOVEX_SERIALIZE_BASIC_TYPE(uint64_t, "UInt64")
KOVEX_SERIALIZE_BASIC_TYPE(float, "float")
KOVEX_SERIALIZE_BASIC_TYPE(double, "double")

// Containers: an int32 count, then the elements back to back, declared in
// type trees as the container's node, its "Array" with "size" and "data".
template <class Container>
struct SerializeTraitsContainer
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsReference = false;
    static constexpr size_t kMinStreamSize = 4;
    template <class TransferFunction>
    static void Transfer(Container& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferMetaFlags);
    }
};

template <class T>
struct SerializeTraits<dynamic_array<T>> : SerializeTraitsContainer<dynamic_array<T>>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("vector"); }
};

template <class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator>> : SerializeTraitsContainer<std::vector<T, Allocator>>
{
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no element storage to transfer");
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("vector"); }
};

template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Value, Compare, Allocator>>
    : SerializeTraitsContainer<std::map<Key, Value, Compare, Allocator>>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("map"); }
};

template <class T, class Compare, class Allocator>
struct SerializeTraits<std::set<T, Compare, Allocator>> : SerializeTraitsContainer<std::set<T, Compare, Allocator>>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("set"); }
};

// Strings: a container of chars whose transfer is followed by Align.
template <MemLabel kLabel>
struct SerializeTraits<BasicEngineString<kLabel>>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("string"); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsReference = false;
    static constexpr size_t kMinStreamSize = 4;
    template <class TransferFunction>
    static void Transfer(BasicEngineString<kLabel>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kMetaInternalNode);
        transfer.Align();
    }
};

template <class First, class Second>
struct SerializeTraits<std::pair<First, Second>>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("pair"); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsReference = false;
    static constexpr size_t kMinStreamSize = 1;
    template <class TransferFunction>
    static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// Object references: the object model's reference type derives its traits
// from this (see PPtrTransferHooks.h).
template <class Reference>
struct SerializeTraitsPPtr
{
    static const char* GetTypeString() { return Reference::GetTypeString(); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsReference = true;
    static constexpr size_t kMinStreamSize = 12;
    template <class TransferFunction>
    static void Transfer(Reference& data, TransferFunction& transfer)
    {
        transfer.TransferPPtr(data);
    }
};

// How the transfers see a container's elements: sequences are resized and
// filled in place; ordered containers are read element by element and
// inserted, and written through copies of their (const) elements.
template <class Container>
struct SerializeContainer;

template <class T>
struct SerializeContainer<dynamic_array<T>>
{
    typedef T Element;
    static constexpr bool kContiguous = true;
    static size_t Size(const dynamic_array<T>& c) { return c.size(); }
    static T* Data(dynamic_array<T>& c) { return c.data(); }
    static bool Resize(dynamic_array<T>& c, size_t count, MemLabel label)
    {
        if (c.data() == nullptr)
            c.set_memory_label(label);
        return c.resize_initialized(count);
    }
};

template <class T, class Allocator>
struct SerializeContainer<std::vector<T, Allocator>>
{
    typedef T Element;
    static constexpr bool kContiguous = true;
    static size_t Size(const std::vector<T, Allocator>& c) { return c.size(); }
    static T* Data(std::vector<T, Allocator>& c) { return c.data(); }
    static bool Resize(std::vector<T, Allocator>& c, size_t count, MemLabel)
    {
        c.resize(count);
        return true;
    }
};

template <MemLabel kLabel>
struct SerializeContainer<BasicEngineString<kLabel>>
{
    typedef char Element;
    static constexpr bool kContiguous = true;
    static size_t Size(const BasicEngineString<kLabel>& c) { return c.size(); }
    static char* Data(BasicEngineString<kLabel>& c) { return c.data(); }
    static bool Resize(BasicEngineString<kLabel>& c, size_t count, MemLabel)
    {
        c.resize(count);
        return c.size() == count;
    }
};

template <class Key, class Value, class Compare, class Allocator>
struct SerializeContainer<std::map<Key, Value, Compare, Allocator>>
{
    typedef std::pair<Key, Value> Element;
    static constexpr bool kContiguous = false;
    static size_t Size(const std::map<Key, Value, Compare, Allocator>& c) { return c.size(); }
    static void Insert(std::map<Key, Value, Compare, Allocator>& c, Element&& e) { c.insert(std::move(e)); }
};

template <class T, class Compare, class Allocator>
struct SerializeContainer<std::set<T, Compare, Allocator>>
{
    typedef T Element;
    static constexpr bool kContiguous = false;
    static size_t Size(const std::set<T, Compare, Allocator>& c) { return c.size(); }
    static void Insert(std::set<T, Compare, Allocator>& c, Element&& e) { c.insert(std::move(e)); }
};

// Values whose bytes in memory are their stream bytes (plain runs of floats
// or words with no padding) say so with kPlainWordSize, the size of the
// words the swapped kinds reverse (1: none). The stream kinds then move
// them, and runs of them, as raw bytes; the kinds with nodes still see
// every member.
template <class T>
constexpr size_t PlainWordSizeOf()
{
    if constexpr (requires { SerializeTraits<T>::kPlainWordSize; })
        return SerializeTraits<T>::kPlainWordSize;
    else
        return 0;
}
template <class T>
inline constexpr size_t kPlainStreamWordSize = PlainWordSizeOf<T>();

// The word size of an element that a run of can be copied as raw bytes; 0
// when elements go one by one. Bools are read through a byte so that no
// other value than 0 or 1 lands in one.
template <class T>
constexpr size_t RawElementWordSizeOf()
{
    if constexpr (SerializeTraits<T>::kIsBasicType)
        return std::is_same_v<T, bool> ? 0 : sizeof(T);
    else
        return kPlainStreamWordSize<T>;
}
template <class T>
inline constexpr size_t kRawElementWordSize = RawElementWordSizeOf<T>();
template <class T>
inline constexpr bool kIsRawCopyableElement = kRawElementWordSize<T> != 0;
