// The managed-code runtime's C interface: what the engine and the managed
// classes call. Lookups that find nothing return null and never raise;
// the raising entries say so. A managed exception unwinds as a C++ exception
// (zarvik::ManagedException) through managed code only: zarvik_runtime_invoke
// and zarvik_runtime_object_init_exception catch it and hand it back.
#pragma once

#include "platform/zarvik/Metadata.h"

#include <cstddef>
#include <cstdint>

extern "C" {

// Life. Before init: directories, command line and the unhandled-exception
// policy; init starts the collector and the finaliser thread and attaches the
// calling thread.
void zarvik_set_config_dir(const char* path);
void zarvik_set_data_dir(const char* path);
void zarvik_set_commandline_arguments(int argc, const char* const* argv, const char* basedir);
void zarvik_runtime_unhandled_exception_policy_set(int policy);
// The collector's parallel marker count, before init (0 or less: the
// measured default; never more than the processors).
void zarvik_set_gc_marker_count(int count);
ZarvikDomain* zarvik_init(const char* domain_name);
void zarvik_shutdown();
bool zarvik_is_initialized();

// Internal calls, by managed name. A later registration of a name wins.
void zarvik_add_internal_call(const char* name, const void* function);
// The function registered for the key, else for the key cut at its first
// "(", else null.
void* zarvik_resolve_icall(const char* key);

// Domain, assemblies and images.
ZarvikDomain* zarvik_domain_get();
ZarvikAssembly* zarvik_domain_assembly_open(ZarvikDomain* domain, const char* file_name);
ZarvikImage* zarvik_assembly_get_image(const ZarvikAssembly* assembly);
ZarvikImage* zarvik_get_corlib();
const char* zarvik_image_get_name(const ZarvikImage* image);

// Classes.
ZarvikClass* zarvik_class_from_name(const ZarvikImage* image, const char* name_space, const char* name);
ZarvikClass* zarvik_class_get_parent(const ZarvikClass* klass);
ZarvikClass* zarvik_class_get_declaring_type(const ZarvikClass* klass);
const char* zarvik_class_get_name(const ZarvikClass* klass);
const char* zarvik_class_get_namespace(const ZarvikClass* klass);
ZarvikImage* zarvik_class_get_image(const ZarvikClass* klass);
const char* zarvik_class_get_assemblyname(const ZarvikClass* klass);
uint32_t zarvik_class_get_flags(const ZarvikClass* klass);
int32_t zarvik_class_instance_size(const ZarvikClass* klass);
int32_t zarvik_class_array_element_size(const ZarvikClass* klass);
bool zarvik_class_is_valuetype(const ZarvikClass* klass);
bool zarvik_class_is_enum(const ZarvikClass* klass);
ZarvikClass* zarvik_class_enum_basetype(const ZarvikClass* klass);
// The name of the enum's first member with the value; null when none has it.
const char* zarvik_enum_get_name(const ZarvikClass* klass, int64_t value);
bool zarvik_class_is_abstract(const ZarvikClass* klass);
bool zarvik_class_is_interface(const ZarvikClass* klass);
bool zarvik_class_is_generic(const ZarvikClass* klass);
bool zarvik_class_is_inflated(const ZarvikClass* klass);
bool zarvik_class_has_parent(const ZarvikClass* klass, const ZarvikClass* parent);
// True when klass is parent or derives from it; interfaces too when asked.
bool zarvik_class_is_subclass_of(const ZarvikClass* klass, const ZarvikClass* parent, bool check_interfaces);
bool zarvik_class_is_assignable_from(const ZarvikClass* to, const ZarvikClass* from);
bool zarvik_class_has_attribute(const ZarvikClass* klass, const ZarvikClass* attribute);
ZarvikType* zarvik_class_get_type(ZarvikClass* klass);
ZarvikClass* zarvik_class_from_type(const ZarvikType* type);
// Opaque cursor: start with a null *iter, stop at the first null result.
const ZarvikMethod* zarvik_class_get_methods(const ZarvikClass* klass, void** iter);
ZarvikField* zarvik_class_get_fields(const ZarvikClass* klass, void** iter);
ZarvikField* zarvik_class_get_field_from_name(const ZarvikClass* klass, const char* name);
// Searches the class and then its bases; param_count -1 matches any.
const ZarvikMethod* zarvik_class_get_method_from_name(const ZarvikClass* klass, const char* name, int param_count);
ZarvikClass* zarvik_class_from_index(int32_t index);
ZarvikType* zarvik_type_from_index(int32_t index);
const ZarvikMethod* zarvik_method_from_index(int32_t index);
void zarvik_runtime_class_init(ZarvikClass* klass);  // raises TypeInitializationException

// Methods.
const char* zarvik_method_get_name(const ZarvikMethod* method);
ZarvikClass* zarvik_method_get_class(const ZarvikMethod* method);
bool zarvik_method_is_instance(const ZarvikMethod* method);
uint32_t zarvik_method_get_param_count(const ZarvikMethod* method);
ZarvikType* zarvik_method_get_param(const ZarvikMethod* method, uint32_t index);
ZarvikType* zarvik_method_get_return_type(const ZarvikMethod* method);
bool zarvik_method_has_attribute(const ZarvikMethod* method, const ZarvikClass* attribute);
const ZarvikMethod* zarvik_object_get_virtual_method(ZarvikObject* object, const ZarvikMethod* method);
// The method an instance of klass calls for method (null when klass does not
// derive from its class or implement its interface).
const ZarvikMethod* zarvik_class_get_virtual_method(const ZarvikClass* klass, const ZarvikMethod* method);
// The class's own parameterless constructor, or null.
const ZarvikMethod* zarvik_class_get_default_constructor(const ZarvikClass* klass);
// By slot (or interface and slot); raise ExecutionEngineException when the
// method found has no code.
const ZarvikMethod* zarvik_virtual_method(int32_t slot, ZarvikObject* object);
const ZarvikMethod* zarvik_interface_method(const ZarvikClass* interface_class, int32_t slot, ZarvikObject* object);

// Fields and types.
const char* zarvik_field_get_name(const ZarvikField* field);
uint32_t zarvik_field_get_flags(const ZarvikField* field);
ZarvikClass* zarvik_field_get_parent(const ZarvikField* field);
int32_t zarvik_field_get_offset(const ZarvikField* field);
ZarvikType* zarvik_field_get_type(const ZarvikField* field);
bool zarvik_field_has_attribute(const ZarvikField* field, const ZarvikClass* attribute);
void zarvik_field_static_get_value(const ZarvikField* field, void* value);
void zarvik_field_static_set_value(const ZarvikField* field, const void* value);
int zarvik_type_get_type(const ZarvikType* type);  // element kind, see TypeKinds.h
ZarvikClass* zarvik_type_get_class_or_element_class(const ZarvikType* type);
char* zarvik_type_get_name(const ZarvikType* type);  // free with zarvik_free
void zarvik_free(void* memory);
ZarvikObject* zarvik_type_get_object(const ZarvikType* type);  // System.Type
ZarvikClass* zarvik_class_from_system_type(ZarvikObject* type_object);

// Objects.
ZarvikObject* zarvik_object_new(ZarvikClass* klass);  // zeroed, no constructor
ZarvikObject* zarvik_object_new_of_class(ZarvikClass* klass);
ZarvikClass* zarvik_object_get_class(const ZarvikObject* object);
void zarvik_runtime_object_init(ZarvikObject* object);  // raises
void zarvik_runtime_object_init_exception(ZarvikObject* object, ZarvikException** exception);
ZarvikObject* zarvik_value_box(ZarvikClass* klass, const void* value);
void* zarvik_object_unbox(ZarvikObject* object);
ZarvikObject* zarvik_isinst(ZarvikObject* object, const ZarvikClass* klass);
ZarvikObject* zarvik_castclass(ZarvikObject* object, const ZarvikClass* klass);    // raises
char* zarvik_cast_message(const ZarvikObject* object, const ZarvikClass* target);  // zarvik_free
void zarvik_gc_suppress_finalize(ZarvikObject* object);

// Invocation: a managed exception lands in *exception and the result is null.
ZarvikObject* zarvik_runtime_invoke(const ZarvikMethod* method, void* target, void** args, ZarvikException** exception);

// Exceptions.
ZarvikException* zarvik_exception_from_name_msg(const ZarvikImage* image, const char* name_space, const char* name,
                                                const char* message);
[[noreturn]] void zarvik_raise_exception(ZarvikException* exception);
ZarvikException* zarvik_get_exception_null_reference();
ZarvikException* zarvik_get_exception_index_out_of_range();
ZarvikException* zarvik_get_exception_array_type_mismatch();
ZarvikException* zarvik_get_exception_overflow();
ZarvikException* zarvik_get_exception_invalid_cast(const char* message);
ZarvikException* zarvik_get_exception_missing_method(const char* message);
ZarvikException* zarvik_get_exception_not_supported(const char* message);
ZarvikException* zarvik_get_exception_argument(const char* message);
ZarvikException* zarvik_get_exception_execution_engine(const char* message);

// Custom attributes, as reflection reads them: new attribute objects of the
// records whose class is the filter or derives from it (every record for a
// null filter), in declaration order, as an array of the filter's class
// (System.Attribute's for none). A class's own records only; a method's
// with inherit also those of the methods it overrides, nearest first; a
// field's its own.
ZarvikArray* zarvik_class_get_custom_attributes(ZarvikClass* klass, ZarvikClass* filter);
ZarvikArray* zarvik_method_get_custom_attributes(const ZarvikMethod* method, ZarvikClass* filter, bool inherit);
ZarvikArray* zarvik_field_get_custom_attributes(const ZarvikField* field, ZarvikClass* filter);

// Stack frames. The runtime keeps one frame per managed method it entered
// (zarvik_runtime_invoke, or managed code through zarvik::StackFrameScope);
// managed code notes the line it is at with ZARVIK_SOURCE_LINE(). A raised
// exception records the frames from the raise up to the invocation that
// catches it as its stack-trace text, one line a frame, innermost first:
//     "at Namespace.Class:Method(System.Int32,...) (0xCODE) in: file:line"
// (" in: file:line" only where the frame knows its file).
typedef struct ZarvikStackFrame {
    const ZarvikMethod* method;
    const char* file;  // null when unknown
    int32_t line;
} ZarvikStackFrame;
void zarvik_stack_frame_set_location(const char* file, int32_t line);
// Copies the current thread's frames, innermost first, after skipping the
// innermost skip ones; returns how many were copied (at most capacity).
size_t zarvik_stack_frames_capture(ZarvikStackFrame* frames, size_t capacity, size_t skip);
size_t zarvik_stack_frame_count();

// Strings.
ZarvikString* zarvik_string_new(const char* utf8);
ZarvikString* zarvik_string_new_len(const char* utf8, uint32_t byte_count);
ZarvikString* zarvik_string_new_utf16(const char16_t* units, int32_t count);
int32_t zarvik_string_length(const ZarvikString* string);
char16_t* zarvik_string_chars(ZarvikString* string);
ZarvikString* zarvik_string_intern(ZarvikString* string);
ZarvikString* zarvik_string_is_interned(ZarvikString* string);
ZarvikString* zarvik_string_literal_from_index(int32_t index);
// String.Format(format, args): composite formatting, "{index[,alignment]
// [:format]}" with "{{" and "}}" for braces, no format provider (invariant
// digits). Floats and doubles take "F<n>" and "G<n>" (default "G": 7 and 15
// significant digits), integers "D<n>", "F<n>" and "G"; strings, booleans
// and objects (through their ToString, else the type's full name) ignore the
// format; null is empty. Raises ArgumentNullException for a null format and
// FormatException for a malformed one, an index past the arguments, an
// unknown format specifier or an alignment of a million or more.
ZarvikString* zarvik_string_format(const ZarvikString* format, ZarvikArray* args);
// The string as UTF-8 ("" for null) to free with zarvik_free_utf8;
// zarvik::Utf8Of (StringText.h) gives it as a std::string.
char* zarvik_string_to_utf8(const ZarvikString* string);
void zarvik_free_utf8(char* text);

// Arrays.
ZarvikClass* zarvik_array_class_get(ZarvikClass* element_class, uint32_t rank);
ZarvikArray* zarvik_array_new(ZarvikClass* element_class, uintptr_t length);
ZarvikArray* zarvik_array_new_specific(ZarvikClass* array_class, intptr_t length);  // raises
uint32_t zarvik_array_length(const ZarvikArray* array);
int32_t zarvik_array_element_size(const ZarvikClass* array_class);

// The class library's text form of an object (Object.ToString; null gives
// the empty text), as UTF-8 to free with free(), or as a new string.
char* zarvik_object_text(ZarvikObject* object);
ZarvikString* zarvik_object_to_string(ZarvikObject* object);

// The domain's UnhandledException event (System.AppDomain's
// add_UnhandledException): a thread's entry point hands an exception that
// escaped it here, and every registered handler receives (the domain,
// UnhandledExceptionEventArgs). False when no handler is registered.
bool zarvik_domain_raise_unhandled_exception(ZarvikObject* exception);

// Delegates.
ZarvikDelegate* zarvik_delegate_combine(ZarvikDelegate* a, ZarvikDelegate* b);
ZarvikDelegate* zarvik_delegate_remove(ZarvikDelegate* source, ZarvikDelegate* value);
// A delegate of the class that stands for a native function: invoking it
// calls the function through the delegate type's native-call wrapper
// (NativeCall.h). Null for a null function or a class that is no delegate.
ZarvikDelegate* zarvik_delegate_from_function_pointer(ZarvikClass* delegate_class, void* function);

// Marshaling: a managed value in the layout native code receives it in. Its
// fields, bases first and in declaration order, each at its natural
// alignment: blittable values as they are, a boolean as a 32-bit word, a
// string as a new NUL-terminated UTF-8 copy (null for null), a string array
// as a new array of such copies with a null slot after the last, nested
// value types inline. managed is the value's address, or the object for a
// class. A type with a field of any other reference type, static or not,
// cannot be marshaled: marshal and marshal back raise NotSupportedException
// naming the field and the type, and clean-up does nothing.
int32_t zarvik_marshal_native_size(const ZarvikClass* klass);
// True when the native layout is the managed value's own bytes.
bool zarvik_marshal_is_blittable(const ZarvikClass* klass);
void zarvik_marshal(const ZarvikClass* klass, const void* managed, void* native);       // raises
void zarvik_marshal_back(const ZarvikClass* klass, const void* native, void* managed);  // raises
// Frees the copies marshal made and clears their pointers.
void zarvik_marshal_cleanup(const ZarvikClass* klass, void* native);

// Collector and handles. Handles are 32-bit; 0 is none.
uint32_t zarvik_gchandle_new(ZarvikObject* object, bool pinned);
uint32_t zarvik_gchandle_new_weakref(ZarvikObject* object, bool track_resurrection);
ZarvikObject* zarvik_gchandle_get_target(uint32_t handle);
void zarvik_gchandle_free(uint32_t handle);
// How many handles are in use (made and not yet freed).
size_t zarvik_gchandle_count();
int64_t zarvik_gc_get_heap_size();
void zarvik_gc_collect();
// Runs every finaliser that is due, on the finaliser thread, and returns
// when they have run (bounded by the timeout).
bool zarvik_gc_wait_for_pending_finalizers(int timeout_ms);

// Threads. thread_current is null on a thread that was never attached.
ZarvikThread* zarvik_thread_current();
ZarvikThread* zarvik_thread_attach(ZarvikDomain* domain);
void zarvik_thread_detach(ZarvikThread* thread);
bool zarvik_thread_is_finalizer();

// Heap walk from roots over the runtime's own metadata: every reachable
// instance of the filter class (or a class derived from it; every object for
// a null filter) is reported in batches to the callback, up to max_objects.
// The world-stop and world-start callbacks bracket the walk.
typedef void (*zarvik_liveness_report_callback)(ZarvikObject** objects, size_t count, void* user_data);
typedef void (*zarvik_liveness_world_callback)();
void* zarvik_liveness_calculation_begin(ZarvikClass* filter, int32_t max_objects,
                                        zarvik_liveness_report_callback report, void* user_data,
                                        zarvik_liveness_world_callback on_world_stop,
                                        zarvik_liveness_world_callback on_world_start);
void zarvik_liveness_calculation_from_root(ZarvikObject* root, void* state);
void zarvik_liveness_calculation_from_statics(void* state);
void zarvik_liveness_calculation_end(void* state);

}  // extern "C"

namespace zarvik {

// How a managed exception travels through managed code. The exception
// object is held through a handle while the C++ exception is in flight: the
// collector does not scan the C++ exception's own storage.
class ManagedException {
public:
    explicit ManagedException(ZarvikException* exception);
    ManagedException(const ManagedException& other);
    ManagedException& operator=(const ManagedException&) = delete;
    ~ManagedException();
    ZarvikException* exception() const;

private:
    uint32_t handle_;
};

// A managed method's frame on the runtime's stack while it runs.
class StackFrameScope {
public:
    explicit StackFrameScope(const ZarvikMethod* method, const char* file = nullptr, int32_t line = 0);
    StackFrameScope(const StackFrameScope&) = delete;
    StackFrameScope& operator=(const StackFrameScope&) = delete;
    ~StackFrameScope();
};

// Classes of the class library made on first use.
ZarvikClass* app_domain_class();                         // System.AppDomain
ZarvikClass* unhandled_exception_event_args_class();     // System.UnhandledExceptionEventArgs
ZarvikClass* unhandled_exception_event_handler_class();  // System.UnhandledExceptionEventHandler

}  // namespace zarvik

#define ZARVIK_SOURCE_LINE() zarvik_stack_frame_set_location(__FILE__, __LINE__)
