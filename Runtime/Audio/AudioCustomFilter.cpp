/*
 * Runs a behaviour's audio-reading script method inside the mixer by wrapping it in a kit DSP
 * unit. Construction enters the filter in a shared set of live filters and then tries to make the
 * unit; destruction releases the unit and then removes the entry. The read callback and
 * CustomFilterOfDSP both look up a unit's user data in that set before casting it. No unit is made
 * while audio is not running, so GetOrCreateDSP tries again on later calls.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptBufferManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// Other units carry other records as user data (plugin effect states): a
// unit's user data is read as a filter only when it is a live one.
std::mutex g_LiveFiltersLock;
std::unordered_set<const void*>& LiveFilters()
{
    // Built on first use, so a filter constructed during static initialisation finds it ready.
    // Callers hold g_LiveFiltersLock.
    static std::unordered_set<const void*> filters;
    return filters;
}

bool IsLiveFilter(const void* record)
{
    std::lock_guard<std::mutex> guard(g_LiveFiltersLock);
    return LiveFilters().count(record) != 0;
}
} // namespace

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* behaviour) : m_Behaviour(behaviour)
{
    {
        // Registration precedes Init, so the unit's first callback already finds the filter live.
        std::lock_guard<std::mutex> guard(g_LiveFiltersLock);
        LiveFilters().insert(this);
    }
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    // Runs without g_LiveFiltersLock: the read callback takes that lock while the mixer holds the
    // kit's system lock, so holding it across a kit call would reverse the order.
    Cleanup();
    std::lock_guard<std::mutex> guard(g_LiveFiltersLock);
    LiveFilters().erase(this);
}

void AudioCustomFilter::Init()
{
    if (!IsAudioRunning() || m_DSP != nullptr)
        return;
    FMOD_DSP_DESCRIPTION description;
    // Zeroing leaves every callback that is not set below null.
    std::memset(&description, 0, sizeof(description));
    description.read = &AudioCustomFilter::ReadCallback;
    description.userdata = this;
    if (!FMOD_CHECKED_TEXT(GetAudioManager().GetFMODSystem()->createDSP(&description, &m_DSP),
                           "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)"))
    {
        // Null marks the unit as not made, which lets a later GetOrCreateDSP retry.
        m_DSP = nullptr;
        return;
    }
    // A behaviour already running hears at once; otherwise adding it to
    // its managers takes the bypass off.
    m_DSP->setBypass(m_Behaviour == nullptr || !m_Behaviour->IsAddedToManager());
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    FMOD::DSP* dsp = m_DSP;
    // Cleared before the release, so GetDSP no longer hands out the unit and a second Cleanup does
    // nothing.
    m_DSP = nullptr;
    FMOD_CHECKED_TEXT(dsp->release(), "m_DSP->release()");
}

FMOD_RESULT AudioCustomFilter::ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length,
                                            int inChannels, int)
{
    void* userData = nullptr;
    if (state == nullptr || state->instance == nullptr || state->instance->getUserData(&userData) != FMOD_OK ||
        userData == nullptr || !IsLiveFilter(userData))
        return FMOD_OK;
    AudioCustomFilter& filter = *static_cast<AudioCustomFilter*>(userData);
    MonoBehaviour* behaviour = filter.m_Behaviour;
    if (behaviour == nullptr || !behaviour->GetEnabled())
        return FMOD_OK;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return FMOD_OK;
    filter.m_InCallback = true;
    ScriptBufferManager& buffers = manager->GetScriptBufferManager();
    buffers.AttachCurrentThread();
    {
        // Called by the mixer with the kit's system lock held: the filter
        // lock comes second (ScriptBufferManager.h has the order).
        std::lock_guard<std::mutex> guard(buffers.GetFilterLock());
        // The length counts frames, the array single samples: 1024 frames of 2 channels need 2048
        // floats, or 8192 bytes.
        const int32_t count = static_cast<int32_t>(length) * inChannels;
        ScriptingArrayPtr array = buffers.GetFilterArray(count);
        ScriptingObjectPtr instance = behaviour->GetInstance();
        MonoScriptCache* cache = behaviour->GetScriptCache();
        ScriptingMethodPtr method = cache != nullptr ? cache->GetMethod(kAudioFilterRead) : nullptr;
        if (array != nullptr && instance != nullptr && method != nullptr)
        {
            float* samples = static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float)));
            // The script edits this array in place, so it carries both input and result. The
            // filter lock must stay held until the copy back, since the array comes from the
            // shared buffer manager.
            std::memcpy(samples, in, static_cast<size_t>(count) * sizeof(float));
            ScriptingInvocation invocation(method);
            invocation.target = instance;
            invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
            invocation.arguments.AddArray(array);
            invocation.arguments.AddInt(inChannels);
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
            // The script's block reaches the output only if the method raised no exception.
            if (exception == nullptr)
                std::memcpy(out, samples, static_cast<size_t>(count) * sizeof(float));
        }
    }
    filter.m_InCallback = false;
    return FMOD_OK;
}

AudioCustomFilter* CustomFilterOfDSP(FMOD::DSP* dsp)
{
    if (dsp == nullptr)
        return nullptr;
    void* userData = nullptr;
    if (dsp->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return nullptr;
    return IsLiveFilter(userData) ? static_cast<AudioCustomFilter*>(userData) : nullptr;
}
