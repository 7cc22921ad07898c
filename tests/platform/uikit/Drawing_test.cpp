// Drawing a window into a PNG: backgrounds, rounded clipping, borders,
// images by content mode, a Chinese label in the CJK font, hidden and
// half-transparent views. The file is read back and its pixels checked.
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/Drawing.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        NSBundle::setMainBundlePath(dir);
        UIImage::clearNamedImageCache();
        UIApplication::resetSharedApplication();
        UIScreen::setMainScreenKind(UIScreenKind::iPhone4);
    }
    void TearDown() override {
        UIApplication::resetSharedApplication();
        UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
        NSBundle::setMainBundlePath("");
        UIImage::clearNamedImageCache();
    }
    TemporaryFolder folder{"velora-uikit-drawing"};
    const std::string dir = folder.path();
};

bool near(UIImagePixel p, int r, int g, int b, int tolerance = 8) {
    return std::abs(p.red - r) <= tolerance && std::abs(p.green - g) <= tolerance && std::abs(p.blue - b) <= tolerance;
}

TEST_F(DrawingTest, AWindowIsWrittenAsAPNGWithItsViewsImagesAndTexts) {
    // The bundle image: 40 x 40 green, written by the test itself.
    auto green = std::make_shared<UIImage>(40, 40, std::vector<std::uint32_t>(1600, 0xFF00C000u));
    auto png = UIImagePNGRepresentation(green);
    ASSERT_TRUE(png && writeDataToFile(*png, dir + "/leaf.png", false));

    auto window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setBackgroundColor(UIColor::whiteColor());
    auto card = std::make_shared<UIView>(CGRectMake(10, 10, 100, 100));
    card->setBackgroundColor(UIColor::redColor());
    card->layer()->setCornerRadius(20);
    card->setClipsToBounds(true);
    // A child sticking out of the card is clipped away.
    auto overflow = std::make_shared<UIView>(CGRectMake(80, 80, 100, 100));
    overflow->setBackgroundColor(UIColor::blackColor());
    card->addSubview(overflow);
    auto image = std::make_shared<UIImageView>(CGRectMake(150, 10, 80, 40));
    image->setImage(UIImage::imageNamed("leaf"));
    image->setContentMode(UIViewContentModeScaleAspectFit);
    auto framed = std::make_shared<UIView>(CGRectMake(250, 10, 60, 60));
    framed->layer()->setBorderWidth(4);
    framed->layer()->setBorderColor(UIColor::blueColor()->CGColor());
    auto label = std::make_shared<UILabel>(CGRectMake(10, 200, 300, 60));
    label->setBackgroundColor(UIColor::yellowColor());
    label->setFont(UIFont::systemFontOfSize(40));
    label->setTextColor(UIColor::blackColor());
    label->setText("你好世界");
    auto hidden = std::make_shared<UIView>(CGRectMake(10, 300, 100, 100));
    hidden->setBackgroundColor(UIColor::blackColor());
    hidden->setHidden(true);
    auto faint = std::make_shared<UIView>(CGRectMake(150, 300, 100, 100));
    faint->setBackgroundColor(UIColor::blueColor());
    faint->setAlpha(0.5);
    for (auto& v : std::vector<std::shared_ptr<UIView>>{card, image, framed, label, hidden, faint})
        window->addSubview(v);
    window->makeKeyAndVisible();

    std::string path = dir + "/screen.png";
    std::string error;
    ASSERT_TRUE(snapshotWindowToPNG(window, path, &error)) << error;
    auto shot = UIImage::imageWithContentsOfFile(path);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->pixelWidth(), 640);  // 320 points at 2x
    ASSERT_EQ(shot->pixelHeight(), 960);
    auto at = [&](double x, double y) { return shot->pixelAt(int(x * 2), int(y * 2)); };

    EXPECT_TRUE(near(at(60, 60), 255, 0, 0));           // the card
    EXPECT_TRUE(near(at(12, 12), 255, 255, 255));       // its rounded corner
    EXPECT_TRUE(near(at(100, 100), 0, 0, 0));           // the child inside the card
    EXPECT_TRUE(near(at(150, 150), 255, 255, 255));     // the child's part outside it
    EXPECT_TRUE(near(at(190, 30), 0, 192, 0));          // the image, fitted in the middle
    EXPECT_TRUE(near(at(155, 30), 255, 255, 255));      // beside it
    EXPECT_TRUE(near(at(251, 40), 0, 0, 255));          // the border
    EXPECT_TRUE(near(at(280, 40), 255, 255, 255));      // inside the border
    EXPECT_TRUE(near(at(12, 202), 255, 255, 0));        // the label's background
    EXPECT_TRUE(near(at(60, 350), 255, 255, 255));      // the hidden view
    EXPECT_TRUE(near(at(200, 350), 127, 127, 255, 3));  // blue at half alpha on white

    // The Chinese text: dark pixels in the text's band, none outside it.
    int dark = 0, strayDark = 0;
    for (int y = 200 * 2; y < 260 * 2; ++y)
        for (int x = 10 * 2; x < 310 * 2; ++x) {
            auto p = shot->pixelAt(x, y);
            if (p.red < 80 && p.green < 80) (x < 180 * 2 ? dark : strayDark)++;
        }
    EXPECT_GT(dark, 2000);    // four glyphs of 40 points
    EXPECT_EQ(strayDark, 0);  // 160 points of text end before x = 170
}

