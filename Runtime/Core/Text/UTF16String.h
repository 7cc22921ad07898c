// UTF-16 text for text rendering and the immediate-mode GUI. It either owns
// its units (allocated under the UTF16String label, 16-byte aligned) or
// borrows them from a managed string, whose runtime keeps them alive.
#pragma once

#include <cstdint>
#include <string_view>

struct UTF16String
{
    uint16_t* characters = nullptr;
    int32_t length = 0;
    bool owns = false;

    UTF16String() = default;

    // Converted from UTF-8; an ill-formed sequence leaves it empty.
    UTF16String(const char* utf8, int32_t byteLength);
    explicit UTF16String(std::string_view utf8);

    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    // Views a managed string's units without copying; no units (or none at
    // all) gives an empty string.
    void BorrowFrom(const uint16_t* units, int32_t unitCount);

    bool IsEmpty() const { return length == 0; }

private:
    void Release();
    void CopyFrom(const UTF16String& other);
};
