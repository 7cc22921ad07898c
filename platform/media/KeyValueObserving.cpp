/*
 * Keeps a list of observer registrations and hands each matching one a change dictionary when a
 * property changes. The mutex guards only the list; property reads and callbacks run outside it,
 * so a callback may add or remove observers without deadlock.
 */
#include "platform/media/KeyValueObserving.h"

#include <algorithm>

Value KeyValueObservable::changeOf(NSKeyValueObservingOptions options, const Value& newValue, const Value& oldValue,
                                   bool initial) {
    Value change = Value::dict();
    if (options & NSKeyValueObservingOptionNew) change.setObjectForKey(newValue, NSKeyValueChangeNewKey);
    // An initial notification has no earlier value, so the old key is left out even when asked
    // for.
    if ((options & NSKeyValueObservingOptionOld) && !initial) change.setObjectForKey(oldValue, NSKeyValueChangeOldKey);
    return change;
}

void KeyValueObservable::addObserverForKeyPath(const void* observer, std::string keyPath,
                                               NSKeyValueObservingOptions options, void* context, Callback callback) {
    // Copies of a registration share this one callable, which keeps it alive while a delivery
    // holds a copy.
    auto shared = std::make_shared<Callback>(std::move(callback));
    {
        std::lock_guard lock(mutex_);
        registrations_.push_back({observer, keyPath, options, context, shared});
    }
    if ((options & NSKeyValueObservingOptionInitial) && *shared)
        (*shared)(keyPath, changeOf(options, valueForKey(keyPath), Value(), true), context);
}

void KeyValueObservable::removeObserverForKeyPath(const void* observer, std::string_view keyPath) {
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_,
                  [&](const Registration& r) { return r.observer == observer && r.keyPath == keyPath; });
}

std::size_t KeyValueObservable::observerCount(std::string_view keyPath) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(registrations_.begin(), registrations_.end(),
                                                  [&](const Registration& r) { return r.keyPath == keyPath; }));
}

void KeyValueObservable::didChangeValueForKey(std::string_view key, const Value& oldValue) {
    // A snapshot: registrations added or removed by a callback count from the next change on.
    std::vector<Registration> matching;
    {
        std::lock_guard lock(mutex_);
        for (const Registration& r : registrations_)
            if (r.keyPath == key) matching.push_back(r);
    }
    if (matching.empty()) return;
    // Read once, after the change, so the matching observers get the same new value.
    const Value newValue = valueForKey(key);
    const std::string path(key);
    for (const Registration& r : matching)
        if (*r.callback) (*r.callback)(path, changeOf(r.options, newValue, oldValue, false), r.context);
}
