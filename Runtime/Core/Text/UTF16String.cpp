#include "Runtime/Core/Text/UTF16String.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/UnicodeConversion.h"

#include <cstring>

namespace
{
constexpr int kUnitAlignment = 16;

uint16_t* AllocateUnits(size_t count)
{
    return static_cast<uint16_t*>(
        KOVEX_MALLOC_ALIGNED(MemLabel::UTF16String, count * sizeof(uint16_t), kUnitAlignment));
}
} // namespace

UTF16String::UTF16String(const char* utf8, int32_t byteLength)
{
    if (utf8 == nullptr || byteLength <= 0)
        return;
    // At most one unit per byte.
    characters = AllocateUnits(size_t(byteLength));
    if (characters == nullptr)
        return;
    owns = true;
    int count = 0;
    UTF8ToUTF16(utf8, byteLength, characters, count);
    length = count;
}

UTF16String::UTF16String(std::string_view utf8) : UTF16String(utf8.data(), int32_t(utf8.size())) {}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyFrom(other);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
    {
        Release();
        CopyFrom(other);
    }
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

void UTF16String::BorrowFrom(const uint16_t* units, int32_t unitCount)
{
    Release();
    if (units == nullptr || unitCount <= 0)
        return;
    characters = const_cast<uint16_t*>(units);
    length = unitCount;
    owns = false;
}

void UTF16String::Release()
{
    if (owns)
        FreeWithLabel(characters, MemLabel::UTF16String);
    characters = nullptr;
    length = 0;
    owns = false;
}

void UTF16String::CopyFrom(const UTF16String& other)
{
    if (other.length <= 0 || other.characters == nullptr)
        return;
    characters = AllocateUnits(size_t(other.length));
    if (characters == nullptr)
        return;
    std::memcpy(characters, other.characters, size_t(other.length) * sizeof(uint16_t));
    length = other.length;
    owns = true;
}
