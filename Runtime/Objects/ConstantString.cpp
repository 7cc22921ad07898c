/*
 * Implements a string handle that points either into the static common string table or at a
 * reference-counted heap block. A heap block starts with a 32-bit header, the count in the low 16
 * bits and the memory label in the high 16, followed by the characters. Copies share the block
 * through atomic updates of that header, and the last handle to let go frees it under the stored
 * label.
 */
#include "Runtime/Objects/ConstantString.h"

#include <cstring>
#include <string_view>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Serialize/CommonStringTable.h"

namespace
{
constexpr uint32_t kCountMask = 0xFFFF;
constexpr uint32_t kLabelShift = 16;

const char* EmptyCommonString()
{
    // The table's final NUL is the empty string.
    return kCommonStringTable + kCommonStringTableSize - 1;
}

// Valid only for heap strings; table strings have no header, so callers test for them first.
uint32_t* HeaderOf(const char* buffer)
{
    return reinterpret_cast<uint32_t*>(const_cast<char*>(buffer)) - 1;
}

const char* AllocateHeapString(const char* text, size_t length, MemLabel label)
{
    // Four bytes of header plus one for the NUL: a three-character text takes 8 bytes.
    void* block = MallocWithLabel(length + 5, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
    if (block == nullptr)
        return nullptr;
    uint32_t* header = static_cast<uint32_t*>(block);
    *header = 1u | (static_cast<uint32_t>(label) << kLabelShift);
    char* characters = reinterpret_cast<char*>(header + 1);
    std::memcpy(characters, text, length);
    characters[length] = '\0';
    return characters;
}
}

ConstantString::ConstantString() : m_Buffer(EmptyCommonString()) {}

// The buffer needs a valid value before assign, which releases the old one.
ConstantString::ConstantString(const char* text, MemLabel label) : m_Buffer(EmptyCommonString())
{
    assign(text, label);
}

ConstantString::ConstantString(const ConstantString& other) : m_Buffer(EmptyCommonString())
{
    ShareOrCopy(other.m_Buffer);
}

ConstantString& ConstantString::operator=(const ConstantString& other)
{
    // Handles on the same buffer already hold their own counts, so nothing has to change.
    if (this != &other && m_Buffer != other.m_Buffer)
    {
        const char* shared = other.m_Buffer;
        Release();
        ShareOrCopy(shared);
    }
    return *this;
}

ConstantString::~ConstantString()
{
    Release();
}

bool ConstantString::IsCommon() const
{
    return m_Buffer == nullptr || IsInCommonStringTable(m_Buffer);
}

int ConstantString::GetRefCount() const
{
    if (IsCommon())
        return 0;
    return static_cast<int>(__atomic_load_n(HeaderOf(m_Buffer), __ATOMIC_ACQUIRE) & kCountMask);
}

int ConstantString::GetHeapLabelNumber() const
{
    if (IsCommon())
        return -1;
    return static_cast<int>(__atomic_load_n(HeaderOf(m_Buffer), __ATOMIC_ACQUIRE) >> kLabelShift);
}

void ConstantString::assign(const char* text, MemLabel label)
{
    // The new target is made before the old one is let go: the text may be
    // this handle's own characters.
    const char* target = EmptyCommonString();
    if (text != nullptr && text[0] != '\0')
    {
        const size_t length = std::strlen(text);
        target = FindCommonString(std::string_view(text, length));
        if (target == nullptr)
            target = AllocateHeapString(text, length, label);
    }
    Release();
    // If the allocation failed, the handle keeps the empty string that Release left.
    if (target != nullptr)
        m_Buffer = target;
}

void ConstantString::ShareOrCopy(const char* buffer)
{
    if (buffer == nullptr || IsInCommonStringTable(buffer))
    {
        m_Buffer = buffer != nullptr ? buffer : EmptyCommonString();
        return;
    }
    uint32_t* header = HeaderOf(buffer);
    uint32_t current = __atomic_load_n(header, __ATOMIC_RELAXED);
    while ((current & kCountMask) < kCountMask)
    {
        // A failed exchange reloads current, so the full-count test is repeated on the fresh
        // value.
        if (__atomic_compare_exchange_n(header, &current, current + 1, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
        {
            m_Buffer = buffer;
            return;
        }
    }
    // The 16-bit count is full: a further increment would run into the
    // label bits, so this handle gets a block of its own.
    const char* copy = AllocateHeapString(buffer, std::strlen(buffer), static_cast<MemLabel>(current >> kLabelShift));
    if (copy != nullptr)
        m_Buffer = copy;
}

void ConstantString::Release()
{
    if (!IsCommon())
    {
        uint32_t* header = HeaderOf(m_Buffer);
        // Only the count changes: label 5 with one owner goes from 0x50001 to 0x50000, which
        // leaves count 0 and label 5 for the free.
        const uint32_t result = __atomic_sub_fetch(header, 1u, __ATOMIC_SEQ_CST);
        if ((result & kCountMask) == 0)
            FreeWithLabel(header, static_cast<MemLabel>(result >> kLabelShift));
    }
    // Drops the old pointer so that a second Release cannot decrement the count again.
    m_Buffer = EmptyCommonString();
}
