// List<string>, List<byte[]> and Dictionary<string, string> of the class
// library, registered in the core library on first use.
#include "platform/zarvik/Collections.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/ManagedCode.h"

#include <climits>
#include <cstring>

namespace zarvik {
namespace {

constexpr int32_t kFirstCapacity = 4;

[[noreturn]] void raise_corlib(const char* name_space, const char* name, const char* message) {
    ZarvikRaiseException(zarvik_exception_from_name_msg(zarvik_get_corlib(), name_space, name, message));
}

// The capacity after growing from count entries; raises before an element
// count a managed array cannot hold.
int32_t grown_capacity(int32_t capacity) {
    if (capacity >= INT32_MAX / 2) raise_corlib("System", "OutOfMemoryException", "Array dimensions exceeded.");
    return capacity == 0 ? kFirstCapacity : capacity * 2;
}

ZarvikArray* copied_into(ZarvikClass* element, ZarvikArray* from, int32_t count, int32_t capacity) {
    ZarvikArray* to = zarvik_array_new(element, static_cast<uintptr_t>(capacity));
    if (from && count > 0) {
        const size_t size = static_cast<size_t>(element->value_type ? element->native_size : sizeof(void*));
        std::memcpy(zarvik_array_data(to), zarvik_array_data(from), size * static_cast<size_t>(count));
    }
    return to;
}

// Lists.
void list_ctor(ListBase* self, ZarvikClass* element) {
    NullCheck(self)->_items = zarvik_array_new(element, 0);
    self->_size = 0;
    self->_version = 0;
}

void list_add(ListBase* self, ZarvikObject* item, ZarvikClass* element) {
    NullCheck(self);
    const int32_t capacity = self->_items ? zarvik_array_length32(self->_items) : 0;
    if (self->_size == capacity)
        self->_items = copied_into(element, self->_items, self->_size, grown_capacity(capacity));
    reinterpret_cast<ZarvikObject**>(zarvik_array_data(self->_items))[self->_size++] = item;
    ++self->_version;
}

ZarvikObject* list_item(ListBase* self, int32_t index) {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(NullCheck(self)->_size))
        raise_corlib("System", "ArgumentOutOfRangeException",
                     "Index was out of range. Must be non-negative and less than the size of the collection.");
    return reinterpret_cast<ZarvikObject**>(zarvik_array_data(self->_items))[index];
}

ZarvikClass* byte_array_class() { return zarvik_array_class_get(corlib().byte, 1); }

// Dictionary: ordinal comparison of the keys' units, FNV-1a over them.
uint32_t key_hash(ZarvikString* key) {
    uint32_t hash = 2166136261u;
    const char16_t* units = zarvik_string_chars(key);
    for (int32_t i = 0; i < zarvik_string_length(key); ++i) {
        hash = (hash ^ (units[i] & 0xFFu)) * 16777619u;
        hash = (hash ^ (units[i] >> 8)) * 16777619u;
    }
    return hash;
}

bool same_key(ZarvikString* a, ZarvikString* b) {
    const int32_t length = zarvik_string_length(a);
    return length == zarvik_string_length(b) &&
           std::memcmp(zarvik_string_chars(a), zarvik_string_chars(b), sizeof(char16_t) * length) == 0;
}

int32_t* ints(ZarvikArray* array) { return reinterpret_cast<int32_t*>(zarvik_array_data(array)); }
ZarvikString** strings(ZarvikArray* array) { return reinterpret_cast<ZarvikString**>(zarvik_array_data(array)); }

ZarvikString* checked_key(ZarvikString* key) {
    if (!key) raise_corlib("System", "ArgumentNullException", "key");
    return key;
}

// The entry of the key, or -1.
int32_t find_entry(StringDictionary* self, ZarvikString* key) {
    if (!self->_buckets || zarvik_array_length32(self->_buckets) == 0) return -1;
    const uint32_t bucket = key_hash(key) % static_cast<uint32_t>(zarvik_array_length32(self->_buckets));
    for (int32_t at = ints(self->_buckets)[bucket] - 1; at >= 0; at = ints(self->_next)[at] - 1)
        if (same_key(strings(self->_keys)[at], key)) return at;
    return -1;
}

void rehash(StringDictionary* self, int32_t capacity) {
    ZarvikClass* string = corlib().string;
    ZarvikClass* int32 = corlib().int32;
    self->_keys = copied_into(string, self->_keys, self->_count, capacity);
    self->_values = copied_into(string, self->_values, self->_count, capacity);
    self->_next = zarvik_array_new(int32, static_cast<uintptr_t>(capacity));
    self->_buckets = zarvik_array_new(int32, static_cast<uintptr_t>(capacity));
    for (int32_t at = 0; at < self->_count; ++at) {
        const uint32_t bucket = key_hash(strings(self->_keys)[at]) % static_cast<uint32_t>(capacity);
        ints(self->_next)[at] = ints(self->_buckets)[bucket];
        ints(self->_buckets)[bucket] = at + 1;
    }
}

// Value types' methods receive the value's address.
void enumerator_dispose(StringDictionaryEnumerator*, const ZarvikMethod*) {}

CollectionClasses* build_collection_classes() {
    auto* made = new CollectionClasses{};
    const Corlib& c = corlib();
    ZarvikImage* image = c.image;
    const char* ns = "System.Collections.Generic";
    // One class per instantiation, as managed code has them.
    made->string_list = ClassDef<StringList>(image, ns, "List`1")
                            .field("_items", &StringList::_items, kZarvikFieldPrivate)
                            .field("_size", &StringList::_size, kZarvikFieldPrivate)
                            .field("_version", &StringList::_version, kZarvikFieldPrivate)
                            .method<&StringList_ctor>(".ctor")
                            .method<&StringList_Add>("Add")
                            .method<&StringList_get_Item>("get_Item")
                            .method<&StringList_get_Count>("get_Count")
                            .done();
    made->byte_array_list = ClassDef<ByteArrayList>(image, ns, "List`1")
                                .field("_items", &ByteArrayList::_items, kZarvikFieldPrivate)
                                .field("_size", &ByteArrayList::_size, kZarvikFieldPrivate)
                                .field("_version", &ByteArrayList::_version, kZarvikFieldPrivate)
                                .method<&ByteArrayList_ctor>(".ctor")
                                .method<&ByteArrayList_Add>("Add")
                                .method<&ByteArrayList_get_Item>("get_Item")
                                .method<&ByteArrayList_get_Count>("get_Count")
                                .done();
    for (ZarvikClass* list : {made->string_list, made->byte_array_list}) {
        list->generic = true;
        list->inflated = true;
    }
    made->string_pair = ClassDef<StringPair>(image, ns, "KeyValuePair`2")
                            .flags(kZarvikClassSealed)
                            .field("key", &StringPair::key, kZarvikFieldPrivate)
                            .field("value", &StringPair::value, kZarvikFieldPrivate)
                            .method<&StringPair_get_Key>("get_Key")
                            .method<&StringPair_get_Value>("get_Value")
                            .done();
    made->string_dictionary = ClassDef<StringDictionary>(image, ns, "Dictionary`2")
                                  .field("_buckets", &StringDictionary::_buckets, kZarvikFieldPrivate)
                                  .field("_next", &StringDictionary::_next, kZarvikFieldPrivate)
                                  .field("_keys", &StringDictionary::_keys, kZarvikFieldPrivate)
                                  .field("_values", &StringDictionary::_values, kZarvikFieldPrivate)
                                  .field("_count", &StringDictionary::_count, kZarvikFieldPrivate)
                                  .field("_version", &StringDictionary::_version, kZarvikFieldPrivate)
                                  .method<&StringDictionary_ctor>(".ctor")
                                  .method<&StringDictionary_get_Count>("get_Count")
                                  .method<&StringDictionary_set_Item>("set_Item")
                                  .method<&StringDictionary_TryGetValue>("TryGetValue")
                                  .done();
    made->string_dictionary_enumerator =
        ClassDef<StringDictionaryEnumerator>(image, ns, "Enumerator")
            .flags(kZarvikClassSealed)
            .nested_in(made->string_dictionary)
            .field("dictionary", &StringDictionaryEnumerator::dictionary, kZarvikFieldPrivate)
            .field("version", &StringDictionaryEnumerator::version, kZarvikFieldPrivate)
            .field("index", &StringDictionaryEnumerator::index, kZarvikFieldPrivate)
            .field("current", &StringDictionaryEnumerator::current, kZarvikFieldPrivate)
            .method<&StringDictionaryEnumerator_MoveNext>("MoveNext")
            .method<&StringDictionaryEnumerator_get_Current>("get_Current")
            .method<&enumerator_dispose>("Dispose")
            .done();
    ClassDef<StringDictionary>::more().method<&StringDictionary_GetEnumerator>("GetEnumerator");
    for (ZarvikClass* klass : {made->string_pair, made->string_dictionary, made->string_dictionary_enumerator}) {
        klass->generic = true;
        klass->inflated = true;
    }
    return made;
}

}  // namespace

