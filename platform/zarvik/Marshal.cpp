// The marshaling table: for each managed type native code receives by
// value, the steps that copy its fields into the native layout, back, and
// free what the copy allocated. A type's steps are worked out from its
// fields on first use and kept; nested value types are flattened into the
// steps of the type that holds them.
#include "platform/zarvik/Heap.h"
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/Zarvik.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zarvik {
namespace {

enum class MarshalKind {
    kCopy,         // a blittable value, as it is
    kBoolean,      // one managed byte, a 32-bit native word
    kString,       // a NUL-terminated UTF-8 copy, null for null
    kStringArray,  // a new array of such copies with a null slot after the last
};

struct MarshalStep {
    MarshalKind kind;
    int32_t managed_offset;  // from the value's start (the object's, for a class)
    int32_t native_offset;
    int32_t size;  // kCopy only
};

struct MarshalLayout {
    std::vector<MarshalStep> steps;
    int32_t native_size = 0;
    int32_t alignment = 1;
    bool blittable = true;
    std::string refusal;  // the NotSupportedException message, when a field cannot be marshaled
};

int32_t align_up(int32_t offset, int32_t alignment) { return (offset + alignment - 1) / alignment * alignment; }

bool is_string_array(const ZarvikClass* klass) { return klass->rank == 1 && klass->element_class == corlib().string; }

bool has_instance_fields(const ZarvikClass* klass) {
    for (const ZarvikField* field : klass->fields)
        if (!(field->flags & kZarvikFieldStatic)) return true;
    return false;
}

const MarshalLayout& layout_of(const ZarvikClass* klass);

void place(MarshalLayout& layout, int32_t alignment) {
    layout.native_size = align_up(layout.native_size, alignment);
    if (alignment > layout.alignment) layout.alignment = alignment;
}

void add_step(MarshalLayout& layout, MarshalKind kind, int32_t managed_offset, int32_t size, int32_t alignment) {
    place(layout, alignment);
    layout.steps.push_back({kind, managed_offset, layout.native_size, size});
    if (kind != MarshalKind::kCopy || managed_offset != layout.native_size) layout.blittable = false;
    layout.native_size += size;
}

// Every field of the class and its bases, bases first, in declaration
// order. Static fields take no place in the native layout, but one of a
// reference type refuses the type all the same, as an instance field does.
MarshalLayout build_layout(const ZarvikClass* klass) {
    MarshalLayout layout;
    const int32_t header = klass->value_type ? static_cast<int32_t>(sizeof(ZarvikObject)) : 0;
    constexpr int32_t kPointer = static_cast<int32_t>(sizeof(void*));
    for (const ZarvikClass* level : klass->hierarchy) {
        for (const ZarvikField* field : level->fields) {
            const ZarvikClass* type = field->type->klass;
            const bool is_static = (field->flags & kZarvikFieldStatic) != 0;
            const bool reference = !type->value_type && type != corlib().string && !is_string_array(type);
            if (reference && layout.refusal.empty())
                layout.refusal = "Cannot marshal field '" + field->name + "' of type '" + klass->name +
                                 "': Reference type field marshaling is not supported.";
            if (is_static) continue;
            const int32_t managed_offset = field->offset - header;
            if (reference) {
                add_step(layout, MarshalKind::kCopy, managed_offset, kPointer, kPointer);
                layout.blittable = false;
            } else if (type == corlib().boolean) {
                add_step(layout, MarshalKind::kBoolean, managed_offset, 4, 4);
            } else if (type == corlib().string) {
                add_step(layout, MarshalKind::kString, managed_offset, kPointer, kPointer);
            } else if (is_string_array(type)) {
                add_step(layout, MarshalKind::kStringArray, managed_offset, kPointer, kPointer);
            } else if (!has_instance_fields(type) || type->is_enum) {
                // A primitive, an enum, or a value type whose bytes are its value.
                add_step(layout, MarshalKind::kCopy, managed_offset, type->native_size, type->alignment);
            } else {
                const MarshalLayout& nested = layout_of(type);
                if (!nested.refusal.empty() && layout.refusal.empty()) layout.refusal = nested.refusal;
                place(layout, nested.alignment);
                const int32_t native_base = layout.native_size;
                for (MarshalStep step : nested.steps) {
                    step.managed_offset += managed_offset;
                    step.native_offset += native_base;
                    layout.steps.push_back(step);
                }
                if (!nested.blittable || managed_offset != native_base) layout.blittable = false;
                layout.native_size += nested.native_size;
            }
        }
    }
    layout.native_size = align_up(layout.native_size, layout.alignment);
    if (!klass->value_type || layout.native_size != klass->native_size) layout.blittable = false;
    return layout;
}

// Worked out outside the lock (a nested type's layout is looked up on the
// way); a racing thread's identical layout is dropped.
const MarshalLayout& layout_of(const ZarvikClass* klass) {
    static std::mutex mutex;
    static auto* table = new std::unordered_map<const ZarvikClass*, std::unique_ptr<MarshalLayout>>();
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = table->find(klass);
        if (found != table->end()) return *found->second;
    }
    auto built = std::make_unique<MarshalLayout>(build_layout(klass));
    std::lock_guard<std::mutex> lock(mutex);
    return *table->emplace(klass, std::move(built)).first->second;
}

const MarshalLayout& marshalable_layout(const ZarvikClass* klass) {
    const MarshalLayout& layout = layout_of(klass);
    if (!layout.refusal.empty()) zarvik_raise_exception(zarvik_get_exception_not_supported(layout.refusal.c_str()));
    return layout;
}

template <typename T>
T read_at(const void* base, int32_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(base) + offset, sizeof(T));
    return value;
}

