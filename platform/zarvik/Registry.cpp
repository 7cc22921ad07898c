// The global metadata tables: images by name, classes, types and methods in
// registration order (their indices are the metadata indices managed code
// resolves), and the core library built on first use so that registrations
// made by static initialisers in any order find it.
#include "platform/zarvik/Registry.h"

#include "platform/zarvik/Heap.h"
#include "platform/zarvik/Zarvik.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace zarvik {
namespace {

// Holds the process-wide metadata tables and turns registrations into usable classes. A class is
// registered first, then given its fields, methods and interfaces, and finish_class then derives
// its hierarchy, vtable, reference map and finaliser from them and from its parent, which must
// already be finished. Classes, methods and literals are found again by their position in these
// tables, so entries are appended and not moved. One recursive lock guards the tables, so a
// registration can call another while holding it.
struct RegistryTables {
    std::recursive_mutex lock;
    std::vector<std::unique_ptr<ZarvikImage>> images;
    std::vector<std::unique_ptr<ZarvikAssembly>> assemblies;
    std::vector<ZarvikClass*> classes;
    std::vector<ZarvikMethod*> methods;
    std::vector<std::string> literals;
};

// Built on the first call, so static initialisers can use it in any order, and not destroyed, so
// code running at exit can still reach it.
RegistryTables& tables() {
    static RegistryTables* t = new RegistryTables;  // lives to the end of the process
    return *t;
}

// Decides whether a method takes over an inherited slot: a ToString with no parameters matches
// another with none, but not one with a format parameter.
bool registry_overrides(const ZarvikMethod* base, const ZarvikMethod* candidate) {
    return base->name == candidate->name && base->params.size() == candidate->params.size();
}

// Lists where references lie in an instance, going into inline value types. Offsets count from the
// start of the object, header included.
void compute_reference_offsets(ZarvikClass* klass, const ZarvikClass* of, int32_t base_offset,
                               std::vector<int32_t>& out) {
    for (const ZarvikField* field : of->fields) {
        if (field->flags & kZarvikFieldStatic) continue;
        const ZarvikClass* type = field->type->klass;
        int32_t at = base_offset + field->offset;
        if (!type->value_type) {
            out.push_back(at);
        } else if (type->has_references) {
            // An inline value type: its fields' offsets count from its boxed form.
            compute_reference_offsets(klass, type, at - static_cast<int32_t>(sizeof(ZarvikObject)), out);
        }
    }
}

}  // namespace

ZarvikImage* register_image(const char* file_name) {
    auto& t = tables();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    for (auto& image : t.images)
        if (image->name == file_name) return image.get();
    auto image = std::make_unique<ZarvikImage>();
    auto assembly = std::make_unique<ZarvikAssembly>();
    image->name = file_name;
    std::string base = file_name;
    // "KovexEngine.dll" gives the assembly name "KovexEngine"; a name without that ending is kept
    // whole.
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".dll") == 0) base.resize(base.size() - 4);
    assembly->name = base;
    assembly->image = image.get();
    image->assembly = assembly.get();
    t.assemblies.push_back(std::move(assembly));
    // The vectors own the image and assembly through pointers, so the addresses handed out stay
    // valid when the vectors grow.
    t.images.push_back(std::move(image));
    return t.images.back().get();
}

ZarvikClass* register_class(ZarvikImage* image, const char* name_space, const char* name, ZarvikClass* parent) {
    auto& t = tables();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    auto* klass = new ZarvikClass;
    klass->name = name;
    klass->name_space = name_space;
    klass->image = image;
    klass->parent = parent;
    // The parent's size and alignment are copied now as a starting point, so they must be set on
    // the parent before a child is registered.
    if (parent) {
        klass->instance_size = parent->instance_size;
        klass->alignment = parent->alignment;
    }
    klass->byval_arg.klass = klass;
    klass->this_arg.klass = klass;
    klass->this_arg.byref = true;
    // Taken before the push, so the index equals the class's position in the table. The first
    // class gets 0.
    klass->index = static_cast<int32_t>(t.classes.size());
    t.classes.push_back(klass);
    image->classes.push_back(klass);
    return klass;
}

