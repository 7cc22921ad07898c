// The shapes of managed objects in memory. The engine reads these in place
// (a string's characters, an array's elements, a boxed value), so every
// offset here is fixed and checked at compile time; nothing may be inserted
// before the fields the engine reads.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZarvikClass;
struct ZarvikMethod;

// Header of every managed object: its class and the monitor word, null until
// the object is first locked.
struct ZarvikObject {
    ZarvikClass* klass;
    void* monitor;
};

struct ZarvikString {
    ZarvikObject header;
    int32_t length;     // UTF-16 units
    char16_t chars[1];  // length units and a terminating 0
};

// One-dimensional arrays carry a null bounds word; the length is a
// pointer-sized word of which the low 32 bits are the element count.
struct ZarvikArray {
    ZarvikObject header;
    void* bounds;
    uintptr_t max_length;
    // elements follow, at the element class's natural alignment (8 at most)
};

// Exceptions carry their message, inner exception, the stack trace text when
// one was recorded, and the class library's 32-bit result code.
struct ZarvikException {
    ZarvikObject header;
    ZarvikString* message;
    ZarvikException* inner;
    ZarvikString* stack_trace;
    int32_t hresult;
};

// A delegate: the code to call, the target it is bound to and the method it
// stands for. A combined delegate points at the delegate combined before it;
// invoking it invokes that one first.
struct ZarvikDelegate {
    ZarvikObject header;
    void* method_ptr;
    ZarvikObject* target;
    const ZarvikMethod* method;
    ZarvikDelegate* prev;
};

// System.Type objects hold the class they describe.
struct ZarvikReflectionType {
    ZarvikObject header;
    ZarvikClass* type_class;
};

static_assert(sizeof(ZarvikObject) == 16);
static_assert(offsetof(ZarvikString, length) == 16);
static_assert(offsetof(ZarvikString, chars) == 20);
static_assert(offsetof(ZarvikArray, bounds) == 16);
static_assert(offsetof(ZarvikArray, max_length) == 24);
static_assert(sizeof(ZarvikArray) == 32);

inline constexpr size_t kZarvikBoxOffset = sizeof(ZarvikObject);
inline constexpr size_t kZarvikArrayDataOffset = sizeof(ZarvikArray);

inline void* zarvik_box_data(ZarvikObject* box) { return reinterpret_cast<char*>(box) + kZarvikBoxOffset; }
inline char* zarvik_array_data(ZarvikArray* array) { return reinterpret_cast<char*>(array) + kZarvikArrayDataOffset; }
inline int32_t zarvik_array_length32(const ZarvikArray* array) {
    return static_cast<int32_t>(static_cast<uint32_t>(array->max_length));
}
