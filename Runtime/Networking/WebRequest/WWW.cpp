/*
 * Carries the backend-independent part of a web request: creation through an installed backend,
 * reference counting, waiting for completion and the hand-over of downloaded bytes to an asset
 * bundle stream. Once the first bytes are recognised as an archive, the stream decides when the
 * request is done and whether it counts as cached, and can supply its error. Waiting is done by
 * polling from the delayed call manager, with a registration that keeps the request alive
 * meanwhile.
 */
#include "Runtime/Networking/WebRequest/WWW.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/Memory/MemoryFileEntry.h"
#include "Runtime/Loading/Bundles/WWWAssetBundleStream.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/DelayedCallManager.h"

#include <atomic>

namespace
{
std::atomic<WWW::Backend*> g_Backend{nullptr};

// Whether the bytes begin with a bundle archive's signature (the archive
// container's signatures only).
bool BeginsWithArchiveSignature(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return false;
    FileAccessor file;
    const bool opened = file.Open(CreateMemoryFileEntry(MemLabel::TempAlloc, kFileOpenRead,
                                                        const_cast<uint8_t*>(bytes), size, false),
                                  kFileOpenRead, 0);
    const bool archive = opened && ArchiveStorageHeader::IdentifySignature(file);
    file.Close();
    return archive;
}

// One pending wait. It owns a reference to the request, and it owns userData through the cleanup,
// which may be null.
struct DoneRegistration
{
    WWW* request;
    WWW::DoneCallback* callback;
    void* userData;
    WWW::DoneCleanup* cleanup;
};

// Handed to the delayed call manager as the cleanup of the polling call, so it gives back
// everything the registration holds: the request reference, the user data and its own memory.
void EndDoneRegistration(void* data)
{
    auto* registration = static_cast<DoneRegistration*>(data);
    registration->request->Release();
    if (registration->cleanup != nullptr)
        registration->cleanup(registration->userData);
    KOVEX_DELETE(registration, MemLabel::WebRequest);
}

// Matches by registration address, so cancelling one wait leaves other waits of the same behaviour
// running.
bool IsThisRegistration(void* userData, void* registration)
{
    return userData == registration;
}

void RunWhenDone(Object* behaviour, void* data)
{
    auto* registration = static_cast<DoneRegistration*>(data);
    if (!registration->request->IsDone())
        return; // again on the next pass
    registration->callback(behaviour, registration->userData);
    // The call repeats until cancelled, so it has to be cancelled once the callback has run. The
    // registration must not be used after this, since its cleanup deletes it.
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(behaviour != nullptr ? behaviour->GetInstanceID() : 0, &RunWhenDone,
                                   &IsThisRegistration, registration);
}
} // namespace

void SetWWWBackend(WWW::Backend* backend)
{
    g_Backend = backend;
}

WWW* WWW::Create(const std::string& url, const void* body, int32_t bodyLength, const WWWHeaders& headers, bool,
                 bool cached, const Hash128& versionHash, uint32_t crc)
{
    // A copy, because the version header is added to it; a caller's own value under that name is
    // overwritten. "https" addresses match the four-letter test too.
    WWWHeaders sent = headers;
    // Case-sensitive, as the device does: "HTTP://" gets no version header.
    if (url.size() >= 4 && url.compare(0, 4, "http") == 0)
        sent[kVersionHeader] = kVersion;
    // Loaded once, so the null test and the call see the same pointer.
    Backend* backend = g_Backend.load();
    if (backend == nullptr)
    {
        ErrorString("No web request backend is installed: the request was not made.");
        return nullptr;
    }
    return backend(url, body, bodyLength, sent, cached, versionHash, crc);
}

void WWW::CallWhenDone(WWW* request, DoneCallback* callback, Object* behaviour, void* userData, DoneCleanup* cleanup)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    // The cleanup runs even when no wait can be set up, so the caller hands over userData in every
    // case and must not release it again.
    if (request == nullptr || callback == nullptr || manager == nullptr)
    {
        if (cleanup != nullptr)
            cleanup(userData);
        return;
    }
    auto* registration =
        KOVEX_NEW(DoneRegistration, MemLabel::WebRequest){request, callback, userData, cleanup};
    if (registration == nullptr)
    {
        if (cleanup != nullptr)
            cleanup(userData);
        return;
    }
    // Taken before the call is queued, because EndDoneRegistration drops this reference.
    request->Retain();
    // Every pass from the next frame on, until the request is done.
    manager->CallDelayed(&RunWhenDone, behaviour != nullptr ? behaviour->GetInstanceID() : 0, registration,
                         &EndDoneRegistration, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f, -1.0f);
}

WWW::WWW(bool cached, const Hash128& versionHash, uint32_t crc)
    : m_Cached(cached), m_VersionHash(versionHash), m_CRC(crc)
{
}

WWW::~WWW()
{
    if (m_AssetBundleStream != nullptr)
        m_AssetBundleStream->Release();
}

void WWW::Release()
{
    if (m_References.fetch_sub(1) == 1)
        KOVEX_DELETE(this, MemLabel::WebRequest);
}

bool WWW::IsDone()
{
    return m_AssetBundleStream != nullptr ? m_AssetBundleStream->IsDone() : IsDownloadDone();
}

const char* WWW::GetError()
{
    if (!m_Error.empty())
        return m_Error.c_str();
    // The stream's failure text is stored in m_Error, so the returned pointer outlives this call
    // and later calls return the same text.
    if (m_AssetBundleStream != nullptr && m_AssetBundleStream->IsFailed())
    {
        m_Error = m_AssetBundleStream->GetError() + " URL: " + GetUrl();
        return m_Error.c_str();
    }
    return nullptr;
}

bool WWW::IsCached()
{
    return m_AssetBundleStream != nullptr ? m_AssetBundleStream->IsCached() : m_Cached;
}

void WWW::SetThreadPriority(int priority)
{
    // Kept as well as forwarded, because the stream may only be created later and then starts with
    // this priority.
    m_ThreadPriority = priority;
    if (m_AssetBundleStream != nullptr)
        m_AssetBundleStream->SetPriority(priority);
}

void WWW::FeedAssetBundleStream(bool finished)
{
    // The signature is tested on the first call only, with whatever bytes have arrived by then;
    // the verdict stands for the rest of the download.
    if (!m_ArchiveCheckDone)
    {
        LockPartialData();
        const bool archive = BeginsWithArchiveSignature(GetData(), GetSize());
        UnlockPartialData();
        if (archive)
        {
            // The stream frees itself at its last release.
            m_AssetBundleStream = new WWWAssetBundleStream(GetUrl(), m_VersionHash, m_CRC, m_Cached);
            m_AssetBundleStream->SetPriority(m_ThreadPriority);
            // This reference belongs to the request and is dropped in its destructor.
            m_AssetBundleStream->Retain();
        }
        m_ArchiveCheckDone = true;
    }
    if (m_AssetBundleStream == nullptr)
        return;
    // The lock spans reading the size, the data pointer and the feed, so all three refer to the
    // same bytes.
    LockPartialData();
    const size_t size = GetSize();
    // Only the new tail is passed on: with 1000 bytes fed and 1500 present, the stream gets 500
    // from offset 1000. A call without new bytes still delivers the finished flag.
    m_AssetBundleStream->Feed(GetData() + m_BytesFedToStream, size - m_BytesFedToStream, finished);
    m_BytesFedToStream = size;
    UnlockPartialData();
}
