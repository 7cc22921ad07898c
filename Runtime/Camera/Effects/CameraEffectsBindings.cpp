// The internal calls through which scripts render a camera on request and
// hit-test its GUI layer.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/CameraEffectsBindings.h"
#include "Runtime/Camera/Effects/CameraStandaloneRenders.h"
#include "Runtime/Camera/Effects/GUILayer.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// The cast gives null for a missing native object as well as for one of another class, and both
// raise the script exception. Callers can therefore use the reference without a check of their
// own.
template <class T>
T& SelfAs(ScriptingObjectPtr self)
{
    T* object = dynamic_cast<T*>(ScriptingObjectToObject<Object>(self));
    if (object == nullptr)
        RaiseNullExceptionForObject(self);
    return *object;
}

void Camera_Render(ScriptingObjectPtr self)
{
    // The null shader and tag keep shader replacement out of both the cull and the render.
    CameraStandaloneRender(SelfAs<Camera>(self), 2, nullptr, nullptr);
}

// The z of the position is ignored. A miss stays null through the cast and reaches the script as
// null.
ScriptingObjectPtr GUILayer_HitTest(ScriptingObjectPtr self, const Vector3f* screenPosition)
{
    GUIElement* element = SelfAs<GUILayer>(self).HitTest(Vector2f(screenPosition->x, screenPosition->y));
    Object* object = dynamic_cast<Object*>(element);
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// The calls of the managed classes' tables (scripts/engine/GUILayer.bindings, and Camera.bindings' Render).
#include "Runtime/Camera/Effects/CameraEffectsBindings.calls.inc"

void RegisterCameraEffectInternalCalls()
{
    RegisterModuleCalls(kCameraEffectsBindingsCalls);
}
} // namespace

void EnterCameraEffectInternalCalls()
{
    // The static's initializer runs once, so repeated calls do not add the registrar again.
    static const bool entered = AddInternalCallRegistrar(&RegisterCameraEffectInternalCalls);
    (void)entered;
}
