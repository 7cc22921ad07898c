// ArrayList, Hashtable and List<T> of reference classes, registered in the
// core library when the runtime starts or on first use.
#include "platform/zarvik/ObjectCollections.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/ManagedCode.h"

#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zarvik {
namespace {

constexpr int32_t kFirstCapacity = 4;

[[noreturn]] void raise_corlib(const char* name, const std::string& message) {
    ZarvikRaiseException(zarvik_exception_from_name_msg(zarvik_get_corlib(), "System", name, message.c_str()));
}

int32_t grown_capacity(int32_t capacity) {
    if (capacity >= INT32_MAX / 2) raise_corlib("OutOfMemoryException", "Array dimensions exceeded.");
    return capacity == 0 ? kFirstCapacity : capacity * 2;
}

ZarvikObject** slots(ZarvikArray* array) { return reinterpret_cast<ZarvikObject**>(zarvik_array_data(array)); }
int32_t* ints(ZarvikArray* array) { return reinterpret_cast<int32_t*>(zarvik_array_data(array)); }
int32_t length_of(ZarvikArray* array) { return array ? zarvik_array_length32(array) : 0; }

// A reference array of the element class holding the first count slots of from.
ZarvikArray* grown_copy(ZarvikClass* element, ZarvikArray* from, int32_t count, int32_t capacity) {
    ZarvikArray* to = zarvik_array_new(element, static_cast<uintptr_t>(capacity));
    if (from && count > 0) std::memcpy(slots(to), slots(from), sizeof(ZarvikObject*) * static_cast<size_t>(count));
    return to;
}

// Lists over the element class of their items array.
void list_add(ListBase* self, ZarvikObject* item) {
    NullCheck(self);
    const int32_t capacity = length_of(self->_items);
    if (self->_size == capacity)
        self->_items =
            grown_copy(self->_items->header.klass->element_class, self->_items, self->_size, grown_capacity(capacity));
    // The element class's store check, as the list's own array makes it.
    ArrayStore(self->_items, self->_size, item);
    ++self->_size;
    ++self->_version;
}

ZarvikObject*& list_slot(ListBase* self, int32_t index) {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(NullCheck(self)->_size))
        raise_corlib("ArgumentOutOfRangeException",
                     "Index was out of range. Must be non-negative and less than the size of the collection.");
    return slots(self->_items)[index];
}

void list_clear(ListBase* self) {
    NullCheck(self);
    if (self->_size > 0) std::memset(slots(self->_items), 0, sizeof(ZarvikObject*) * static_cast<size_t>(self->_size));
    self->_size = 0;
    ++self->_version;
}

