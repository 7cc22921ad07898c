// The class library's text services and the domain's unhandled-exception
// event: the text form of any object (what Object.ToString gives: a string
// as itself, a boxed primitive as its value, an object of a class with a
// ToString of its own through it, an exception as its type and message,
// anything else as its full type name), composite formatting with an
// argument array ("{0}", "{1,-5}", "{{" and "}}"), and the handlers the
// domain calls when a managed exception escapes a thread's entry point.
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Generated.h"
#include "platform/zarvik/Registry.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace zarvik {
ZarvikException* new_exception(ZarvikClass* klass, const char* message);
namespace {

std::string class_full_name(const ZarvikClass* klass) {
    return klass->name_space.empty() ? klass->name : klass->name_space + "." + klass->name;
}

std::string utf8_of(const ZarvikString* string) {
    if (!string) return std::string();
    char* text = zarvik_string_to_utf8(string);
    std::string result = text ? text : "";
    zarvik_free_utf8(text);
    return result;
}

template <typename T>
std::string number_text(T value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (error != std::errc()) return std::string();
    std::string text(buffer, end);
    for (char& c : text)
        if (c == 'e') c = 'E';
    if (text == "inf") return "Infinity";
    if (text == "-inf") return "-Infinity";
    if (text == "nan" || text == "-nan") return "NaN";
    return text;
}

std::string primitive_text(const ZarvikClass* klass, const void* value) {
    const Corlib& c = corlib();
    const ZarvikClass* k = klass->is_enum ? klass->element_class : klass;
    if (k == c.boolean) return *static_cast<const bool*>(value) ? "True" : "False";
    if (k == c.sbyte) return std::to_string(*static_cast<const int8_t*>(value));
    if (k == c.byte) return std::to_string(*static_cast<const uint8_t*>(value));
    if (k == c.int16) return std::to_string(*static_cast<const int16_t*>(value));
    if (k == c.uint16) return std::to_string(*static_cast<const uint16_t*>(value));
    if (k == c.int32) return std::to_string(*static_cast<const int32_t*>(value));
    if (k == c.uint32) return std::to_string(*static_cast<const uint32_t*>(value));
    if (k == c.int64) return std::to_string(*static_cast<const int64_t*>(value));
    if (k == c.uint64) return std::to_string(*static_cast<const uint64_t*>(value));
    if (k == c.single) return number_text(*static_cast<const float*>(value));
    if (k == c.double_class) return number_text(*static_cast<const double*>(value));
    if (k == c.char_class) {
        char16_t unit = *static_cast<const char16_t*>(value);
        return utf8_of(zarvik_string_new_utf16(&unit, 1));
    }
    return class_full_name(klass);
}

// A ToString declared by a class of the object's own (the root object's is
// not a generated method), called as a virtual call would.
const ZarvikMethod* own_to_string(const ZarvikClass* klass) {
    for (const ZarvikClass* k = klass; k && k != corlib().object && k != corlib().value_type; k = k->parent)
        for (const ZarvikMethod* method : k->methods)
            if (method->name == "ToString" && method->params.empty() && method->code &&
                !(method->flags & kZarvikMethodStatic))
                return method;
    return nullptr;
}

[[noreturn]] void raise_format(const char* message) {
    zarvik_raise_exception(new_exception(format_exception_class(), message));
}

// The domain's handler, combined from every registration; a root of the
// collector through its handle.
struct UnhandledHandlers {
    std::mutex lock;
    uint32_t handle = 0;
};
UnhandledHandlers& unhandled_handlers() {
    static UnhandledHandlers* handlers = new UnhandledHandlers;
    return *handlers;
}

struct DomainObject : ZarvikObject {
    static inline ZarvikClass* zarvik_class;
};
struct EventArgsObject : ZarvikObject {
    ZarvikObject* exception;
    bool terminating;
    static inline ZarvikClass* zarvik_class;
};

ZarvikObject* domain_get_current(ZarvikObject*, const ZarvikMethod*);
void domain_add_unhandled(ZarvikObject*, ZarvikDelegate* handler, const ZarvikMethod*) {
    UnhandledHandlers& h = unhandled_handlers();
    std::lock_guard<std::mutex> guard(h.lock);
    auto* current = reinterpret_cast<ZarvikDelegate*>(h.handle ? zarvik_gchandle_get_target(h.handle) : nullptr);
    ZarvikDelegate* combined = zarvik_delegate_combine(current, handler);
    if (h.handle) zarvik_gchandle_free(h.handle);
    h.handle = combined ? zarvik_gchandle_new(reinterpret_cast<ZarvikObject*>(combined), false) : 0;
}
void domain_remove_unhandled(ZarvikObject*, ZarvikDelegate* handler, const ZarvikMethod*) {
    UnhandledHandlers& h = unhandled_handlers();
    std::lock_guard<std::mutex> guard(h.lock);
    auto* current = reinterpret_cast<ZarvikDelegate*>(h.handle ? zarvik_gchandle_get_target(h.handle) : nullptr);
    ZarvikDelegate* remaining = zarvik_delegate_remove(current, handler);
    if (h.handle) zarvik_gchandle_free(h.handle);
    h.handle = remaining ? zarvik_gchandle_new(reinterpret_cast<ZarvikObject*>(remaining), false) : 0;
}
ZarvikObject* event_args_get_exception(EventArgsObject* self, const ZarvikMethod*) {
    return NullCheck(self)->exception;
}
bool event_args_get_terminating(EventArgsObject* self, const ZarvikMethod*) { return NullCheck(self)->terminating; }

struct DomainClasses {
    ZarvikClass *domain, *event_args, *handler;
};
const DomainClasses& domain_classes() {
    static const DomainClasses classes = [] {
        ZarvikImage* image = corlib().image;
        DomainClasses made{};
        made.domain = ClassDef<DomainObject>(image, "System", "AppDomain")
                          .flags(kZarvikClassSealed)
                          .static_method<&domain_get_current>("get_CurrentDomain")
                          .method<&domain_add_unhandled>("add_UnhandledException")
                          .method<&domain_remove_unhandled>("remove_UnhandledException")
                          .done();
        made.event_args = ClassDef<EventArgsObject>(image, "System", "UnhandledExceptionEventArgs")
                              .flags(kZarvikClassSealed)
                              .field("_exception", &EventArgsObject::exception, kZarvikFieldPrivate)
                              .field("_isTerminating", &EventArgsObject::terminating, kZarvikFieldPrivate)
                              .method<&event_args_get_exception>("get_ExceptionObject")
                              .method<&event_args_get_terminating>("get_IsTerminating")
                              .done();
        made.handler = register_class(image, "System", "UnhandledExceptionEventHandler", corlib().multicast_delegate);
        made.handler->instance_size = sizeof(ZarvikDelegate);
        made.handler->flags |= kZarvikClassSealed;
        finish_class(made.handler);
        return made;
    }();
    return classes;
}

ZarvikObject* domain_get_current(ZarvikObject*, const ZarvikMethod*) {
    // One domain object, kept alive by a handle for the life of the process.
    static const uint32_t handle = zarvik_gchandle_new(zarvik_object_new(domain_classes().domain), false);
    return zarvik_gchandle_get_target(handle);
}

}  // namespace