TEST_F(DrawingTest, SnapshotsOfViewsAndErrors) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
    view->setBackgroundColor(UIColor::greenColor());
    auto image = snapshotViewToImage(view, 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelAt(5, 5), (UIImagePixel{0, 255, 0, 255}));
    EXPECT_EQ(snapshotViewToImage(std::make_shared<UIView>(), 1), nullptr);

    std::string error;
    EXPECT_FALSE(snapshotWindowToPNG(nullptr, dir + "/x.png", &error));
    EXPECT_FALSE(error.empty());
    auto window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    EXPECT_FALSE(snapshotWindowToPNG(window, dir + "/no/such/folder/x.png", &error));
}

// A view's plain sublayers and its subviews' layers are one list, drawn in
// its order: a rule added after a field lies over the field, one inserted
// at the bottom lies under it, and moving the field moves its layer too.
TEST_F(DrawingTest, SublayersAndSubviewsDrawInTheirOneOrder) {
    auto row = std::make_shared<UIView>(CGRectMake(0, 0, 20, 10));
    auto field = std::make_shared<UIView>(CGRectMake(0, 0, 20, 10));
    field->setBackgroundColor(UIColor::whiteColor());
    row->addSubview(field);
    auto rule = CALayer::layer();
    rule->setFrame(CGRectMake(0, 9, 10, 1));
    rule->setBackgroundColor(UIColor::redColor());
    row->layer()->addSublayer(rule);
    auto under = CALayer::layer();
    under->setFrame(CGRectMake(10, 0, 10, 10));
    under->setBackgroundColor(UIColor::blueColor());
    row->layer()->insertSublayerAtIndex(under, 0);
    ASSERT_EQ(row->layer()->sublayers().size(), 3u);
    EXPECT_EQ(row->layer()->sublayers()[1], field->layer());
    EXPECT_EQ(row->layer()->sublayers()[1]->superlayer(), row->layer());

    const UIImagePixel red{255, 0, 0, 255}, white{255, 255, 255, 255}, blue{0, 0, 255, 255};
    auto image = snapshotViewToImage(row, 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelAt(5, 9), red);     // the rule over the field
    EXPECT_EQ(image->pixelAt(15, 5), white);  // the field over the bottom layer

    row->bringSubviewToFront(field);
    EXPECT_EQ(snapshotViewToImage(row, 1)->pixelAt(5, 9), white);
    row->sendSubviewToBack(field);
    EXPECT_EQ(snapshotViewToImage(row, 1)->pixelAt(15, 5), blue);
    field->removeFromSuperview();
    EXPECT_EQ(row->layer()->sublayers().size(), 2u);
    EXPECT_EQ(field->layer()->superlayer(), nullptr);
}

}  // namespace
