// The class library's untyped collections, System.Collections.ArrayList and
// System.Collections.Hashtable, that the engine converts the platform's
// arrays and dictionaries into, and List<T> for a reference element class
// of any image (List<Playable> and the like), in the List shape of
// Collections.h (items, size, version).
//
// A Hashtable compares keys as the class library's default comparer does
// for the keys scripts use: strings by their units, boxed values by class
// and value, other objects by identity. It is enumerated in the order the
// keys were first added; entries are never removed.
//
// ArrayList (an IList) and Hashtable (an IDictionary) join the core library
// when the runtime starts, so that they are found by name, or on their first
// use before that (object_collection_classes()).
#pragma once

#include "platform/zarvik/Collections.h"

#include <cstdint>

namespace zarvik {

struct ArrayList : ListBase {
    static inline ZarvikClass* zarvik_class;
};

struct Hashtable : ZarvikObject {
    ZarvikArray* _buckets;  // int32[]: 1 + the first entry of the chain, 0 for none
    ZarvikArray* _next;     // int32[]: 1 + the next entry of the chain, 0 for none
    ZarvikArray* _keys;     // object[]
    ZarvikArray* _values;   // object[]
    int32_t _count;
    int32_t _version;
    static inline ZarvikClass* zarvik_class;
};

struct HashtableEnumerator : ZarvikObject {
    Hashtable* _table;
    int32_t _version;
    int32_t _index;  // the next entry
    ZarvikObject* _key;
    ZarvikObject* _value;
    static inline ZarvikClass* zarvik_class;
};

struct ObjectCollectionClasses {
    ZarvikClass* array_list;
    ZarvikClass* hashtable;
    ZarvikClass* hashtable_enumerator;
};
const ObjectCollectionClasses& object_collection_classes();

// ArrayList: a list of objects.
void ArrayList_ctor(ArrayList* self, const ZarvikMethod* = nullptr);
int32_t ArrayList_Add(ArrayList* self, ZarvikObject* item, const ZarvikMethod* = nullptr);
ZarvikObject* ArrayList_get_Item(ArrayList* self, int32_t index, const ZarvikMethod* = nullptr);
void ArrayList_set_Item(ArrayList* self, int32_t index, ZarvikObject* item, const ZarvikMethod* = nullptr);
int32_t ArrayList_get_Count(ArrayList* self, const ZarvikMethod* = nullptr);
void ArrayList_Clear(ArrayList* self, const ZarvikMethod* = nullptr);
ArrayList* new_array_list();

// Hashtable: a null key raises ArgumentNullException, adding a key already
// present ArgumentException; reading a missing key gives null.
void Hashtable_ctor(Hashtable* self, const ZarvikMethod* = nullptr);
void Hashtable_Add(Hashtable* self, ZarvikObject* key, ZarvikObject* value, const ZarvikMethod* = nullptr);
ZarvikObject* Hashtable_get_Item(Hashtable* self, ZarvikObject* key, const ZarvikMethod* = nullptr);
void Hashtable_set_Item(Hashtable* self, ZarvikObject* key, ZarvikObject* value, const ZarvikMethod* = nullptr);
bool Hashtable_ContainsKey(Hashtable* self, ZarvikObject* key, const ZarvikMethod* = nullptr);
int32_t Hashtable_get_Count(Hashtable* self, const ZarvikMethod* = nullptr);
HashtableEnumerator* Hashtable_GetEnumerator(Hashtable* self, const ZarvikMethod* = nullptr);
// A change to the table after the enumerator was made raises
// InvalidOperationException.
bool HashtableEnumerator_MoveNext(HashtableEnumerator* self, const ZarvikMethod* = nullptr);
ZarvikObject* HashtableEnumerator_get_Key(HashtableEnumerator* self, const ZarvikMethod* = nullptr);
ZarvikObject* HashtableEnumerator_get_Value(HashtableEnumerator* self, const ZarvikMethod* = nullptr);
void HashtableEnumerator_Reset(HashtableEnumerator* self, const ZarvikMethod* = nullptr);
Hashtable* new_hashtable();

// List<T> of a reference class: the instantiation's class, made once per
// element class in the core library; its items array has the element class.
ZarvikClass* object_list_class(ZarvikClass* element);
// The element class of such an instantiation; null for any other class.
ZarvikClass* object_list_element(const ZarvikClass* list_class);
void ObjectList_ctor(ListBase* self, const ZarvikMethod* = nullptr);
void ObjectList_Add(ListBase* self, ZarvikObject* item, const ZarvikMethod* = nullptr);
ZarvikObject* ObjectList_get_Item(ListBase* self, int32_t index, const ZarvikMethod* = nullptr);
int32_t ObjectList_get_Count(ListBase* self, const ZarvikMethod* = nullptr);
// Empties the list (its items array stays, its slots cleared).
void ObjectList_Clear(ListBase* self, const ZarvikMethod* = nullptr);

}  // namespace zarvik
