// The scripts' calls of KovexEngine.Application, KovexEngine.SystemInfo and
// the native end of KovexEngine.UnhandledExceptionHandler: quitting, the
// play state, the platform, running in the background, the standard paths
// and the engine version; the graphics shader level and the device model;
// and what an unhandled managed exception does to the player.
#include "Runtime/Platform/iOS/ApplicationBindings.h"

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Paths/Directories.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Platform/iOS/DeviceQueries.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"

#include <string>
#include <sys/stat.h>

namespace
{
ScriptingStringPtr NewString(const EngineString& text)
{
    return scripting_string_new_len(text.data(), static_cast<uint32_t>(text.size()));
}

bool IsDirectory(const EngineString& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

EngineString DataPath()
{
    FileSystem* files = GetFileSystem();
    const EngineString contents = files != nullptr ? files->GetApplicationContentsPath() : EngineString();
    return AppendPathName(contents, EngineString("Data"));
}

void Application_CUSTOM_Quit()
{
    SetQuitRequested(true);
}

bool Application_Get_Custom_PropIsPlaying()
{
    return IsPlayModeActive();
}

bool Application_Get_Custom_PropIsEditor()
{
    return false;
}

int32_t Application_Get_Custom_PropPlatform()
{
    return GetRuntimePlatform();
}

void Application_Set_Custom_PropRunInBackground(bool value)
{
    SetRunInBackground(value);
}

ScriptingStringPtr Application_Get_Custom_PropDataPath()
{
    return NewString(DataPath());
}

ScriptingStringPtr Application_Get_Custom_PropStreamingAssetsPath()
{
    return NewString(AppendPathName(DataPath(), EngineString("Raw")));
}

ScriptingStringPtr Application_Get_Custom_PropPersistentDataPath()
{
    const char* documents = KovexDocumentsPath();
    const EngineString path(documents != nullptr ? documents : "");
    if (path.empty())
        return NewString(EngineString());
    if (!IsDirectory(path))
        CreateDirectoryRecursive(path);
    return NewString(IsDirectory(path) ? path : EngineString());
}

ScriptingStringPtr Application_Get_Custom_PropKovexVersion()
{
    return scripting_string_new("5.3.1f1");
}

int32_t SystemInfo_Get_Custom_PropGraphicsShaderLevel()
{
    return GetGraphicsCaps().shaderCaps;
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceModel()
{
    const char* model = KovexDeviceModelName();
    return scripting_string_new(model != nullptr ? model : "");
}

// On the main thread the exception has been logged: the player stops in
// order after the current frame. Other threads only leave their log lines.
void UnhandledExceptionHandler_CUSTOM_NativeUnhandledExceptionHandler()
{
    if (CurrentThread::IsMainThread())
        SetQuitRequested(true);
}

// The calls of the managed classes' tables (scripts/engine/Application.bindings, UnhandledExceptionHandler.bindings,
// SystemInfo.bindings).
#include "Runtime/Platform/iOS/ApplicationBindings.calls.inc"

void RegisterApplicationInternalCalls()
{
    RegisterModuleCalls(kApplicationBindingsCalls);
}

const bool s_ApplicationCallsEntered = AddInternalCallRegistrar(&RegisterApplicationInternalCalls);
}

bool ApplicationInternalCallsEntered()
{
    return s_ApplicationCallsEntered;
}
