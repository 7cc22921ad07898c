/*
 * Allocates, caches and hands out the managed float arrays for sample callbacks. Allocate asks the
 * kit for its block format, then swaps in new arrays under both locks, and the getters return a
 * cached array or a fresh one depending on the requested length. Reallocate frees and allocates
 * again. The getters take no lock themselves, so the caller must hold the matching one for as long
 * as it uses the array.
 */
#include "Runtime/Audio/ScriptBufferManager.h"

#include <algorithm>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
constexpr int32_t kReaderArrayLength = 4096;
} // namespace

// Null also stands for a negative count or a float class that is not loaded, so callers must test
// the result.
ScriptingArrayPtr NewManagedFloatArray(int32_t count)
{
    ScriptingManager* scripting = GetScriptingManagerPtr();
    if (scripting == nullptr || count < 0 || scripting->GetCommonClasses().floatClass == nullptr)
        return nullptr;
    return scripting_array_new(scripting->GetCommonClasses().floatClass, sizeof(float), static_cast<uint32_t>(count));
}

ScriptBufferManager::ScriptBufferManager()
{
    Allocate();
}

ScriptBufferManager::~ScriptBufferManager()
{
    Free();
}

// Lock order: the kit's system lock, then the filter lock, then the reader
// lock. The mixer holds the system lock for a whole block and a script
// filter's read takes the filter lock inside it, so nothing here asks the
// kit anything while holding either of ours.
void ScriptBufferManager::Allocate()
{
    if (!IsAudioRunning())
        return;
    FMOD::System* system = GetAudioKitSystem();
    unsigned int bufferLength = 0;
    int outputChannels = 0, maxInputChannels = 0;
    system->getDSPBufferSize(&bufferLength, nullptr);
    system->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr);
    std::lock_guard<std::mutex> filterGuard(m_FilterLock);
    std::lock_guard<std::mutex> readerGuard(m_ReaderLock);
    // Handles of an earlier Allocate are released first, or a second call would leak them.
    FreeLocked();
    m_Domain = scripting_domain_get();
    if (m_Domain.load() == nullptr)
        return;
    m_ReaderLength = kReaderArrayLength;
    m_ReaderArray = NewManagedFloatArray(m_ReaderLength);
    // The handle keeps the garbage collector from reclaiming an array that only native code refers
    // to.
    if (m_ReaderArray != nullptr)
        m_ReaderHandle = scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(m_ReaderArray));
    // Room for one block at the wider of the two channel counts: 1024 frames with 2 outputs and 6
    // inputs need 6144 floats.
    m_FilterLength = static_cast<int32_t>(bufferLength) * std::max(outputChannels, maxInputChannels);
    m_FilterArray = NewManagedFloatArray(m_FilterLength);
    if (m_FilterArray != nullptr)
        m_FilterHandle = scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(m_FilterArray));
}

void ScriptBufferManager::Free()
{
    std::lock_guard<std::mutex> filterGuard(m_FilterLock);
    std::lock_guard<std::mutex> readerGuard(m_ReaderLock);
    FreeLocked();
}

// Both locks must be held. Zeroed handles make a repeated call harmless, as when Reallocate frees
// and Allocate then does so again.
void ScriptBufferManager::FreeLocked()
{
    if (m_ReaderHandle != 0)
        scripting_gchandle_free(m_ReaderHandle);
    if (m_FilterHandle != 0)
        scripting_gchandle_free(m_FilterHandle);
    m_ReaderHandle = m_FilterHandle = 0;
    m_ReaderArray = m_FilterArray = nullptr;
    m_ReaderLength = m_FilterLength = 0;
}

void ScriptBufferManager::Reallocate()
{
    // If audio is not running, Allocate returns early and the cache stays empty, so the getters
    // make a fresh array for each call.
    Free();
    Allocate();
}

void ScriptBufferManager::AttachCurrentThread()
{
    ScriptingDomainPtr domain = m_Domain.load();
    if (!Thread::IsMainThread() && domain != nullptr)
        m_AttachedThread = scripting_thread_attach(domain);
}

ScriptingArrayPtr ScriptBufferManager::GetReaderArray(int32_t count)
{
    return m_ReaderArray != nullptr && count == m_ReaderLength ? m_ReaderArray : NewManagedFloatArray(count);
}

ScriptingArrayPtr ScriptBufferManager::GetFilterArray(int32_t count)
{
    return m_FilterArray != nullptr && count == m_FilterLength ? m_FilterArray : NewManagedFloatArray(count);
}
