// Keyed archives: NSKeyedArchiver, NSKeyedUnarchiver, NSCoder and NSCoding.
//
// An archive file holds one root object under the key "data". The root is a
// Value tree; objects of archivable classes (NSCoding) enter it in their
// encoded form: a dictionary whose "$class" names the class, followed by the
// fields the object encoded, by key. So an array or a dictionary of records
// is an array or dictionary of encoded forms, and trees mix freely:
//
//   Value list = NSKeyedArchiver::encodeDictionary(downloadsByCode);
//   NSKeyedArchiver::archiveRootObjectToFile(list, path);
//   ...
//   Value back = NSKeyedUnarchiver::unarchiveObjectWithFile(path);
//   auto models = NSKeyedUnarchiver::decodeDictionaryOfClass<DownloadModel>(back);
//
// The file is our own format: a binary property list
//   { "$archiver": "VeloraKeyedArchiver", "$version": 1, "data": root }
// in which null is kept as a property-list UID. Writes are atomic. Archives
// hold the user's session and signed addresses, so every archive file is
// owner-only (OwnerOnlyFile.h): written 0600 in a 0700 folder, and an older
// file with wider permissions is tightened when it is read. Reading
// never fails loudly: a missing file reads as nothing (the null Value); a
// corrupt or truncated one reads as nothing and logs one error.
#pragma once

#include "platform/foundation/Value.h"

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class NSCoder;

// An archivable class. classForCoder names it in the archive; decoding
// checks the name. A class reads itself back either through a constructor
// taking (const NSCoder&) or by overriding initWithCoder on a default-made
// object; initWithCoder answering false refuses the archive.
class NSCoding {
public:
    virtual ~NSCoding() = default;
    virtual std::string classForCoder() const = 0;
    virtual void encodeWithCoder(NSCoder& coder) const = 0;
    virtual bool initWithCoder(const NSCoder&) { return true; }
};

// The fields of one object on their way into or out of an archive. Keys
// beginning with "$" are the archive's own and are refused.
class NSCoder {
public:
    NSCoder() = default;
    // A coder reading the fields of an encoded object.
    explicit NSCoder(Value encoded) : fields_(std::move(encoded)) {}

    void encodeObjectForKey(const Value& value, std::string_view key);
    void encodeObjectForKey(const NSCoding& object, std::string_view key);
    // A missing object is encoded as null and decodes as nothing.
    template <std::derived_from<NSCoding> T>
    void encodeObjectForKey(const std::shared_ptr<T>& object, std::string_view key) {
        if (object) encodeObjectForKey(static_cast<const NSCoding&>(*object), key);
        else encodeObjectForKey(Value(), key);
    }
    void encodeBoolForKey(bool value, std::string_view key) { encodeObjectForKey(Value(value), key); }
    void encodeIntegerForKey(long long value, std::string_view key) { encodeObjectForKey(Value(value), key); }
    void encodeDoubleForKey(double value, std::string_view key) { encodeObjectForKey(Value(value), key); }
    void encodeFloatForKey(float value, std::string_view key) { encodeObjectForKey(Value(value), key); }

    bool containsValueForKey(std::string_view key) const { return fields_.containsKey(key); }
    // The null Value when the key is missing.
    const Value& decodeObjectForKey(std::string_view key) const { return fields_.objectForKey(key); }
    template <std::derived_from<NSCoding> T>
    std::shared_ptr<T> decodeObjectOfClassForKey(std::string_view key) const;
    bool decodeBoolForKey(std::string_view key) const { return decodeObjectForKey(key).boolValue(); }
    long long decodeIntegerForKey(std::string_view key) const { return decodeObjectForKey(key).longLongValue(); }
    double decodeDoubleForKey(std::string_view key) const { return decodeObjectForKey(key).doubleValue(); }
    float decodeFloatForKey(std::string_view key) const { return decodeObjectForKey(key).floatValue(); }

    // The encoded form: "$class" and the fields in the order encoded.
    const Value& encodedForm() const { return fields_; }

private:
    friend class NSKeyedArchiver;
    Value fields_;
};

class NSKeyedArchiver {
public:
    static constexpr const char* kRootKey = "data";

    // The encoded form of one object.
    static Value encodeObject(const NSCoding& object);
    // Arrays and dictionaries of objects (any range of shared pointers, or
    // of key and shared-pointer pairs); a missing object becomes null.
    template <typename Range>
    static Value encodeArray(const Range& objects);
    template <typename Range>
    static Value encodeDictionary(const Range& objectsByKey);

