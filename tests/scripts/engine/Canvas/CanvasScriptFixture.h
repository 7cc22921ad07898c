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
public:
    // Registers the script assemblies first (the caller's), then opens them.
    static void StartScripting(std::initializer_list<const char*> assemblies);

    template <class T>
    static T* Managed(::Object* native)
    {
        return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(native));
    }
    // A managed mesh of one quad spanning rect, made by script.
    KovexEngine::Mesh* ScriptQuad(const Rectf& rect);
    // An element below parent: a RectTransform of the given size whose
    // centre sits at position from the parent's centre, and a canvas
    // renderer.
    UI::CanvasRenderer* MakeElement(::Transform& parent, const Vector2f& size,
                                    const Vector2f& position = Vector2f(0, 0));
};