// Hashtable keys.
uint32_t fnv(uint32_t hash, const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

size_t boxed_size(const ZarvikObject* box) {
    return static_cast<size_t>(box->klass->instance_size) - sizeof(ZarvikObject);
}

uint32_t key_hash(ZarvikObject* key) {
    if (key->klass == corlib().string) {
        auto* text = reinterpret_cast<ZarvikString*>(key);
        return fnv(2166136261u, reinterpret_cast<const unsigned char*>(zarvik_string_chars(text)),
                   sizeof(char16_t) * static_cast<size_t>(zarvik_string_length(text)));
    }
    if (key->klass->value_type)
        return fnv(2166136261u, static_cast<const unsigned char*>(zarvik_box_data(key)), boxed_size(key));
    // Identity: the collector does not move objects.
    const auto bits = reinterpret_cast<uintptr_t>(key);
    return static_cast<uint32_t>(bits >> 4) ^ static_cast<uint32_t>(bits >> 36);
}

bool same_key(ZarvikObject* a, ZarvikObject* b) {
    if (a == b) return true;
    if (a->klass != b->klass) return false;
    if (a->klass == corlib().string) {
        auto* x = reinterpret_cast<ZarvikString*>(a);
        auto* y = reinterpret_cast<ZarvikString*>(b);
        const int32_t length = zarvik_string_length(x);
        return length == zarvik_string_length(y) &&
               std::memcmp(zarvik_string_chars(x), zarvik_string_chars(y), sizeof(char16_t) * length) == 0;
    }
    return a->klass->value_type && std::memcmp(zarvik_box_data(a), zarvik_box_data(b), boxed_size(a)) == 0;
}

ZarvikObject* checked_key(ZarvikObject* key) {
    if (!key) raise_corlib("ArgumentNullException", "key");
    return key;
}

std::string key_text(ZarvikObject* key) {
    char* text = zarvik_object_text(key);
    std::string out = text ? text : "";
    zarvik_free(text);
    return out;
}

int32_t find_entry(Hashtable* self, ZarvikObject* key) {
    const int32_t buckets = length_of(self->_buckets);
    if (buckets == 0) return -1;
    const uint32_t bucket = key_hash(key) % static_cast<uint32_t>(buckets);
    for (int32_t at = ints(self->_buckets)[bucket] - 1; at >= 0; at = ints(self->_next)[at] - 1)
        if (same_key(slots(self->_keys)[at], key)) return at;
    return -1;
}

void link_entry(Hashtable* self, int32_t at) {
    const uint32_t bucket =
        key_hash(slots(self->_keys)[at]) % static_cast<uint32_t>(zarvik_array_length32(self->_buckets));
    ints(self->_next)[at] = ints(self->_buckets)[bucket];
    ints(self->_buckets)[bucket] = at + 1;
}

void rehash(Hashtable* self, int32_t capacity) {
    ZarvikClass* object = corlib().object;
    self->_keys = grown_copy(object, self->_keys, self->_count, capacity);
    self->_values = grown_copy(object, self->_values, self->_count, capacity);
    self->_next = zarvik_array_new(corlib().int32, static_cast<uintptr_t>(capacity));
    self->_buckets = zarvik_array_new(corlib().int32, static_cast<uintptr_t>(capacity));
    for (int32_t at = 0; at < self->_count; ++at) link_entry(self, at);
}

void insert(Hashtable* self, ZarvikObject* key, ZarvikObject* value) {
    const int32_t capacity = length_of(self->_keys);
    if (self->_count == capacity) rehash(self, grown_capacity(capacity));
    const int32_t at = self->_count++;
    slots(self->_keys)[at] = key;
    slots(self->_values)[at] = value;
    link_entry(self, at);
    ++self->_version;
}

void enumerator_check(HashtableEnumerator* self) {
    if (NullCheck(self)->_version != NullCheck(self->_table)->_version)
        raise_corlib("InvalidOperationException", "Collection was modified; enumeration operation may not execute.");
}

ZarvikObject* enumerator_current(HashtableEnumerator* self) {
    if (NullCheck(self)->_index == 0 || !self->_key)
        raise_corlib("InvalidOperationException", "Enumeration has either not started or has already finished.");
    return self->_key;
}

// The class's own methods of these names, in order: its slots of an interface.
std::vector<const ZarvikMethod*> slots_named(ZarvikClass* klass, std::initializer_list<const char*> names) {
    std::vector<const ZarvikMethod*> methods;
    for (const char* name : names) methods.push_back(zarvik_class_get_method_from_name(klass, name, -1));
    return methods;
}

ObjectCollectionClasses* build_object_collection_classes() {
    auto* made = new ObjectCollectionClasses{};
    ZarvikImage* image = corlib().image;
    const char* ns = "System.Collections";
    made->array_list = ClassDef<ArrayList>(image, ns, "ArrayList")
                           .field("_items", &ArrayList::_items, kZarvikFieldPrivate)
                           .field("_size", &ArrayList::_size, kZarvikFieldPrivate)
                           .field("_version", &ArrayList::_version, kZarvikFieldPrivate)
                           .method<&ArrayList_ctor>(".ctor")
                           .method<&ArrayList_Add>("Add")
                           .method<&ArrayList_get_Item>("get_Item")
                           .method<&ArrayList_set_Item>("set_Item")
                           .method<&ArrayList_get_Count>("get_Count")
                           .method<&ArrayList_Clear>("Clear")
                           .done();
    made->hashtable = ClassDef<Hashtable>(image, ns, "Hashtable")
                          .field("_buckets", &Hashtable::_buckets, kZarvikFieldPrivate)
                          .field("_next", &Hashtable::_next, kZarvikFieldPrivate)
                          .field("_keys", &Hashtable::_keys, kZarvikFieldPrivate)
                          .field("_values", &Hashtable::_values, kZarvikFieldPrivate)
                          .field("_count", &Hashtable::_count, kZarvikFieldPrivate)
                          .field("_version", &Hashtable::_version, kZarvikFieldPrivate)
                          .method<&Hashtable_ctor>(".ctor")
                          .method<&Hashtable_Add>("Add")
                          .method<&Hashtable_get_Item>("get_Item")
                          .method<&Hashtable_set_Item>("set_Item")
                          .method<&Hashtable_ContainsKey>("ContainsKey")
                          .method<&Hashtable_get_Count>("get_Count")
                          .done();
    made->hashtable_enumerator = ClassDef<HashtableEnumerator>(image, ns, "HashtableEnumerator")
                                     .flags(kZarvikClassSealed)
                                     .field("_table", &HashtableEnumerator::_table, kZarvikFieldPrivate)
                                     .field("_version", &HashtableEnumerator::_version, kZarvikFieldPrivate)
                                     .field("_index", &HashtableEnumerator::_index, kZarvikFieldPrivate)
                                     .field("_key", &HashtableEnumerator::_key, kZarvikFieldPrivate)
                                     .field("_value", &HashtableEnumerator::_value, kZarvikFieldPrivate)
                                     .method<&HashtableEnumerator_MoveNext>("MoveNext")
                                     .method<&HashtableEnumerator_get_Key>("get_Key")
                                     .method<&HashtableEnumerator_get_Value>("get_Value")
                                     .method<&HashtableEnumerator_Reset>("Reset")
                                     .done();
    // Its result's class is registered after the table.
    ClassDef<Hashtable>::more().method<&Hashtable_GetEnumerator>("GetEnumerator");
    add_interface(made->array_list, corlib().ilist,
                  slots_named(made->array_list, {"get_Item", "set_Item", "Add", "get_Count", "Clear"}));
    add_interface(made->hashtable, corlib().idictionary,
                  slots_named(made->hashtable, {"get_Item", "set_Item", "Add", "get_Count"}));
    return made;
}

// List<T> instantiations by element class.
struct ObjectLists {
    std::mutex mutex;
    std::map<const ZarvikClass*, ZarvikClass*> by_element;
    std::map<const ZarvikClass*, ZarvikClass*> element_of;
};
ObjectLists& object_lists() {
    static ObjectLists* lists = new ObjectLists;
    return *lists;
}

}  // namespace

