// The resource file a stored object names (a texture's streamed pixels, an
// audio clip's samples) is looked for beside the file holding the object,
// inside its archive, or in the data folder for an object of no file; a
// stored path that is absolute or climbs out of that folder is refused.
#include <gtest/gtest.h>

#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/StoredResourcePath.h"
#include "tests/Runtime/Serialize/Persistent/PersistentTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// One row of the table: the file that holds the object (empty for an object of no file), the path
// the object stores, and the full path expected from the two. The first field labels the row in a
// failure message.
struct StoredPathCase
{
    const char* what;
    const char* holder;
    const char* stored;
    const char* resolved; // nullptr: refused
};

// What counts is where a path ends up, not whether it contains a climb. From /app/Data/level0,
// "a/../level0.resS" goes one step in and one out and is accepted, while "a/../../x" goes one in
// and two out and is refused. For the holder archive:/CAB-1/CAB-1 the folder is archive:/CAB-1, so
// a full archive path is accepted below that folder and refused when it names archive:/CAB-2.
TEST(StoredResourcePath, APathIsConfinedToTheFolderOfTheFileThatNamesIt)
{
    const StoredPathCase cases[] = {
        {"a plain name beside a level", "/app/Data/level0", "sharedassets0.resource",
         "/app/Data/sharedassets0.resource"},
        {"a name in a sub-folder", "/app/Data/level0", "./sub/level0.resS", "/app/Data/sub/level0.resS"},
        {"a climb that stays inside", "/app/Data/level0", "a/../level0.resS", "/app/Data/level0.resS"},
        {"an object of no file, in the data folder", "", "sharedassets0.resource", "/app/Data/sharedassets0.resource"},
        {"a name inside an archive, by its full path", "archive:/CAB-1/CAB-1", "archive:/CAB-1/CAB-1.resS",
         "archive:/CAB-1/CAB-1.resS"},
        {"a plain name inside an archive", "archive:/CAB-1/CAB-1", "CAB-1.resS", "archive:/CAB-1/CAB-1.resS"},
        {"a name at the top of an archive", "archive:/level0", "archive:/level0.resS", "archive:/level0.resS"},
        {"a plain name at the top of an archive", "archive:/level0", "level0.resS", "archive:/level0.resS"},
        {"an absolute path", "/app/Data/level0", "/etc/passwd", nullptr},
        {"an absolute path of an object of no file", "", "/tmp/x.resource", nullptr},
        {"a home-relative path", "/app/Data/level0", "~/x.resource", nullptr},
        {"a climb out", "/app/Data/level0", "../x", nullptr},
        {"a climb out after a step in", "/app/Data/level0", "a/../../x", nullptr},
        {"a climb out of the data folder", "", "../Documents/x", nullptr},
        {"no file named", "/app/Data/level0", "./", nullptr},
        {"another archive", "archive:/CAB-1/CAB-1", "archive:/CAB-2/CAB-2.resS", nullptr},
        {"another archive through a climb", "archive:/CAB-1/CAB-1", "archive:/CAB-1/../CAB-2/x", nullptr},
        {"a plain climb out of an archive", "archive:/CAB-1/CAB-1", "../CAB-2/x", nullptr},
        {"a climb out of the top of an archive", "archive:/level0", "../level0.resS", nullptr},
        {"an absolute path named inside an archive", "archive:/CAB-1/CAB-1", "/etc/passwd", nullptr},
        {"an archive path named by a file on disk", "/app/Data/level0", "archive:/CAB-1/CAB-1.resS", nullptr},
    };
    for (const StoredPathCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Filled beforehand, so a refused row also proves that the output is emptied and does not
        // keep an old value.
        EngineString resolved = "stale";
        EngineString reason;
        // The third argument is the data folder, which takes the place of the holder's folder when
        // the holder is empty.
        const bool accepted = ResolveStoredResourcePath(c.stored, c.holder, "/app/Data", resolved, reason);
        EXPECT_EQ(accepted, c.resolved != nullptr);
        if (c.resolved != nullptr)
        {
            EXPECT_EQ(resolved, c.resolved);
            EXPECT_TRUE(reason.empty()) << reason.c_str();
        }
        else
        {
            EXPECT_TRUE(resolved.empty()) << resolved.c_str();
            EXPECT_FALSE(reason.empty());
        }
    }
}

TEST_F(PersistentFilesTest, AnObjectsResourceFileIsLookedForBesideItsFileAndARefusalIsReported)
{
    const std::string level = PathOf("level0");
    // The test writes no level0 file. Asking for the ID of local ID 7 is enough to tie that ID to
    // the path, and the resource path is worked out from this without loading the object.
    const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(level.c_str(), 7);
    LogCapture log;
    EXPECT_EQ(ResolveObjectResourcePath(id, "level0.resS"), PathOf("level0.resS").c_str());
    // Checked between the two calls, so the one message counted at the end must come from the
    // refused path.
    EXPECT_EQ(log.Count("is not read"), 0u);
    // A refusal reaches the caller as an empty path; the reason goes to the log.
    EXPECT_TRUE(ResolveObjectResourcePath(id, "../level0.resS").empty());
    EXPECT_EQ(log.Count("The resource file \"../level0.resS\" is not read: it climbs out of the folder of the file "
                        "that names it."),
              1u);
}
}
