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

void RegisterLightInternalCalls()
{
// The calls of the managed class's table (scripts/engine/Light.bindings).
#define VELORA_CALLS_OF_Runtime_Lighting_LightBindings
#define ICALL(name, body) scripting_add_internal_call(name, reinterpret_cast<const void*>(body));
#include "Runtime/Scripting/ModuleInternalCalls.inc"
#undef ICALL
#undef VELORA_CALLS_OF_Runtime_Lighting_LightBindings
}
}

void EnterLightInternalCalls()
{
    static const bool entered = AddInternalCallRegistrar(&RegisterLightInternalCalls);
    (void)entered;
}
