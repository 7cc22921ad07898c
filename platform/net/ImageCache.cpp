/*
 * Keeps images in a memory cache and their downloaded bytes in files; a lookup tries memory, then
 * disk, and puts a disk hit back in memory. File work goes through one serial queue, so a removal
 * asked for after a store runs once that store's write is over. The queued blocks carry copies of
 * the paths, the age limit and the memory cache's pointer instead of the cache object, so they can
 * outlive it. Disk errors are not reported: a failed read counts as a miss, and a failed write
 * still ends in done.
 */
#include "platform/net/ImageCache.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/Sandbox.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The part file lies in the same folder as its final name, so the rename stays within one file
// system. One left by a process that died while writing is counted, aged and cleared by the folder
// walks below like any other file.
constexpr const char* kPartialSuffix = ".part";

// Written beside its final name, then renamed: a reader never meets half a
// file. No fsync: a cache file lost in a power cut is only downloaded again.
// A small file reaches the disk only when the stream is closed, so the close
// is checked too (a full disk fails there); a write that failed anywhere
// leaves the cached file as it was and no part file behind.
bool writeCacheFile(const std::string& path, const Value::Bytes& data) {
    // Two writers of one path would share this name; the serial queue keeps one cache's writes
    // apart.
    const std::string partial = path + kPartialSuffix;
    bool written = false;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            out.close();
            written = !out.fail();
        }
    }
    std::error_code error;
    if (written) fs::rename(partial, path, error);
    if (!written || error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return false;
    }
    return true;
}

// Visits the regular files directly in the folder, not those in subfolders. A missing folder gives
// no visits and no exception. A file that cannot be examined is skipped without ending the walk,
// because increment() sets the error afresh before the loop tests it.
template <typename Visit>
void forEachFile(const std::string& folder, Visit visit) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->is_regular_file(error)) visit(*entry);
    }
}

}  // namespace

std::shared_ptr<ImageCache> ImageCache::sharedImageCache() {
    static const std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>(std::string());
    return cache;
}

std::string ImageCache::defaultDiskCachePath() { return Sandbox::cachesPath() + "/default"; }

ImageCache::ImageCache(std::string diskCachePath)
    : diskPath_(std::move(diskCachePath)), memory_(std::make_shared<ImageMemoryCache>()),
      ioQueue_(dispatch_queue_create("velora.imagecache", DISPATCH_QUEUE_SERIAL)) {}

std::string ImageCache::diskCachePath() const { return diskPath_.empty() ? defaultDiskCachePath() : diskPath_; }

// Hashing turns a key of any length, slashes included, into a flat file name of 32 hex digits.
std::string ImageCache::cachePathForKey(const std::string& key) const {
    return diskCachePath() + "/" + Crypto::md5Hex(key);
}

void ImageCache::finishOnMain(Done done) {
    if (done) dispatch_async(dispatch_get_main_queue(), std::move(done));
}

void ImageCache::storeImage(std::shared_ptr<const CachedImage> image, const Value::Bytes& data, const std::string& key,
                            bool toDisk, Done done) {
    if (key.empty()) {
        finishOnMain(std::move(done));
        return;
    }
    memory_->setObjectForKey(std::move(image), key);
    // Without bytes only memory changes; a file already stored under the key stays as it is.
    if (!toDisk || data.empty()) {
        finishOnMain(std::move(done));
        return;
    }
    // Both paths are worked out now, on the caller's thread, so a sandbox root moved later does
    // not redirect a write already asked for. The lambda is mutable so that done can be moved out
    // of it.
    dispatch_async(ioQueue_,
                   [folder = diskCachePath(), path = cachePathForKey(key), data, done = std::move(done)]() mutable {
                       std::error_code ignored;
                       fs::create_directories(folder, ignored);
                       writeCacheFile(path, data);
                       finishOnMain(std::move(done));
                   });
}

