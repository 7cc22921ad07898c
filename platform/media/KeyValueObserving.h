// Key-value observation of the media objects' properties ("status",
// "currentItem", "playbackBufferEmpty", ...), as the callers register for
// them: an observer, a key path, options and a context, and one callback
// that receives every change. Changes are delivered on the main thread.
// Values are plain Values; an object-valued property is given as true when
// set and null when not.
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

using NSKeyValueObservingOptions = unsigned;
inline constexpr NSKeyValueObservingOptions NSKeyValueObservingOptionNew = 1;
inline constexpr NSKeyValueObservingOptions NSKeyValueObservingOptionOld = 2;
inline constexpr NSKeyValueObservingOptions NSKeyValueObservingOptionInitial = 4;

// Keys of the change dictionary.
inline constexpr const char* NSKeyValueChangeNewKey = "new";
inline constexpr const char* NSKeyValueChangeOldKey = "old";

class KeyValueObservable {
public:
    using Callback = std::function<void(const std::string& keyPath, const Value& change, void* context)>;

    virtual ~KeyValueObservable() = default;
    // With the initial option the callback runs at once with the current value.
    void addObserverForKeyPath(const void* observer, std::string keyPath, NSKeyValueObservingOptions options,
                               void* context, Callback callback);
    // Every registration of the observer for the key path.
    void removeObserverForKeyPath(const void* observer, std::string_view keyPath);
    std::size_t observerCount(std::string_view keyPath) const;

protected:
    // The property's current value as observers see it.
    virtual Value valueForKey(std::string_view key) const = 0;
    // Tells the key path's observers; call after the change is made.
    void didChangeValueForKey(std::string_view key, const Value& oldValue);

private:
    struct Registration {
        const void* observer;
        std::string keyPath;
        NSKeyValueObservingOptions options;
        void* context;
        std::shared_ptr<Callback> callback;
    };
    static Value changeOf(NSKeyValueObservingOptions options, const Value& newValue, const Value& oldValue,
                          bool initial);

    mutable std::mutex mutex_;
    std::vector<Registration> registrations_;
};
