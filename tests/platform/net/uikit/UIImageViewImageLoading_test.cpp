// Image views and buttons loading their images from a loopback server: the
// placeholder first, the image when it comes, and a reused view showing
// only the image of its latest address.
#include "platform/net/uikit/UIImageViewImageLoading.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

#include "../NetTestSupport.h"

#include <gtest/gtest.h>

using namespace nettest;

namespace {

// One flat colour is enough because the tests tell images apart by size: 2x3 for the small one,
// 5x4 for the large one and 1x1 for the placeholder.
std::shared_ptr<UIImage> solidImage(int width, int height, std::uint32_t argb) {
    return std::make_shared<UIImage>(width, height,
                                     std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), argb));
}

// A failed encoding becomes an empty string, so a test that depends on the bytes has to check that
// they are not empty.
std::string pngOf(const std::shared_ptr<UIImage>& image) {
    auto bytes = UIImagePNGRepresentation(image);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Member order matters. The server's handlers use the gate and the two PNG strings, which are
// declared before it and so destroyed after it. The cache is released before the folder it writes
// to.
class ImageViewLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        cache = std::make_shared<ImageCache>(folder / "default");
        setImageLoaderForViews(std::make_shared<ImageLoader>(cache, std::make_shared<ImageDownloader>()));
    }
    // The gate opens first so that a handler still blocked in gate.wait() can return before the
    // server is destroyed. The main queue is drained after the loader is taken away, while the
    // fixture's members still exist.
    void TearDown() override {
        gate.open();
        setImageLoaderForViews(nullptr);
        drainMainQueue();
        // The cache writes on a queue of its own: what it still holds is
        // written before the folder goes.
        cache->getDiskCount();
    }

    Gate gate;
    const std::string small = pngOf(solidImage(2, 3, 0xFFFF0000));
    const std::string large = pngOf(solidImage(5, 4, 0xFF00FF00));
    LoopbackServer server{[this](httplib::Server& s) {
        s.Get("/small.png", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(small, "image/png");
        });
        // The response is held until the gate opens, which lets a test finish another request
        // while this one is still under way.
        s.Get("/held.png", [this](const httplib::Request&, httplib::Response& response) {
            gate.wait();
            response.set_content(large, "image/png");
        });
    }};
    TemporaryFolder folder;
    std::shared_ptr<ImageCache> cache;
    std::shared_ptr<UIImage> placeholder = solidImage(1, 1, 0xFF0000FF);
};

TEST_F(ImageViewLoadingTest, ShowsThePlaceholderFirstThenTheDownloadedImageThenAtOnceFromMemory) {
    ASSERT_FALSE(small.empty());
    auto view = std::make_shared<UIImageView>();
    bool completed = false;
    setImageWithURLPlaceholderImage(
        view, server.url("/small.png"), placeholder, 0,
        [&](std::shared_ptr<UIImage> image, const std::optional<HTTPError>& error, ImageCacheType, const std::string&) {
            completed = true;
            EXPECT_FALSE(error);
            // The completion runs after the view has been given the image, so both must be the
            // same object.
            EXPECT_EQ(image, view->image());
        });
    // The main loop has not run since the call, so the placeholder must be set within the call
    // itself.
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_TRUE(runMainLoopUntil([&] { return completed; }));
    ASSERT_NE(view->image(), nullptr);
    EXPECT_EQ(view->image()->pixelWidth(), 2);
    EXPECT_EQ(view->image()->pixelHeight(), 3);

    auto another = std::make_shared<UIImageView>();
    setImageWithURLPlaceholderImage(another, server.url("/small.png"), placeholder);
    // Again no main loop runs between call and check. An image fetched or decoded later would
    // leave the placeholder here, and one decoded anew would be a different pointer.
    EXPECT_EQ(another->image(), view->image());  // the same decoded image, from memory
}

TEST_F(ImageViewLoadingTest, AReusedViewShowsOnlyItsLatestAddress) {
    auto view = std::make_shared<UIImageView>();
    setImageWithURLPlaceholderImage(view, server.url("/held.png"), placeholder);
    bool done = false;
    // The second request goes to the same view while the first is still held at the gate.
    setImageWithURLPlaceholderImage(view, server.url("/small.png"), placeholder, 0,
                                    [&](auto, auto&, ImageCacheType, auto&) { done = true; });
    ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
    // The gate opens only once the small image is in place, so the older address answers last and
    // would overwrite the view if its result were still applied.
    gate.open();
    // Let the held download finish into the cache; the view must not change.
    auto other = std::make_shared<UIImageView>();
    bool otherDone = false;
    // Completion for a second view on the held address shows that the large image has arrived.
    // Draining the queue then runs what is still pending for the first view before its width is
    // checked.
    setImageWithURLPlaceholderImage(other, server.url("/held.png"), nullptr, 0,
                                    [&](auto, auto&, ImageCacheType, auto&) { otherDone = true; });
    ASSERT_TRUE(runMainLoopUntil([&] { return otherDone; }));
    drainMainQueue();
    ASSERT_NE(view->image(), nullptr);
    ASSERT_NE(other->image(), nullptr);
    EXPECT_EQ(view->image()->pixelWidth(), 2);
    EXPECT_EQ(other->image()->pixelWidth(), 5);
}

TEST_F(ImageViewLoadingTest, AButtonGetsTheImageOfItsStateAndAViewThatIsGoneIsLeftAlone) {
    auto button = std::make_shared<UIButton>();
    bool done = false;
    setImageWithURLForStatePlaceholderImage(button, server.url("/small.png"), UIControlStateSelected, placeholder, 0,
                                            [&](auto, auto&, ImageCacheType, auto&) { done = true; });
    // Only the selected state is asked for here, and its placeholder must be there before the main
    // loop runs.
    EXPECT_EQ(button->imageForState(UIControlStateSelected), placeholder);
    ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
    ASSERT_NE(button->imageForState(UIControlStateSelected), nullptr);
    EXPECT_EQ(button->imageForState(UIControlStateSelected)->pixelHeight(), 3);

    auto gone = std::make_shared<UIImageView>();
    bool called = false;
    setImageWithURLPlaceholderImage(gone, server.url("/held.png"), placeholder, 0,
                                    [&](auto, auto&, ImageCacheType, auto&) { called = true; });
    // This drops the test's only reference to the view while its download is still held.
    gone.reset();
    gate.open();
    // The witness waits for the same address. Without it, `called` might be false merely because
    // the download had not ended yet.
    auto witness = std::make_shared<UIImageView>();
    bool witnessed = false;
    setImageWithURLPlaceholderImage(witness, server.url("/held.png"), nullptr, 0,
                                    [&](auto, auto&, ImageCacheType, auto&) { witnessed = true; });
    ASSERT_TRUE(runMainLoopUntil([&] { return witnessed; }));
    drainMainQueue();
    EXPECT_FALSE(called);
}

}  // namespace
