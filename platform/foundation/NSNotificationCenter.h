// NSNotificationCenter: named notifications delivered synchronously, on the
// posting thread, to the observers registered for them.
//
// An observer matches a notification by name (an empty name matches every
// name) and by object (nullptr matches every poster). Observers are called
// in the order they were added. The list a post delivers to is taken when
// the post begins: an observer added during a post is not called by it, and
// one removed during a post is not called after its removal (a call that
// another thread had already begun is not waited for). Adding and removing
// are safe from any thread; nothing is locked while an observer runs, so
// observers may post, add and remove freely.
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct NSNotification {
    std::string name;
    // The poster: an identity to compare with, kept alive while the
    // notification is delivered. It may also carry a small value
    // (std::make_shared<const Value>(...)) where a poster sends one.
    std::shared_ptr<const void> object;
    Value userInfo;
};

class NSNotificationCenter {
public:
    using Block = std::function<void(const NSNotification&)>;
    // What addObserverForName answers; removeObserver(token) ends it.
    // Dropping the token does not: as on the device, the center keeps the
    // block until it is removed.
    class Observation;
    using ObserverToken = std::shared_ptr<Observation>;

    static const std::shared_ptr<NSNotificationCenter>& defaultCenter();

    // Block form.
    ObserverToken addObserverForName(std::string_view name, const void* object, Block block);
    // Target-action form: observer is the key removeObserver(observer) uses.
    void addObserver(const void* observer, Block callback, std::string_view name, const void* object);
    // The same with a method of an observer held weakly: once the observer
    // is gone the method is not called.
    template <typename T>
    void addObserver(const std::shared_ptr<T>& observer, void (T::*method)(const NSNotification&),
                     std::string_view name, const void* object) {
        std::weak_ptr<T> weak = observer;
        addObserver(
            static_cast<const void*>(observer.get()),
            [weak, method](const NSNotification& notification) {
                if (auto strong = weak.lock()) ((*strong).*method)(notification);
            },
            name, object);
    }

    void removeObserver(const ObserverToken& token);
    // Every registration of the observer.
    void removeObserver(const void* observer);
    // Only those for the name and object; an empty name or a nullptr object
    // stands for any.
    void removeObserver(const void* observer, std::string_view name, const void* object);

    void postNotification(const NSNotification& notification);
    void postNotificationName(std::string_view name, std::shared_ptr<const void> object = nullptr,
                              Value userInfo = Value());
    // A poster that is not held by a shared_ptr (or is nullptr).
    void postNotificationName(std::string_view name, const void* object, Value userInfo = Value());

private:
    struct Entry;
    std::vector<std::shared_ptr<Entry>> takeMatching(const NSNotification& notification);
    template <typename Predicate>
    void removeWhere(Predicate matches);

    std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;  // in the order they were added
};
