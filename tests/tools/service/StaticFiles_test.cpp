/*
 * Fetches packs, pages and videos from the service over HTTP and checks status, headers and bytes.
 * The pack tests take an unranged GET as the reference, then compare ranges with slices of it or
 * write it to a temporary file and walk it with minizip. Tests that need a media folder build one
 * under /tmp and call startService with options that point at it. The fault test changes the
 * service's state through its control paths, so the order of its steps matters.
 */
#include "tests/tools/service/ServiceTestSupport.h"

#include <minizip/unzip.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace velora::service::testing
{
namespace
{

class StaticFileTest : public ServiceTest
{
protected:
    // The body of a plain GET, used as the reference for the other checks. A wrong status is
    // recorded without ending the test, and no answer at all gives an empty string, so a caller
    // that does arithmetic on the size must check it first.
    std::string wholePack()
    {
        const auto result = get("/apps/gs61.zip");
        EXPECT_TRUE(result && result->status == 200);
        return result ? result->body : std::string();
    }
};

TEST_F(StaticFileTest, ArPackAnswersRanges)
{
    const std::string pack = wholePack();
    // The cases below subtract from the size and cut slices at fixed offsets; a tiny or empty pack
    // would make those numbers wrap or fall outside the file.
    ASSERT_GT(pack.size(), 1000u);
    const std::string n = std::to_string(pack.size());
    EXPECT_EQ(get("/apps/gs61.zip")->get_header_value("Accept-Ranges"), "bytes");

    // first and length name the slice of the pack expected as the body; they are not used for a
    // 416.
    struct Case
    {
        std::string range;
        int status;
        std::string contentRange;
        std::size_t first, length;
    };
    const std::size_t size = pack.size();
    const std::vector<Case> cases = {
        {"bytes=0-99", 206, "bytes 0-99/" + n, 0, 100},
        {"bytes=100-", 206, "bytes 100-" + std::to_string(size - 1) + "/" + n, 100, size - 100},
        {"bytes=-10", 206, "bytes " + std::to_string(size - 10) + "-" + std::to_string(size - 1) + "/" + n, size - 10,
         10},
        // An end past the file is cut at the last byte.
        {"bytes=5-" + std::to_string(size + 100), 206, "bytes 5-" + std::to_string(size - 1) + "/" + n, 5, size - 5},
        {"bytes=" + n + "-", 416, "bytes */" + n, 0, 0},
        // Several ranges are not served piecewise: the whole file instead.
        {"bytes=0-1,5-6", 200, "", 0, size},
    };
    for (const Case& c : cases)
    {
        const auto result = get("/apps/gs61.zip", {{"Range", c.range}});
        ASSERT_TRUE(result) << c.range;
        EXPECT_EQ(result->status, c.status) << c.range;
        // A missing header reads as an empty string, so the case with status 200 also checks that
        // no Content-Range is sent.
        EXPECT_EQ(result->get_header_value("Content-Range"), c.contentRange) << c.range;
        if (c.status != 416)
        {
            EXPECT_EQ(result->body, pack.substr(c.first, c.length)) << c.range;
        }
    }
}

TEST_F(StaticFileTest, ArPackHoldsTheFolderOfPictures)
{
    // The process id keeps test runs at the same time from writing to one file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("velora-gs61-" + std::to_string(::getpid()) + ".zip");
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // minizip opens it.
    std::ofstream(file, std::ios::binary) << wholePack();

    unzFile zip = unzOpen64(file.c_str());
    ASSERT_NE(zip, nullptr);
    std::vector<std::string> names;
    // The loop ends at the end of the list and on an error alike; the comparison of names after it
    // catches a walk that stopped early.
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip))
    {
        char name[256];
        unz_file_info64 info;
        ASSERT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        names.emplace_back(name);
        // An entry whose name ends in a slash is a folder and has no bytes to check.
        if (names.back().back() == '/')
            continue;
        ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        std::string bytes(info.uncompressed_size, '\0');
        // The entry has to be read to its end, or the close below has no complete CRC to compare.
        EXPECT_EQ(unzReadCurrentFile(zip, bytes.data(), static_cast<unsigned>(bytes.size())),
                  static_cast<int>(bytes.size()));
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK); // checks the CRC
        EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF") << name;
    }
    unzClose(zip);
    std::filesystem::remove(file);
    // Comparing vectors fixes the order of the entries too, and fails on an extra one.
    EXPECT_EQ(names, (std::vector<std::string>{"gs6/", "gs6/target-01.jpg", "gs6/target-02.jpg", "gs6/target-03.jpg",
                                               "gs6/target-04.jpg"}));
}

