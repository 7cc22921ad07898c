#include "Runtime/Textures/WebCamTextureBindings.h"

#include <cstring>
#include <vector>

#include "Runtime/Audio/ScriptingClasses/AudioScriptingClasses.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/WebCamTexture.h"

namespace
{
WebCamTexture* WebCamFromWrapper(ScriptingObjectPtr wrapper)
{
    auto* native = wrapper != nullptr
                       ? dynamic_cast<WebCamTexture*>(static_cast<Object*>(ScriptingWrapperGetCachedPtr(wrapper)))
                       : nullptr;
    if (native == nullptr)
        RaiseNullExceptionForObject(wrapper);
    return native;
}

std::string UTF8(ScriptingStringPtr text)
{
    const EngineString utf8 = ICallString(text).ToUTF8();
    return std::string(utf8.c_str(), utf8.size());
}

// The calls of the managed classes' tables (scripts/engine/WebCamTexture.bindings).
#include "Runtime/Textures/WebCamTextureBindings.calls.inc"

void RegisterWebCamTextureInternalCalls()
{
    RegisterModuleCalls(kWebCamTextureBindingsCalls);
}

// The managed value type's layout: the name, then the flags (bit 0: front
// facing), a whole word so that no padding byte reaches the script.
struct ManagedWebCamDevice
{
    ScriptingStringPtr name;
    int32_t flags;
};
static_assert(sizeof(ManagedWebCamDevice) == 16, "the managed WebCamDevice is 16 bytes");

const bool s_WebCamCallsEntered = AddInternalCallRegistrar(&RegisterWebCamTextureInternalCalls);
}

bool WebCamTextureInternalCallsEntered()
{
    return s_WebCamCallsEntered;
}

void WebCamTexture_CUSTOM_Internal_CreateWebCamTexture(ScriptingObjectPtr self, ScriptingStringPtr device,
                                                       int requestedWidth, int requestedHeight, int requestedFPS)
{
    WebCamTexture* texture = KOVEX_NEW(WebCamTexture, MemLabel::BaseObject)(MemLabel::BaseObject);
    Object::AssignRuntimeInstanceID(texture);
    texture->Reset();
    BindScriptingWrapper(self, texture);
    texture->AwakeAfterLoad(4);
    SetUpWebCamTextureFromScript(*texture, UTF8(device), requestedWidth, requestedHeight, requestedFPS);
}

void WebCamTexture_CUSTOM_INTERNAL_CALL_Play(ScriptingObjectPtr self)
{
    WebCamFromWrapper(self)->Play();
}

void WebCamTexture_CUSTOM_INTERNAL_CALL_Stop(ScriptingObjectPtr self)
{
    WebCamFromWrapper(self)->Stop();
}

bool WebCamTexture_Get_Custom_PropIsPlaying(ScriptingObjectPtr self)
{
    return WebCamFromWrapper(self)->IsPlaying();
}

void WebCamTexture_Set_Custom_PropDeviceName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    WebCamFromWrapper(self)->SetDevice(UTF8(name));
}

void WebCamTexture_Set_Custom_PropRequestedFPS(ScriptingObjectPtr self, float fps)
{
    WebCamFromWrapper(self)->SetRequestedFPS(fps);
}

void WebCamTexture_Set_Custom_PropRequestedWidth(ScriptingObjectPtr self, int width)
{
    WebCamFromWrapper(self)->SetRequestedWidth(width);
}

void WebCamTexture_Set_Custom_PropRequestedHeight(ScriptingObjectPtr self, int height)
{
    WebCamFromWrapper(self)->SetRequestedHeight(height);
}

bool WebCamTexture_Get_Custom_PropDidUpdateThisFrame(ScriptingObjectPtr self)
{
    return WebCamFromWrapper(self)->DidUpdateThisFrame();
}

ScriptingArrayPtr WebCamTexture_Get_Custom_PropDevices()
{
    ScriptingClassPtr deviceClass = GetAudioScriptingClasses().webCamDevice;
    if (deviceClass == nullptr)
        return nullptr;
    const std::vector<WebCamDevice> devices = GetWebCamDevices();
    ScriptingArrayPtr array =
        scripting_array_new(deviceClass, sizeof(ManagedWebCamDevice), static_cast<uint32_t>(devices.size()));
    for (size_t i = 0; i < devices.size(); ++i)
    {
        ManagedWebCamDevice element{};
        element.name = scripting_string_new(devices[i].name.c_str());
        element.flags = devices[i].frontFacing ? 1 : 0;
        std::memcpy(scripting_array_element_ptr(array, int32_t(i), sizeof(element)), &element, sizeof(element));
    }
    return array;
}
