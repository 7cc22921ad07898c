/*
 * Drives downloaded zip packs from a local web service through the download manager and the
 * picture button, then looks at what reached the disk, the notifications, the photo album and the
 * toasts. Test packs are built by writeZip and put in the file the service hands out, so a later
 * attempt gets a different pack at the same address. The fixtures inherit a fresh sandbox and a
 * virtual clock, and attempts are awaited by polling a condition. Two tests stand apart and need
 * no service: one for entry names, one for the archived form of a download record.
 */
#include "tests/app/download/DownloadTestSupport.h"

#include "app/download/ZipArchive.h"
#include "app/download/ZipLoadManager.h"
#include "app/service/Utils.h"
#include "platform/uikit/DeviceServicesPhotoAlbum.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <minizip/zip.h>
#include <sys/stat.h>

namespace downloadtest {
namespace {

struct Entry {
    // A name ending in a slash makes a folder entry. It must not be empty, because writeZip looks
    // at its last character.
    std::string name;
    // For a link these bytes are the target path, as Unix zips store it.
    std::string bytes;
    bool link = false;
};

// A zip of the entries, written with minizip; made by Unix so that a link's
// mode shows in its external attributes.
bool writeZip(const std::string& path, const std::vector<Entry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        const unsigned mode = e.link ? (S_IFLNK | 0777) : (e.name.back() == '/' ? (S_IFDIR | 0755) : (S_IFREG | 0644));
        // The Unix mode belongs in the upper 16 bits of the external attributes; a plain file's
        // 0100644 becomes 0100644 << 16.
        info.external_fa = static_cast<uLong>(mode) << 16;
        // Once a step has failed, the short circuit skips later opens and writes, and the result
        // stays false.
        ok = ok && zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                           nullptr, 0, 3 << 8, 0, 0) == ZIP_OK;
        ok = ok && (e.bytes.empty() ||
                    zipWriteInFileInZip(zip, e.bytes.data(), static_cast<unsigned>(e.bytes.size())) == ZIP_OK);
        // The close stands before "&& ok" so that it runs even after a failed write.
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    // Same order here: zipClose must run in every case, since it releases the handle opened above.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

TEST(ZipEntryNames, OnlyNamesInsideTheFolderPass) {
    // Each pair is an entry name and the first path component expected back; an empty string means
    // refused. So "a/b/c.txt" gives "a", while "gs6/.." is refused although it would only lead
    // back to the unpack folder itself.
    const std::pair<const char*, const char*> cases[] = {
        {"gs6/", "gs6"},     {"gs6/a.jpg", "gs6"}, {"top.jpg", "top.jpg"},
        {"a/b/c.txt", "a"},  {"../evil", ""},      {"gs6/../../x", ""},
        {"/etc/passwd", ""}, {"a\\..\\b", ""},     {"C:/x", ""},
        {"a//b", ""},        {"./a", ""},          {"", ""},
        {"gs6/..", ""},
    };
    for (const auto& [name, top] : cases) EXPECT_EQ(ZipArchive::checkedEntryName(name), top) << name;
}

// The pack from the service unzips into Documents/DownVRZip.app. A pack
// that names a path outside, holds a link or is cut short is refused, the
// old pack stays whole, nothing lands outside, and the item is not finished.
TEST_F(DownloadTest, ArPackUnzipsAndABadPackNeverReplacesTheGoodOne) {
    // The service is given this path once, so the test changes the pack by overwriting this file.
    const std::string served = folder / "served.zip";
    ASSERT_TRUE(writeZip(served, {{"gs6/", ""}, {"gs6/a.jpg", "first"}, {"gs6/b.txt", "keep"}}));
    startService(served);
    auto manager = DownloadManager::sharedDownloadManager();
    const std::string pack = Sandbox::documentsPath() + "/DownVRZip.app/gs6";
    // Waits for either outcome: the given number of finishes, or any "pause" report. True
    // therefore does not mean success, and callers check the counts themselves. Both counts run
    // over everything in posted, so a leftover report would end the wait at once.
    const auto download = [&](std::size_t finishes) {
        auto model = item(kARResourceVideoCode, service->root() + "apps/gs61.zip");
        manager->downLoadNewVideo(model);
        return waitUntil([&] {
            return count(kDownloadFinishNotification) == finishes ||
                   count(kDownloadTaskStatusChangeNotification, "pause") > 0;
        });
    };
    ASSERT_TRUE(download(1));
    ASSERT_EQ(count(kDownloadFinishNotification), 1u);
    EXPECT_EQ(readWholeFile(pack + "/a.jpg"), "first");
    EXPECT_TRUE(manager->model_array_list().empty());  // the pack is never listed
    EXPECT_TRUE(Utils::loadDataFrom("downloadFinish").containsKey(kARResourceVideoCode));

    const std::string cut = folder / "cut.zip";
    ASSERT_TRUE(writeZip(cut, {{"gs6/a.jpg", std::string(20000, 'x')}}));
    const std::string whole = readWholeFile(cut);
    // The end record of a zip without a comment is 22 bytes, so cutting 30 removes it and the last
    // 8 bytes of the directory before it.
    writeWholeFile(cut, whole.substr(0, whole.size() - 30));  // its directory gone
    const std::string crc = folder / "crc.zip";
    ASSERT_TRUE(writeZip(crc, {{"gs6/a.jpg", std::string(5000, 'y')}}));
    std::string flipped = readWholeFile(crc);
    flipped[flipped.find("gs6/a.jpg") + 9 + 40] ^= 0x55;  // a byte of the compressed data
    writeWholeFile(crc, flipped);
    // Each of these starts with a valid gs6/a.jpg holding "second". Code that wrote entries out
    // while still checking them would already have replaced "first" when it met the bad one.
    const std::vector<std::pair<std::string, std::vector<Entry>>> bad = {
        {"dot-dot", {{"gs6/a.jpg", "second"}, {"../evil.txt", "outside"}}},
        {"deep", {{"gs6/a.jpg", "second"}, {"gs6/../../evil.txt", "outside"}}},
        {"absolute", {{"gs6/a.jpg", "second"}, {"/tmp/velora-evil.txt", "outside"}}},
        {"link", {{"gs6/a.jpg", "second"}, {"gs6/up", "../..", true}}},
    };
    std::vector<std::string> packs;
    for (const auto& [label, entries] : bad) {
        packs.push_back(folder / (label + ".zip"));
        ASSERT_TRUE(writeZip(packs.back(), entries)) << label;
    }
    packs.push_back(cut);
    packs.push_back(crc);
    std::vector<HTTPError> errors;
    manager->setDownLoadBlock([&](const HTTPError& e) { errors.push_back(e); });
    for (const std::string& badPack : packs) {
        std::filesystem::copy_file(badPack, served, std::filesystem::copy_options::overwrite_existing);
        // Without this, the finish of the good pack or the pause of the previous bad one would
        // satisfy the wait before the new attempt had ended.
        posted.clear();
        ASSERT_TRUE(download(1)) << badPack;
        EXPECT_EQ(count(kDownloadFinishNotification), 0u) << badPack;
        EXPECT_EQ(count(kDownloadTaskStatusChangeNotification, "pause", kARResourceVideoCode), 1u) << badPack;
        EXPECT_EQ(readWholeFile(pack + "/a.jpg"), "first") << badPack;
        // Only the first pack holds b.txt, so its presence shows that the old folder was neither
        // emptied nor swapped.
        EXPECT_EQ(readWholeFile(pack + "/b.txt"), "keep") << badPack;
        EXPECT_FALSE(std::filesystem::exists(pack + "/up")) << badPack;
        // Seen from DownVRZip.app, both "../evil.txt" and "gs6/../../evil.txt" lead to
        // Documents/evil.txt. The next check covers one level higher.
        EXPECT_FALSE(std::filesystem::exists(Sandbox::documentsPath() + "/evil.txt")) << badPack;
        EXPECT_FALSE(std::filesystem::exists(Sandbox::rootPath() + "/evil.txt")) << badPack;
        EXPECT_FALSE(std::filesystem::exists("/tmp/velora-evil.txt")) << badPack;
        // The refused zip is not kept, so the screens do not take it for a pack.
        EXPECT_FALSE(std::filesystem::exists(Sandbox::cachesPath() + "/downLoad/gs61.zip")) << badPack;
    }
    // One error per refused pack: four from the table plus the two damaged files make six.
    EXPECT_EQ(errors.size(), packs.size());

    // A good pack afterwards replaces the old one.
    ASSERT_TRUE(writeZip(served, {{"gs6/a.jpg", "third"}}));
    // The last refusal left a "pause" in posted, which would end the next wait immediately.
    posted.clear();
    ASSERT_TRUE(download(1));
    EXPECT_EQ(readWholeFile(pack + "/a.jpg"), "third");
}

TEST(DownloadModelArchive, KeepsTenFieldsAbsentOnesIncludedAndCopiesAreIndependent) {
    DownloadModel model;
    model.setVideoName("星");
    model.setVideoUrl("http://h/a.mp4");
    model.setVideocode("12");
    model.setTotal("250.0");
    model.setStartTime("1700000000");
    model.setWwanDown("yes");
    // The model goes through real archive bytes and back, not just through the encoded Value, so a
    // field lost in either direction shows up.
    const Value encoded = NSKeyedArchiver::encodeObject(model);
    const auto back = NSKeyedUnarchiver::decodeObjectOfClass<DownloadModel>(
        NSKeyedUnarchiver::unarchiveObjectWithData(*NSKeyedArchiver::archivedDataWithRootObject(encoded)));
    ASSERT_TRUE(back);
    // Compares set and unset fields alike: a field never set must come back absent, not as an
    // empty text.
    for (int i = 0; i < DownloadModel::kFieldCount; ++i) {
        const auto field = static_cast<DownloadModel::Field>(i);
        EXPECT_EQ(back->field(field), model.field(field)) << DownloadModel::kKeys[i];
    }
    EXPECT_FALSE(back->has(DownloadModel::speed_));
    auto copy = back->copy();
    copy->setWwanDown("no");
    EXPECT_EQ(back->wwanDown(), "yes");
    EXPECT_NE(copy.get(), back.get());
}

// Adds a phone screen and a visible window to the download fixture. The base is set up first and
// torn down last, so the window exists only while the base's clock and sandbox do.
class PictureButtonTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        // The screen kind has to be chosen before the window takes its bounds from it; the
        // button's expected frame depends on it too.
        UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
        window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window = nullptr;
        UIApplication::resetSharedApplication();
        DownloadTest::TearDown();
    }
    std::vector<std::string> toasts() const { return ProgressHUD::shownTexts(); }
    // One whole tap: the button must refuse touches as soon as downloadVR returns and accept them
    // again when the work ends. A timeout leaves only this helper, and the calling test goes on
    // with its own checks.
    void tapAndWait(const std::shared_ptr<DownLoadVRButton>& button) {
        button->downloadVR();
        EXPECT_FALSE(button->isUserInteractionEnabled());
        ASSERT_TRUE(waitUntil([&] { return button->isUserInteractionEnabled(); }));
        clock->settle();
    }
    std::shared_ptr<UIWindow> window;
};

