#include "Runtime/Networking/WebRequest/Managed/WWWBindings.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Networking/WebRequest/WWW.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingFinalizerRelease.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DBindings.h"
#include "platform/zarvik/Text.h"

namespace
{
constexpr size_t kRecordOffset = sizeof(ZarvikObject);

void SetRecord(ScriptingObjectPtr managed, WWW* record)
{
    std::memcpy(reinterpret_cast<char*>(managed) + kRecordOffset, &record, sizeof(record));
}

// Every call but InitWWW refuses a disposed object.
WWW& LiveRecord(ScriptingObjectPtr self)
{
    WWW* record = ScriptingWWWRecord(CheckedPointer(self));
    if (record == nullptr)
        RaiseNullReferenceException("WWW class has already been disposed.");
    return *record;
}

std::string TextOf(ScriptingStringPtr text)
{
    return text != nullptr ? std::string(ScriptingStringToUTF8(text).c_str()) : std::string();
}

void WWW_CUSTOM_InitWWW(ScriptingObjectPtr self, ScriptingStringPtr url, ScriptingArrayPtr data,
                        ScriptingArrayPtr headers)
{
    CheckedPointer(self);
    WWWHeaders sent;
    const int32_t count = scripting_array_length_or_zero(headers);
    // Pairs of name and value; a later name replaces the earlier, an odd
    // last element is left out.
    for (int32_t i = 0; i + 1 < count; i += 2)
        sent[TextOf(reinterpret_cast<ScriptingStringPtr>(scripting_array_get_element(headers, i)))] =
            TextOf(reinterpret_cast<ScriptingStringPtr>(scripting_array_get_element(headers, i + 1)));
    const void* body = data != nullptr ? zarvik_array_data(data) : nullptr;
    const int32_t bodyLength = data != nullptr ? static_cast<int32_t>(scripting_array_length(data)) : -1;
    WWW* request = WWW::Create(TextOf(url), body, bodyLength, sent, true, false, Hash128(), 0);
    // A constructor runs once; should a second call come, the first request
    // is let go rather than leaked.
    if (WWW* earlier = ScriptingWWWRecord(self))
        earlier->Release();
    SetRecord(self, request);
}

void ReleaseRequest(void* record)
{
    static_cast<WWW*>(record)->Release();
}

void CancelAndReleaseRequest(void* record)
{
    static_cast<WWW*>(record)->Cancel();
    static_cast<WWW*>(record)->Release();
}

void WWW_CUSTOM_DestroyWWW(ScriptingObjectPtr self, bool cancel)
{
    WWW* record = ScriptingWWWRecord(CheckedPointer(self));
    SetRecord(self, nullptr);
    if (record == nullptr)
        return;
    // At once, except on the finaliser thread: queued for the main thread.
    ReleaseNativeRecordFromManaged(cancel ? &CancelAndReleaseRequest : &ReleaseRequest, record);
}

ScriptingArrayPtr WWW_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    WWW& request = LiveRecord(self);
    if (request.GetType() == 2)
    {
        ErrorString("WWWCached data can only be accessed using the assetBundle property!");
        return nullptr;
    }
    if (request.GetSecurityPolicy() != 1)
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    if (request.GetError() == nullptr && !request.IsDone())
        return zarvik::new_byte_array(nullptr, 0);
    request.LockPartialData();
    const size_t size = request.GetSize();
    const uint8_t* bytes = request.GetData();
    ScriptingArrayPtr array = nullptr;
    try
    {
        array = zarvik::new_byte_array(bytes, bytes != nullptr ? size : 0);
    }
    catch (...)
    {
        request.UnlockPartialData();
        throw;
    }
    request.UnlockPartialData();
    return array;
}

ScriptingStringPtr WWW_Get_Custom_PropError(ScriptingObjectPtr self)
{
    const char* error = LiveRecord(self).GetError();
    return error != nullptr ? scripting_string_new(error) : nullptr;
}

// The coroutine resumes when the request is done, unless it was stopped
// meanwhile (its owner is gone then; the registration's end releases it).
void ContinueAfterRequest(Object* behaviour, void* record)
{
    if (static_cast<Coroutine*>(record)->owner != nullptr)
        Coroutine::Continue(behaviour, record);
}

bool WaitForRequest(Coroutine* record, ScriptingObjectPtr yielded)
{
    ScriptingClassPtr www = GetCoreScriptingClasses().www;
    if (www == nullptr || scripting_object_get_class(yielded) != www)
        return false;
    WWW* request = ScriptingWWWRecord(yielded);
    if (request == nullptr)
        return false; // disposed: on with the next frame
    ++record->refCount;
    WWW::CallWhenDone(request, &ContinueAfterRequest, static_cast<Object*>(record->owner), record, &Coroutine::Release);
    return true;
}

// A new texture of the downloaded image: the placeholder image while the
// download runs, else the decoded PNG or JPEG. A download whose cross-domain
// policy was not granted gives a texture whose pixels may not be read.
ScriptingObjectPtr WWW_CUSTOM_GetTexture(ScriptingObjectPtr self, bool markNonReadable)
{
    WWW& request = LiveRecord(self);
    if (request.GetType() == 2)
    {
        ErrorString("WWWCached data can only be accessed using the assetBundle property!");
        return nullptr;
    }
    auto* texture =
        dynamic_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->AwakeAfterLoad(4);
    if (!request.IsDone())
    {
        texture->LoadImageFromMemory(nullptr, 0, markNonReadable);
        return GetOrCreateScriptingWrapper(texture);
    }
    request.LockPartialData();
    texture->LoadImageFromMemory(request.GetData(), request.GetData() != nullptr ? request.GetSize() : 0,
                                 markNonReadable);
    request.UnlockPartialData();
    if (request.GetSecurityPolicy() != 1)
    {
        texture->SetReadAllowed(false);
        ForbidScreenRead();
    }
    return GetOrCreateScriptingWrapper(texture);
}

// The calls of the managed class's table (scripts/engine/WWW.bindings).
#include "Runtime/Networking/WebRequest/Managed/WWWBindings.calls.inc"

void RegisterCalls()
{
    RegisterModuleCalls(kWWWBindingsCalls);
}
}

WWW* ScriptingWWWRecord(void* managed)
{
    if (managed == nullptr)
        return nullptr;
    WWW* record = nullptr;
    std::memcpy(&record, static_cast<char*>(managed) + kRecordOffset, sizeof(record));
    return record;
}

void RegisterWWWBindings()
{
    static const bool entered = AddInternalCallRegistrar(&RegisterCalls) && AddCoroutineYieldWaiter(&WaitForRequest);
    (void)entered;
}
