// ImageMemoryCache: the image cache's memory part, least recently used out
// first once the total cost or the count passes its limit. Safe from any
// thread.
#pragma once

#include "platform/net/CachedImage.h"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class ImageMemoryCache {
public:
    // Decoded images of a screenful of list cells, with room to scroll.
    static constexpr std::size_t kDefaultCostLimit = 64u << 20;

    // 0 means no limit.
    void setTotalCostLimit(std::size_t cost);
    void setCountLimit(std::size_t count);
    std::size_t totalCostLimit() const;
    std::size_t countLimit() const;

    // Marks it as the most recently used.
    std::shared_ptr<const CachedImage> objectForKey(const std::string& key);
    // An image bigger than the whole limit is not kept.
    void setObjectForKey(std::shared_ptr<const CachedImage> image, const std::string& key);
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();

    std::size_t totalCost() const;
    std::size_t count() const;

private:
    struct Item {
        std::string key;
        std::shared_ptr<const CachedImage> image;
        std::size_t cost;
    };
    void evictLocked();
    void removeLocked(std::list<Item>::iterator item);

    mutable std::mutex mutex_;
    std::list<Item> items_;  // most recently used first
    std::unordered_map<std::string, std::list<Item>::iterator> index_;
    std::size_t cost_ = 0;
    std::size_t costLimit_ = kDefaultCostLimit;
    std::size_t countLimit_ = 0;
};