// An instance field's offset counts from the object's start, a static field's from the start of
// the class's static block. Add fields before finish_class, which reads them for the reference
// map.
ZarvikField* add_field(ZarvikClass* klass, const char* name, ZarvikType* type, int32_t offset, uint16_t flags) {
    auto* field = new ZarvikField;
    field->name = name;
    field->type = type;
    field->parent = klass;
    field->offset = offset;
    field->flags = flags;
    klass->fields.push_back(field);
    return field;
}

ZarvikMethod* add_method(ZarvikClass* klass, const char* name, void* code, ZarvikInvoker invoker,
                         ZarvikType* return_type, std::initializer_list<ZarvikType*> params, uint16_t flags) {
    auto& t = tables();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    auto* method = new ZarvikMethod;
    method->name = name;
    method->klass = klass;
    method->code = code;
    method->invoker = invoker;
    // A null return type stands for void.
    method->return_type = return_type ? return_type : &corlib().void_class->byval_arg;
    method->params = params;
    method->flags = flags;
    klass->methods.push_back(method);
    t.methods.push_back(method);
    return method;
}

// An interface added here before finish_class keeps its own method list in place of the one the
// parent has for it.
void add_interface(ZarvikClass* klass, ZarvikClass* interface_class, std::vector<const ZarvikMethod*> methods) {
    klass->interfaces.push_back({interface_class, std::move(methods)});
}

// Inherited state is copied first and then extended or overridden, so the parent must be finished
// earlier. A second call would append the class and its reference offsets again.
void finish_class(ZarvikClass* klass) {
    ZarvikClass* parent = klass->parent;
    if (parent) {
        klass->hierarchy = parent->hierarchy;
        klass->vtable = parent->vtable;
        klass->finalizer = parent->finalizer;
        klass->has_references = klass->has_references || parent->has_references;
        klass->reference_offsets = parent->reference_offsets;
        for (const auto& impl : parent->interfaces) {
            bool again = false;
            for (const auto& own : klass->interfaces) again = again || own.interface_class == impl.interface_class;
            if (!again) klass->interfaces.push_back(impl);
        }
    }
    klass->hierarchy.push_back(klass);
    int32_t interface_slot = 0;
    for (ZarvikMethod* method : klass->methods) {
        if (klass->is_interface()) {
            // Interface methods are numbered from 0 in the order they were added and take no place
            // in a vtable.
            method->slot = interface_slot++;
            continue;
        }
        if (method->name == ".cctor") {
            klass->cctor = method;
            klass->has_cctor = true;
        }
        if (method->name == ".ctor" && method->params.empty()) klass->default_ctor = method;
        if (!(method->flags & kZarvikMethodVirtual)) continue;
        // Marks that no slot is found yet. An override takes the inherited slot, so a call through
        // the parent's slot reaches it; otherwise the method is appended, for example as slot 4
        // after four inherited ones.
        method->slot = -1;
        for (size_t s = 0; s < klass->vtable.size(); ++s) {
            if (registry_overrides(klass->vtable[s], method)) {
                method->slot = static_cast<int32_t>(s);
                klass->vtable[s] = method;
            }
        }
        if (method->slot < 0) {
            method->slot = static_cast<int32_t>(klass->vtable.size());
            klass->vtable.push_back(method);
        }
        // The root class's own Finalize is not recorded, so a class has a finaliser only when it
        // or an ancestor below the root defines one.
        if (method->name == "Finalize" && method->params.empty() && parent) klass->finalizer = method;
    }
    for (const ZarvikField* field : klass->fields) {
        if (field->flags & kZarvikFieldStatic) continue;
        const ZarvikClass* type = field->type->klass;
        if (!type->value_type || type->has_references) klass->has_references = true;
    }
    // Covers this class's own fields only; the parent's offsets were copied above.
    compute_reference_offsets(klass, klass, 0, klass->reference_offsets);
    // The size without the object header, unless the registering code has set one already, as
    // register_enum does.
    if (klass->value_type && klass->native_size == 0)
        klass->native_size = klass->instance_size - static_cast<int32_t>(sizeof(ZarvikObject));
    if (klass->value_type && klass->kind == kZarvikTypeClass) klass->kind = kZarvikTypeValueType;
    // Before the heap has started the block is left to allocate_static_blocks; a class finished
    // later gets its own here.
    if (heap_started()) allocate_static_block(klass);
}

