// A field of a managed object read as reflection finds it: by its name in
// the object's class, at the offset the class gives it.
#pragma once

#include <gtest/gtest.h>

#include "platform/zarvik/Zarvik.h"

template <class T>
T ManagedFieldValue(ZarvikObject* object, const char* name)
{
    ZarvikField* field = zarvik_class_get_field_from_name(object->klass, name);
    EXPECT_NE(field, nullptr) << name;
    return field != nullptr ? *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + zarvik_field_get_offset(field))
                            : T{};
}