const CollectionClasses& collection_classes() {
    static const CollectionClasses* made = build_collection_classes();
    return *made;
}

void StringList_ctor(StringList* self, const ZarvikMethod*) { list_ctor(self, corlib().string); }
void StringList_Add(StringList* self, ZarvikString* item, const ZarvikMethod*) {
    list_add(self, reinterpret_cast<ZarvikObject*>(item), corlib().string);
}
ZarvikString* StringList_get_Item(StringList* self, int32_t index, const ZarvikMethod*) {
    return reinterpret_cast<ZarvikString*>(list_item(self, index));
}
int32_t StringList_get_Count(StringList* self, const ZarvikMethod*) { return NullCheck(self)->_size; }

void ByteArrayList_ctor(ByteArrayList* self, const ZarvikMethod*) { list_ctor(self, byte_array_class()); }
void ByteArrayList_Add(ByteArrayList* self, ZarvikArray* item, const ZarvikMethod*) {
    list_add(self, reinterpret_cast<ZarvikObject*>(item), byte_array_class());
}
ZarvikArray* ByteArrayList_get_Item(ByteArrayList* self, int32_t index, const ZarvikMethod*) {
    return reinterpret_cast<ZarvikArray*>(list_item(self, index));
}
int32_t ByteArrayList_get_Count(ByteArrayList* self, const ZarvikMethod*) { return NullCheck(self)->_size; }