ZarvikClass* format_exception_class() {
    static ZarvikClass* klass = [] {
        const Corlib& c = corlib();
        ZarvikClass* made = register_class(c.image, "System", "FormatException", c.system_exception);
        made->instance_size = c.system_exception->instance_size;
        made->exception_hresult = static_cast<int32_t>(0x80131537u);
        finish_class(made);
        return made;
    }();
    return klass;
}

ZarvikClass* app_domain_class() { return domain_classes().domain; }
ZarvikClass* unhandled_exception_event_args_class() { return domain_classes().event_args; }
ZarvikClass* unhandled_exception_event_handler_class() { return domain_classes().handler; }

}  // namespace zarvik

extern "C" {

char* zarvik_object_text(ZarvikObject* object) {
    using namespace zarvik;
    std::string text;
    if (!object) {
    } else if (object->klass == corlib().string) {
        text = utf8_of(reinterpret_cast<ZarvikString*>(object));
    } else if (const ZarvikMethod* method = own_to_string(object->klass)) {
        void* self = object->klass->value_type ? zarvik_object_unbox(object) : object;
        auto* result = reinterpret_cast<ZarvikString* (*)(void*, const ZarvikMethod*)>(method->code)(self, method);
        text = utf8_of(result);
    } else if (object->klass->value_type) {
        text = primitive_text(object->klass, zarvik_object_unbox(object));
    } else if (zarvik_class_has_parent(object->klass, corlib().exception)) {
        auto* exception = reinterpret_cast<ZarvikException*>(object);
        text = class_full_name(object->klass);
        if (exception->message) text += ": " + utf8_of(exception->message);
        if (exception->stack_trace) text += "\n" + utf8_of(exception->stack_trace);
    } else {
        text = class_full_name(object->klass);
    }
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

ZarvikString* zarvik_object_to_string(ZarvikObject* object) {
    char* text = zarvik_object_text(object);
    ZarvikString* result = zarvik_string_new(text);
    std::free(text);
    return result;
}

ZarvikString* zarvik_string_format(ZarvikString* format, ZarvikArray* args) {
    using namespace zarvik;
    if (!format) zarvik_raise_exception(new_exception(corlib().argument_null, "format"));
    const std::string pattern = utf8_of(format);
    const int32_t count = args ? zarvik_array_length32(args) : 0;
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            raise_format("Input string was not in a correct format.");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // {index[,alignment][:format]}: the format part is read and left.
        size_t at = i + 1;
        int64_t index = -1;
        while (at < pattern.size() && pattern[at] >= '0' && pattern[at] <= '9' && index < 1000000)
            index = (index < 0 ? 0 : index * 10) + (pattern[at++] - '0');
        if (index < 0) raise_format("Input string was not in a correct format.");
        int64_t alignment = 0;
        if (at < pattern.size() && pattern[at] == ',') {
            ++at;
            const bool negative = at < pattern.size() && pattern[at] == '-';
            if (negative) ++at;
            const size_t digits = at;
            while (at < pattern.size() && pattern[at] >= '0' && pattern[at] <= '9' && alignment < 1000000)
                alignment = alignment * 10 + (pattern[at++] - '0');
            if (at == digits) raise_format("Input string was not in a correct format.");
            if (negative) alignment = -alignment;
        }
        if (at < pattern.size() && pattern[at] == ':')
            while (at < pattern.size() && pattern[at] != '}') ++at;
        if (at >= pattern.size() || pattern[at] != '}') raise_format("Input string was not in a correct format.");
        if (index >= count)
            raise_format("Index (zero based) must be greater than or equal to zero and less than the size of the "
                         "argument list.");
        char* piece = zarvik_object_text(reinterpret_cast<ZarvikObject**>(zarvik_array_data(args))[index]);
        std::string value = piece;
        std::free(piece);
        const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        if (value.size() < width && alignment > 0) out.append(width - value.size(), ' ');
        out += value;
        if (value.size() < width && alignment < 0) out.append(width - value.size(), ' ');
        i = at;
    }
    return zarvik_string_new_len(out.data(), static_cast<uint32_t>(out.size()));
}

bool zarvik_domain_raise_unhandled_exception(ZarvikObject* exception) {
    using namespace zarvik;
    const DomainClasses& classes = domain_classes();
    ZarvikDelegate* handler = nullptr;
    {
        UnhandledHandlers& h = unhandled_handlers();
        std::lock_guard<std::mutex> guard(h.lock);
        handler = reinterpret_cast<ZarvikDelegate*>(h.handle ? zarvik_gchandle_get_target(h.handle) : nullptr);
    }
    if (!handler) return false;
    auto* args = reinterpret_cast<EventArgsObject*>(zarvik_object_new(classes.event_args));
    args->exception = exception;
    args->terminating = true;
    try {
        DelegateInvoke<void, ZarvikObject*, ZarvikObject*>(handler, domain_get_current(nullptr, nullptr), args);
    } catch (const ManagedException&) {
        // A handler that throws ends the handling; the exception goes nowhere.
    }
    return true;
}

}  // extern "C"
