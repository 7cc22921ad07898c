// The generic collections of the class library that the engine's script API
// uses, as the instantiations managed code names: List<string>,
// List<byte[]> (both System.Collections.Generic.List`1, in the engine's
// List shape: items, size, version) and Dictionary<string, string>
// (Dictionary`2, keys compared by ordinal, enumerated in the order the keys
// were first added) with its enumerator and KeyValuePair<string, string>.
//
// They join the core library on first use (collection_classes()).
#pragma once

#include "platform/zarvik/Metadata.h"

#include <cstdint>

namespace zarvik {

struct ListBase : ZarvikObject {
    ZarvikArray* _items;
    int32_t _size;
    int32_t _version;
};
struct StringList : ListBase {
    static inline ZarvikClass* zarvik_class;
};
struct ByteArrayList : ListBase {
    static inline ZarvikClass* zarvik_class;
};

// Buckets and chains over parallel arrays; entries are never removed, so
// the entry order is the order of first insertion.
struct StringDictionary : ZarvikObject {
    ZarvikArray* _buckets;  // int32[]: 1 + the first entry of the chain, 0 for none
    ZarvikArray* _next;     // int32[]: 1 + the next entry of the chain, 0 for none
    ZarvikArray* _keys;     // string[]
    ZarvikArray* _values;   // string[]
    int32_t _count;
    int32_t _version;
    static inline ZarvikClass* zarvik_class;
};

struct StringPair {
    ZarvikString* key;
    ZarvikString* value;
    static inline ZarvikClass* zarvik_class;
};

struct StringDictionaryEnumerator {
    StringDictionary* dictionary;
    int32_t version;
    int32_t index;
    StringPair current;
    static inline ZarvikClass* zarvik_class;
};

struct CollectionClasses {
    ZarvikClass* string_list;
    ZarvikClass* byte_array_list;
    ZarvikClass* string_dictionary;
    ZarvikClass* string_pair;
    ZarvikClass* string_dictionary_enumerator;
};
const CollectionClasses& collection_classes();

// List<string> and List<byte[]>.
void StringList_ctor(StringList* self, const ZarvikMethod* = nullptr);
void StringList_Add(StringList* self, ZarvikString* item, const ZarvikMethod* = nullptr);
ZarvikString* StringList_get_Item(StringList* self, int32_t index, const ZarvikMethod* = nullptr);
int32_t StringList_get_Count(StringList* self, const ZarvikMethod* = nullptr);
void ByteArrayList_ctor(ByteArrayList* self, const ZarvikMethod* = nullptr);
void ByteArrayList_Add(ByteArrayList* self, ZarvikArray* item, const ZarvikMethod* = nullptr);
ZarvikArray* ByteArrayList_get_Item(ByteArrayList* self, int32_t index, const ZarvikMethod* = nullptr);
int32_t ByteArrayList_get_Count(ByteArrayList* self, const ZarvikMethod* = nullptr);
StringList* new_string_list();
ByteArrayList* new_byte_array_list();

// Dictionary<string, string>: a null key raises ArgumentNullException.
void StringDictionary_ctor(StringDictionary* self, const ZarvikMethod* = nullptr);
int32_t StringDictionary_get_Count(StringDictionary* self, const ZarvikMethod* = nullptr);
void StringDictionary_set_Item(StringDictionary* self, ZarvikString* key, ZarvikString* value,
                               const ZarvikMethod* = nullptr);
bool StringDictionary_TryGetValue(StringDictionary* self, ZarvikString* key, ZarvikString** value,
                                  const ZarvikMethod* = nullptr);
StringDictionaryEnumerator StringDictionary_GetEnumerator(StringDictionary* self, const ZarvikMethod* = nullptr);
// A change to the dictionary after the enumerator was made raises
// InvalidOperationException.
bool StringDictionaryEnumerator_MoveNext(StringDictionaryEnumerator* self, const ZarvikMethod* = nullptr);
StringPair StringDictionaryEnumerator_get_Current(StringDictionaryEnumerator* self, const ZarvikMethod* = nullptr);
ZarvikString* StringPair_get_Key(StringPair* self, const ZarvikMethod* = nullptr);
ZarvikString* StringPair_get_Value(StringPair* self, const ZarvikMethod* = nullptr);
StringDictionary* new_string_dictionary();

}  // namespace zarvik
