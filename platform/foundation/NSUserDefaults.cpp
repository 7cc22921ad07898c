// NSUserDefaults over a property list in the sandbox's Library/Preferences.
#include "platform/foundation/NSUserDefaults.h"

#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"

namespace {

struct SharedStore {
    std::mutex mutex;
    std::shared_ptr<NSUserDefaults> defaults;
};

SharedStore& shared() {
    static SharedStore s;
    return s;
}

std::string standardPath() {
    std::string identifier = NSBundle::mainBundle()->bundleIdentifier();
    if (identifier.empty() || identifier.find('/') != std::string::npos) identifier = "com.velora.app";
    return Sandbox::preferencesPath() + "/" + identifier + ".plist";
}

}  // namespace

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    SharedStore& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.defaults) s.defaults = std::make_shared<NSUserDefaults>(standardPath());
    return s.defaults;
}

void NSUserDefaults::resetStandardUserDefaults() {
    std::shared_ptr<NSUserDefaults> old;
    {
        SharedStore& s = shared();
        std::lock_guard<std::mutex> lock(s.mutex);
        old = std::move(s.defaults);
    }
    if (old) old->synchronize();
}

NSUserDefaults::NSUserDefaults(std::string path) : path_(std::move(path)) {
    values_ = dictionaryWithContentsOfFile(path_);
    if (!values_.isDictionary()) values_ = Value::dict();
}

NSUserDefaults::~NSUserDefaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    synchronizeLocked();
}

Value NSUserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.objectForKey(key);
}

std::string NSUserDefaults::stringForKey(std::string_view key) const { return objectForKey(key).stringValue(); }

bool NSUserDefaults::boolForKey(std::string_view key) const { return objectForKey(key).boolValue(); }

long NSUserDefaults::integerForKey(std::string_view key) const { return objectForKey(key).integerValue(); }

float NSUserDefaults::floatForKey(std::string_view key) const { return objectForKey(key).floatValue(); }

double NSUserDefaults::doubleForKey(std::string_view key) const { return objectForKey(key).doubleValue(); }

Value NSUserDefaults::arrayForKey(std::string_view key) const {
    Value v = objectForKey(key);
    return v.isArray() ? v : Value();
}

Value NSUserDefaults::dictionaryForKey(std::string_view key) const {
    Value v = objectForKey(key);
    return v.isDictionary() ? v : Value();
}

bool NSUserDefaults::setObjectForKey(const Value& value, std::string_view key) {
    if (value.isNull()) {
        removeObjectForKey(key);
        return true;
    }
    std::string why;
    if (!NSPropertyListSerialization::dataWithPropertyList(value, NSPropertyListFormat::Binary, &why)) {
        DLog("ERR:user default " + std::string(key) + " not set: " + why);
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    values_.setObjectForKey(value, key);
    dirty_ = true;
    return true;
}

void NSUserDefaults::setBoolForKey(bool value, std::string_view key) { setObjectForKey(Value(value), key); }
void NSUserDefaults::setIntegerForKey(long value, std::string_view key) { setObjectForKey(Value(value), key); }
void NSUserDefaults::setFloatForKey(float value, std::string_view key) { setObjectForKey(Value(value), key); }
void NSUserDefaults::setDoubleForKey(double value, std::string_view key) { setObjectForKey(Value(value), key); }

void NSUserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!values_.containsKey(key)) return;
    values_.removeObjectForKey(key);
    dirty_ = true;
}

Value NSUserDefaults::dictionaryRepresentation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_;
}

bool NSUserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return synchronizeLocked();
}

bool NSUserDefaults::synchronizeLocked() {
    if (!dirty_) return true;
    // A binary property list: XML has no form for most control characters,
    // and a text of the user's may hold one. Files of the XML form still read.
    std::string why;
    const std::optional<std::string> bytes =
        NSPropertyListSerialization::dataWithPropertyList(values_, NSPropertyListFormat::Binary, &why);
    if (!bytes || !writeDataToFile(*bytes, path_, true, &why)) {
        DLog("ERR:user defaults not written: " + why);
        return false;
    }
    dirty_ = false;
    return true;
}
