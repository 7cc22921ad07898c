// The public property-list calls over the shared codec.
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/NSFileManager.h"

namespace {

// Adds file reading and writing to the property-list conversions, which go to plistcodec with
// default options. A read takes the file's bytes, decodes them and compares the root kind; each
// way to fail ends in the same null Value, with no reason passed on. A write goes the other way:
// root check, XML encoding in memory, then writeDataToFile with the finished bytes.
Value contentsOfFileWithRoot(const std::string& path, Value::Type root) {
    std::optional<Value::Bytes> bytes = dataWithContentsOfFile(path);
    if (!bytes) return Value();
    std::optional<Value> plist = NSPropertyListSerialization::propertyListWithData(*bytes);
    if (!plist || plist->type() != root) return Value();
    return std::move(*plist);
}

}  // namespace

std::optional<Value> NSPropertyListSerialization::propertyListWithData(std::string_view bytes, std::string* error) {
    return plistcodec::decode(bytes, {}, error);
}

std::optional<Value> NSPropertyListSerialization::propertyListWithData(const Value::Bytes& bytes, std::string* error) {
    return propertyListWithData(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

std::optional<std::string>
NSPropertyListSerialization::dataWithPropertyList(const Value& plist, NSPropertyListFormat format, std::string* error) {
    // Default options leave nullAsUID false, so a null at any depth makes the codec fail instead
    // of being stored as a UID.
    return plistcodec::encode(plist, format, {}, error);
}

Value dictionaryWithContentsOfFile(const std::string& path) {
    return contentsOfFileWithRoot(path, Value::Type::Dictionary);
}

Value arrayWithContentsOfFile(const std::string& path) { return contentsOfFileWithRoot(path, Value::Type::Array); }

bool writeToFileAtomically(const Value& dictionaryOrArray, const std::string& path, bool atomically,
                           std::string* error) {
    // The codec would also encode a bare text or number, so the root kind has to be refused here.
    if (!dictionaryOrArray.isDictionary() && !dictionaryOrArray.isArray()) {
        if (error) *error = "only a dictionary or an array is written as a property list";
        return false;
    }
    std::optional<std::string> bytes =
        NSPropertyListSerialization::dataWithPropertyList(dictionaryOrArray, NSPropertyListFormat::XML, error);
    // Leaving before the file call means a failed encoding does not touch an existing file.
    if (!bytes) return false;
    return writeDataToFile(*bytes, path, atomically, error);
}
