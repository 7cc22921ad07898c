// The image loader over its memory and disk caches and the coalescing
// downloader, against a loopback server that counts its hits.
#include "platform/net/ImageLoader.h"

#include "platform/foundation/Crypto.h"

#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using namespace nettest;

namespace {

// Only the first eight bytes are those of a PNG file; a pattern fills the rest. That is enough
// here, as the tests compare bytes and do not draw anything.
const std::string kImageBytes = "\x89PNG\r\n\x1a\n" + patternedBytes(2000);

// Collects what one load reports. Partial images are only counted, so image, error and from
// describe the final call.
struct Loaded {
    int calls = 0, partials = 0;
    std::shared_ptr<const CachedImage> image;
    std::optional<HTTPError> error;
    ImageCacheType from = ImageCacheType::none;
    bool finished = false;
    // The closure points at this object, which has to outlive the load.
    ImageLoader::Completed handler() {
        return [this](std::shared_ptr<const CachedImage> i, const std::optional<HTTPError>& e, ImageCacheType f,
                      bool done, const std::string&) {
            ++calls;
            if (!done) {
                ++partials;
                return;
            }
            image = std::move(i);
            error = e;
            from = f;
            finished = true;
        };
    }
    // Gives an empty string when there is no image or it is not an EncodedImage, so a comparison
    // with the expected bytes fails instead of reading through a null pointer.
    std::string bytes() const {
        auto encoded = std::dynamic_pointer_cast<const EncodedImage>(image);
        return encoded ? std::string(encoded->bytes().begin(), encoded->bytes().end()) : "";
    }
};

// The order of the members matters. The gate and the counter come before the server, whose
// handlers use them, and the folder before the cache that writes into it; destruction runs the
// other way round.
class ImageCacheTest : public ::testing::Test {
protected:
    // The decoder is a setting outside the fixture, so it is reset on both sides of a test: one
    // test's decoder must not reach the next, and bytes() relies on images being left encoded.
    void SetUp() override { setImageDecoder(nullptr); }
    void TearDown() override { setImageDecoder(nullptr); }

    // Every wait also lets the server's handlers go once the test is over.
    Gate gate;
    std::atomic<int> hits{0};
    LoopbackServer server{[this](httplib::Server& s) {
        s.Get("/photo.png", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            response.set_content(kImageBytes, "image/png");
        });
        s.Get("/held.png", [this](const httplib::Request&, httplib::Response& response) {
            // Counted before the wait, so that a test can see the request arrive while its reply
            // is held.
            ++hits;
            gate.wait();
            response.set_content(kImageBytes, "image/png");
        });
        // Half the image, then the rest once the gate opens.
        s.Get("/progressive.png", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            // httplib calls this again and again with the number of bytes written so far. With
            // 2008 bytes, offset 0 sends 1004, offset 1004 waits for the gate and sends the other
            // 1004, and offset 2008 ends the reply. Returning true keeps the transfer going.
            response.set_chunked_content_provider("image/png", [this](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    sink.write(kImageBytes.data(), kImageBytes.size() / 2);
                } else if (offset < kImageBytes.size()) {
                    gate.wait();
                    sink.write(kImageBytes.data() + offset, kImageBytes.size() - offset);
                } else {
                    sink.done();
                }
                return true;
            });
        });
        s.Get("/missing.png", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            response.status = 404;
        });
    }};
    TemporaryFolder folder;
    std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>(folder / "default");
    ImageLoader loader{cache, std::make_shared<ImageDownloader>()};

    // The cache writes on a queue of its own: what it still holds is written
    // before the folder goes.
    ~ImageCacheTest() override {
        // Opened before the members are destroyed, as a test that stopped early may have left a
        // handler waiting.
        gate.open();
        // The number is dropped; the call is made because it waits for the cache's queue.
        cache->getDiskCount();
    }
};

