// Staging videos in a temporary persistent data folder: a download written
// into the staging folder and loaded as a file URL, the query left out of
// the name, a URL without "/" or naming no file refused, a failed request
// logged, a streaming asset copied once and then loaded without a request,
// a plain streaming folder asked for through file URLs, a name leaving the
// folder refused, and the deletion of the staging
// folder alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scripts/app/VideoStaging.h"
#include "tests/scripts/app/AppTestSupport.h"

namespace AppScripts::Testing
{
namespace
{
namespace fs = std::filesystem;

// A request that is already finished when handed out. StartRequest fills either the bytes or the
// error, so an empty error stands for success. The disposed flag lets a test see, after the
// coroutine has ended, that the request was released.
struct ScriptedRequest : StagingRequest
{
    std::string Error() override { return error; }
    std::vector<uint8_t> Bytes() override { return bytes; }
    void Dispose() override { disposed = true; }
    std::string error;
    std::vector<uint8_t> bytes;
    bool disposed = false;
};

// A staging host on a real temporary directory, with the network replaced by the answers map. File
// operations go to disk, so the tests can check the files themselves, while requested, last and
// unloads record what the coroutines asked for.
class FolderStaging : public StagingHost
{
public:
    // Only the persistent folder is made here. StagedVideos is left out, so a test can tell
    // whether staging created it.
    FolderStaging() : root(MakeTemporaryFolder("ar-staging")) { fs::create_directories(root + "/persistent"); }
    ~FolderStaging() override { fs::remove_all(root); }
    std::string PersistentDataPath() override { return root + "/persistent"; }
    std::string StreamingAssetsPath() override { return streaming; }
    std::shared_ptr<StagingRequest> StartRequest(const std::string& url) override
    {
        // Recorded before the lookup, so a URL that ends in an error is listed too.
        requested.push_back(url);
        auto request = std::make_shared<ScriptedRequest>();
        // The URL must match a key exactly, query included. The lookup happens at each call, so a
        // test may change an answer between two runs.
        auto found = answers.find(url);
        if (found != answers.end())
            request->bytes = {found->second.begin(), found->second.end()};
        else
            request->error = "404 Not Found";
        // Shared with the caller, so the request outlives the coroutine and its disposed flag can
        // still be read.
        last = request;
        return request;
    }
    bool DirectoryExists(const std::string& path) override { return fs::is_directory(path); }
    // create_directories also makes missing parents, and answers false when the folder is already
    // there, not just on failure.
    bool CreateDirectory(const std::string& path) override { return fs::create_directories(path); }
    // remove_all counts what it removed. A missing path gives 0 and therefore false, without an
    // exception.
    bool DeleteDirectory(const std::string& path) override { return fs::remove_all(path) > 0; }
    bool FileExists(const std::string& path) override { return fs::exists(path); }
    bool WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes) override
    {
        // Truncating replaces an earlier file of the same name. An ofstream makes no parent
        // folders, so the target folder must exist before this call.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    }
    void UnloadUnusedAssets() override { ++unloads; }

    std::string root;
    // This default already carries a scheme, so an asset's URL is this text, a slash and the name.
    // One test replaces it with a plain path.
    std::string streaming = "jar:file:///bundle/assets";
    std::map<std::string, std::string> answers;
    std::vector<std::string> requested;
    std::shared_ptr<ScriptedRequest> last;
    int unloads = 0;
};

std::string ReadText(const std::string& path)
{
    // A file that can't be opened reads as an empty string, so comparing with non-empty text also
    // proves that the file exists.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the coroutine as the scheduler would; answers how many times it
// yielded.
int RunToEnd(StagingCoroutine& coroutine)
{
    // The final MoveNext, which answers false, is not counted: a run that waits for one request
    // gives 1, a refused one 0.
    int yields = 0;
    while (coroutine.MoveNext())
        ++yields;
    return yields;
}

class VideoStagingTest : public AppScriptsTest
{
protected:
    void SetUp() override
    {
        AppScriptsTest::SetUp();
        player.Start();
    }
    std::string Persistent() { return host.PersistentDataPath(); }

    FolderStaging host;
    FakeVideoScene scene;
    // Declared after the scene it refers to, so it is constructed later and destroyed earlier.
    TargetVideoPlayback player{scene};
};

TEST_F(VideoStagingTest, ADownloadIsWrittenIntoTheStagingFolderWithoutItsQueryAndLoaded)
{
    // The key is the full URL without the outer spaces passed below, so the run succeeds only if
    // these are trimmed and the query is still sent. The slash in "a/b" checks that the query is
    // cut before the last segment is taken; otherwise the name would start at "b".
    host.answers["http://media.test/v/song.mp4?token=a/b#t=3"] = "video bytes";
    auto coroutine = StageFromUrl(host, player, "  http://media.test/v/song.mp4?token=a/b#t=3 ");
    EXPECT_EQ(RunToEnd(*coroutine), 1);
    const std::string staged = Persistent() + "/StagedVideos/song.mp4";
    EXPECT_EQ(ReadText(staged), "video bytes");
    EXPECT_EQ(Plugin().CallsOf("Load"), std::vector<std::string>{"Load 0 file://" + staged});
    EXPECT_EQ(player.videoPath, "") << "the player's own path is not touched";
    EXPECT_TRUE(host.last->disposed);
    EXPECT_EQ(host.unloads, 1);

    // Another server but the same last segment, so the name is again song.mp4 and the earlier file
    // is overwritten.
    host.answers["http://other.test/song.mp4"] = "newer";
    RunToEnd(*StageFromUrl(host, player, "http://other.test/song.mp4"));
    EXPECT_EQ(ReadText(staged), "newer") << "the same last segment shares one file";
}

TEST_F(VideoStagingTest, AUrlThatNamesNoFileIsRefused)
{
    // In order: no slash at all, nothing after the last slash, a parent folder as the name, a
    // slash found only inside the query, and backslashes that could act as separators.
    const char* urls[] = {"song.mp4", "http://media.test/", "http://media.test/v/..", "http://media.test/?q=/x.mp4",
                          "http://media.test/a\\..\\b"};
    for (const char* url : urls)
    {
        auto coroutine = StageFromUrl(host, player, url);
        EXPECT_EQ(RunToEnd(*coroutine), 0) << url;
    }
    // Refusal comes before any side effect: no request, no staging folder and no load, just one
    // logged error for each URL.
    EXPECT_TRUE(host.requested.empty());
    EXPECT_EQ(log.Errors().size(), std::size(urls));
    EXPECT_FALSE(fs::exists(Persistent() + "/StagedVideos"));
    EXPECT_TRUE(Plugin().CallsOf("Load").empty());
}

TEST_F(VideoStagingTest, AFailedRequestIsLoggedAndNothingIsWritten)
{
    // No answer is registered for this URL, so the host's request carries the 404 text, which must
    // reach the log unchanged.
    RunToEnd(*StageFromUrl(host, player, "http://media.test/missing.mp4"));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"404 Not Found"});
    EXPECT_FALSE(fs::exists(Persistent() + "/StagedVideos/missing.mp4"));
    EXPECT_TRUE(Plugin().CallsOf("Load").empty());
    EXPECT_TRUE(host.last->disposed);
}

TEST_F(VideoStagingTest, AStreamingAssetIsCopiedOnceThenLoadedWithoutARequest)
{
    host.answers["jar:file:///bundle/assets/intro.mp4"] = "intro";
    EXPECT_EQ(RunToEnd(*StageFromStreamingAssets(host, player, "intro.mp4")), 1);
    // Streaming assets are staged directly in the persistent folder, not in StagedVideos, which is
    // why deleting staged downloads leaves them alone.
    const std::string staged = Persistent() + "/intro.mp4";
    EXPECT_EQ(ReadText(staged), "intro");
    // With a different answer waiting, a second request would show up in the file's text as well
    // as in the request count.
    host.answers["jar:file:///bundle/assets/intro.mp4"] = "changed";
    EXPECT_EQ(RunToEnd(*StageFromStreamingAssets(host, player, "intro.mp4")), 0) << "finished at once";
    EXPECT_EQ(host.requested.size(), 1u);
    EXPECT_EQ(ReadText(staged), "intro") << "a staged copy is never refreshed";
    EXPECT_EQ(Plugin().CallsOf("Load"),
              (std::vector<std::string>{"Load 0 file://" + staged, "Load 0 file://" + staged}));
}

// A folder that is a plain path is asked for through the file URL of the
// asset (a request reads local files through file URLs only).
TEST_F(VideoStagingTest, AStreamingAssetOfAPlainFolderIsRequestedAsAFileUrl)
{
    host.streaming = host.root + "/Data/Raw";
    // The space is escaped in the URL alone. The staged file and the path given to Load keep it as
    // it is.
    const std::string url = "file://" + host.streaming + "/intro%20one.mp4";
    host.answers[url] = "intro";
    EXPECT_EQ(RunToEnd(*StageFromStreamingAssets(host, player, "intro one.mp4")), 1);
    EXPECT_EQ(host.requested, std::vector<std::string>{url});
    EXPECT_EQ(ReadText(Persistent() + "/intro one.mp4"), "intro");
    EXPECT_EQ(Plugin().CallsOf("Load"), std::vector<std::string>{"Load 0 file://" + Persistent() + "/intro one.mp4"});
}

TEST_F(VideoStagingTest, AStreamingAssetNameThatLeavesTheFolderIsRefused)
{
    // A climb out of the folder, an absolute path, a climb hidden behind a subfolder ("clips/.."
    // returns to the start and the next ".." leaves it), an empty name and a backslash.
    for (const char* name : {"../escape.mp4", "/etc/passwd", "clips/../../x.mp4", "", "a\\b.mp4"})
        EXPECT_EQ(RunToEnd(*StageFromStreamingAssets(host, player, name)), 0) << name;
    EXPECT_TRUE(host.requested.empty());
    // Where "../escape.mp4" would land when joined to the persistent folder.
    EXPECT_FALSE(fs::exists(host.root + "/escape.mp4"));
}

TEST_F(VideoStagingTest, DeletingStagedVideosRemovesOnlyTheStagingFolder)
{
    host.answers["http://media.test/a.mp4"] = "a";
    host.answers["jar:file:///bundle/assets/b.mp4"] = "b";
    // One video of each kind is staged, so that the deletion has something to remove and something
    // to spare.
    RunToEnd(*StageFromUrl(host, player, "http://media.test/a.mp4"));
    RunToEnd(*StageFromStreamingAssets(host, player, "b.mp4"));
    DeleteStagedVideos(host);
    EXPECT_FALSE(fs::exists(Persistent() + "/StagedVideos"));
    EXPECT_TRUE(fs::exists(Persistent() + "/b.mp4"));
    DeleteStagedVideos(host); // nothing to delete
}
}
}
