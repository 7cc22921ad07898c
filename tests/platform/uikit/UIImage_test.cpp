// Images: named lookup in the bundle by screen scale and extension, broken
// data, PNG and JPEG round trips, colour images and image contexts.
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/DrawingContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageContext.h"
#include "platform/uikit/UIScreen.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A solid image of w x h pixels.
std::shared_ptr<UIImage> solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Pixels are 32-bit ARGB with alpha in the top byte, fixed here at 255, then red, green and
    // blue. A call with r, g, b of 1, 2, 3 packs to 0xFF010203.
    std::uint32_t p = 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
    return std::make_shared<UIImage>(w, h, std::vector<std::uint32_t>(std::size_t(w) * h, p));
}

// Makes a temporary folder the main bundle, so a lookup by name can find just the files a test has
// written there. Bundle path, named-image cache, screen kind and log sink are shared by the whole
// process, so TearDown puts them back for whatever runs next.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so an empty path can't turn dir
        // + "/" + name into a write at the root of the disk.
        ASSERT_FALSE(dir.empty());
        NSBundle::setMainBundlePath(dir);
        // The cache goes by name, so an image of the same name found in an earlier bundle could
        // otherwise answer for this one.
        UIImage::clearNamedImageCache();
    }
    void TearDown() override {
        NSBundle::setMainBundlePath("");
        UIImage::clearNamedImageCache();
        UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
        // A test's sink may hold a reference to a vector local to the test body, which is gone by
        // the time TearDown runs. The empty sink takes its place before later code logs.
        setDebugLogSink({});
    }
    // Writes a PNG of our own making into the bundle; its width tells files apart.
    void writePNG(const std::string& name, int width) {
        // The ASSERTs return from this helper alone; the failure is recorded and the calling test
        // goes on.
        auto png = UIImagePNGRepresentation(solid(width, 2, 200, 10, 10));
        ASSERT_TRUE(png.has_value());
        ASSERT_TRUE(writeDataToFile(*png, dir + "/" + name, false));
    }
    // Must stay above dir: members are initialised in the order of their declaration, and dir
    // reads its path from folder.
    TemporaryFolder folder{"velora-uikit-images"};
    const std::string dir = folder.path();
};

TEST_F(ImageTest, NamedImagesPreferTheScreensScaleThenOthersThenPlain) {
    writePNG("icon.png", 10);
    writePNG("icon@2x.png", 20);
    writePNG("icon@3x.png", 30);
    writePNG("only2x@2x.png", 20);
    writePNG("plain.png", 10);
    // There is no photo.png, so finding "photo" shows that the lookup goes on to other extensions.
    auto jpeg = UIImageJPEGRepresentation(solid(8, 8, 10, 200, 10), 0.9);
    ASSERT_TRUE(jpeg && writeDataToFile(*jpeg, dir + "/photo.jpg", false));

    struct Case {
        UIScreenKind screen;
        const char* name;
        int pixelWidth;  // 0: no image
        // The scale of the file that was found, not of the screen: only2x on the 3x iPhone6Plus
        // still reports 2.
        CGFloat scale;
    };
    const Case cases[] = {
        {UIScreenKind::iPhone6, "icon", 20, 2},
        {UIScreenKind::iPhone6Plus, "icon", 30, 3},
        {UIScreenKind::iPhone6Plus, "only2x", 20, 2},
        {UIScreenKind::iPhone6, "plain", 10, 1},
        {UIScreenKind::iPhone6, "icon.png", 20, 2},
        {UIScreenKind::iPhone6, "icon@3x.png", 30, 3},
        {UIScreenKind::iPhone6, "photo", 8, 1},
        {UIScreenKind::iPhone6, "missing", 0, 0},
        {UIScreenKind::iPhone6, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UIScreen::setMainScreenKind(c.screen);
        // The first two rows ask for "icon" on different screens; the 20-pixel image cached for
        // the first could otherwise be returned for the second.
        UIImage::clearNamedImageCache();
        auto image = UIImage::imageNamed(c.name);
        if (c.pixelWidth == 0) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), c.pixelWidth);
        EXPECT_EQ(image->scale(), c.scale);
        // The size is in points: 20 pixels at scale 2 and 30 pixels at scale 3 both come to 10.
        EXPECT_EQ(image->size().width, c.pixelWidth / c.scale);
    }
    // Cached by name: the same object again.
    EXPECT_EQ(UIImage::imageNamed("plain"), UIImage::imageNamed("plain"));
}

