// Sits between one download that carries a bundle archive and the stream
// load operation its bytes are fed into. Reference-counted; every live
// stream is in one list that the player loop visits each frame to publish
// the finished ones.
#pragma once

#include "Runtime/Core/Hash/Hash128.h"

#include <cstdint>
#include <string>

class AssetBundleLoadFromStreamAsyncOperation;

// Membership of the stream list; both null when not in it.
struct WWWAssetBundleStreamLink
{
    WWWAssetBundleStreamLink* m_Previous = nullptr;
    WWWAssetBundleStreamLink* m_Next = nullptr;
};

class WWWAssetBundleStream : public WWWAssetBundleStreamLink
{
public:
    WWWAssetBundleStream(const std::string& url, const Hash128& versionHash, uint32_t crc, bool useCache);

    void Retain();
    // The last release destroys the stream.
    void Release();

    // Bytes since the previous call; done with the last piece.
    void Feed(const void* bytes, uint64_t size, bool done);
    void Update();
    bool IsDone() const { return m_Failed || (m_Finished && m_Ready); }
    bool IsCached() const { return m_Cached; }
    bool IsFailed() const { return m_Failed; }
    const std::string& GetError() const { return m_Error; }
    void WaitUntilFinished();
    void SetPriority(int priority);
    uint64_t GetArchiveSize() const;
    int64_t GetBytesFed() const { return m_BytesFed; }
    AssetBundleLoadFromStreamAsyncOperation* GetOperation() const { return m_Operation; }

private:
    ~WWWAssetBundleStream();
    void StoreFailure();

    int32_t m_ReferenceCount = 0;
    int64_t m_BytesFed = 0;
    bool m_Ready = false;
    bool m_Finished = false;
    bool m_Failed = false;
    bool m_Cached = false;
    std::string m_Error;
    AssetBundleLoadFromStreamAsyncOperation* m_Operation = nullptr;
};

// Per frame, from the player loop: Update on every listed stream.
void UpdateWWWAssetBundleStreams();
// Streams still listed; for the tests.
int GetWWWAssetBundleStreamCount();