const ObjectCollectionClasses& object_collection_classes() {
    static const ObjectCollectionClasses* made = build_object_collection_classes();
    return *made;
}

void ArrayList_ctor(ArrayList* self, const ZarvikMethod*) {
    NullCheck(self)->_items = zarvik_array_new(corlib().object, 0);
    self->_size = 0;
    self->_version = 0;
}
int32_t ArrayList_Add(ArrayList* self, ZarvikObject* item, const ZarvikMethod*) {
    list_add(self, item);
    return self->_size - 1;
}
ZarvikObject* ArrayList_get_Item(ArrayList* self, int32_t index, const ZarvikMethod*) { return list_slot(self, index); }
void ArrayList_set_Item(ArrayList* self, int32_t index, ZarvikObject* item, const ZarvikMethod*) {
    list_slot(self, index) = item;
    ++self->_version;
}
int32_t ArrayList_get_Count(ArrayList* self, const ZarvikMethod*) { return NullCheck(self)->_size; }
void ArrayList_Clear(ArrayList* self, const ZarvikMethod*) { list_clear(self); }
ArrayList* new_array_list() {
    auto* list = reinterpret_cast<ArrayList*>(zarvik_object_new(object_collection_classes().array_list));
    ArrayList_ctor(list);
    return list;
}

