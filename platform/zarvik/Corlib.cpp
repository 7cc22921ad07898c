// The core library's classes: the root object, value types and primitives,
// strings, arrays, type objects, delegates, attributes and the exceptions the
// runtime raises. Built on first use, so that an assembly registering its
// own classes from static initialisers always finds them.
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Registry.h"

#include <cstddef>

namespace zarvik {
// Fills a single Corlib table the first time corlib() is called and returns that same table on
// later calls. The table grows from the root class outwards, because a class takes its parent,
// field types and method signatures from members assigned earlier. Each class follows one path: it
// is registered, given a size and kind, then flags, fields and methods, and finally passed to
// finish_class. Moving a block up past something it reads would make it use a member that is still
// unset. DateTime is registered from its own file midway, working from the partly filled table.
ZarvikClass* register_date_time(ZarvikImage* image, const Corlib& c);
namespace {

// Object has no state to set up or release, so both bodies are empty. They exist so that .ctor and
// Finalize have real code to point at.
void corlib_object_ctor(ZarvikObject*, const ZarvikMethod*) {}
void corlib_object_finalize(ZarvikObject*, const ZarvikMethod*) {}

// Registers a class and sets its size and kind, but leaves it unfinished on purpose: the caller
// still has to add flags, fields and methods and then call finish_class. instance_size includes
// the object header.
ZarvikClass* corlib_class(ZarvikImage* image, const char* ns, const char* name, ZarvikClass* parent,
                          int32_t instance_size, ZarvikTypeKind kind) {
    ZarvikClass* klass = register_class(image, ns, name, parent);
    klass->instance_size = instance_size;
    klass->kind = kind;
    return klass;
}

// Registers and finishes a sealed value type in one step, so nothing can be added by the caller
// before finish_class. The value_type argument must already be registered, as it becomes the
// parent.
ZarvikClass* corlib_primitive(ZarvikImage* image, ZarvikClass* value_type, const char* name, int32_t size,
                              ZarvikTypeKind kind) {
    // The instance size is that of the boxed form, header plus payload, while native_size is the
    // bare payload. Int32 gets header + 4 for the first and 4 for the second.
    ZarvikClass* klass =
        corlib_class(image, "System", name, value_type, static_cast<int32_t>(sizeof(ZarvikObject)) + size, kind);
    klass->value_type = true;
    klass->native_size = size;
    // A primitive is aligned to its own size, so Int64 gets 8; a size of 0 would still yield an
    // alignment of 1.
    klass->alignment = size == 0 ? 1 : size;
    klass->flags |= kZarvikClassSealed;
    finish_class(klass);
    return klass;
}

// Takes the instance size from the parent, so the size set on Exception passes down the whole tree
// and every exception class here has the layout of ZarvikException. The parent must therefore have
// its size before this runs.
ZarvikClass* corlib_exception(ZarvikImage* image, const char* ns, const char* name, ZarvikClass* parent) {
    ZarvikClass* klass = corlib_class(image, ns, name, parent, parent->instance_size, kZarvikTypeClass);
    finish_class(klass);
    return klass;
}

// Nothing here may call corlib(): it is being built.
Corlib* build_corlib() {
    // The table is never freed; corlib() keeps the pointer for the life of the process.
    auto* c = new Corlib{};
    ZarvikImage* image = register_image("mscorlib.dll");
    c->image = image;
    constexpr int32_t kHeader = sizeof(ZarvikObject);

    // Object, ValueType and Void are registered together before any of them is finished, because
    // they depend on each other: Object's methods return void, Void derives from ValueType, and
    // ValueType derives from Object.
    c->object = corlib_class(image, "System", "Object", nullptr, kHeader, kZarvikTypeObject);
    c->value_type = corlib_class(image, "System", "ValueType", c->object, kHeader, kZarvikTypeClass);
    c->value_type->flags |= kZarvikClassAbstract;
    c->void_class = corlib_class(image, "System", "Void", c->value_type, kHeader, kZarvikTypeVoid);
    c->void_class->value_type = true;
    c->void_class->flags |= kZarvikClassSealed;
    // Points into the Void class itself, so it can be shared by all the signatures below without a
    // copy.
    ZarvikType* void_type = &c->void_class->byval_arg;
    add_method(c->object, ".ctor", reinterpret_cast<void*>(&corlib_object_ctor), &invoker<&corlib_object_ctor>,
               void_type, {}, 0);
    // Finalize is virtual so that a derived class can override it, unlike the constructor above,
    // which has no flags.
    add_method(c->object, "Finalize", reinterpret_cast<void*>(&corlib_object_finalize),
               &invoker<&corlib_object_finalize>, void_type, {}, kZarvikMethodVirtual);
    // Finished base first, and only now that Object has both of its methods.
    finish_class(c->object);
    finish_class(c->value_type);
    finish_class(c->void_class);

    c->boolean = corlib_primitive(image, c->value_type, "Boolean", 1, kZarvikTypeBoolean);
    c->char_class = corlib_primitive(image, c->value_type, "Char", 2, kZarvikTypeChar);
    c->sbyte = corlib_primitive(image, c->value_type, "SByte", 1, kZarvikTypeI1);
    c->byte = corlib_primitive(image, c->value_type, "Byte", 1, kZarvikTypeU1);
    c->int16 = corlib_primitive(image, c->value_type, "Int16", 2, kZarvikTypeI2);
    c->uint16 = corlib_primitive(image, c->value_type, "UInt16", 2, kZarvikTypeU2);
    c->int32 = corlib_primitive(image, c->value_type, "Int32", 4, kZarvikTypeI4);
    c->uint32 = corlib_primitive(image, c->value_type, "UInt32", 4, kZarvikTypeU4);
    c->int64 = corlib_primitive(image, c->value_type, "Int64", 8, kZarvikTypeI8);
    c->uint64 = corlib_primitive(image, c->value_type, "UInt64", 8, kZarvikTypeU8);
    c->single = corlib_primitive(image, c->value_type, "Single", 4, kZarvikTypeR4);
    c->double_class = corlib_primitive(image, c->value_type, "Double", 8, kZarvikTypeR8);
    // The pointer-sized integers are fixed at 8 bytes, which ties this table to 64-bit targets.
    c->intptr = corlib_primitive(image, c->value_type, "IntPtr", 8, kZarvikTypeI);
    c->uintptr = corlib_primitive(image, c->value_type, "UIntPtr", 8, kZarvikTypeU);

    // Has to come after the primitives: it reads value_type, void_class, int32, int64 and uint64
    // from the table. It gets the table as an argument because corlib() has not returned yet.
    c->date_time = register_date_time(image, *c);

    // Enum derives from ValueType but does not have value_type set itself, and it adds no storage
    // beyond the header.
    c->enum_class = corlib_class(image, "System", "Enum", c->value_type, kHeader, kZarvikTypeClass);
    c->enum_class->flags |= kZarvikClassAbstract;
    finish_class(c->enum_class);

    c->string = corlib_class(image, "System", "String", c->object, sizeof(ZarvikString), kZarvikTypeString);
    c->string->flags |= kZarvikClassSealed;
    finish_class(c->string);
    c->array = corlib_class(image, "System", "Array", c->object, sizeof(ZarvikArray), kZarvikTypeClass);
    c->array->flags |= kZarvikClassAbstract;
    finish_class(c->array);

    // Type is only the abstract base with a bare header; the storage of ZarvikReflectionType
    // belongs to RuntimeType, the concrete class below.
    c->type = corlib_class(image, "System", "Type", c->object, kHeader, kZarvikTypeClass);
    c->type->flags |= kZarvikClassAbstract;
    finish_class(c->type);
    c->runtime_type =
        corlib_class(image, "System", "RuntimeType", c->type, sizeof(ZarvikReflectionType), kZarvikTypeClass);
    finish_class(c->runtime_type);

    c->delegate = corlib_class(image, "System", "Delegate", c->object, sizeof(ZarvikDelegate), kZarvikTypeClass);
    c->delegate->flags |= kZarvikClassAbstract;
    // The offsets come from the native struct, so the metadata follows ZarvikDelegate if its
    // members move. Only target and prev are described as fields; the code pointer and method are
    // left out.
    add_field(c->delegate, "m_target", &c->object->byval_arg, offsetof(ZarvikDelegate, target), kZarvikFieldPrivate);
    // The field has the type of the class being built, which works because byval_arg is part of
    // the class and exists before finish_class.
    add_field(c->delegate, "prev", &c->delegate->byval_arg, offsetof(ZarvikDelegate, prev), kZarvikFieldPrivate);
    finish_class(c->delegate);
    // Adds no fields: the prev link is already in Delegate, so both classes share the same size.
    c->multicast_delegate =
        corlib_class(image, "System", "MulticastDelegate", c->delegate, sizeof(ZarvikDelegate), kZarvikTypeClass);
    c->multicast_delegate->flags |= kZarvikClassAbstract;
    finish_class(c->multicast_delegate);

    c->attribute = corlib_class(image, "System", "Attribute", c->object, kHeader, kZarvikTypeClass);
    c->attribute->flags |= kZarvikClassAbstract;
    finish_class(c->attribute);

    // The two interfaces the engine steps coroutines through.
    c->ienumerator = corlib_class(image, "System.Collections", "IEnumerator", nullptr, kHeader, kZarvikTypeClass);
    // An interface has no parent, and its methods carry neither code nor invoker, just a name, a
    // signature and the abstract flag.
    c->ienumerator->flags |= kZarvikClassInterface | kZarvikClassAbstract;
    add_method(c->ienumerator, "MoveNext", nullptr, nullptr, &c->boolean->byval_arg, {}, kZarvikMethodAbstract);
    add_method(c->ienumerator, "get_Current", nullptr, nullptr, &c->object->byval_arg, {}, kZarvikMethodAbstract);
    add_method(c->ienumerator, "Reset", nullptr, nullptr, void_type, {}, kZarvikMethodAbstract);
    finish_class(c->ienumerator);
    c->idisposable = corlib_class(image, "System", "IDisposable", nullptr, kHeader, kZarvikTypeClass);
    c->idisposable->flags |= kZarvikClassInterface | kZarvikClassAbstract;
    add_method(c->idisposable, "Dispose", nullptr, nullptr, void_type, {}, kZarvikMethodAbstract);
    finish_class(c->idisposable);

    // The untyped collections' interfaces, over the slots ArrayList and
    // Hashtable implement.
    ZarvikType* object_type = &c->object->byval_arg;
    // Shared by the signatures of both collection interfaces; the Int32 class must exist by this
    // point.
    ZarvikType* int32_type = &c->int32->byval_arg;
    c->ilist = corlib_class(image, "System.Collections", "IList", nullptr, kHeader, kZarvikTypeClass);
    c->ilist->flags |= kZarvikClassInterface | kZarvikClassAbstract;
    add_method(c->ilist, "get_Item", nullptr, nullptr, object_type, {int32_type}, kZarvikMethodAbstract);
    add_method(c->ilist, "set_Item", nullptr, nullptr, void_type, {int32_type, object_type}, kZarvikMethodAbstract);
    // Add returns an int32 here, whereas the Add of IDictionary below takes a key and a value and
    // returns void.
    add_method(c->ilist, "Add", nullptr, nullptr, int32_type, {object_type}, kZarvikMethodAbstract);
    add_method(c->ilist, "get_Count", nullptr, nullptr, int32_type, {}, kZarvikMethodAbstract);
    add_method(c->ilist, "Clear", nullptr, nullptr, void_type, {}, kZarvikMethodAbstract);
    finish_class(c->ilist);
    c->idictionary = corlib_class(image, "System.Collections", "IDictionary", nullptr, kHeader, kZarvikTypeClass);
    c->idictionary->flags |= kZarvikClassInterface | kZarvikClassAbstract;
    // The indexer takes an object as its key, in contrast to the int32 index of IList.
    add_method(c->idictionary, "get_Item", nullptr, nullptr, object_type, {object_type}, kZarvikMethodAbstract);
    add_method(c->idictionary, "set_Item", nullptr, nullptr, void_type, {object_type, object_type},
               kZarvikMethodAbstract);
    add_method(c->idictionary, "Add", nullptr, nullptr, void_type, {object_type, object_type}, kZarvikMethodAbstract);
    add_method(c->idictionary, "get_Count", nullptr, nullptr, int32_type, {}, kZarvikMethodAbstract);
    finish_class(c->idictionary);

    // This size is what corlib_exception copies to all the exceptions below, so it must cover the
    // whole native struct.
    c->exception = corlib_class(image, "System", "Exception", c->object, sizeof(ZarvikException), kZarvikTypeClass);
    add_field(c->exception, "_message", &c->string->byval_arg, offsetof(ZarvikException, message), kZarvikFieldPrivate);
    // An inner exception is typed as Exception itself, so the class refers to its own byval_arg
    // while still unfinished.
    add_field(c->exception, "_innerException", &c->exception->byval_arg, offsetof(ZarvikException, inner),
              kZarvikFieldPrivate);
    add_field(c->exception, "_stackTrace", &c->string->byval_arg, offsetof(ZarvikException, stack_trace),
              kZarvikFieldPrivate);
    add_field(c->exception, "_HResult", &c->int32->byval_arg, offsetof(ZarvikException, hresult), kZarvikFieldPrivate);
    finish_class(c->exception);
    // From here on parents precede children. ArgumentNullException, for example, sits under
    // ArgumentException, then SystemException, then Exception, so a handler for any of those also
    // catches it.
    c->system_exception = corlib_exception(image, "System", "SystemException", c->exception);
    c->null_reference = corlib_exception(image, "System", "NullReferenceException", c->system_exception);
    c->index_out_of_range = corlib_exception(image, "System", "IndexOutOfRangeException", c->system_exception);
    c->invalid_cast = corlib_exception(image, "System", "InvalidCastException", c->system_exception);
    c->array_type_mismatch = corlib_exception(image, "System", "ArrayTypeMismatchException", c->system_exception);
    c->arithmetic = corlib_exception(image, "System", "ArithmeticException", c->system_exception);
    c->overflow = corlib_exception(image, "System", "OverflowException", c->arithmetic);
    c->member_access = corlib_exception(image, "System", "MemberAccessException", c->system_exception);
    c->missing_member = corlib_exception(image, "System", "MissingMemberException", c->member_access);
    c->missing_method = corlib_exception(image, "System", "MissingMethodException", c->missing_member);
    c->type_initialization = corlib_exception(image, "System", "TypeInitializationException", c->system_exception);
    c->execution_engine = corlib_exception(image, "System", "ExecutionEngineException", c->system_exception);
    c->not_supported = corlib_exception(image, "System", "NotSupportedException", c->system_exception);
    c->argument = corlib_exception(image, "System", "ArgumentException", c->system_exception);
    c->argument_null = corlib_exception(image, "System", "ArgumentNullException", c->argument);
    c->argument_out_of_range = corlib_exception(image, "System", "ArgumentOutOfRangeException", c->argument);
    c->invalid_operation = corlib_exception(image, "System", "InvalidOperationException", c->system_exception);
    // The result is not stored in the table, so there is no Corlib member for this class; it is
    // registered in the image under its name.
    corlib_exception(image, "System", "FormatException", c->system_exception);
    c->security = corlib_exception(image, "System.Security", "SecurityException", c->system_exception);
    c->out_of_memory = corlib_exception(image, "System", "OutOfMemoryException", c->system_exception);
    return c;
}

}  // namespace

const Corlib& corlib() {
    // The function-local static makes the first caller build the table while concurrent callers
    // wait for it. Calling corlib() again from inside the build would re-enter this
    // initialisation, which C++ leaves undefined.
    static const Corlib* c = build_corlib();
    return *c;
}

}  // namespace zarvik
