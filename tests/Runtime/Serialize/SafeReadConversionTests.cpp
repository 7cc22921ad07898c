/*
 * Checks what a safe read yields when the stored type of a field differs from the requested one.
 * Convert writes a one-field object, builds its tree and reads it back through SafeRead, while
 * ConvertThroughRegistry calls the registered conversion function itself on the positioned field.
 * The integer matrix runs sample values through both paths in both byte orders and compares them
 * with ExpectedInteger. The other tests cover floating point, stored bools, the set of registered
 * pairs and replacement of an entry. Registrations outlive a test, so a test that replaces one has
 * to put the old one back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Runtime/Serialize/SafeReadTables.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// Writes a field of type Stored, safe-reads it as Requested.
template <class Stored, class Requested>
Requested Convert(Stored value, bool otherByteOrder, Requested untouched = Requested(0x5A))
{
    Single<Stored> stored;
    stored.m_Value = value;
    const dynamic_array<uint8_t> bytes = otherByteOrder ? WriteStreamSwapped(stored) : WriteStream(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    Single<Requested> read;
    // The member holds this value before the read, so getting it back shows that no conversion
    // wrote the field. The "SInt64" case passes -7 and expects -7.
    read.m_Value = untouched;
    SafeRead(read, tree, bytes, otherByteOrder ? uint32_t(kTransferSwapEndian) : 0u);
    return read.m_Value;
}

// Runs the registered conversion from the stored field's type to Requested
// on the field, even where the types are equal and a read would take the
// direct path. The destination's bytes start as 0x5A.
template <class Requested>
std::vector<uint8_t> RunRegisteredConversion(const TypeTree& tree, const dynamic_array<uint8_t>& bytes, uint32_t flags)
{
    MemoryCacheReader source(bytes);
    SafeReadTransfer reader;
    // The transfer needs the stored tree and then a byte source before the first BeginTransfer,
    // which looks fields up in the one and positions itself in the other.
    reader.SetupRead(tree.Root(), 0, bytes.size(), flags, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    const TypeTreeIterator field = tree.Root().Children();
    ConversionFunction* conversion = FindConversionFunction(field.Type(), SerializeTraits<Requested>::GetTypeString());
    EXPECT_NE(conversion, nullptr) << field.Type();
    // The fill makes a short write visible: a conversion that writes fewer than sizeof(Requested)
    // bytes leaves 0x5A behind, and the comparison with BytesOf fails.
    std::vector<uint8_t> destination(sizeof(Requested), 0x5A);
    // Both levels have to be entered so that the reader stands on m_Value when the conversion
    // runs. The field is asked for under its own stored type, which matches whatever Requested is.
    // On failure the empty vector equals no BytesOf result, so the caller's comparison fails too.
    if (conversion == nullptr ||
        reader.BeginTransfer(KOVEX_COMMON_STRING("Base"), "Single", nullptr, false) == kSafeReadNotFound ||
        reader.BeginTransfer("m_Value", field.Type(), nullptr, false) == kSafeReadNotFound)
        return {};
    conversion(destination.data(), reader);
    return destination;
}

// Returns raw bytes and not a Requested, so that the comparison covers the exact bytes the
// conversion left.
template <class Stored, class Requested>
std::vector<uint8_t> ConvertThroughRegistry(Stored value, bool otherByteOrder)
{
    Single<Stored> stored;
    stored.m_Value = value;
    TypeTree tree;
    BuildTypeTree(stored, tree);
    return RunRegisteredConversion<Requested>(tree, otherByteOrder ? WriteStreamSwapped(stored) : WriteStream(stored),
                                              otherByteOrder ? uint32_t(kTransferSwapEndian) : 0u);
}

template <class T>
std::vector<uint8_t> BytesOf(T value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// The stored byte b declared as a "bool", read as Requested.
template <class Requested>
Requested ConvertStoredBool(uint8_t b)
{
    Single<uint8_t> stored;
    stored.m_Value = b;
    TypeTree tree;
    BuildTypeTree(stored, tree);
    // Node 1 is m_Value, the first node below the root. Only its type name changes, so the stored
    // byte can be 2, a value that writing a C++ bool would not give.
    tree.SetType(TypeTreeIterator(&tree, 1), "bool");
    Single<Requested> read;
    SafeRead(read, tree, WriteStream(stored));
    return read.m_Value;
}

// The rule every integer conversion follows: extend by the stored type's
// signedness, keep the low bits.
template <class Stored, class Requested>
Requested ExpectedInteger(Stored value)
{
    // A bool looks at the whole value, not at its low bits: 0x0100 has a zero low byte and still
    // gives true.
    if constexpr (std::is_same_v<Requested, bool>)
        return value != 0;
    // int8_t -1 becomes 64 set bits, of which uint16_t keeps 65535. uint8_t 255 stays 255 in any
    // wider type.
    const uint64_t wide = std::is_signed_v<Stored> ? uint64_t(int64_t(value)) : uint64_t(value);
    return static_cast<Requested>(wide);
}

// The casts wrap for narrow types, so each type gets its own patterns: 0x1234 is 0x34 as uint8_t,
// and 0x80 is -128 as int8_t. Repeated values do no harm.
template <class T>
std::vector<T> Samples()
{
    if constexpr (std::is_same_v<T, bool>)
        return {false, true};
    else
        return {
            T(0),    T(1),      T(-1),         std::numeric_limits<T>::max(), std::numeric_limits<T>::min(), T(0x7F),
            T(0x80), T(0x1234), T(0x12345678), T(0x0123456789ABCDEFull)};
}

// int64_t is missing here but present among the requested types, because "SInt64" is a valid
// destination and has no conversion from it.
typedef std::tuple<uint64_t, int32_t, uint32_t, uint16_t, int16_t, uint8_t, int8_t, bool> StoredIntegers;
typedef std::tuple<uint64_t, int64_t, int32_t, uint32_t, uint16_t, int16_t, uint8_t, int8_t, bool> RequestedIntegers;

template <class Stored, class Requested>
void CheckIntegerPair(int& checked)
{
    for (bool swapped : {false, true})
        for (Stored value : Samples<Stored>())
        {
            // The unary plus promotes 8-bit values to int, so that a failure prints them as
            // numbers and not as characters.
            EXPECT_EQ((Convert<Stored, Requested>(value, swapped)), (ExpectedInteger<Stored, Requested>(value)))
                << SerializeTraits<Stored>::GetTypeString() << " -> " << SerializeTraits<Requested>::GetTypeString()
                << " value " << +value << (swapped ? " swapped" : "");
            // Equal types read directly; their registered conversion must agree.
            EXPECT_EQ((ConvertThroughRegistry<Stored, Requested>(value, swapped)),
                      BytesOf(ExpectedInteger<Stored, Requested>(value)))
                << SerializeTraits<Stored>::GetTypeString() << " -> " << SerializeTraits<Requested>::GetTypeString()
                << " value " << +value << (swapped ? " swapped" : "") << " through the registry";
        }
    ++checked;
}

// The tuple pointer is null and never dereferenced. It only lets the compiler deduce the list of
// requested types, over which the fold runs one check per type.
template <class Stored, class... Requested>
void CheckFromStored(int& checked, std::tuple<Requested...>*)
{
    (CheckIntegerPair<Stored, Requested>(checked), ...);
}

template <class... Stored>
void CheckAllIntegerPairs(int& checked, std::tuple<Stored...>*)
{
    (CheckFromStored<Stored>(checked, static_cast<RequestedIntegers*>(nullptr)), ...);
}
}

TEST(SafeReadConversions, EveryIntegerPairExtendsByTheStoredTypeAndTruncates)
{
    int checked = 0;
    CheckAllIntegerPairs(checked, static_cast<StoredIntegers*>(nullptr));
    // Counts pairs, not samples, so a type dropped from either list is noticed: 8 stored by 9
    // requested types make 72.
    EXPECT_EQ(checked, 8 * 9);
}

TEST(SafeReadConversions, TheWorkedExamples)
{
    for (bool swapped : {false, true})
    {
        EXPECT_EQ((Convert<int8_t, uint16_t>(-1, swapped)), 65535);
        EXPECT_EQ((Convert<int8_t, int32_t>(-1, swapped)), -1);
        EXPECT_EQ((Convert<int8_t, uint64_t>(-1, swapped)), 18446744073709551615ull);
        EXPECT_EQ((Convert<int8_t, bool>(-1, swapped)), true);
        EXPECT_EQ((Convert<uint16_t, int16_t>(65535, swapped)), -1);
        // Written as a subtraction because 2147483648 does not fit an int, so negating that
        // literal would not give an int.
        EXPECT_EQ((Convert<uint32_t, int32_t>(2147483648u, swapped)), -2147483647 - 1);
        EXPECT_EQ((Convert<uint64_t, int32_t>((1ull << 32) + 5, swapped)), 5);
        EXPECT_EQ((Convert<uint64_t, bool>((1ull << 32) + 5, swapped)), true);
        // 16777217 is 2^24 + 1, which a float cannot hold. It lies halfway between two floats and
        // rounds to the even one, 16777216.
        EXPECT_EQ((Convert<int32_t, float>(16777217, swapped)), 16777216.0f);
        // Widening is exact, so the result keeps the rounding error of 0.1f and differs from the
        // double 0.1.
        EXPECT_EQ((Convert<float, double>(0.1f, swapped)), double(0.1f));
        EXPECT_EQ((Convert<double, float>(0.1, swapped)), 0.1f);
        EXPECT_EQ((Convert<double, float>(1e300, swapped)), std::numeric_limits<float>::infinity());
    }
    // A stored "bool" is the byte it holds.
    EXPECT_EQ(ConvertStoredBool<int32_t>(2), 2);
    EXPECT_EQ(ConvertStoredBool<uint64_t>(0), 0u);
    // A bool destination only ever holds 0 or 1, also where bool becomes bool.
    EXPECT_EQ(ConvertStoredBool<bool>(2), true);
    EXPECT_EQ(ConvertStoredBool<bool>(0), false);
    Single<uint8_t> two;
    two.m_Value = 2;
    TypeTree storedBool;
    BuildTypeTree(two, storedBool);
    storedBool.SetType(TypeTreeIterator(&storedBool, 1), "bool");
    EXPECT_EQ(RunRegisteredConversion<bool>(storedBool, WriteStream(two), 0), (std::vector<uint8_t>{1}));
}

TEST(SafeReadConversions, BigEndianSixteenBitsAreSwappedBeforeTheConversion)
{
    Single<int16_t> stored;
    TypeTree tree;
    BuildTypeTree(stored, tree);
    Single<int32_t> read;
    // The bytes are -2 in big-endian order. Swapped at their stored width they give 0xFFFE, which
    // extends to -2. Extending first would turn 0xFEFF into 0xFFFFFEFF, and swapping those four
    // bytes would give -65537.
    SafeRead(read, tree, ToBytes({0xFF, 0xFE}), kTransferSwapEndian);
    EXPECT_EQ(read.m_Value, -2);
}

TEST(SafeReadConversions, TheRegistryHoldsExactlyTheSeventyFivePairs)
{
    const char* const names[] = {"float",  "double", "UInt64", "SInt64", "int", "unsigned int",
                                 "UInt16", "SInt16", "UInt8",  "SInt8",  "bool"};
    const std::vector<std::string> integers = {"UInt64", "int",   "unsigned int", "UInt16",
                                               "SInt16", "UInt8", "SInt8",        "bool"};
    int registered = 0;
    for (const char* stored : names)
        for (const char* requested : names)
        {
            // Three pairs involve floating point. The eight stored integer types each convert to
            // the nine names other than "float" and "double", so 3 + 8 * 9 = 75.
            const bool expected = (std::string(stored) == "float" && std::string(requested) == "double") ||
                                  (std::string(stored) == "double" && std::string(requested) == "float") ||
                                  (std::string(stored) == "int" && std::string(requested) == "float") ||
                                  (std::find(integers.begin(), integers.end(), stored) != integers.end() &&
                                   std::string(requested) != "float" && std::string(requested) != "double");
            const bool present = FindConversionFunction(stored, requested) != nullptr;
            EXPECT_EQ(present, expected) << stored << " -> " << requested;
            registered += present ? 1 : 0;
        }
    EXPECT_EQ(registered, 75);
    // No conversion from "SInt64": the member keeps its value.
    EXPECT_EQ((Convert<int64_t, int32_t>(5, false, -7)), -7);
}

TEST(SafeReadConversions, ALaterRegistrationReplacesTheEarlierOne)
{
    // Kept so that the entry can be restored. Without that, later int to float reads in this
    // process would give 42.
    ConversionFunction* original = FindConversionFunction("int", "float");
    ConversionFunction* replacement = [](void* data, SafeReadTransfer&)
    {
        *static_cast<float*>(data) = 42.0f;
        return true;
    };
    RegisterConversionFunction("int", "float", replacement);
    EXPECT_EQ((Convert<int32_t, float>(3, false)), 42.0f);
    RegisterConversionFunction("int", "float", original);
    EXPECT_EQ((Convert<int32_t, float>(3, false)), 3.0f);
}