TEST_F(StaticFileTest, ArPackCarriesTheTargetVideosOfTheMediaFolder)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/velora-service-arpack-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder(pattern);
    std::filesystem::create_directories(folder / "arpack");
    const std::string video = "\x00\x00\x00\x18"
                              "ftypmp42" +
                              std::string(3000, 'm');
    // Written before the service starts, so the test does not depend on when the folder is read.
    std::ofstream(folder / "arpack" / "target-01.mp4", std::ios::binary) << video;
    ServiceOptions options = defaultOptions();
    options.mediaDir = folder;
    startService(options);

    // The copy of the pack lies in the same temporary folder, so the one remove_all below clears
    // it as well.
    const std::filesystem::path file = folder / "gs61.zip";
    std::ofstream(file, std::ios::binary) << wholePack();
    unzFile zip = unzOpen64(file.c_str());
    ASSERT_NE(zip, nullptr);
    std::vector<std::string> names;
    std::string packed;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip))
    {
        char name[256];
        unz_file_info64 info;
        ASSERT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        names.emplace_back(name);
        // Each name is collected, but only the video is unpacked. If it is absent, packed stays
        // empty and the last check fails too.
        if (names.back() != "gs6/target-01.mp4")
            continue;
        ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        packed.assign(info.uncompressed_size, '\0');
        EXPECT_EQ(unzReadCurrentFile(zip, packed.data(), static_cast<unsigned>(packed.size())),
                  static_cast<int>(packed.size()));
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK);
    }
    unzClose(zip);
    std::filesystem::remove_all(folder);
    // The video comes after the four pictures and replaces none of them.
    EXPECT_EQ(names, (std::vector<std::string>{"gs6/", "gs6/target-01.jpg", "gs6/target-02.jpg", "gs6/target-03.jpg",
                                               "gs6/target-04.jpg", "gs6/target-01.mp4"}));
    // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of bytes.
    EXPECT_TRUE(packed == video) << "the media folder's file, byte for byte";
}