    // The bytes of an archive holding root under "data".
    static std::optional<std::string> archivedDataWithRootObject(const Value& root, std::string* error = nullptr);
    // Writes the archive atomically: the old file stays whole on failure.
    static bool archiveRootObjectToFile(const Value& root, const std::string& path, std::string* error = nullptr);
    static bool archiveRootObjectToFile(const NSCoding& root, const std::string& path, std::string* error = nullptr) {
        return archiveRootObjectToFile(encodeObject(root), path, error);
    }
};

class NSKeyedUnarchiver {
public:
    // The root under "data"; nothing for bytes that are not a whole archive
    // (one error logged).
    static Value unarchiveObjectWithData(std::string_view bytes);
    // The same, but quiet: nothing, and the reason in error, for bytes that
    // are not a whole archive.
    static std::optional<Value> unarchiveTopLevelObjectWithData(std::string_view bytes, std::string* error = nullptr);
    // Nothing for a missing file; nothing and one logged error for a file
    // that cannot be read or is not a whole archive.
    static Value unarchiveObjectWithFile(const std::string& path);

    // Whether a Value is the encoded form of an object of that class.
    static bool isEncodedObjectOfClass(const Value& encoded, std::string_view className);

    // The object of class T in its encoded form; nothing when the form is
    // of another class or the class refuses it.
    template <std::derived_from<NSCoding> T>
    static std::shared_ptr<T> decodeObjectOfClass(const Value& encoded);
    // The objects of class T in an encoded array or dictionary, in order;
    // entries that are not such objects are left out.
    template <std::derived_from<NSCoding> T>
    static std::vector<std::shared_ptr<T>> decodeArrayOfClass(const Value& encoded);
    template <std::derived_from<NSCoding> T>
    static std::vector<std::pair<std::string, std::shared_ptr<T>>> decodeDictionaryOfClass(const Value& encoded);
};

// Templates

template <typename Range>
Value NSKeyedArchiver::encodeArray(const Range& objects) {
    Value::Array items;
    for (const auto& object : objects) items.push_back(object ? encodeObject(*object) : Value());
    return Value(std::move(items));
}

template <typename Range>
Value NSKeyedArchiver::encodeDictionary(const Range& objectsByKey) {
    ValueDictionary entries;
    for (const auto& [key, object] : objectsByKey)
        entries.setObjectForKey(object ? encodeObject(*object) : Value(), key);
    return Value(std::move(entries));
}

template <std::derived_from<NSCoding> T>
std::shared_ptr<T> NSKeyedUnarchiver::decodeObjectOfClass(const Value& encoded) {
    const Value& className = encoded.objectForKey("$class");
    if (!className.isText()) return nullptr;
    NSCoder coder(encoded);
    std::shared_ptr<T> object;
    if constexpr (std::constructible_from<T, const NSCoder&>) {
        object = std::make_shared<T>(coder);
        if (object->classForCoder() != className.text()) return nullptr;
    } else {
        object = std::make_shared<T>();
        if (object->classForCoder() != className.text()) return nullptr;
        if (!object->initWithCoder(coder)) return nullptr;
    }
    return object;
}

template <std::derived_from<NSCoding> T>
std::vector<std::shared_ptr<T>> NSKeyedUnarchiver::decodeArrayOfClass(const Value& encoded) {
    std::vector<std::shared_ptr<T>> objects;
    for (const Value& item : encoded.arrayValue())
        if (auto object = decodeObjectOfClass<T>(item)) objects.push_back(std::move(object));
    return objects;
}

template <std::derived_from<NSCoding> T>
std::vector<std::pair<std::string, std::shared_ptr<T>>>
NSKeyedUnarchiver::decodeDictionaryOfClass(const Value& encoded) {
    std::vector<std::pair<std::string, std::shared_ptr<T>>> objects;
    for (const auto& [key, item] : encoded.dictionaryValue())
        if (auto object = decodeObjectOfClass<T>(item)) objects.emplace_back(key, std::move(object));
    return objects;
}

template <std::derived_from<NSCoding> T>
std::shared_ptr<T> NSCoder::decodeObjectOfClassForKey(std::string_view key) const {
    return NSKeyedUnarchiver::decodeObjectOfClass<T>(decodeObjectForKey(key));
}