std::shared_ptr<const CachedImage> ImageCache::imageFromMemoryCacheForKey(const std::string& key) {
    return memory_->objectForKey(key);
}

void ImageCache::queryDiskCacheForKey(const std::string& key, QueryDone done) {
    if (key.empty()) {
        if (done) done(nullptr, ImageCacheType::none);
        return;
    }
    if (auto image = memory_->objectForKey(key)) {
        if (done) done(std::move(image), ImageCacheType::memory);
        return;
    }
    // The block holds the memory cache, not the cache: it may go first.
    dispatch_async(ioQueue_, [memory = memory_, path = cachePathForKey(key), key, done = std::move(done)] {
        std::shared_ptr<const CachedImage> image;
        if (auto data = dataWithContentsOfFile(path)) image = decodeImage(*data, false);
        // Done before the answer is queued, so a handler that asks for the same key again can be
        // answered from memory.
        if (image) memory->setObjectForKey(image, key);
        dispatch_async(dispatch_get_main_queue(), [image, done] {
            if (done) done(image, image ? ImageCacheType::disk : ImageCacheType::none);
        });
    });
}

void ImageCache::removeImageForKey(const std::string& key, bool fromDisk, Done done) {
    memory_->removeObjectForKey(key);
    if (!fromDisk) {
        finishOnMain(std::move(done));
        return;
    }
    dispatch_async(ioQueue_, [path = cachePathForKey(key), done = std::move(done)]() mutable {
        std::error_code ignored;
        fs::remove(path, ignored);
        finishOnMain(std::move(done));
    });
}

void ImageCache::clearDisk(Done done) {
    dispatch_async(ioQueue_, [folder = diskCachePath(), done = std::move(done)]() mutable {
        // The names are gathered first and removed after the walk, since it is unspecified whether
        // a directory iterator notices entries deleted while it runs.
        std::vector<fs::path> files;
        forEachFile(folder, [&](const fs::directory_entry& entry) { files.push_back(entry.path()); });
        std::error_code ignored;
        for (const auto& file : files) fs::remove(file, ignored);
        finishOnMain(std::move(done));
    });
}

void ImageCache::cleanDisk(Done done) {
    dispatch_async(ioQueue_, [folder = diskCachePath(), maxAge = maxCacheAge_, done = std::move(done)]() mutable {
        // The cutoff is taken when the block runs, but the age limit was copied when the call was
        // made. With the default of 604800 seconds, a file written eight days ago (691200 seconds)
        // goes, while one exactly at the cutoff stays. A file whose time cannot be read is kept.
        const auto oldest = fs::file_time_type::clock::now() - std::chrono::duration_cast<fs::file_time_type::duration>(
                                                                   std::chrono::duration<double>(maxAge));
        std::vector<fs::path> expired;
        forEachFile(folder, [&](const fs::directory_entry& entry) {
            std::error_code error;
            const auto written = entry.last_write_time(error);
            if (!error && written < oldest) expired.push_back(entry.path());
        });
        std::error_code ignored;
        for (const auto& file : expired) fs::remove(file, ignored);
        finishOnMain(std::move(done));
    });
}

std::uint64_t ImageCache::getSize() const {
    std::uint64_t size = 0;
    const std::string folder = diskCachePath();
    // Waits for its turn on the serial queue, which is why the block may use the locals by
    // reference; called from that queue it would wait for itself. A file whose size cannot be read
    // adds nothing here, yet getDiskCount() still counts it.
    dispatch_sync(ioQueue_, [&] {
        forEachFile(folder, [&](const fs::directory_entry& entry) {
            std::error_code error;
            const auto bytes = entry.file_size(error);
            if (!error) size += bytes;
        });
    });
    return size;
}

std::size_t ImageCache::getDiskCount() const {
    std::size_t count = 0;
    const std::string folder = diskCachePath();
    dispatch_sync(ioQueue_, [&] { forEachFile(folder, [&](const fs::directory_entry&) { ++count; }); });
    return count;
}
