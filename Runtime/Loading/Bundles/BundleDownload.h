// A download whose body may be a bundle archive. The body lands in a
// scratch file; the bytes that arrived since the last report are read from
// it on the main thread, and once they begin with an archive signature they
// stream into a WWWAssetBundleStream, which converts and caches the bundle
// while it arrives. A body that is not an archive is kept as plain data.
#pragma once

#include "Runtime/Core/Hash/Hash128.h"

#include <cstdint>
#include <memory>
#include <string>

class AssetBundleLoadFromAsyncOperation;
class HTTPOperation;
class WWWAssetBundleStream;
struct HTTPOperationResult;

class BundleDownload
{
public:
    BundleDownload(std::string url, const Hash128& versionHash, uint32_t crc, bool useCache, std::string scratchPath);
    // Stops the transfer, releases the stream and deletes the scratch file.
    ~BundleDownload();
    BundleDownload(const BundleDownload&) = delete;
    BundleDownload& operator=(const BundleDownload&) = delete;

    void Start();
    // The transfer is over and, for a bundle, its stream is done.
    bool IsDone() const;
    bool IsBundle() const { return m_Stream != nullptr || m_CachedLoad != nullptr; }
    // Opened from the download cache, without a request.
    bool IsFromCache() const { return m_CachedLoad != nullptr; }
    // The operation holding the bundle's opened archive once done; null for
    // plain data. Owned by the download.
    AssetBundleLoadFromAsyncOperation* GetLoadOperation() const;
    bool IsCached() const;
    // The transfer's failure, or the stream's.
    std::string GetError() const;
    WWWAssetBundleStream* GetStream() const { return m_Stream; }
    // The body, when it was not a bundle.
    const std::string& GetData() const { return m_Data; }

private:
    void OnProgress();
    void OnCompletion(const HTTPOperationResult& result);
    // Reads what the scratch file gained; false when it cannot be read.
    bool ReadNewBytes(std::string& bytes);
    bool OpenFromCache();

    std::string m_URL;
    Hash128 m_VersionHash;
    uint32_t m_CRC;
    bool m_UseCache;
    std::string m_ScratchPath;
    std::shared_ptr<int> m_Owner;
    std::shared_ptr<HTTPOperation> m_Operation;
    WWWAssetBundleStream* m_Stream = nullptr;
    AssetBundleLoadFromAsyncOperation* m_CachedLoad = nullptr;
    uint64_t m_Read = 0;
    bool m_Identified = false;
    bool m_Finished = false;
    std::string m_Error;
    std::string m_Data;
};
