// The managed side of a playable: the node pins its managed object, calls
// the class's callbacks with the frame, and is handed to the director to be
// destroyed when the script releases it.
#include "Runtime/Animation/Director.h"
#include "Runtime/Animation/Playable.h"
#include "Runtime/Animation/PlayableCallbacks.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

const char* const kPlayableCallbackNames[kPlayableCallbackCount] = {"PrepareFrame", "ProcessFrame", "OnSetTime",
                                                                    "OnSetPlayState"};

namespace
{
// The frame as the managed value type sees it.
struct ManagedFrameData
{
    int32_t frameID;
    int32_t padding;
    double time;
    double previousTime;
    float timeScale;
    int32_t tail;
};
static_assert(sizeof(ManagedFrameData) == 32, "the managed frame is 32 bytes");
}

Playable::Playable(ScriptingObjectPtr object) : Playable()
{
    m_ScriptingObject = object;
    if (object == nullptr)
        return;
    m_GCHandle = scripting_gchandle_new(object);
    if (DirectorManager* director = GetDirectorManager())
    {
        m_CallbackClassIndex = director->GetCallbackClassIndex(scripting_object_get_class(object));
        director->QueuePlayableCreated(this);
    }
}

Playable* Playable::CreateForManagedObject(ScriptingObjectPtr object)
{
    auto* node = KOVEX_NEW(Playable, MemLabel::Director)(object);
    if (object != nullptr)
        reinterpret_cast<ManagedPlayableLayout*>(object)->node = node;
    return node;
}

ScriptingObjectPtr Playable::GetScriptingObject(const Playable* portValue)
{
    return IsPlayableNode(portValue) ? portValue->m_ScriptingObject : nullptr;
}

void Playable::Release(Playable* node)
{
    if (node == nullptr)
        return;
    if (node->m_ScriptingObject != nullptr)
        reinterpret_cast<ManagedPlayableLayout*>(node->m_ScriptingObject)->node = nullptr;
    if (DirectorManager* director = GetDirectorManager())
        director->QueuePlayableDestroy(node);
    else
    {
        node->ReleaseGCHandle();
        KOVEX_DELETE(node, MemLabel::Director);
    }
}

void Playable::ReleaseGCHandle()
{
    if (m_GCHandle != 0)
        scripting_gchandle_free(m_GCHandle);
    m_GCHandle = 0;
}

ScriptingMethodPtr Playable::FindCallback(int k) const
{
    if (m_CallbackClassIndex < 1 || m_ScriptingObject == nullptr)
        return nullptr;
    DirectorManager* director = GetDirectorManager();
    const PlayableCallbackMethods* methods =
        director != nullptr ? director->GetCallbackMethods(m_CallbackClassIndex) : nullptr;
    return methods != nullptr ? methods->methods[k] : nullptr;
}

void Playable::InvokeCallback(ScriptingMethodPtr method, const DirectorFrameData* frame, bool withPlayerData,
                              const float* time, const int32_t* state) const
{
    ScriptingInvocation invocation(method);
    invocation.target = m_ScriptingObject;
    ManagedFrameData managed{};
    if (frame != nullptr)
    {
        managed.frameID = frame->frameID;
        managed.time = frame->time;
        managed.previousTime = frame->previousTime;
        managed.timeScale = frame->timeScale;
        invocation.arguments.AddStruct(&managed);
        if (withPlayerData)
            invocation.arguments.AddObject(frame->playerData);
    }
    if (time != nullptr)
        invocation.arguments.AddFloat(*time);
    if (state != nullptr)
        invocation.arguments.AddEnum(*state);
    // Callbacks are found whatever their parameter count.
    invocation.AdjustArgumentCount();
    invocation.Invoke();
}

bool Playable::TellManagedClass(int k, const float* time, const int32_t* state) const
{
    // A managed class with callbacks but without this one keeps the call
    // from its inputs.
    if (m_CallbackClassIndex < 1)
        return true;
    ScriptingMethodPtr method = FindCallback(k);
    if (method == nullptr)
        return false;
    InvokeCallback(method, nullptr, false, time, state);
    return true;
}

void Playable::PrepareFrame(const DirectorFrameData& frame)
{
    if (ScriptingMethodPtr method = FindCallback(kCallbackPrepareFrame))
        InvokeCallback(method, &frame, false, nullptr, nullptr);
}

void Playable::ProcessFrame(int, const DirectorFrameData& frame, void*)
{
    if (ScriptingMethodPtr method = FindCallback(kCallbackProcessFrame))
        InvokeCallback(method, &frame, true, nullptr, nullptr);
}
