/*
 * Keeps images in a list ordered by use, with a map from key to list position, so lookup,
 * reordering and removal need no walk through the list. One mutex guards both together with the
 * cost sum; methods ending in Locked expect the caller to hold it, since the mutex is not
 * recursive.
 */
#include "platform/net/ImageMemoryCache.h"

void ImageMemoryCache::setTotalCostLimit(std::size_t cost) {
    std::lock_guard lock(mutex_);
    costLimit_ = cost;
    evictLocked();
}

void ImageMemoryCache::setCountLimit(std::size_t count) {
    std::lock_guard lock(mutex_);
    countLimit_ = count;
    evictLocked();
}

std::size_t ImageMemoryCache::totalCostLimit() const {
    std::lock_guard lock(mutex_);
    return costLimit_;
}

std::size_t ImageMemoryCache::countLimit() const {
    std::lock_guard lock(mutex_);
    return countLimit_;
}

std::shared_ptr<const CachedImage> ImageMemoryCache::objectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    // Splicing moves the node itself, so the iterator kept in the map stays valid.
    items_.splice(items_.begin(), items_, found->second);
    return found->second->image;
}

void ImageMemoryCache::setObjectForKey(std::shared_ptr<const CachedImage> image, const std::string& key) {
    if (!image) return;
    const std::size_t cost = image->memoryCost();
    std::lock_guard lock(mutex_);
    // The old entry goes before the size check, so an oversized replacement leaves the key empty
    // rather than holding the earlier image.
    if (auto found = index_.find(key); found != index_.end()) removeLocked(found->second);
    if (costLimit_ != 0 && cost > costLimit_) return;
    items_.push_front(Item{key, std::move(image), cost});
    index_[key] = items_.begin();
    cost_ += cost;
    evictLocked();
}

void ImageMemoryCache::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (auto found = index_.find(key); found != index_.end()) removeLocked(found->second);
}

void ImageMemoryCache::removeAllObjects() {
    std::list<Item> released;  // images die outside the lock
    std::lock_guard lock(mutex_);
    released.swap(items_);
    index_.clear();
    cost_ = 0;
}

std::size_t ImageMemoryCache::totalCost() const {
    std::lock_guard lock(mutex_);
    return cost_;
}

std::size_t ImageMemoryCache::count() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

void ImageMemoryCache::removeLocked(std::list<Item>::iterator item) {
    cost_ -= item->cost;
    // The key lives in the list node, so the map entry must go first.
    index_.erase(item->key);
    items_.erase(item);
}

void ImageMemoryCache::evictLocked() {
    // With a cost limit of 100 and costs 50, 40, 30 from the front, the 30 at the back goes and 90
    // stays.
    while (!items_.empty() &&
           ((costLimit_ != 0 && cost_ > costLimit_) || (countLimit_ != 0 && items_.size() > countLimit_)))
        removeLocked(std::prev(items_.end()));
}
