// The conversions the safe read applies when a stored scalar's type differs
// from the requested one: float and double widen and narrow, an int becomes
// a float, and every integer type (bool included) becomes every other by
// extending to 64 bits with its stored signedness and keeping the low bits
// that fit. A bool destination receives 1 for any non-zero value.
#include <cstring>

#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Serialize/SafeReadTransfer.h"

namespace
{
// A stored "bool" is read as the byte it is.
template <class T>
struct StoredScalar
{
    typedef T Type;
};
template <>
struct StoredScalar<bool>
{
    typedef uint8_t Type;
};

template <class Requested>
void StoreConverted(void* data, Requested value)
{
    std::memcpy(data, &value, sizeof(value));
}

template <class Stored, class Requested>
bool ConvertInteger(void* data, SafeReadTransfer& transfer)
{
    typename StoredScalar<Stored>::Type stored;
    transfer.ReadStoredValue(stored);
    if constexpr (std::is_same_v<Requested, bool>)
    {
        // Also from a stored "bool": its byte is not kept as it is, because a
        // C++ bool holding anything but 0 or 1 cannot be read safely.
        const uint8_t flag = stored != 0 ? 1 : 0;
        StoreConverted(data, flag);
    }
    else
    {
        // Sign- or zero-extend by the stored type, then two's-complement truncation.
        const uint64_t wide = std::is_signed_v<decltype(stored)> ? static_cast<uint64_t>(static_cast<int64_t>(stored))
                                                                 : static_cast<uint64_t>(stored);
        StoreConverted(data, static_cast<Requested>(wide));
    }
    return true;
}

template <class Stored, class Requested>
bool ConvertFloatingPoint(void* data, SafeReadTransfer& transfer)
{
    Stored stored;
    transfer.ReadStoredValue(stored);
    StoreConverted(data, static_cast<Requested>(stored));
    return true;
}

template <class Stored>
void RegisterFromInteger(const char* storedName)
{
    RegisterConversionFunction(storedName, KOVEX_COMMON_STRING("UInt64"), &ConvertInteger<Stored, uint64_t>);
    RegisterConversionFunction(storedName, KOVEX_COMMON_STRING("SInt64"), &ConvertInteger<Stored, int64_t>);
    RegisterConversionFunction(storedName, KOVEX_COMMON_STRING("int"), &ConvertInteger<Stored, int32_t>);
    RegisterConversionFunction(storedName, KOVEX_COMMON_STRING("unsigned int"), &ConvertInteger<Stored, uint32_t>);
    RegisterConversionFunction(storedName, KOVEX_COMMON_STRING("UInt16"), &ConvertInteger<Stored, uint16_t>);
    RegisterConversionFunction(storedName, KOVEX_COMMON_STRING("SInt16"), &ConvertInteger<Stored, int16_t>);
    RegisterConversionFunction(storedName, KOVEX_COMMON_STRING("UInt8"), &ConvertInteger<Stored, uint8_t>);
    RegisterConversionFunction(storedName, KOVEX_COMMON_STRING("SInt8"), &ConvertInteger<Stored, int8_t>);
    RegisterConversionFunction(storedName, KOVEX_COMMON_STRING("bool"), &ConvertInteger<Stored, bool>);
}
}

void RegisterSafeReadConversions()
{
    RegisterConversionFunction(KOVEX_COMMON_STRING("float"), KOVEX_COMMON_STRING("double"),
                               &ConvertFloatingPoint<float, double>);
    RegisterConversionFunction(KOVEX_COMMON_STRING("double"), KOVEX_COMMON_STRING("float"),
                               &ConvertFloatingPoint<double, float>);
    RegisterConversionFunction(KOVEX_COMMON_STRING("int"), KOVEX_COMMON_STRING("float"),
                               &ConvertFloatingPoint<int32_t, float>);
    // "SInt64" is no stored type of any pair.
    RegisterFromInteger<uint64_t>(KOVEX_COMMON_STRING("UInt64"));
    RegisterFromInteger<int32_t>(KOVEX_COMMON_STRING("int"));
    RegisterFromInteger<uint32_t>(KOVEX_COMMON_STRING("unsigned int"));
    RegisterFromInteger<uint16_t>(KOVEX_COMMON_STRING("UInt16"));
    RegisterFromInteger<int16_t>(KOVEX_COMMON_STRING("SInt16"));
    RegisterFromInteger<uint8_t>(KOVEX_COMMON_STRING("UInt8"));
    RegisterFromInteger<int8_t>(KOVEX_COMMON_STRING("SInt8"));
    RegisterFromInteger<bool>(KOVEX_COMMON_STRING("bool"));
}
