// The C functions called as the scripts call them: UTF-16 in, malloc'd
// UTF-8 out, released with free.
#include "app/bridge/ScriptBridge.h"

#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/DeviceServicesPhotoAlbum.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// What the script side hands over: a caller-owned NUL-terminated copy.
std::unique_ptr<char16_t[]> scriptText(const std::u16string& text) {
    auto copy = std::make_unique<char16_t[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return copy;
}

// Read as the scripts do, then freed with free.
std::string takeResult(char* result) {
    if (!result) return "<null>";
    std::string text(result);
    std::free(result);
    return text;
}

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override { Sandbox::setRootPath(folder_.path()); }
    void TearDown() override {
        // A save goes to the album from a background queue: it must be done
        // before the sandbox goes, or it would make its folder again.
        clock_.settle();
        Sandbox::setRootPath("");
    }
    std::string packFolder() const { return Sandbox::documentsPath() + "/DownVRZip.app/gs6/"; }
    TemporaryFolder folder_{"velora-bridge"};
    VirtualClock clock_;
};

TEST_F(BridgeTest, ResourceUrlKeepsNamesUnescapedAndRoundTripsNonAscii) {
    struct Case {
        std::u16string name;
        std::string expected;
    };
    const Case cases[] = {
        {u"target.mp4", "target.mp4"},
        {u"my video.mp4", "my video.mp4"},
        {u"星光😀.jpg", "星光😀.jpg"},  // a surrogate pair passes through
        {u"scenes/a.png", "scenes/a.png"},
    };
    for (const auto& c : cases) {
        auto argument = scriptText(c.name);
        EXPECT_EQ(takeResult(GetArResourceFileUrl(argument.get())), "file://" + packFolder() + c.expected);
    }
}

TEST_F(BridgeTest, ResourceUrlRefusesNamesLeavingThePackFolder) {
    for (const std::u16string name : {u"../../Library/Preferences/x.plist", u"/etc/passwd", u"a/../../b", u".."}) {
        auto argument = scriptText(name);
        EXPECT_EQ(GetArResourceFileUrl(argument.get()), nullptr);
    }
    EXPECT_EQ(GetArResourceFileUrl(nullptr), nullptr);
}

TEST_F(BridgeTest, SaveImageAnswersWhetherThePictureWentToTheAlbum) {
    const std::string path = folder_.path() + "/shot.png";
    const auto png = UIImagePNGRepresentation(UIImage::imageWithColor(UIColor::redColor(), {4, 3}));
    ASSERT_TRUE(png.has_value());
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    auto picture = scriptText(std::u16string(path.begin(), path.end()));
    EXPECT_TRUE(SaveImageToAlbum(picture.get()));
    clock_.settle();
    EXPECT_EQ(PhotoAlbum::savedImagePaths().size(), 1u) << "the picture is in the album";
    const std::string notPicture = folder_.path() + "/notes.txt";
    std::ofstream(notPicture) << "not a picture";
    auto text = scriptText(std::u16string(notPicture.begin(), notPicture.end()));
    EXPECT_FALSE(SaveImageToAlbum(text.get()));
    EXPECT_FALSE(SaveImageToAlbum(nullptr));
}

TEST(Bridge, TrivialFunctions) {
    EXPECT_EQ(takeResult(ReturnEmptyString()), "");
    for (int32_t value : {0, -1, 42, INT32_MIN, INT32_MAX}) EXPECT_EQ(PassThroughInt(value), value);
}

TEST_F(BridgeTest, SaveImageOfMissingFileDoesNothing) {
    auto argument = scriptText(u"/nonexistent/shot.png");
    EXPECT_FALSE(SaveImageToAlbum(argument.get()));  // no image: no panel, no album entry, no crash
    EXPECT_FALSE(std::filesystem::exists(Sandbox::rootPath() + "/Media/DCIM"));
}

}  // namespace
