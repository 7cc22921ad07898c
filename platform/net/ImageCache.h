// ImageCache: downloaded images kept in memory (bounded, ImageMemoryCache)
// and on disk, one file per address named by the MD5 of the address, in a
// folder of its own: Library/Caches/"default" for the shared cache, the
// folder whose size the settings screen shows and clears.
//
// Disk work runs on the cache's own serial queue, in the order asked;
// answers come back on the main queue. An entry that is in memory is
// answered at once, on the caller's thread.
#pragma once

#include "platform/dispatch/DispatchClock.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/net/CachedImage.h"
#include "platform/net/ImageMemoryCache.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum class ImageCacheType { none, disk, memory };

class ImageCache {
public:
    using Done = std::function<void()>;
    using QueryDone = std::function<void(std::shared_ptr<const CachedImage> image, ImageCacheType from)>;

    // A week, in seconds.
    static constexpr NSTimeInterval kDefaultMaxCacheAge = 60 * 60 * 24 * 7;

    // The shared cache in Library/Caches/"default" of the sandbox, wherever
    // the sandbox's root is when it is asked (tests move the root).
    static std::shared_ptr<ImageCache> sharedImageCache();
    static std::string defaultDiskCachePath();
    // An empty path is the sandbox's default, as for the shared cache.
    explicit ImageCache(std::string diskCachePath);

    std::string diskCachePath() const;
    // The file of a key, whether it exists or not.
    std::string cachePathForKey(const std::string& key) const;

    ImageMemoryCache& memoryCache() { return *memory_; }
    NSTimeInterval maxCacheAge() const { return maxCacheAge_; }
    void setMaxCacheAge(NSTimeInterval seconds) { maxCacheAge_ = seconds; }

    // Keeps the image in memory and, with toDisk, its bytes on disk (as they
    // came: the file is what was downloaded). done runs on the main queue
    // once the file is written.
    void storeImage(std::shared_ptr<const CachedImage> image, const Value::Bytes& data, const std::string& key,
                    bool toDisk = true, Done done = nullptr);
    std::shared_ptr<const CachedImage> imageFromMemoryCacheForKey(const std::string& key);
    // Memory first (done is called before this returns), then the disk file,
    // decoded and put in memory (done on the main queue; nullptr and none
    // when neither has it or the file is no image).
    void queryDiskCacheForKey(const std::string& key, QueryDone done);
    void removeImageForKey(const std::string& key, bool fromDisk = true, Done done = nullptr);

    void clearMemory() { memory_->removeAllObjects(); }
    // Removes every file of the disk store.
    void clearDisk(Done done = nullptr);
    // Removes the files older than maxCacheAge.
    void cleanDisk(Done done = nullptr);

    // Bytes and files of the disk store, after the disk work already asked
    // for. Not from a block of the cache's own queue.
    std::uint64_t getSize() const;
    std::size_t getDiskCount() const;

private:
    static void finishOnMain(Done done);

    std::string diskPath_;
    std::shared_ptr<ImageMemoryCache> memory_;
    NSTimeInterval maxCacheAge_ = kDefaultMaxCacheAge;
    dispatch_queue_t ioQueue_;
};
