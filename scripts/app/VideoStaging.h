// Staging of video files in the persistent data folder, so that the
// plugin plays a local copy: a file fetched from a URL (into the staging
// folder), or a file of the bundle's streaming assets (beside it). Each
// operation is a coroutine that a behaviour runs on the engine's scheduler:
// it yields its web request and resumes when the request is done. A copy
// is loaded with the player's LoadPlayer (its own path, flags and state
// stay as they are).
//
// A streaming asset is asked for by the file URL of its path, or, where
// the streaming-assets folder is itself a URL, by that URL and its name.
//
// A staged file's name is the URL's last segment without its query or
// fragment; a URL without any "/", or whose last segment names no file,
// and a streaming-asset name that would leave the persistent data folder,
// are refused: nothing is fetched, written or loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scripts/app/TargetVideoPlayback.h"

namespace AppScripts
{
// A web request the coroutine yields; done when the scheduler resumes it.
class StagingRequest
{
public:
    virtual ~StagingRequest() = default;
    // Empty when the request succeeded.
    virtual std::string Error() = 0;
    virtual std::vector<uint8_t> Bytes() = 0;
    virtual void Dispose() = 0;
};

class StagingHost
{
public:
    virtual ~StagingHost() = default;
    virtual std::string PersistentDataPath() = 0;
    virtual std::string StreamingAssetsPath() = 0;
    virtual std::shared_ptr<StagingRequest> StartRequest(const std::string& url) = 0;
    virtual bool DirectoryExists(const std::string& path) = 0;
    virtual bool CreateDirectory(const std::string& path) = 0;
    virtual bool DeleteDirectory(const std::string& path) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // Replaces any file of that name.
    virtual bool WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes) = 0;
    virtual void UnloadUnusedAssets() = 0;
};

constexpr const char* kStagingFolder = "/StagedVideos";

class StagingCoroutine
{
public:
    virtual ~StagingCoroutine() = default;
    // One step; false once finished.
    virtual bool MoveNext() = 0;
    // The request the last step yielded.
    std::shared_ptr<StagingRequest> Current() const { return m_Request; }
    // Marks it finished.
    void Dispose() { m_Step = -1; }

protected:
    StagingCoroutine(StagingHost& host, TargetVideoPlayback& owner) : m_Host(host), m_Owner(owner) {}

    StagingHost& m_Host;
    TargetVideoPlayback& m_Owner;
    std::shared_ptr<StagingRequest> m_Request;
    std::string m_Path;
    int m_Step = 0;
};

std::unique_ptr<StagingCoroutine> StageFromUrl(StagingHost& host, TargetVideoPlayback& owner, const std::string& url);
std::unique_ptr<StagingCoroutine> StageFromStreamingAssets(StagingHost& host, TargetVideoPlayback& owner,
                                                           const std::string& name);
// Deletes the staging folder with its contents when it exists.
void DeleteStagedVideos(StagingHost& host);

// The file name a URL is staged under: its last segment without query or
// fragment; empty when there is none or it names no file.
std::string StagedFileName(const std::string& url);
}
