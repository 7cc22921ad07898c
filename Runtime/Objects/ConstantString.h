// The engine's immutable shared string: one pointer. Names found in the type
// trees' common string table point into it and are never counted nor freed;
// other texts live in a heap block {32-bit header, characters, NUL} whose
// header holds the reference count (low 16 bits) and the memory label it was
// allocated under (high 16 bits).
#pragma once

#include <cstdint>

#include "Runtime/Core/Memory/MemLabel.h"

class ConstantString
{
public:
    ConstantString();
    ConstantString(const char* text, MemLabel label);
    ConstantString(const ConstantString& other);
    ConstantString& operator=(const ConstantString& other);
    ~ConstantString();

    void assign(const char* text, MemLabel label);
    const char* c_str() const { return m_Buffer; }
    bool empty() const { return m_Buffer[0] == '\0'; }
    // Whether the text lives in the common string table (shares no heap).
    bool IsCommon() const;
    // The reference count of a heap block; 0 for common strings.
    int GetRefCount() const;
    // The label a heap block was allocated under; -1 for common strings.
    int GetHeapLabelNumber() const;

private:
    void Release();
    void ShareOrCopy(const char* buffer);

    const char* m_Buffer;
};
