// Turns an archive file on a readable path into a registered AssetBundle:
// the archive is opened and its CRC checked when asked; the main-thread
// integration mounts it under "archive:/", opens its serialized files,
// checks that they suit this runtime and creates or loads the bundle object,
// which then owns the archive. Every failure records one result code with
// a fixed message, logged once.
#pragma once

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Loading/AsyncOperation.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class ArchiveStorageReader;
class AssetBundle;

enum AssetBundleLoadResult
{
    kAssetBundleLoadSuccess = 0,
    kAssetBundleLoadCancelled = 1,
    kAssetBundleLoadInvalidCRC = 2,
    kAssetBundleLoadCacheFailed = 3,
    kAssetBundleLoadNotValidBundle = 4,
    kAssetBundleLoadNoSerializedData = 5,
    kAssetBundleLoadIncompatible = 6,
    kAssetBundleLoadAlreadyLoaded = 7,
    kAssetBundleLoadReadFailed = 8,
    kAssetBundleLoadDecompressFailed = 9,
};

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    // Starts with two references, both the creator's.
    explicit AssetBundleLoadFromAsyncOperation(const std::string& path);
    ~AssetBundleLoadFromAsyncOperation() override;

    // The first non-zero code stays; null takes the code's own message.
    void SetResult(int code, const char* message = nullptr);
    int GetResult() const { return m_Result.load(); }
    // A copy of the stored message; empty when none is stored.
    std::string GetResultMessage() const;
    bool HasResultMessage() const;

    // 0 success, 1 an archive this loader cannot read in place, -1 an open
    // or CRC failure.
    int OpenArchive(const std::string& archivePath, bool rememberFolder);
    bool CheckCRC();

    void Perform() override {}
    void IntegrateMainThread() override;

    int32_t GetAssetBundleInstanceID() const { return m_BundleInstanceID.load(); }
    AssetBundle* GetAssetBundle() const;
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }
    void DisableCompatibilityChecks() { m_CompatibilityChecks = false; }
    const std::string& GetPath() const { return m_Path; }
    ArchiveStorageReader* GetArchiveReader() const { return m_Reader; }
    const std::string& GetTemporaryFolder() const { return m_TemporaryFolder; }

protected:
    void DeleteReader();

    ArchiveStorageReader* m_Reader = nullptr;
    std::string m_TemporaryFolder;
    uint32_t m_ExpectedCRC = 0;
    std::string m_Path;

private:
    // The message of the first failing check of one file; empty when it passes.
    std::string CheckScriptsAndClasses(const std::string& path) const;
    void UnloadAndUnmount(const std::vector<std::string>& paths);
    void CreateBundleObject(const std::string& firstPath);

    std::atomic<int32_t> m_BundleInstanceID{0};
    std::atomic<int32_t> m_Result{0};
    mutable Mutex m_MessageMutex;
    std::string m_ResultMessage;
    bool m_HasMessage = false;
    bool m_CompatibilityChecks = true;
};

// Unregisters the bundle, unloads its serialized files (destroying the
// objects loaded from them when asked), unmounts and releases its archive,
// deletes its temporary folder and destroys the bundle object.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);