void Hashtable_ctor(Hashtable* self, const ZarvikMethod*) {
    NullCheck(self);
    self->_buckets = self->_next = self->_keys = self->_values = nullptr;
    self->_count = 0;
    self->_version = 0;
}
void Hashtable_Add(Hashtable* self, ZarvikObject* key, ZarvikObject* value, const ZarvikMethod*) {
    NullCheck(self);
    const int32_t found = find_entry(self, checked_key(key));
    if (found >= 0)
        raise_corlib("ArgumentException", "Item has already been added. Key in dictionary: '" +
                                              key_text(slots(self->_keys)[found]) + "'  Key being added: '" +
                                              key_text(key) + "'");
    insert(self, key, value);
}
ZarvikObject* Hashtable_get_Item(Hashtable* self, ZarvikObject* key, const ZarvikMethod*) {
    const int32_t found = find_entry(NullCheck(self), checked_key(key));
    return found >= 0 ? slots(self->_values)[found] : nullptr;
}
void Hashtable_set_Item(Hashtable* self, ZarvikObject* key, ZarvikObject* value, const ZarvikMethod*) {
    const int32_t found = find_entry(NullCheck(self), checked_key(key));
    if (found < 0) return insert(self, key, value);
    slots(self->_values)[found] = value;
    ++self->_version;
}
bool Hashtable_ContainsKey(Hashtable* self, ZarvikObject* key, const ZarvikMethod*) {
    return find_entry(NullCheck(self), checked_key(key)) >= 0;
}
int32_t Hashtable_get_Count(Hashtable* self, const ZarvikMethod*) { return NullCheck(self)->_count; }
HashtableEnumerator* Hashtable_GetEnumerator(Hashtable* self, const ZarvikMethod*) {
    NullCheck(self);
    auto* enumerator =
        reinterpret_cast<HashtableEnumerator*>(zarvik_object_new(object_collection_classes().hashtable_enumerator));
    enumerator->_table = self;
    enumerator->_version = self->_version;
    return enumerator;
}
bool HashtableEnumerator_MoveNext(HashtableEnumerator* self, const ZarvikMethod*) {
    enumerator_check(self);
    if (self->_index >= self->_table->_count) {
        self->_key = self->_value = nullptr;
        self->_index = self->_table->_count + 1;
        return false;
    }
    self->_key = slots(self->_table->_keys)[self->_index];
    self->_value = slots(self->_table->_values)[self->_index];
    ++self->_index;
    return true;
}
ZarvikObject* HashtableEnumerator_get_Key(HashtableEnumerator* self, const ZarvikMethod*) {
    return enumerator_current(self);
}
ZarvikObject* HashtableEnumerator_get_Value(HashtableEnumerator* self, const ZarvikMethod*) {
    enumerator_current(self);
    return self->_value;
}
void HashtableEnumerator_Reset(HashtableEnumerator* self, const ZarvikMethod*) {
    enumerator_check(self);
    self->_index = 0;
    self->_key = self->_value = nullptr;
}
Hashtable* new_hashtable() {
    auto* table = reinterpret_cast<Hashtable*>(zarvik_object_new(object_collection_classes().hashtable));
    Hashtable_ctor(table);
    return table;
}

ZarvikClass* object_list_class(ZarvikClass* element) {
    ObjectLists& lists = object_lists();
    std::lock_guard lock(lists.mutex);
    if (auto found = lists.by_element.find(element); found != lists.by_element.end()) return found->second;
    ClassDef<ListBase> def(corlib().image, "System.Collections.Generic", "List`1");
    ZarvikClass* made = def.field("_items", &ListBase::_items, kZarvikFieldPrivate)
                            .field("_size", &ListBase::_size, kZarvikFieldPrivate)
                            .field("_version", &ListBase::_version, kZarvikFieldPrivate)
                            .method<&ObjectList_ctor>(".ctor")
                            .method<&ObjectList_Add>("Add")
                            .method<&ObjectList_get_Item>("get_Item")
                            .method<&ObjectList_get_Count>("get_Count")
                            .method<&ObjectList_Clear>("Clear")
                            .done();
    made->generic = true;
    made->inflated = true;
    lists.by_element[element] = made;
    lists.element_of[made] = element;
    return made;
}

ZarvikClass* object_list_element(const ZarvikClass* list_class) {
    ObjectLists& lists = object_lists();
    std::lock_guard lock(lists.mutex);
    const auto found = lists.element_of.find(list_class);
    return found != lists.element_of.end() ? found->second : nullptr;
}

void ObjectList_ctor(ListBase* self, const ZarvikMethod*) {
    ZarvikClass* element = object_list_element(NullCheck(self)->klass);
    self->_items = zarvik_array_new(element ? element : corlib().object, 0);
    self->_size = 0;
    self->_version = 0;
}
void ObjectList_Add(ListBase* self, ZarvikObject* item, const ZarvikMethod*) { list_add(self, item); }
ZarvikObject* ObjectList_get_Item(ListBase* self, int32_t index, const ZarvikMethod*) { return list_slot(self, index); }
int32_t ObjectList_get_Count(ListBase* self, const ZarvikMethod*) { return NullCheck(self)->_size; }
void ObjectList_Clear(ListBase* self, const ZarvikMethod*) { list_clear(self); }

}  // namespace zarvik
