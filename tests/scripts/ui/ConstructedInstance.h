// A managed instance as the serializer makes one: a new object of the class
// with its own parameterless constructor run; a missing or throwing
// constructor fails the test.
#pragma once

#include <gtest/gtest.h>

#include "platform/zarvik/Zarvik.h"

namespace KovexEngine::UI::Testing
{
inline ZarvikObject* Constructed(ZarvikClass* klass)
{
    ZarvikObject* instance = zarvik_object_new(klass);
    const ZarvikMethod* ctor = zarvik_class_get_method_from_name(klass, ".ctor", 0);
    EXPECT_NE(ctor, nullptr) << zarvik_class_get_name(klass);
    if (ctor == nullptr)
        return instance;
    ZarvikException* exception = nullptr;
    zarvik_runtime_invoke(ctor, instance, nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << zarvik_class_get_name(klass);
    return instance;
}
} // namespace KovexEngine::UI::Testing
