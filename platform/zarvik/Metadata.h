// The runtime's metadata: images, classes, fields, methods and types, as the
// managed classes register them at start-up (see ClassDef.h). Managed code
// reads a few members inline (the class-initialisation flags, the static
// field block, the type-hierarchy table of the cast test); everything else is
// reached through the functions of Zarvik.h.
#pragma once

#include "platform/zarvik/Layout.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ZarvikImage;
struct ZarvikAssembly;

// Element kinds of types, as zarvik_type_get_type answers them.
enum ZarvikTypeKind : int {
    kZarvikTypeEnd = 0x00,
    kZarvikTypeVoid = 0x01,
    kZarvikTypeBoolean = 0x02,
    kZarvikTypeChar = 0x03,
    kZarvikTypeI1 = 0x04,
    kZarvikTypeU1 = 0x05,
    kZarvikTypeI2 = 0x06,
    kZarvikTypeU2 = 0x07,
    kZarvikTypeI4 = 0x08,
    kZarvikTypeU4 = 0x09,
    kZarvikTypeI8 = 0x0a,
    kZarvikTypeU8 = 0x0b,
    kZarvikTypeR4 = 0x0c,
    kZarvikTypeR8 = 0x0d,
    kZarvikTypeString = 0x0e,
    kZarvikTypePtr = 0x0f,
    kZarvikTypeByRef = 0x10,
    kZarvikTypeValueType = 0x11,
    kZarvikTypeClass = 0x12,
    kZarvikTypeI = 0x18,
    kZarvikTypeU = 0x19,
    kZarvikTypeObject = 0x1c,
    kZarvikTypeSzArray = 0x1d,
};

// A type is a class seen by value or by reference ("&" in a key).
struct ZarvikType {
    ZarvikClass* klass = nullptr;
    bool byref = false;
};

// Thunk that calls a method's code from an argument-pointer array: each
// argument slot points at the value (value types) or is the reference itself.
// Returns the result boxed for value types, the reference itself, or null.
using ZarvikInvoker = ZarvikObject* (*)(const ZarvikMethod* method, void* target, void** args);

// A custom attribute as the metadata records it: its class and what its
// constructor stores, applied to a new attribute object each time
// reflection asks for the attributes (no init: the class has no fields).
struct ZarvikAttributeRecord {
    ZarvikClass* klass = nullptr;
    std::function<void(ZarvikObject* attribute)> init;
};

struct ZarvikField {
    std::string name;
    ZarvikType* type = nullptr;
    ZarvikClass* parent = nullptr;
    int32_t offset = 0;  // from the object start, or into the static block
    uint16_t flags = 0;  // access in the low four bits (6 public); 0x10 static
    std::vector<ZarvikClass*> attributes;
    std::vector<ZarvikAttributeRecord> attribute_records;  // by reflection, in declaration order
};

inline constexpr uint16_t kZarvikFieldPublic = 6;
inline constexpr uint16_t kZarvikFieldPrivate = 1;
inline constexpr uint16_t kZarvikFieldStatic = 0x10;

struct ZarvikMethod {
    std::string name;
    ZarvikClass* klass = nullptr;
    void* code = nullptr;  // null: this method has no code
    ZarvikInvoker invoker = nullptr;
    ZarvikType* return_type = nullptr;
    std::vector<ZarvikType*> params;
    uint16_t flags = 0;  // 0x10 static, 0x40 virtual, 0x400 abstract, 0x2000 native function
    int32_t slot = -1;   // vtable slot of a virtual method
    std::vector<ZarvikClass*> attributes;
    std::vector<ZarvikAttributeRecord> attribute_records;  // by reflection, in declaration order
};

inline constexpr uint16_t kZarvikMethodStatic = 0x10;
inline constexpr uint16_t kZarvikMethodVirtual = 0x40;
inline constexpr uint16_t kZarvikMethodAbstract = 0x400;
// The method of a delegate that stands for a native function.
inline constexpr uint16_t kZarvikMethodNativeFunction = 0x2000;

