// Keyed archives as binary property lists; see KeyedArchive.h for the form.
#include "platform/foundation/KeyedArchive.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/OwnerOnlyFile.h"
#include "platform/foundation/PropertyListCodec.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// Wraps a Value tree in a property-list dictionary that carries a format name and a version, and
// unwraps it again. On the way out encodeObject turns an object into a dictionary of fields and
// archivedDataWithRootObject adds the header. On the way in the unarchive methods share
// readArchive, which checks the header before it gives up the root; they differ in whether a
// failure is logged or returned.
constexpr const char* kArchiverKey = "$archiver";
constexpr const char* kArchiverName = "VeloraKeyedArchiver";
constexpr const char* kVersionKey = "$version";
constexpr long long kVersion = 1;
constexpr const char* kClassKey = "$class";

// Shared by encoding and decoding, which have to agree on how null is kept.
const plistcodec::Options kArchiveOptions{.nullAsUID = true};

bool isReservedKey(std::string_view key) { return !key.empty() && key[0] == '$'; }

// The root of an archive's bytes, or the reason they are not an archive.
std::optional<Value> readArchive(std::string_view bytes, std::string& why) {
    std::optional<Value> plist = plistcodec::decode(bytes, kArchiveOptions, &why);
    if (!plist) return std::nullopt;
    if (!plist->isDictionary() || (*plist)[kArchiverKey].text() != kArchiverName) {
        why = "not a keyed archive";
        return std::nullopt;
    }
    // Equal or lower numbers pass: with kVersion at 1, an archive marked 2 is refused.
    if ((*plist)[kVersionKey].longLongValue() > kVersion) {
        why = "a keyed archive of a later version";
        return std::nullopt;
    }
    return (*plist)[NSKeyedArchiver::kRootKey];
}

}  // namespace

void NSCoder::encodeObjectForKey(const Value& value, std::string_view key) {
    if (isReservedKey(key)) {
        DLog("ERR:archive key " + std::string(key) + " is reserved; the field is not archived");
        return;
    }
    fields_.setObjectForKey(value, key);
}

void NSCoder::encodeObjectForKey(const NSCoding& object, std::string_view key) {
    // The object is encoded whole into its own dictionary first, so an object reached through two
    // fields is written twice, and objects that refer to each other in a ring must not be encoded
    // this way.
    encodeObjectForKey(NSKeyedArchiver::encodeObject(object), key);
}

Value NSKeyedArchiver::encodeObject(const NSCoding& object) {
    NSCoder coder;
    // Goes straight to fields_ because encodeObjectForKey refuses keys that begin with "$", and
    // comes first so that the class name leads the fields.
    coder.fields_.setObjectForKey(object.classForCoder(), kClassKey);
    object.encodeWithCoder(coder);
    return coder.fields_;
}

std::optional<std::string> NSKeyedArchiver::archivedDataWithRootObject(const Value& root, std::string* error) {
    Value archive = Value::dict({{kArchiverKey, kArchiverName}, {kVersionKey, kVersion}, {kRootKey, root}});
    return plistcodec::encode(archive, NSPropertyListFormat::Binary, kArchiveOptions, error);
}

bool NSKeyedArchiver::archiveRootObjectToFile(const Value& root, const std::string& path, std::string* error) {
    std::optional<std::string> bytes = archivedDataWithRootObject(root, error);
    // Without bytes the && stops here, so a root that cannot be encoded leaves the file untouched.
    return bytes && writeFileAtomically(path, *bytes, error, FileAccess::OwnerOnly);
}

Value NSKeyedUnarchiver::unarchiveObjectWithData(std::string_view bytes) {
    std::string why;
    std::optional<Value> root = readArchive(bytes, why);
    if (!root) {
        DLog("ERR:cannot read a keyed archive: " + why);
        return Value();
    }
    return std::move(*root);
}

std::optional<Value> NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(std::string_view bytes, std::string* error) {
    std::string why;
    std::optional<Value> root = readArchive(bytes, why);
    if (!root && error) *error = why;
    return root;
}

Value NSKeyedUnarchiver::unarchiveObjectWithFile(const std::string& path) {
    struct stat info {};
    // Only a missing file is silent; another stat failure goes on to the steps below, which log
    // what fails.
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return Value();  // nothing archived yet
    std::string why;
    // An archive written before archives were owner-only is mended here.
    if (!tightenToOwnerOnly(path, &why)) DLog("ERR:cannot restrict the keyed archive to its owner: " + why);
    std::optional<Value::Bytes> bytes = dataWithContentsOfFile(path, &why);
    std::optional<Value> root;
    if (bytes) root = readArchive(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), why);
    if (!root) {
        DLog("ERR:cannot read the keyed archive " + path + ": " + why);
        return Value();
    }
    return std::move(*root);
}

bool NSKeyedUnarchiver::isEncodedObjectOfClass(const Value& encoded, std::string_view className) {
    const Value& name = encoded.objectForKey(kClassKey);
    return name.isText() && name.text() == className;
}