StringList* new_string_list() {
    auto* list = reinterpret_cast<StringList*>(zarvik_object_new(collection_classes().string_list));
    StringList_ctor(list);
    return list;
}

ByteArrayList* new_byte_array_list() {
    auto* list = reinterpret_cast<ByteArrayList*>(zarvik_object_new(collection_classes().byte_array_list));
    ByteArrayList_ctor(list);
    return list;
}

void StringDictionary_ctor(StringDictionary* self, const ZarvikMethod*) {
    NullCheck(self);
    self->_buckets = self->_next = self->_keys = self->_values = nullptr;
    self->_count = 0;
    self->_version = 0;
}

int32_t StringDictionary_get_Count(StringDictionary* self, const ZarvikMethod*) { return NullCheck(self)->_count; }

void StringDictionary_set_Item(StringDictionary* self, ZarvikString* key, ZarvikString* value, const ZarvikMethod*) {
    NullCheck(self);
    checked_key(key);
    const int32_t found = find_entry(self, key);
    if (found >= 0) {
        strings(self->_values)[found] = value;
        ++self->_version;
        return;
    }
    const int32_t capacity = self->_keys ? zarvik_array_length32(self->_keys) : 0;
    if (self->_count == capacity) rehash(self, grown_capacity(capacity));
    const int32_t at = self->_count++;
    strings(self->_keys)[at] = key;
    strings(self->_values)[at] = value;
    const uint32_t bucket = key_hash(key) % static_cast<uint32_t>(zarvik_array_length32(self->_buckets));
    ints(self->_next)[at] = ints(self->_buckets)[bucket];
    ints(self->_buckets)[bucket] = at + 1;
    ++self->_version;
}

bool StringDictionary_TryGetValue(StringDictionary* self, ZarvikString* key, ZarvikString** value,
                                  const ZarvikMethod*) {
    const int32_t found = find_entry(NullCheck(self), checked_key(key));
    *value = found >= 0 ? strings(self->_values)[found] : nullptr;
    return found >= 0;
}

StringDictionaryEnumerator StringDictionary_GetEnumerator(StringDictionary* self, const ZarvikMethod*) {
    return {NullCheck(self), self->_version, 0, {nullptr, nullptr}};
}

bool StringDictionaryEnumerator_MoveNext(StringDictionaryEnumerator* self, const ZarvikMethod*) {
    StringDictionary* dictionary = NullCheck(self->dictionary);
    if (self->version != dictionary->_version)
        raise_corlib("System", "InvalidOperationException",
                     "Collection was modified; enumeration operation may not execute.");
    if (self->index >= dictionary->_count) {
        self->current = {nullptr, nullptr};
        return false;
    }
    self->current = {strings(dictionary->_keys)[self->index], strings(dictionary->_values)[self->index]};
    ++self->index;
    return true;
}

StringPair StringDictionaryEnumerator_get_Current(StringDictionaryEnumerator* self, const ZarvikMethod*) {
    return self->current;
}

ZarvikString* StringPair_get_Key(StringPair* self, const ZarvikMethod*) { return self->key; }
ZarvikString* StringPair_get_Value(StringPair* self, const ZarvikMethod*) { return self->value; }

StringDictionary* new_string_dictionary() {
    auto* dictionary = reinterpret_cast<StringDictionary*>(zarvik_object_new(collection_classes().string_dictionary));
    StringDictionary_ctor(dictionary);
    return dictionary;
}

}  // namespace zarvik
