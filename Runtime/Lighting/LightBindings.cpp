// The scripts' calls on lights: the colour as entered, read and set.
#include "Runtime/Lighting/Light.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
Light& SelfLight(ScriptingObjectPtr self)
{
    Light* light = dynamic_cast<Light*>(ScriptingObjectToObject<Object>(self));
    if (light == nullptr)
        RaiseNullExceptionForObject(self);
    return *light;
}

void Light_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* out)
{
    *out = SelfLight(self).GetColor();
}
void Light_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    SelfLight(self).SetColor(*value);
}

// The calls of the managed class's table (scripts/engine/Light.bindings).
#include "Runtime/Lighting/LightBindings.calls.inc"

void RegisterLightInternalCalls()
{
    RegisterModuleCalls(kLightBindingsCalls);
}
}

void EnterLightInternalCalls()
{
    static const bool entered = AddInternalCallRegistrar(&RegisterLightInternalCalls);
    (void)entered;
}