TEST_F(StaticFileTest, SharePageLinksToThisService)
{
    const auto page = get("/apps/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // rfind with position 0 tests for a prefix, so a charset after the type is accepted.
    EXPECT_EQ(page->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    EXPECT_NE(page->body.find(service_->root() + "images/"), std::string::npos);
    // A "{root}" left in the page would be a placeholder the service did not fill in.
    EXPECT_EQ(page->body.find("{root}"), std::string::npos);
}

TEST_F(StaticFileTest, WebPageItemsPagesLinkOnAndTheOldAddressMoves)
{
    for (const char* name : {"item", "second", "third"})
    {
        const auto page = get(std::string("/pages/") + name + ".html");
        ASSERT_TRUE(page) << name;
        EXPECT_EQ(page->status, 200) << name;
        EXPECT_EQ(page->body.find("{root}"), std::string::npos) << name;
    }
    const auto item = get("/pages/item.html");
    EXPECT_NE(item->body.find(service_->root() + "pages/second.html"), std::string::npos);
    EXPECT_NE(item->body.find(service_->root() + "images/video-1006.jpg"), std::string::npos);
    const auto moved = get("/pages/moved.html");
    ASSERT_TRUE(moved);
    // The redirect itself is checked, so get must hand back the 302 and not follow it.
    EXPECT_EQ(moved->status, 302);
    EXPECT_EQ(moved->get_header_value("Location"), service_->root() + "pages/third.html");
    EXPECT_EQ(get("/pages/other.html")->status, 404);
}

TEST_F(StaticFileTest, MediaFolderServesItsVideosWithRangesAndNothingOutsideIt)
{
    char pattern[] = "/tmp/velora-service-media-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder(pattern);
    // Only inner becomes the media folder; secret.mp4 lies one level above it as the file that
    // must stay out of reach.
    std::filesystem::create_directory(folder / "inner");
    {
        std::ofstream(folder / "inner" / "clip.mp4") << std::string(1000, 'v');
    }
    {
        std::ofstream(folder / "secret.mp4") << "outside";
    }
    ServiceOptions options = defaultOptions();
    options.mediaDir = folder / "inner";
    startService(options);

    const auto whole = get("/media/clip.mp4");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body.size(), 1000u);
    EXPECT_EQ(whole->get_header_value("Content-Type"), "video/mp4");
    // Both ends of a range count, so 10-19 is ten bytes.
    const auto part = get("/media/clip.mp4", {{"Range", "bytes=10-19"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, std::string(10, 'v'));
    // Only names of letters, digits, '_' and '-': nothing climbs out of the folder.
    for (const char* path : {"/media/missing.mp4", "/media/../secret.mp4", "/media/..%2Fsecret.mp4",
                             "/media/%2E%2E/secret.mp4", "/media/inner/clip.mp4"})
    {
        const auto answer = get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
        // "outside" is the content of secret.mp4, so this catches the file leaking into the body
        // of an error answer as well.
        EXPECT_EQ(answer->body.find("outside"), std::string::npos) << path;
    }
    std::filesystem::remove_all(folder);
}

// A static file can be cut short (the head still promises the whole body)
// or fail, until the fault is cleared; ranges are cut the same way.
TEST_F(StaticFileTest, FileFaultsCutOrFailATransfer)
{
    // Taken before the fault is set, while the pack still arrives whole.
    const std::string pack = wholePack();
    ASSERT_TRUE(control("/_control/file-fault", {{"path", "apps/gs61.zip"}, {"kind", "cut"}, {"bytes", "100"}}));
    // A content receiver hands over bytes as they arrive, so body keeps what came before the drop
    // even when Get itself ends in an error.
    httplib::Client raw("127.0.0.1", service_->port());
    std::string body;
    const auto cut = raw.Get("/apps/gs61.zip",
                             [&](const char* data, std::size_t n)
                             {
                                 body.append(data, n);
                                 return true;
                             });
    EXPECT_FALSE(cut && cut->status == 200 && body.size() == pack.size()); // the connection dropped
    // What did arrive must be an unchanged start of the pack. Fewer than 100 bytes are accepted,
    // since the drop may overtake some of them.
    EXPECT_EQ(body, pack.substr(0, body.size()));
    EXPECT_LE(body.size(), 100u);

    struct Case
    {
        Params form;
        int status;
    };
    // The order counts: status-500 takes the place of the cut set above, and none then clears it,
    // so the pack is served again.
    const std::vector<Case> cases = {
        {{{"path", "apps/gs61.zip"}, {"kind", "status-500"}}, 500},
        {{{"path", "apps/gs61.zip"}, {"kind", "none"}}, 200},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(control("/_control/file-fault", c.form));
        const auto answer = get("/apps/gs61.zip");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
    }
    // An unknown kind, an empty path and a negative byte count must each be refused with 400.
    for (const Params& refused :
         {Params{{"path", "apps/gs61.zip"}, {"kind", "slow"}}, Params{{"path", ""}, {"kind", "cut"}, {"bytes", "1"}},
          Params{{"path", "apps/gs61.zip"}, {"kind", "cut"}, {"bytes", "-4"}}})
    {
        const auto answer = control("/_control/file-fault", refused);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400);
    }
    // The fault was cleared above, so it is set once more to give the reset something to undo.
    ASSERT_TRUE(control("/_control/file-fault", {{"path", "apps/gs61.zip"}, {"kind", "status-500"}}));
    ASSERT_TRUE(control("/_control/reset"));
    EXPECT_EQ(get("/apps/gs61.zip")->status, 200);
}

} // namespace
} // namespace velora::service::testing