// Follows one address through the places an image can come from. The hit counter proves that the
// memory and disk answers did not go to the server.
TEST_F(ImageCacheTest, ServesFromMemoryThenFromDiskAfterAMemoryClearAndDownloadsAgainAfterAClear) {
    const std::string url = server.url("/photo.png");

    Loaded network;
    loader.loadImageWithURL(url, 0, nullptr, network.handler());
    ASSERT_TRUE(runMainLoopUntil([&] { return network.finished; }));
    ASSERT_FALSE(network.error) << network.error->description();
    EXPECT_EQ(network.from, ImageCacheType::none);
    // Compared inside EXPECT_TRUE, so that a failure does not print two thousand raw bytes.
    EXPECT_TRUE(network.bytes() == kImageBytes);
    // The disk store holds the bytes as downloaded, named by the address's MD5.
    EXPECT_EQ(cache->getDiskCount(), 1u);
    EXPECT_EQ(cache->getSize(), kImageBytes.size());
    // The / binds tighter than the +, so the hash is appended to a path that already ends in a
    // slash.
    EXPECT_EQ(cache->cachePathForKey(url), folder / "default/" + Crypto::md5Hex(url));
    EXPECT_TRUE(readFile(cache->cachePathForKey(url)) == kImageBytes);

    // In memory: answered before the call returns.
    Loaded memory;
    loader.loadImageWithURL(url, 0, nullptr, memory.handler());
    EXPECT_TRUE(memory.finished);
    EXPECT_EQ(memory.from, ImageCacheType::memory);

    cache->clearMemory();
    Loaded disk;
    loader.loadImageWithURL(url, 0, nullptr, disk.handler());
    // Reading the disk is not done within the call: the answer comes over the main queue, which
    // has not run yet.
    EXPECT_FALSE(disk.finished);
    ASSERT_TRUE(runMainLoopUntil([&] { return disk.finished; }));
    EXPECT_EQ(disk.from, ImageCacheType::disk);
    EXPECT_TRUE(disk.bytes() == kImageBytes);
    EXPECT_EQ(hits.load(), 1);

    bool cleared = false;
    // Both have to go: an image left in memory would answer the next load without a download.
    cache->clearMemory();
    cache->clearDisk([&] { cleared = true; });
    ASSERT_TRUE(runMainLoopUntil([&] { return cleared; }));
    EXPECT_EQ(cache->getDiskCount(), 0u);
    EXPECT_EQ(cache->getSize(), 0u);
    Loaded again;
    loader.loadImageWithURL(url, 0, nullptr, again.handler());
    ASSERT_TRUE(runMainLoopUntil([&] { return again.finished; }));
    EXPECT_EQ(again.from, ImageCacheType::none);
    EXPECT_EQ(hits.load(), 2);
}

// Three loads ask for one address while the server holds the reply. One of them is withdrawn
// midway, which must not take the shared download away from the other two.
TEST_F(ImageCacheTest, ConcurrentLoadsOfOneAddressShareOneDownload) {
    const std::string url = server.url("/held.png");
    Loaded first, second, withdrawn;
    loader.loadImageWithURL(url, 0, nullptr, first.handler());
    loader.loadImageWithURL(url, ImageLoadLowPriority, nullptr, second.handler());
    auto operation = loader.loadImageWithURL(url, 0, nullptr, withdrawn.handler());
    // The download is known to be running before one load is cancelled.
    ASSERT_TRUE(runMainLoopUntil([&] { return hits.load() == 1; }));
    operation->cancel();
    gate.open();
    ASSERT_TRUE(runMainLoopUntil([&] { return first.finished && second.finished; }));
    drainMainQueue();
    EXPECT_EQ(hits.load(), 1);
    // Compares pointers: both loads receive the very same image object, not equal copies.
    EXPECT_EQ(first.image, second.image);
    EXPECT_TRUE(first.bytes() == kImageBytes);
    // The count includes partial and failed calls, so zero means the cancelled load heard nothing
    // at all.
    EXPECT_EQ(withdrawn.calls, 0);
}

TEST_F(ImageCacheTest, ProgressiveLoadsDeliverPartialImagesBeforeTheFinalOne) {
    // Any prefix of at least 8 bytes "decodes".
    setImageDecoder([](const Value::Bytes& bytes, bool) -> std::shared_ptr<const CachedImage> {
        return bytes.size() >= 8 ? std::make_shared<EncodedImage>(bytes) : nullptr;
    });
    Loaded loaded;
    std::int64_t lastProgress = 0;
    loader.loadImageWithURL(
        server.url("/progressive.png"), ImageLoadProgressiveDownload,
        [&](std::int64_t received, std::int64_t) { lastProgress = received; }, loaded.handler());
    // The server has sent only half the image and waits at the gate, so a partial image must come
    // from that half.
    ASSERT_TRUE(runMainLoopUntil([&] { return loaded.partials > 0; }));
    EXPECT_FALSE(loaded.finished);
    gate.open();
    ASSERT_TRUE(runMainLoopUntil([&] { return loaded.finished; }));
    EXPECT_TRUE(loaded.bytes() == kImageBytes);
    // The progress value is a running total, so the last one equals the whole size, not the size
    // of the last piece.
    EXPECT_EQ(lastProgress, static_cast<std::int64_t>(kImageBytes.size()));
}

TEST_F(ImageCacheTest, AFailedDownloadReportsItsErrorAndCachesNothing) {
    Loaded loaded;
    loader.loadImageWithURL(server.url("/missing.png"), 0, nullptr, loaded.handler());
    ASSERT_TRUE(runMainLoopUntil([&] { return loaded.finished; }));
    // The error is optional and is read through on the next line, so the test has to stop here if
    // there is none.
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(loaded.error->statusCode, 404);
    EXPECT_EQ(loaded.image, nullptr);
    EXPECT_EQ(cache->getDiskCount(), 0u);
    // An empty address also ends in the completion handler, so a caller is not left waiting for an
    // answer.
    Loaded empty;
    loader.loadImageWithURL("", 0, nullptr, empty.handler());
    ASSERT_TRUE(runMainLoopUntil([&] { return empty.finished; }));
    EXPECT_EQ(empty.error->code, NSURLErrorBadURL);
}

