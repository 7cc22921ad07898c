// A behaviour's script filter lives in the audio module; the behaviour
// holds it and reaches it through the module's interface.
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"

FMOD::DSP* MonoBehaviour::GetOrCreateCustomFilterDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    if (m_AudioCustomFilter == nullptr)
    {
        Kovex::GameObject* gameObject = GetGameObjectPtr();
        if (m_ScriptCache == nullptr || m_ScriptCache->GetMethod(kAudioFilterRead) == nullptr ||
            gameObject == nullptr || !gameObject->IsActive())
            return nullptr;
        m_AudioCustomFilter = audio->CreateAudioCustomFilter(this);
        if (m_AudioCustomFilter == nullptr)
            return nullptr;
    }
    return audio->GetOrCreateDSP(m_AudioCustomFilter);
}

FMOD::DSP* MonoBehaviour::GetCustomFilterDSP() const
{
    IAudio* audio = GetIAudio();
    return audio != nullptr && m_AudioCustomFilter != nullptr ? audio->GetDSP(m_AudioCustomFilter) : nullptr;
}

void MonoBehaviour::SetCustomFilterBypass(bool bypass)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr || m_AudioCustomFilter == nullptr)
        return;
    if (FMOD::DSP* dsp = audio->GetDSP(m_AudioCustomFilter))
        audio->SetDSPBypass(dsp, bypass);
}

void MonoBehaviour::DestroyCustomFilter()
{
    if (m_AudioCustomFilter == nullptr)
        return;
    if (IAudio* audio = GetIAudio())
        audio->DestroyAudioCustomFilter(m_AudioCustomFilter);
    m_AudioCustomFilter = nullptr;
}