// Class flags as the metadata stores them (the engine reads a few of them).
inline constexpr uint32_t kZarvikClassPublic = 0x1;
inline constexpr uint32_t kZarvikClassInterface = 0x20;
inline constexpr uint32_t kZarvikClassAbstract = 0x80;
inline constexpr uint32_t kZarvikClassSealed = 0x100;

enum class ZarvikCctorState : int { kNotRun, kRunning, kDone, kFailed };

struct ZarvikInterfaceImpl {
    ZarvikClass* interface_class;
    std::vector<const ZarvikMethod*> methods;  // by the interface's slots
};

// A named value of an enum.
struct ZarvikEnumMember {
    std::string name;
    int64_t value;
};

struct ZarvikClass {
    std::string name;
    std::string name_space;
    ZarvikImage* image = nullptr;
    ZarvikClass* parent = nullptr;
    ZarvikClass* declaring_type = nullptr;
    ZarvikClass* element_class = nullptr;  // arrays; enums: the underlying type
    int32_t rank = 0;
    uint32_t flags = kZarvikClassPublic;
    int32_t index = -1;  // in the global class table
    ZarvikTypeKind kind = kZarvikTypeClass;

    int32_t instance_size = sizeof(ZarvikObject);  // boxed size for value types
    int32_t element_size = 0;                      // arrays: the size of one element
    int32_t native_size = 0;                       // value types: the value's own size
    int32_t alignment = 8;
    bool value_type = false;
    bool is_enum = false;
    std::vector<ZarvikEnumMember> enum_members;  // enums: the named values, in declaration order
    bool generic = false;
    bool inflated = false;
    bool has_references = false;  // the collector must scan instances

    // Type hierarchy from System.Object down to this class (depth = size).
    std::vector<ZarvikClass*> hierarchy;
    std::vector<ZarvikInterfaceImpl> interfaces;
    std::vector<ZarvikMethod*> methods;  // declaration order
    std::vector<ZarvikField*> fields;    // declaration order, statics included
    std::vector<const ZarvikMethod*> vtable;
    std::vector<ZarvikClass*> attributes;
    std::vector<ZarvikAttributeRecord> attribute_records;  // by reflection, in declaration order
    std::vector<ZarvikClass*> nested;
    std::vector<int32_t> reference_offsets;  // of instance references, for the heap walk

    // Static fields: one block allocated when the runtime starts, scanned by
    // the collector. Managed code tests the two flags before touching it.
    int32_t static_size = 0;
    void* static_fields = nullptr;
    const ZarvikMethod* cctor = nullptr;
    bool has_cctor = false;
    std::atomic<bool> cctor_finished{false};
    ZarvikCctorState cctor_state = ZarvikCctorState::kNotRun;
    uint32_t cctor_failure = 0;  // handle of the failure, raised on every later use

    // Exceptions: the result code the class's constructors set (0: the
    // nearest base class's).
    int32_t exception_hresult = 0;

    const ZarvikMethod* finalizer = nullptr;  // null when only System.Object's
    const ZarvikMethod* default_ctor = nullptr;
    uint32_t type_object = 0;  // handle of the System.Type object, made on first use

    ZarvikType byval_arg;
    ZarvikType this_arg;                 // by reference
    ZarvikClass* array_class = nullptr;  // one-dimensional array of this class

    bool is_interface() const { return (flags & kZarvikClassInterface) != 0; }
    bool is_sealed() const { return (flags & kZarvikClassSealed) != 0; }
    int depth() const { return static_cast<int>(hierarchy.size()); }
};

struct ZarvikImage {
    std::string name;  // "mscorlib.dll"
    ZarvikAssembly* assembly = nullptr;
    std::vector<ZarvikClass*> classes;
};

struct ZarvikAssembly {
    std::string name;  // without ".dll"
    ZarvikImage* image = nullptr;
};

struct ZarvikDomain {
    std::string friendly_name;
};

struct ZarvikThread {
    ZarvikObject* managed = nullptr;  // not used by this runtime
    unsigned long os_id = 0;
    bool registered_with_collector = false;
};
