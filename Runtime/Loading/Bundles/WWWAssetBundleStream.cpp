/*
 * Passes downloaded bytes to a load operation and publishes the outcome on the main loop. Feed
 * hands over each piece and, with the last one, finishes the operation; a later Update marks the
 * stream ready and takes it off the global list. A failure makes the stream done at once, without
 * waiting for Update. The list, its links and the reference counts are guarded by one mutex shared
 * by all streams.
 */
#include "Runtime/Loading/Bundles/WWWAssetBundleStream.h"

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/Bundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Loading/Bundles/BundleDownloadCache.h"

namespace
{
// Taken again by Update and Release while the frame walk or the clean-up
// holds it: recursive.
Mutex& StreamMutex()
{
    static Mutex mutex;
    return mutex;
}

// A circular list with a sentinel, made by the init callback.
WWWAssetBundleStreamLink* g_Sentinel = nullptr;

// Creates the list on first use, so a stream made before the init callback still finds one.
// Callers hold the stream mutex.
WWWAssetBundleStreamLink* Sentinel()
{
    if (g_Sentinel == nullptr)
    {
        g_Sentinel = new WWWAssetBundleStreamLink;
        g_Sentinel->m_Previous = g_Sentinel;
        g_Sentinel->m_Next = g_Sentinel;
    }
    return g_Sentinel;
}

// Inserts just before the sentinel, which is the end of the list, so walks visit streams in the
// order they were created.
void Link(WWWAssetBundleStreamLink* stream)
{
    WWWAssetBundleStreamLink* sentinel = Sentinel();
    stream->m_Previous = sentinel->m_Previous;
    stream->m_Next = sentinel;
    sentinel->m_Previous->m_Next = stream;
    sentinel->m_Previous = stream;
}

void Unlink(WWWAssetBundleStreamLink* stream)
{
    // Already unlinked: Update takes a finished stream out, and its destructor comes here again.
    if (stream->m_Next == nullptr)
        return;
    stream->m_Previous->m_Next = stream->m_Next;
    stream->m_Next->m_Previous = stream->m_Previous;
    stream->m_Previous = nullptr;
    stream->m_Next = nullptr;
}

void InitStreamList(void*)
{
    Mutex::AutoLock lock(StreamMutex());
    Sentinel();
}

void CleanupStreamList(void*)
{
    Mutex::AutoLock lock(StreamMutex());
    if (g_Sentinel == nullptr)
        return;
    for (WWWAssetBundleStreamLink* stream = g_Sentinel->m_Next; stream != g_Sentinel;)
    {
        // Read before Release, which may destroy the stream and its links.
        WWWAssetBundleStreamLink* next = stream->m_Next;
        static_cast<WWWAssetBundleStream*>(stream)->Release();
        stream = next;
    }
    // Streams that others still hold survive the loop above. Clearing their links keeps their
    // destructors from touching the deleted sentinel.
    while (g_Sentinel->m_Next != g_Sentinel)
        Unlink(g_Sentinel->m_Next);
    delete g_Sentinel;
    g_Sentinel = nullptr;
}

InitCleanupRegistration g_StreamListRegistration(&InitStreamList, &CleanupStreamList, 0);
}

// The reference count starts at 0, so the creator has to call Retain. The name is set only when
// caching is wanted and a cache is published. Linking comes last, when the operation is fully set
// up, because the frame walk can reach the stream from then on.
WWWAssetBundleStream::WWWAssetBundleStream(const std::string& url, const Hash128& versionHash, uint32_t crc,
                                           bool useCache)
{
    m_Operation = new AssetBundleLoadFromStreamAsyncOperation(url);
    IBundleDownloadCache* cache = GetBundleDownloadCache();
    if (useCache && cache != nullptr)
        m_Operation->SetCachedName(cache->GetCachedName(url, versionHash));
    m_Operation->SetExpectedCRC(crc);
    m_Operation->SetThreadedConversion(true);
    Mutex::AutoLock lock(StreamMutex());
    Link(this);
}

WWWAssetBundleStream::~WWWAssetBundleStream()
{
    {
        Mutex::AutoLock lock(StreamMutex());
        Unlink(this);
    }
    if (m_Operation != nullptr)
    {
        m_Operation->Release();
        m_Operation->Release();
    }
}

void WWWAssetBundleStream::Retain()
{
    Mutex::AutoLock lock(StreamMutex());
    ++m_ReferenceCount;
}

void WWWAssetBundleStream::Release()
{
    bool destroy = false;
    {
        Mutex::AutoLock lock(StreamMutex());
        destroy = --m_ReferenceCount <= 0;
    }
    // Deleted after this scope's lock is gone; the destructor takes the mutex itself to unlink.
    if (destroy)
        delete this;
}

void WWWAssetBundleStream::StoreFailure()
{
    m_Error = m_Operation->GetResultMessage();
    m_Failed = true;
}

// After a failure further bytes are counted but not passed on, so the first error message is kept.
// The last piece sets m_Finished whether or not Finish succeeded.
void WWWAssetBundleStream::Feed(const void* bytes, uint64_t size, bool done)
{
    if (m_Operation == nullptr)
        return;
    m_BytesFed += static_cast<int64_t>(size);
    if (!m_Failed && !m_Operation->Feed(bytes, size))
        StoreFailure();
    if (!m_Failed && done)
    {
        if (m_Operation->Finish())
            m_Cached = !m_Operation->GetCachedName().empty();
        else
            StoreFailure();
    }
    if (done)
        m_Finished = true;
}

// Does nothing until the last piece is in. A failed stream is not taken out here and stays listed
// until it is destroyed.
void WWWAssetBundleStream::Update()
{
    if (m_Failed || m_Operation == nullptr || !m_Finished)
        return;
    m_Ready = true;
    Mutex::AutoLock lock(StreamMutex());
    Unlink(this);
}

// Needs another thread to feed the last piece, since this one only sleeps and polls. Calling
// Update here publishes the result without waiting for the next frame.
void WWWAssetBundleStream::WaitUntilFinished()
{
    while (!m_Finished)
        Thread::Sleep(0.001);
    Update();
}

void WWWAssetBundleStream::SetPriority(int priority)
{
    if (m_Operation != nullptr)
        m_Operation->SetPriority(priority);
}

uint64_t WWWAssetBundleStream::GetArchiveSize() const
{
    return m_Operation != nullptr ? m_Operation->GetArchiveSize() : 0;
}

void UpdateWWWAssetBundleStreams()
{
    Mutex::AutoLock lock(StreamMutex());
    WWWAssetBundleStreamLink* sentinel = Sentinel();
    for (WWWAssetBundleStreamLink* stream = sentinel->m_Next; stream != sentinel;)
    {
        // Update clears the links of a stream it takes out, so the next one is read first.
        WWWAssetBundleStreamLink* next = stream->m_Next;
        static_cast<WWWAssetBundleStream*>(stream)->Update();
        stream = next;
    }
}

int GetWWWAssetBundleStreamCount()
{
    Mutex::AutoLock lock(StreamMutex());
    int count = 0;
    WWWAssetBundleStreamLink* sentinel = Sentinel();
    for (WWWAssetBundleStreamLink* stream = sentinel->m_Next; stream != sentinel; stream = stream->m_Next)
        ++count;
    return count;
}
