// NSUserDefaults: the application's small key-value settings, shared with
// the engine's player preferences. The standard store is the property list
// Library/Preferences/<bundle identifier>.plist in the sandbox; values keep
// their kind across a reopen (an integer stays an integer, a bool a bool).
//
// Changes are kept in memory and written by synchronize (and once more when
// the store goes away). Every call may come from any thread.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class NSUserDefaults {
public:
    // The shared store, opened on first use from the sandbox.
    static std::shared_ptr<NSUserDefaults> standardUserDefaults();
    // Writes and drops the shared store; the next standardUserDefaults opens
    // it again from disk (tests use it after changing the sandbox).
    static void resetStandardUserDefaults();

    // A store kept in the property list at path, read now if it exists.
    explicit NSUserDefaults(std::string path);
    ~NSUserDefaults();
    NSUserDefaults(const NSUserDefaults&) = delete;
    NSUserDefaults& operator=(const NSUserDefaults&) = delete;

    // The stored value, or the null Value.
    Value objectForKey(std::string_view key) const;
    // A text as itself, a number as its text; empty for anything else.
    std::string stringForKey(std::string_view key) const;
    // Numbers and texts as Value converts them; false / 0 when absent.
    bool boolForKey(std::string_view key) const;
    long integerForKey(std::string_view key) const;
    float floatForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    // Arrays and dictionaries, or the null Value for anything else.
    Value arrayForKey(std::string_view key) const;
    Value dictionaryForKey(std::string_view key) const;

    // Setting null removes the key. A value that a property list cannot
    // hold (a null inside a collection) is refused with false, and the store
    // keeps what it had.
    bool setObjectForKey(const Value& value, std::string_view key);
    void setBoolForKey(bool value, std::string_view key);
    void setIntegerForKey(long value, std::string_view key);
    void setFloatForKey(float value, std::string_view key);
    void setDoubleForKey(double value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    // Every stored key and value.
    Value dictionaryRepresentation() const;

    // Writes the store when it changed; false when the file could not be
    // written (the changes stay in memory for the next try).
    bool synchronize();

    const std::string& path() const { return path_; }

private:
    bool synchronizeLocked();

    const std::string path_;
    mutable std::mutex mutex_;
    Value values_;
    bool dirty_ = false;
};