// A small real JPEG. Empty if the encoding fails, which callers can check before building a pack
// from it.
std::string jpegBytes() {
    const auto bytes = UIImageJPEGRepresentation(UIImage::imageWithColor(UIColor::redColor(), {8, 8}), 0.9);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The picture pack: fetched while its zip is missing, even past a folder a
// failed attempt left; only the pictures at the top saved; the toast only
// once every save succeeded.
TEST_F(PictureButtonTest, FetchesUnzipsAndSavesTopLevelPictures) {
    const std::string served = folder / "pictures.zip";
    const std::string jpeg = jpegBytes();
    ASSERT_FALSE(jpeg.empty());
    // The same picture lies at the top and inside gs6, so a count of one saved image shows that
    // the inner one was left out.
    ASSERT_TRUE(writeZip(served, {{"top.jpg", jpeg}, {"gs6/", ""}, {"gs6/inner.jpg", jpeg}}));
    startService(served);
    auto button = DownLoadVRButton::initWithFrame(CGRectZero);
    // The zero frame passed in is not used. On a 375 by 667 screen the button sits at x = 375 - 58
    // = 317 and y = 333.5 + 64 = 397.5.
    EXPECT_EQ(button->frame(), CGRectMake(375 - 58, 667 * 0.5 + 64, 58, 58));
    EXPECT_DOUBLE_EQ(button->alpha(), 0.5);

    fileFault("apps/gs61.zip", "status-500");
    tapAndWait(button);
    EXPECT_TRUE(toasts().empty());  // nothing fetched, nothing saved
    EXPECT_TRUE(std::filesystem::is_directory(Sandbox::documentsPath() + "/DownVRImgZip.app"));

    fileFault("apps/gs61.zip", "none");
    tapAndWait(button);
    EXPECT_TRUE(std::filesystem::exists(DownLoadVRButton::packFilePath("gs6/inner.jpg")));
    EXPECT_EQ(PhotoAlbum::savedImagePaths().size(), 1u);
    EXPECT_EQ(toasts(), std::vector<std::string>{"已保存到相册"});

    // A second tap saves again without fetching; a denied album shows no toast.
    fileFault("apps/gs61.zip", "status-500");
    // The service now answers 500, so a second saved picture can only come from the pack already
    // on disk.
    tapAndWait(button);
    EXPECT_EQ(PhotoAlbum::savedImagePaths().size(), 2u);
    EXPECT_EQ(toasts().size(), 2u);
    PhotoAlbum::setAccessDenied(true);
    tapAndWait(button);
    // The denial is a static setting that the fixture's TearDown does not clear, so it is undone
    // here before later tests run.
    PhotoAlbum::setAccessDenied(false);
    EXPECT_EQ(toasts().size(), 2u);
}

// A pack that came whole over the wire but is no zip (a page in its place)
// is not kept: the next tap fetches it again and saves its pictures.
TEST_F(PictureButtonTest, APackThatIsNoZipIsFetchedAgainNextTime) {
    const std::string served = folder / "pictures.zip";
    // The transfer itself succeeds with this body; only the unzip step can find out that it is no
    // pack.
    writeWholeFile(served, "<html>not a zip</html>");
    startService(served);
    auto button = DownLoadVRButton::initWithFrame(CGRectZero);
    tapAndWait(button);
    EXPECT_TRUE(toasts().empty());
    // The button fetches only while this file is missing, so leaving it behind would block the
    // retry below.
    EXPECT_FALSE(std::filesystem::exists(DownLoadVRButton::packFilePath("gs6.zip")));

    const std::string jpeg = jpegBytes();
    ASSERT_TRUE(writeZip(served, {{"top.jpg", jpeg}}));
    tapAndWait(button);
    EXPECT_EQ(PhotoAlbum::savedImagePaths().size(), 1u);
    EXPECT_EQ(toasts(), std::vector<std::string>{"已保存到相册"});
}

}  // namespace
}  // namespace downloadtest
