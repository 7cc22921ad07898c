#include "platform/foundation/NSNotificationCenter.h"

#include <atomic>

// One registration. removed is read without the lock by a post that took
// the entry before it was removed.
struct NSNotificationCenter::Entry {
    std::string name;
    const void* object;
    const void* observer;  // nullptr for block registrations
    Block block;
    std::atomic<bool> removed{false};
};

class NSNotificationCenter::Observation {
public:
    explicit Observation(std::weak_ptr<Entry> entry) : entry(std::move(entry)) {}
    std::weak_ptr<Entry> entry;
};

const std::shared_ptr<NSNotificationCenter>& NSNotificationCenter::defaultCenter() {
    static const auto center = std::make_shared<NSNotificationCenter>();
    return center;
}

NSNotificationCenter::ObserverToken NSNotificationCenter::addObserverForName(std::string_view name, const void* object,
                                                                             Block block) {
    auto entry = std::make_shared<Entry>();
    entry->name = std::string(name);
    entry->object = object;
    entry->observer = nullptr;
    entry->block = std::move(block);
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
    }
    return std::make_shared<Observation>(entry);
}

void NSNotificationCenter::addObserver(const void* observer, Block callback, std::string_view name,
                                       const void* object) {
    auto entry = std::make_shared<Entry>();
    entry->name = std::string(name);
    entry->object = object;
    entry->observer = observer;
    entry->block = std::move(callback);
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

template <typename Predicate>
void NSNotificationCenter::removeWhere(Predicate matches) {
    // Blocks die outside the lock: what they captured may remove observers
    // in its destructor.
    std::vector<std::shared_ptr<Entry>> removed;
    std::lock_guard lock(mutex_);
    auto kept = entries_.begin();
    for (auto& entry : entries_) {
        if (matches(*entry)) {
            entry->removed.store(true, std::memory_order_release);
            removed.push_back(std::move(entry));
        } else {
            *kept++ = std::move(entry);
        }
    }
    entries_.erase(kept, entries_.end());
}

void NSNotificationCenter::removeObserver(const ObserverToken& token) {
    if (!token) return;
    const std::shared_ptr<Entry> target = token->entry.lock();
    if (!target) return;
    removeWhere([&](const Entry& entry) { return &entry == target.get(); });
}

void NSNotificationCenter::removeObserver(const void* observer) {
    if (observer == nullptr) return;
    removeWhere([&](const Entry& entry) { return entry.observer == observer; });
}

void NSNotificationCenter::removeObserver(const void* observer, std::string_view name, const void* object) {
    if (observer == nullptr) return;
    removeWhere([&](const Entry& entry) {
        return entry.observer == observer && (name.empty() || entry.name == name) &&
               (object == nullptr || entry.object == object);
    });
}

std::vector<std::shared_ptr<NSNotificationCenter::Entry>>
NSNotificationCenter::takeMatching(const NSNotification& notification) {
    std::vector<std::shared_ptr<Entry>> matching;
    const void* poster = notification.object.get();
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
        if (!entry->name.empty() && entry->name != notification.name) continue;
        if (entry->object != nullptr && entry->object != poster) continue;
        matching.push_back(entry);
    }
    return matching;
}

void NSNotificationCenter::postNotification(const NSNotification& notification) {
    for (const auto& entry : takeMatching(notification)) {
        if (entry->removed.load(std::memory_order_acquire)) continue;
        if (entry->block) entry->block(notification);
    }
}

void NSNotificationCenter::postNotificationName(std::string_view name, std::shared_ptr<const void> object,
                                                Value userInfo) {
    postNotification(NSNotification{std::string(name), std::move(object), std::move(userInfo)});
}

void NSNotificationCenter::postNotificationName(std::string_view name, const void* object, Value userInfo) {
    // Shares no ownership: only the identity travels.
    std::shared_ptr<const void> identity(std::shared_ptr<const void>(), object);
    postNotificationName(name, std::move(identity), std::move(userInfo));
}