ZarvikClass* register_enum(ZarvikImage* image, const char* name_space, const char* name, ZarvikClass* underlying,
                           std::initializer_list<EnumMember> members) {
    ZarvikClass* klass = register_class(image, name_space, name, corlib().enum_class);
    klass->value_type = true;
    klass->is_enum = true;
    klass->element_class = underlying;
    klass->native_size = underlying->native_size;
    klass->alignment = underlying->alignment;
    // An enum over a 4-byte integer has a native size of 4 and, with a 16-byte header, an instance
    // size of 20, with value__ right after the header.
    klass->instance_size = static_cast<int32_t>(sizeof(ZarvikObject)) + underlying->native_size;
    klass->kind = kZarvikTypeValueType;
    klass->flags |= kZarvikClassSealed;
    add_field(klass, "value__", &underlying->byval_arg, sizeof(ZarvikObject), kZarvikFieldPublic);
    for (const EnumMember& member : members) klass->enum_members.push_back({member.name, member.value});
    finish_class(klass);
    return klass;
}

ZarvikType* enum_in_place_of(ZarvikImage* image, const char* name_space, const char* name, ZarvikType* integer) {
    ZarvikClass* klass = zarvik_class_from_name(image, name_space, name);
    // The integer class must be the very same one: an enum over int32 does not match uint32,
    // though both have the same width.
    if (!klass || !klass->is_enum || !integer || klass->element_class != integer->klass) {
        std::fprintf(stderr, "zarvik: %s.%s is not an enum over the member's integer type\n", name_space, name);
        std::abort();
    }
    return &klass->byval_arg;
}

// Equal texts are not merged; registering the same text twice gives two indices.
int32_t register_string_literal(const char* utf8) {
    auto& t = tables();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    t.literals.emplace_back(utf8);
    return static_cast<int32_t>(t.literals.size() - 1);
}

const std::string* string_literal_text(int32_t index) {
    auto& t = tables();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    // With three literals, indices 0 to 2 are valid, and -1 or 3 gives null.
    if (index < 0 || static_cast<size_t>(index) >= t.literals.size()) return nullptr;
    return &t.literals[index];
}

int32_t string_literal_count() {
    auto& t = tables();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    return static_cast<int32_t>(t.literals.size());
}

const std::vector<ZarvikClass*>& all_classes() { return tables().classes; }

void allocate_static_blocks() {
    auto& t = tables();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    for (ZarvikClass* klass : t.classes) allocate_static_block(klass);
}

// Accepts the file name or the assembly name, so "KovexEngine.dll" and "KovexEngine" find the same
// image. Case matters, and the image registered first wins.
ZarvikImage* find_image(const char* name) {
    auto& t = tables();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    std::string wanted = name;
    for (auto& image : t.images)
        if (image->name == wanted || image->assembly->name == wanted) return image.get();
    return nullptr;
}

// Lets other runtime code guard state kept on the classes, such as the type object handle, with
// the same lock as the tables.
std::recursive_mutex& registry_lock() { return tables().lock; }

}  // namespace zarvik

extern "C" {

ZarvikClass* zarvik_class_from_index(int32_t index) {
    auto& t = zarvik::tables();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (index < 0 || static_cast<size_t>(index) >= t.classes.size()) return nullptr;
    return t.classes[index];
}

// Types have no table of their own: the index is the class's, and the result is its by-value type.
ZarvikType* zarvik_type_from_index(int32_t index) {
    ZarvikClass* klass = zarvik_class_from_index(index);
    return klass ? &klass->byval_arg : nullptr;
}

// The index runs across the methods of all classes in the order add_method was called, and is
// separate from a method's vtable slot.
const ZarvikMethod* zarvik_method_from_index(int32_t index) {
    auto& t = zarvik::tables();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (index < 0 || static_cast<size_t>(index) >= t.methods.size()) return nullptr;
    return t.methods[index];
}

}  // extern "C"