template <typename T>
void write_at(void* base, int32_t offset, T value) {
    std::memcpy(static_cast<char*>(base) + offset, &value, sizeof(T));
}

char* utf8_copy(const ZarvikString* text) { return text ? zarvik_string_to_utf8(text) : nullptr; }

char** utf8_copies(ZarvikArray* array) {
    if (!array) return nullptr;
    const uint32_t count = zarvik_array_length(array);
    auto** copies = static_cast<char**>(std::calloc(size_t(count) + 1, sizeof(char*)));
    if (!copies) raise_out_of_memory();
    auto** items = reinterpret_cast<ZarvikString**>(zarvik_array_data(array));
    for (uint32_t i = 0; i < count; ++i) copies[i] = utf8_copy(items[i]);
    return copies;
}

ZarvikArray* strings_from(char* const* copies) {
    if (!copies) return nullptr;
    uint32_t count = 0;
    while (copies[count]) ++count;
    ZarvikArray* array = zarvik_array_new(corlib().string, count);
    auto** items = reinterpret_cast<ZarvikString**>(zarvik_array_data(array));
    for (uint32_t i = 0; i < count; ++i) items[i] = zarvik_string_new(copies[i]);
    return array;
}

void free_copies(char** copies) {
    if (!copies) return;
    for (char** at = copies; *at; ++at) zarvik_free_utf8(*at);
    std::free(copies);
}

}  // namespace

[[noreturn]] void RaiseCannotMarshalType(const ZarvikType* type) {
    char* name = zarvik_type_get_name(type);
    const std::string message = std::string("Cannot marshal type '") + (name ? name : "") + "'.";
    zarvik_free(name);
    zarvik_raise_exception(zarvik_get_exception_not_supported(message.c_str()));
}

}  // namespace zarvik

extern "C" {

int32_t zarvik_marshal_native_size(const ZarvikClass* klass) { return zarvik::layout_of(klass).native_size; }

bool zarvik_marshal_is_blittable(const ZarvikClass* klass) {
    const zarvik::MarshalLayout& layout = zarvik::layout_of(klass);
    return layout.blittable && layout.refusal.empty();
}

void zarvik_marshal(const ZarvikClass* klass, const void* managed, void* native) {
    using zarvik::MarshalKind;
    const zarvik::MarshalLayout& layout = zarvik::marshalable_layout(klass);
    for (const zarvik::MarshalStep& step : layout.steps) {
        const char* from = static_cast<const char*>(managed) + step.managed_offset;
        switch (step.kind) {
        case MarshalKind::kCopy:
            std::memcpy(static_cast<char*>(native) + step.native_offset, from, size_t(step.size));
            break;
        case MarshalKind::kBoolean: zarvik::write_at<int32_t>(native, step.native_offset, *from != 0 ? 1 : 0); break;
        case MarshalKind::kString:
            zarvik::write_at(native, step.native_offset,
                             zarvik::utf8_copy(zarvik::read_at<ZarvikString*>(managed, step.managed_offset)));
            break;
        case MarshalKind::kStringArray:
            zarvik::write_at(native, step.native_offset,
                             zarvik::utf8_copies(zarvik::read_at<ZarvikArray*>(managed, step.managed_offset)));
            break;
        }
    }
}

void zarvik_marshal_back(const ZarvikClass* klass, const void* native, void* managed) {
    using zarvik::MarshalKind;
    const zarvik::MarshalLayout& layout = zarvik::marshalable_layout(klass);
    for (const zarvik::MarshalStep& step : layout.steps) {
        char* to = static_cast<char*>(managed) + step.managed_offset;
        switch (step.kind) {
        case MarshalKind::kCopy:
            std::memcpy(to, static_cast<const char*>(native) + step.native_offset, size_t(step.size));
            break;
        case MarshalKind::kBoolean: *to = zarvik::read_at<int32_t>(native, step.native_offset) != 0 ? 1 : 0; break;
        case MarshalKind::kString: {
            const char* text = zarvik::read_at<const char*>(native, step.native_offset);
            zarvik::write_at(managed, step.managed_offset, text ? zarvik_string_new(text) : nullptr);
            break;
        }
        case MarshalKind::kStringArray:
            zarvik::write_at(managed, step.managed_offset,
                             zarvik::strings_from(zarvik::read_at<char* const*>(native, step.native_offset)));
            break;
        }
    }
}

void zarvik_marshal_cleanup(const ZarvikClass* klass, void* native) {
    using zarvik::MarshalKind;
    const zarvik::MarshalLayout& layout = zarvik::layout_of(klass);
    if (!layout.refusal.empty()) return;
    for (const zarvik::MarshalStep& step : layout.steps) {
        if (step.kind == MarshalKind::kString) {
            zarvik_free_utf8(zarvik::read_at<char*>(native, step.native_offset));
            zarvik::write_at<char*>(native, step.native_offset, nullptr);
        } else if (step.kind == MarshalKind::kStringArray) {
            zarvik::free_copies(zarvik::read_at<char**>(native, step.native_offset));
            zarvik::write_at<char**>(native, step.native_offset, nullptr);
        }
    }
}

}  // extern "C"
