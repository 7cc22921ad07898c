// Managed exceptions: made by class name with a message, raised as a C++
// exception that carries the managed one, with the result code each class of
// the class library sets.
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/Zarvik.h"

#include <utility>

namespace zarvik {
// Builds managed exception objects and turns them into C++ throws. The makers all end in
// new_exception, which allocates the object, sets its result code through exception_hresult and
// fills in the message. Making and raising are separate steps: the zarvik_get_exception_ functions
// only return an object, and nothing is thrown until it is handed to zarvik_raise_exception.
void note_raise_stack(ZarvikException* exception);
namespace {

// At each level a code set on the class itself wins over the table, and either wins over what a
// parent has. A class derived from c.argument with neither a code nor a row of its own misses
// once, then matches at its parent and gets 0x80070057.
int32_t exception_hresult(const ZarvikClass* klass) {
    const Corlib& c = corlib();
    // Kept unsigned because the values do not fit int32_t; the casts on return give the negative
    // form, 0x80131500 becoming -2146233088.
    const std::pair<const ZarvikClass*, uint32_t> codes[] = {
        {c.null_reference, 0x80004003u},   {c.index_out_of_range, 0x80131508u},
        {c.invalid_cast, 0x80004002u},     {c.array_type_mismatch, 0x80131503u},
        {c.overflow, 0x80131516u},         {c.arithmetic, 0x80070216u},
        {c.missing_method, 0x80131513u},   {c.missing_member, 0x80131512u},
        {c.member_access, 0x8013151Au},    {c.type_initialization, 0x80131534u},
        {c.execution_engine, 0x80131506u}, {c.not_supported, 0x80131515u},
        {c.argument_null, 0x80004003u},    {c.argument_out_of_range, 0x80131502u},
        {c.argument, 0x80070057u},         {c.invalid_operation, 0x80131509u},
        {c.security, 0x8013150Au},         {c.out_of_memory, 0x8007000Eu},
        {c.system_exception, 0x80131501u}, {c.exception, 0x80131500u},
    };
    // The nearest class of the hierarchy with a code of its own.
    for (const ZarvikClass* k = klass; k; k = k->parent) {
        if (k->exception_hresult != 0) return k->exception_hresult;
        for (const auto& [code_class, code] : codes)
            if (code_class == k) return static_cast<int32_t>(code);
    }
    return static_cast<int32_t>(0x80131500u);
}

}  // namespace

ZarvikException* new_exception(ZarvikClass* klass, const char* message) {
    auto* exception = reinterpret_cast<ZarvikException*>(zarvik_object_new(klass));
    exception->hresult = exception_hresult(klass);
    if (message) exception->message = zarvik_string_new(message);
    return exception;
}

}  // namespace zarvik

extern "C" {

// The parent test guards new_exception, which writes ZarvikException fields that an object of
// another class does not have. Asking for System.String finds a class, fails the test and gives a
// plain base exception.
ZarvikException* zarvik_exception_from_name_msg(const ZarvikImage* image, const char* name_space, const char* name,
                                                const char* message) {
    ZarvikClass* klass = zarvik_class_from_name(image, name_space, name);
    // An unknown class still yields an exception, of the base class: the
    // raiser's caller must not be left without one.
    if (!klass || !zarvik_class_has_parent(klass, zarvik::corlib().exception)) klass = zarvik::corlib().exception;
    return zarvik::new_exception(klass, message);
}

void zarvik_raise_exception(ZarvikException* exception) {
    if (!exception) exception = zarvik::new_exception(zarvik::corlib().null_reference, nullptr);
    // Must come before the throw, while the raiser's frames are still on the stack.
    zarvik::note_raise_stack(exception);
    // ManagedException holds the object through a handle, since the collector does not scan the
    // memory a C++ exception in flight lives in.
    throw zarvik::ManagedException(exception);
}

ZarvikException* zarvik_get_exception_null_reference() {
    return zarvik::new_exception(zarvik::corlib().null_reference, nullptr);
}
ZarvikException* zarvik_get_exception_index_out_of_range() {
    return zarvik::new_exception(zarvik::corlib().index_out_of_range, nullptr);
}
ZarvikException* zarvik_get_exception_array_type_mismatch() {
    return zarvik::new_exception(zarvik::corlib().array_type_mismatch, nullptr);
}
ZarvikException* zarvik_get_exception_overflow() {
    return zarvik::new_exception(zarvik::corlib().overflow, "Arithmetic operation resulted in an overflow.");
}
ZarvikException* zarvik_get_exception_invalid_cast(const char* message) {
    return zarvik::new_exception(zarvik::corlib().invalid_cast, message);
}
ZarvikException* zarvik_get_exception_missing_method(const char* message) {
    return zarvik::new_exception(zarvik::corlib().missing_method, message);
}
ZarvikException* zarvik_get_exception_not_supported(const char* message) {
    return zarvik::new_exception(zarvik::corlib().not_supported, message);
}
ZarvikException* zarvik_get_exception_argument(const char* message) {
    return zarvik::new_exception(zarvik::corlib().argument, message);
}
ZarvikException* zarvik_get_exception_execution_engine(const char* message) {
    return zarvik::new_exception(zarvik::corlib().execution_engine, message);
}

}  // extern "C"
