// The class library's text form of any object (what Object.ToString gives: a
// string as itself, an exception as its type, message and stack trace,
// anything else as composite formatting shows it) and the handlers the
// domain calls when a managed exception escapes a thread's entry point.
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/StringText.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace zarvik {
namespace {

std::string class_full_name(const ZarvikClass* klass) {
    return klass->name_space.empty() ? klass->name : klass->name_space + "." + klass->name;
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
        text = Utf8Of(reinterpret_cast<ZarvikString*>(object));
    } else if (zarvik_class_has_parent(object->klass, corlib().exception)) {
        auto* exception = reinterpret_cast<ZarvikException*>(object);
        text = class_full_name(object->klass);
        if (exception->message) text += ": " + Utf8Of(exception->message);
        if (exception->stack_trace) text += "\n" + Utf8Of(exception->stack_trace);
    } else {
        // Everything else as composite formatting shows an argument: a
        // primitive as its value, an object through its ToString, else its
        // type's full name.
        ZarvikArray* args = zarvik_array_new(corlib().object, 1);
        reinterpret_cast<ZarvikObject**>(zarvik_array_data(args))[0] = object;
        text = Utf8Of(zarvik_string_format(zarvik_string_new("{0}"), args));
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