// Two files are stored alike and one is then given an older date, so age is the only thing that
// sets them apart. The addresses serve as keys; nothing is fetched.
TEST_F(ImageCacheTest, CleaningTheDiskRemovesOnlyFilesPastTheAgeLimit) {
    const Value::Bytes bytes(kImageBytes.begin(), kImageBytes.end());
    int stored = 0;
    cache->storeImage(nullptr, bytes, "http://a/old.png", true, [&] { ++stored; });
    cache->storeImage(nullptr, bytes, "http://a/new.png", true, [&] { ++stored; });
    // The files must be on disk before the date of one can be changed.
    ASSERT_TRUE(runMainLoopUntil([&] { return stored == 2; }));
    // Taken from the file system's own clock, since last_write_time expects its time points and
    // that clock may count from another start than the system clock.
    const auto eightDaysAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 8);
    std::filesystem::last_write_time(cache->cachePathForKey("http://a/old.png"), eightDaysAgo);

    bool cleaned = false;
    cache->cleanDisk([&] { cleaned = true; });
    ASSERT_TRUE(runMainLoopUntil([&] { return cleaned; }));
    EXPECT_FALSE(std::filesystem::exists(cache->cachePathForKey("http://a/old.png")));
    EXPECT_TRUE(std::filesystem::exists(cache->cachePathForKey("http://a/new.png")));
    EXPECT_EQ(cache->getDiskCount(), 1u);
}

namespace {

// Files of this process cannot grow beyond a few bytes while it lives, as
// on a full disk: writes past the limit fail (with EFBIG instead of ENOSPC).
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        // By default this signal ends the process on a write past the limit. Ignored, the write
        // fails with an error the code under test can see.
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // Starts from the present limits and lowers only the soft one. The hard limit stays, so
        // the destructor can raise the soft one again without special rights.
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

}  // namespace

// A small file is only written when the stream closes: an unchecked close
// renamed an empty or cut-short file over the good image. A large one fails
// while it is written and left its part file behind.
TEST_F(ImageCacheTest, AStoreThatFailsOnAFullDiskKeepsTheCachedImageAndLeavesNoPartFile) {
    const std::string key = "http://a/photo.png";
    const std::string path = cache->cachePathForKey(key);
    int stored = 0;
    cache->storeImage(nullptr, Value::Bytes(kImageBytes.begin(), kImageBytes.end()), key, true, [&] { ++stored; });
    ASSERT_TRUE(runMainLoopUntil([&] { return stored == 1; }));
    ASSERT_TRUE(readFile(path) == kImageBytes);

    struct Case {
        const char* name;
        std::size_t size;
        rlim_t limit;
    };
    // The small case has 600 bytes against a limit of 100, the large one 262144 against 65536, so
    // both exceed it, but at different moments of writing.
    for (const Case& entry : {Case{"small", 600, 100}, Case{"large", 256 * 1024, 64 * 1024}}) {
        SCOPED_TRACE(entry.name);
        const std::string other = patternedBytes(entry.size);
        bool done = false;
        {
            // The limit holds for the whole process, so it is confined to the store and lifted
            // before the checks.
            FullDisk full(entry.limit);
            cache->storeImage(nullptr, Value::Bytes(other.begin(), other.end()), key, true, [&] { done = true; });
            // The completion is called for a failed store too, so it says that the attempt is
            // over, not that the image was written.
            ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
        }
        EXPECT_TRUE(readFile(path) == kImageBytes) << "the good image stays";
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
        EXPECT_EQ(cache->getDiskCount(), 1u);
    }
}

// An image costs as many units as it has bytes, so the sums can be followed by hand against the
// limit of 10.
TEST(ImageMemoryCache, DropsTheLeastRecentlyUsedPastItsLimitsAndNeverKeepsAnOversizedImage) {
    auto image = [](std::size_t size) { return std::make_shared<EncodedImage>(Value::Bytes(size, 1)); };
    ImageMemoryCache memory;
    memory.setTotalCostLimit(10);
    memory.setObjectForKey(image(4), "a");
    memory.setObjectForKey(image(4), "b");
    ASSERT_NE(memory.objectForKey("a"), nullptr);  // "a" is now the most recent
    // The total would be 12, over the limit of 10, so the entry unused for longest goes. That is
    // "b", since "a" was just read, and 8 remain.
    memory.setObjectForKey(image(4), "c");
    EXPECT_EQ(memory.objectForKey("b"), nullptr);
    EXPECT_NE(memory.objectForKey("a"), nullptr);
    EXPECT_NE(memory.objectForKey("c"), nullptr);
    EXPECT_EQ(memory.totalCost(), 8u);
    // At 11 it could not fit even into an empty cache. It is turned away without pushing out "a"
    // and "c", as the count of 2 shows.
    memory.setObjectForKey(image(11), "huge");
    EXPECT_EQ(memory.objectForKey("huge"), nullptr);
    EXPECT_EQ(memory.count(), 2u);
    // Lowering the limit drops entries at once. "c" stays because the checks above read "a" first
    // and "c" after it; swapping those two lines would change which one survives.
    memory.setCountLimit(1);
    EXPECT_EQ(memory.count(), 1u);
    EXPECT_NE(memory.objectForKey("c"), nullptr);
}

}  // namespace
