// The fixture of the tests that drive the native canvases through the
// engine assembly's canvas classes: the UI tests' screen, recording device
// and canvases, with the managed runtime started once on the named script
// assemblies, and the wrappers of native objects.
#pragma once

#include <initializer_list>

#include "Runtime/Scripting/ScriptingWrappers.h"
#include "scripts/engine/Canvas.h"
#include "tests/Runtime/UI/UITestSupport.h"

class CanvasScriptTest : public UITest
{
protected:
    // Registers the script assemblies first (the caller's), then opens them.
    static void StartScripting(std::initializer_list<const char*> assemblies);
    void TearDown() override;

    template <class T>
    static T* Managed(::Object* native)
    {
        return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(native));
    }
    // A managed mesh of one quad spanning rect, made by script.
    KovexEngine::Mesh* ScriptQuad(const Rectf& rect);
};
