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
    scripting_add_internal_call("KovexEngine.Light::INTERNAL_get_color",
                                reinterpret_cast<const void*>(&Light_INTERNAL_get_color));
    scripting_add_internal_call("KovexEngine.Light::INTERNAL_set_color",
                                reinterpret_cast<const void*>(&Light_INTERNAL_set_color));
}
}

void EnterLightInternalCalls()
{
    static const bool entered = AddInternalCallRegistrar(&RegisterLightInternalCalls);
    (void)entered;
}
