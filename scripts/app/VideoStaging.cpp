/*
 * Copies a video into the persistent data folder in two steps and hands the local file to the
 * player. StageFromUrl and StageFromStreamingAssets only build a coroutine; the work happens in
 * its MoveNext. The first step checks the name and starts a request, and the second writes the
 * bytes and calls LoadPlayer if the write succeeded. The step counter goes from 0 to 1 to -1, and
 * -1, which Dispose also sets, makes further calls return false.
 */
#include "scripts/app/VideoStaging.h"

#include "scripts/app/AppLog.h"

#include "platform/foundation/NSURL.h"

namespace AppScripts
{
namespace
{
constexpr const char* kSeparator = "/";

// A relative path whose steps are all names (no "..", ".", empty step or
// backslash), so that it stays inside the folder it is appended to.
bool StaysInsideFolder(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    // The bound includes size() so that a trailing slash is seen as an empty last step. "clips/"
    // has 6 characters: start reaches 6, the step is empty and the name is refused. "clips/a.mp4"
    // gives "clips" and "a.mp4", then start is 12, past 11, and the loop ends.
    while (start <= name.size())
    {
        // No further slash gives npos, which is cut to the end of the name.
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string step = name.substr(start, end - start);
        if (step.empty() || step == "." || step == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// What the engine's request is given for a streaming asset: the folder's
// own URL where it is one (a packed bundle's), else the file URL of the
// path, since the request reads local files only through file URLs.
std::string StreamingAssetUrl(const std::string& folder, const std::string& name)
{
    const std::string path = folder + kSeparator + name;
    if (folder.find("://") != std::string::npos)
        return path;
    const std::shared_ptr<NSURL> url = NSURL::fileURLWithPath(path);
    // When no URL object can be made, the plain path is returned instead.
    return url != nullptr ? url->absoluteString() : path;
}

// Stages under the file name taken from the URL. The host and the player are held by reference, so
// both must outlive the coroutine.
class UrlStaging : public StagingCoroutine
{
public:
    UrlStaging(StagingHost& host, TargetVideoPlayback& owner, std::string url)
        : StagingCoroutine(host, owner), m_Url(std::move(url))
    {
    }

    bool MoveNext() override
    {
        if (m_Step == 0)
        {
            // Trimmed first, because both the request and the file name are taken from this text.
            m_Url = Trimmed(m_Url);
            LogInfo("staging video from " + m_Url);
            m_FileName = StagedFileName(m_Url);
            if (m_FileName.empty())
            {
                LogError("refused to stage a video whose URL names no file: " + m_Url);
                m_Step = -1;
                return false;
            }
            m_Request = m_Host.StartRequest(m_Url);
            m_Step = 1;
            return true;
        }
        if (m_Step != 1)
            return false;
        // Reached on the second call, which must come only after the request is done.
        const std::string error = m_Request->Error();
        if (error.empty())
        {
            // kStagingFolder brings its own leading slash, so no separator is added here: "/data"
            // becomes "/data/StagedVideos".
            const std::string folder = m_Host.PersistentDataPath() + kStagingFolder;
            m_Path = folder + kSeparator + m_FileName;
            // The order matters: the folder is created only when missing, the write is tried only
            // when the folder is there, and the player loads only after a write that reported
            // success.
            if ((m_Host.DirectoryExists(folder) || m_Host.CreateDirectory(folder)) &&
                m_Host.WriteAllBytes(m_Path, m_Request->Bytes()))
                m_Owner.LoadPlayer(kFileUrlPrefix + m_Path);
            else
                LogError("could not write the staged video " + m_Path);
        }
        else
            LogError(error);
        // Runs after success and failure alike, once the bytes have been used; Current returns
        // null from here on.
        m_Request->Dispose();
        m_Request.reset();
        m_Host.UnloadUnusedAssets();
        m_Step = -1;
        return false;
    }

private:
    std::string m_Url;
    std::string m_FileName;
};

// Keeps the asset under its relative name directly in the data folder, so DeleteStagedVideos,
// which removes only the staging folder, leaves it in place.
class StreamingAssetStaging : public StagingCoroutine
{
public:
    StreamingAssetStaging(StagingHost& host, TargetVideoPlayback& owner, std::string name)
        : StagingCoroutine(host, owner), m_Name(std::move(name))
    {
    }

    bool MoveNext() override
    {
        if (m_Step == 0)
        {
            m_Name = Trimmed(m_Name);
            if (!StaysInsideFolder(m_Name))
            {
                LogError("refused to stage a streaming asset outside the data folder: " + m_Name);
                m_Step = -1;
                return false;
            }
            m_Path = m_Host.PersistentDataPath() + kSeparator + m_Name;
            // An existing copy is played at once: the first step finishes without a request, so
            // Current stays null. Its presence alone decides; the contents are not compared with
            // the bundled asset.
            if (m_Host.FileExists(m_Path))
            {
                m_Owner.LoadPlayer(kFileUrlPrefix + m_Path);
                m_Step = -1;
                return false;
            }
            LogInfo("staging streaming asset " + m_Name);
            m_Request = m_Host.StartRequest(StreamingAssetUrl(m_Host.StreamingAssetsPath(), m_Name));
            m_Step = 1;
            return true;
        }
        if (m_Step != 1)
            return false;
        const std::string error = m_Request->Error();
        if (error.empty())
        {
            LogInfo(m_Path);
            if (m_Host.WriteAllBytes(m_Path, m_Request->Bytes()))
                m_Owner.LoadPlayer(kFileUrlPrefix + m_Path);
            else
                LogError("could not write the staged video " + m_Path);
        }
        else
            LogError(error);
        m_Request->Dispose();
        m_Request.reset();
        m_Step = -1;
        return false;
    }

private:
    std::string m_Name;
};
}

std::string StagedFileName(const std::string& url)
{
    // The query and fragment may hold "/" themselves: they go first.
    const std::string path = url.substr(0, url.find_first_of("?#"));
    // For "host/v/a.mp4?src=x/y" the cut leaves "host/v/a.mp4" and the name is "a.mp4"; searching
    // the whole text would have given "y".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    const std::string name = path.substr(slash + 1);
    // A path ending in a slash has an empty last segment, and the empty result makes UrlStaging
    // stop before any request.
    if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos)
        return {};
    return name;
}

std::unique_ptr<StagingCoroutine> StageFromUrl(StagingHost& host, TargetVideoPlayback& owner, const std::string& url)
{
    return std::make_unique<UrlStaging>(host, owner, url);
}

std::unique_ptr<StagingCoroutine> StageFromStreamingAssets(StagingHost& host, TargetVideoPlayback& owner,
                                                           const std::string& name)
{
    return std::make_unique<StreamingAssetStaging>(host, owner, name);
}

void DeleteStagedVideos(StagingHost& host)
{
    // Must be the same folder that UrlStaging writes to.
    const std::string folder = host.PersistentDataPath() + kStagingFolder;
    if (host.DirectoryExists(folder))
        host.DeleteDirectory(folder);
}
}
