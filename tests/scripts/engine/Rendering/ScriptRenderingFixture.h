// The fixture of the rendering script tests: the render loops' test world
// drawing through the OpenGL ES device, the runtime started once with the
// engine's real assembly and the rendering calls, a script mapper in its
// global slot, and the engine objects a script made released after each
// test.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "platform/zarvik/ClassDef.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopGLESTest.h"

class ScriptRenderingTest : public RenderLoopGLESTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The native object behind a wrapper the script made, destroyed at the
    // end of the test.
    void Keep(ZarvikObject* wrapper);
    // Enters the shader in the script mapper under its declared name, as the
    // engine data lists the shaders scripts find by name.
    Shader* Findable(Shader* shader);

    std::vector<int32_t> scriptObjects;
    ScriptMapper* mapper = nullptr;
};

inline ZarvikString* Text(const char* utf8)
{
    return zarvik_string_new(utf8);
}

template <class T>
T* New()
{
    return reinterpret_cast<T*>(zarvik_object_new(T::zarvik_class));
}
