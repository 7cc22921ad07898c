// Combining and removing delegates. A combined delegate is a chain through
// `prev`, oldest first when invoked; both operations build new chains and
// never change the delegates they are given, which other code may hold, so
// an unchanged older part of a chain is shared rather than copied. A
// delegate may also stand for a native function.
#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Heap.h"
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/Zarvik.h"

#include <algorithm>

#include <vector>

namespace zarvik {
namespace {

ZarvikDelegate* delegate_copy(const ZarvikDelegate* d, ZarvikDelegate* prev) {
    auto* copy = reinterpret_cast<ZarvikDelegate*>(zarvik_object_new(d->header.klass));
    copy->method_ptr = d->method_ptr;
    copy->target = d->target;
    copy->method = d->method;
    copy->prev = prev;
    return copy;
}

// The invocation list, oldest first. The delegates stay reachable from the
// caller's own reference while the list is used.
std::vector<ZarvikDelegate*> delegate_list(ZarvikDelegate* d) {
    std::vector<ZarvikDelegate*> list;
    for (; d; d = d->prev) list.push_back(d);
    std::reverse(list.begin(), list.end());
    return list;
}

bool delegate_same(const ZarvikDelegate* a, const ZarvikDelegate* b) {
    return a->method == b->method && a->target == b->target && a->method_ptr == b->method_ptr;
}

// A chain of list[first, last) on top of base: copies of those delegates,
// each after the one before; base itself is shared, never copied.
ZarvikDelegate* delegate_chain_onto(ZarvikDelegate* base, const std::vector<ZarvikDelegate*>& list, size_t first,
                                    size_t last) {
    ZarvikDelegate* chain = base;
    for (size_t i = first; i < last; ++i) chain = delegate_copy(list[i], chain);
    return chain;
}

}  // namespace

DelegateList delegate_invocation_list(ZarvikDelegate* d, ZarvikDelegate** buffer, size_t capacity) {
    size_t count = 0;
    for (ZarvikDelegate* at = d; at; at = at->prev) ++count;
    ZarvikDelegate** items = buffer;
    // The collector scans the caller's stack buffer; a longer list lives in
    // scanned heap memory the returned pointer keeps.
    if (count > capacity) items = static_cast<ZarvikDelegate**>(heap_allocate(count * sizeof(ZarvikDelegate*), true));
    if (!items) raise_out_of_memory();
    size_t index = count;
    for (ZarvikDelegate* at = d; at; at = at->prev) items[--index] = at;
    return DelegateList{items, count};
}

}  // namespace zarvik

extern "C" {

ZarvikDelegate* zarvik_delegate_from_function_pointer(ZarvikClass* delegate_class, void* function) {
    if (!function || !delegate_class || !zarvik_class_is_subclass_of(delegate_class, zarvik::corlib().delegate, false))
        return nullptr;
    // One method stands for every native function; the delegate's code
    // pointer tells them apart.
    static const ZarvikMethod* const native_function = [] {
        auto* method = new ZarvikMethod();
        method->name = "Invoke";
        method->flags = kZarvikMethodStatic | kZarvikMethodNativeFunction;
        return method;
    }();
    auto* d = reinterpret_cast<ZarvikDelegate*>(zarvik_object_new(delegate_class));
    d->method_ptr = function;
    d->method = native_function;
    return d;
}

// Linear in b's invocation list: a's chain is shared as it stands.
ZarvikDelegate* zarvik_delegate_combine(ZarvikDelegate* a, ZarvikDelegate* b) {
    if (!a) return b;
    if (!b) return a;
    if (a->header.klass != b->header.klass)
        zarvik_raise_exception(zarvik_get_exception_argument("Delegates must be of the same type."));
    std::vector<ZarvikDelegate*> tail = zarvik::delegate_list(b);
    return zarvik::delegate_chain_onto(a, tail, 0, tail.size());
}

// Removes the last occurrence of value's invocation list from source's. The
// delegates before the removed run are shared; only those after are copied.
ZarvikDelegate* zarvik_delegate_remove(ZarvikDelegate* source, ZarvikDelegate* value) {
    if (!source || !value) return source;
    std::vector<ZarvikDelegate*> list = zarvik::delegate_list(source);
    std::vector<ZarvikDelegate*> remove = zarvik::delegate_list(value);
    if (remove.size() > list.size()) return source;
    for (size_t start = list.size() - remove.size() + 1; start-- > 0;) {
        bool match = true;
        for (size_t i = 0; match && i < remove.size(); ++i) match = zarvik::delegate_same(list[start + i], remove[i]);
        if (!match) continue;
        const size_t after = start + remove.size();
        ZarvikDelegate* base = start > 0 ? list[start - 1] : nullptr;
        // A single remaining delegate that was never combined is itself.
        if (!base && after + 1 == list.size() && !list[after]->prev) return list[after];
        return zarvik::delegate_chain_onto(base, list, after, list.size());
    }
    return source;
}

}  // extern "C"
