// Helpers of the player tests: a manager made by its factory and destroyed
// with the fixture, and one call that carries an object through the three
// binary kinds (write then read, the other byte order, the safe read over
// the class's own type tree) into fresh objects of its class.
#pragma once

#include <functional>
#include <memory>

#include "Runtime/Serialize/TypeTree.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

struct ObjectDeleter
{
    void operator()(Object* object) const { DestroySingleObject(object); }
};
template <class T>
using ObjectHandle = std::unique_ptr<T, ObjectDeleter>;

template <class T>
ObjectHandle<T> Make()
{
    ObjectHandle<T> object(MakeObject<T>());
    object->Reset();
    return object;
}

// The object's bytes in the other byte order: its stream-written bytes with
// every scalar, count and length of more than one byte reversed, found by
// walking its type tree. Engine classes cannot be handed to the test-only
// swapped writer: their transfers are instantiated in their own files.
dynamic_array<uint8_t> WriteObjectSwapped(Object& object);

// Reads source's data into a fresh object in each binary kind and hands each
// copy (checked and woken as after a load) to check.
template <class T>
void ForEachBinaryRoundTrip(T& source, const std::function<void(T& copy, const char* kind)>& check)
{
    const dynamic_array<uint8_t> little = WriteObject(source);
    const dynamic_array<uint8_t> big = WriteObjectSwapped(source);
    TypeTree tree;
    GenerateObjectTypeTree(source, tree);
    for (int kind = 0; kind < 3; ++kind)
    {
        ObjectHandle<T> copy = Make<T>();
        if (kind == 0)
            ReadObject(*copy, little);
        else if (kind == 1)
            ReadObjectSwapped(*copy, big);
        else
            SafeReadObject(*copy, tree, little);
        copy->CheckConsistency();
        static const char* const kNames[] = {"stream", "swapped", "safe"};
        check(*copy, kNames[kind]);
    }
}