TEST_F(ImageTest, UndecodableDataGivesNoImageAndALoggedError) {
    std::vector<std::string> lines;
    setDebugLogSink([&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(writeDataToFile(std::string_view("not an image at all"), dir + "/broken.png", false));
    // A PNG cut short after its header.
    auto png = UIImagePNGRepresentation(solid(16, 16, 1, 2, 3));
    ASSERT_TRUE(png);
    // The signature and header chunk of a PNG take 8 + 25 = 33 bytes, so 40 keeps them whole and
    // breaks off early in the next chunk, before any pixel data.
    Value::Bytes cut(png->begin(), png->begin() + 40);
    ASSERT_TRUE(writeDataToFile(cut, dir + "/cut.png", false));
    Value::Bytes jpegHeaderOnly = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};

    EXPECT_EQ(UIImage::imageNamed("broken"), nullptr);
    EXPECT_EQ(UIImage::imageNamed("cut"), nullptr);
    EXPECT_EQ(UIImage::imageWithData(jpegHeaderOnly), nullptr);
    EXPECT_EQ(UIImage::imageWithData({}), nullptr);
    EXPECT_EQ(UIImage::imageWithContentsOfFile(dir + "/nothing-here.png"), nullptr);
    ASSERT_EQ(lines.size(), 4u);  // a missing file is no error of decoding
    EXPECT_NE(lines[0].find("broken.png"), std::string::npos);
    EXPECT_NE(lines[1].find("PNG"), std::string::npos);
    EXPECT_NE(lines[2].find("JPEG"), std::string::npos);
}

TEST_F(ImageTest, PNGAndJPEGRoundTrips) {
    // Four quadrants, one of them half transparent.
    const int w = 16, h = 16;
    std::vector<std::uint32_t> pixels(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool right = x >= w / 2, bottom = y >= h / 2;
            std::uint32_t p = !right && !bottom  ? 0xFFFF0000u
                              : right && !bottom ? 0xFF00FF00u
                              : !right           ? 0xFF0000FFu
                                                 : 0x80404040u;  // premultiplied grey at alpha 128
            // Rows lie one after another from the top, so the pixel at x 13, y 2 is at index 2 *
            // 16 + 13 = 45.
            pixels[y * w + x] = p;
        }
    auto image = std::make_shared<UIImage>(w, h, pixels, 2);

    auto png = UIImagePNGRepresentation(image);
    ASSERT_TRUE(png);
    // The scale is passed again so that 16 pixels come back as 8 points.
    auto back = UIImage::imageWithData(*png, 2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->size(), CGSizeMake(8, 8));
    // PNG stores colour that is not premultiplied, so the grey quadrant is converted twice: 64 at
    // alpha 128 is written as about 128, and 128 * 128 / 255 rounds back to 64.
    EXPECT_EQ(back->argbPixels(), pixels);  // lossless, alpha included

    auto jpeg = UIImageJPEGRepresentation(image, 0.95);
    ASSERT_TRUE(jpeg);
    auto decoded = UIImage::imageWithData(*jpeg);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->pixelWidth(), w);
    // JPEG is lossy, so each channel may be off by up to 23. It has no alpha channel, so alpha
    // must come back as exactly 255, and the half-transparent quadrant is not sampled.
    auto near = [](UIImagePixel p, int r, int g, int b) {
        return std::abs(p.red - r) < 24 && std::abs(p.green - g) < 24 && std::abs(p.blue - b) < 24 && p.alpha == 255;
    };
    EXPECT_TRUE(near(decoded->pixelAt(2, 2), 255, 0, 0));
    EXPECT_TRUE(near(decoded->pixelAt(13, 2), 0, 255, 0));
    EXPECT_TRUE(near(decoded->pixelAt(2, 13), 0, 0, 255));
    // Lower quality, smaller file.
    auto small = UIImageJPEGRepresentation(image, 0.1);
    ASSERT_TRUE(small);
    EXPECT_LT(small->size(), jpeg->size());
    EXPECT_FALSE(UIImagePNGRepresentation(nullptr));
}

TEST_F(ImageTest, ImageContextsDrawAndColourImagesFill) {
    auto red = UIImage::imageWithColor(UIColor::redColor());
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->size(), CGSizeMake(1, 1));
    EXPECT_EQ(red->pixelAt(0, 0), (UIImagePixel{255, 0, 0, 255}));

    // The canvas is 20 x 10 points at scale 2, so 40 x 20 pixels. Drawing takes points and pixelAt
    // takes pixels: blue fills pixel columns 0 to 19 and red 20 to 39, which puts x 5 in the blue
    // and x 35 in the red.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(20, 10), false, 2);
    CGContextRef c = UIGraphicsGetCurrentContext();
    ASSERT_NE(c, nullptr);
    CGContextSetFillColorWithColor(c, UIColor::blueColor()->CGColor());
    CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
    red->drawInRect(CGRectMake(10, 0, 10, 10));
    // The image has to be taken before the context ends, since afterwards there is no current
    // context to read from.
    auto drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->pixelWidth(), 40);
    EXPECT_EQ(drawn->scale(), 2);
    EXPECT_EQ(drawn->pixelAt(5, 5), (UIImagePixel{0, 0, 255, 255}));
    EXPECT_EQ(drawn->pixelAt(35, 15), (UIImagePixel{255, 0, 0, 255}));

    // A context without pixels is refused; nothing is current then.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(0, 10), false, 1);
    // A refused Begin leaves nothing to end, so no End call follows.
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);

    auto stretchable = red->resizableImageWithCapInsets(UIEdgeInsetsMake(1, 2, 3, 4));
    EXPECT_TRUE(stretchable->isResizable());
    EXPECT_EQ(stretchable->capInsets(), UIEdgeInsetsMake(1, 2, 3, 4));
    // Compares addresses, not values: an equal copy of the pixels would fail here.
    EXPECT_EQ(&stretchable->argbPixels(), &red->argbPixels());  // shares the pixels
}

}  // namespace
