// Keyed archives, folders, user defaults and JSON files of Utils.

#include "app/service/MRUserInfo.h"
#include "app/service/Utils.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/FileNameEscaping.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/ImageCache.h"

#include <cstdio>

namespace {

// These archives keep one file name whoever is signed in.
bool isSharedArchive(std::string_view name) { return name == "guide" || name == kUserInfoArchiveName; }

std::string archivePath(std::string_view name) { return Sandbox::documentsPath() + "/" + Utils::archiveFileName(name); }

std::string lastPathComponent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The sign-in state is read at each call, so the same name can lead to another file after signing
// in or out. Load, save and delete must run under the same account to reach the same file.
std::string Utils::archiveFileName(std::string_view name) {
    const auto user = MRUserInfo::sharedMRUserInfo();
    if (!user->isAreadyLoggin() || isSharedArchive(name)) return std::string(name);
    // The account becomes part of a file name: it must stay one plain name.
    return escapedFileNameComponent(user->useraccounts(), ".") + std::string(name);
}

Value Utils::loadDataFrom(std::string_view name) {
    return NSKeyedUnarchiver::unarchiveObjectWithFile(archivePath(name));
}

void Utils::saveDataTo(const Value& data, std::string_view name) {
    std::string error;
    if (!NSKeyedArchiver::archiveRootObjectToFile(data, archivePath(name), &error))
        DLog("ERR:archive " + std::string(name) + " not written: " + error);
}

// Encodes the object and hands it to the overload above, so a failed write is logged there in the
// same way.
void Utils::saveDataTo(const NSCoding& object, std::string_view name) {
    saveDataTo(NSKeyedArchiver::encodeObject(object), name);
}

void Utils::deleteDataFile(std::string_view name) {
    // The path is worked out once, so the fallback writes to the very file that could not be
    // removed.
    const std::string path = archivePath(name);
    if (!NSFileManager::defaultManager()->removeItemAtPath(path))
        NSKeyedArchiver::archiveRootObjectToFile(Value(), path);
}

std::string Utils::applicationDocumentsDirectory(std::string_view component) {
    return Sandbox::documentsPath() + "/" + std::string(component);
}

std::string Utils::applicationCachesDirectory(std::string_view component) {
    return Sandbox::cachesPath() + "/" + std::string(component);
}

Value Utils::dataForKey(std::string_view key) { return NSUserDefaults::standardUserDefaults()->objectForKey(key); }

void Utils::setDataForKey(const Value& value, std::string_view key) {
    const auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObjectForKey(value, key);
    defaults->synchronize();
}

// An empty path or an unreadable file gives the null Value silently; only a parse failure is
// logged.
Value Utils::dictionaryWithJsonPath(const std::string& path) {
    if (path.empty()) return Value();
    const auto bytes = dataWithContentsOfFile(path);
    if (!bytes) return Value();
    std::string error;
    // The view borrows the file's bytes without copying them, so bytes must stay alive until
    // parsing is done.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto parsed = NSJSONSerialization::JSONObjectWithData(text, NSJSONReadingNone, &error);
    if (!parsed) {
        DLog(NSString::stringWithFormat("json解析失败：%@", error));
        return Value();
    }
    return std::move(*parsed);
}

std::string Utils::dictionaryToJson(const Value& object) {
    auto pretty = NSJSONSerialization::dataWithJSONObject(object, NSJSONWritingPrettyPrinted);
    if (!pretty) return {};
    // Order matters: removing plain line breaks first would leave the two-space indents behind.
    // Deeper levels keep the rest of their indent, as only two spaces go with each break. Line
    // breaks inside strings are escaped in JSON and stay untouched.
    const std::string joined = NSString::stringByReplacingOccurrencesOfString(*pretty, "\n  ", "");
    return NSString::stringByReplacingOccurrencesOfString(joined, "\n", "");
}

unsigned long long Utils::fileSizeAtPath1(const std::string& path) {
    return NSFileManager::defaultManager()->fileSizeAtPath(path);
}

unsigned long long Utils::folderSizeAtPath1(const std::string& path) {
    const auto manager = NSFileManager::defaultManager();
    if (!manager->fileExistsAtPath(path)) return 0;
    unsigned long long total = 0;
    // The listing is relative to the folder and reaches into subfolders, so each entry needs the
    // folder put in front and no recursion is needed here.
    for (const std::string& sub : manager->subpathsOfDirectoryAtPath(path)) total += fileSizeAtPath1(path + "/" + sub);
    return total;
}

void Utils::clearCache(const std::string& folderPath) {
    const auto manager = NSFileManager::defaultManager();
    if (manager->fileExistsAtPath(folderPath)) {
        // The list of paths is complete before the first removal, so deleting does not disturb the
        // walk.
        for (const std::string& sub : manager->subpathsOfDirectoryAtPath(folderPath)) {
            if (lastPathComponent(sub) == "guide") continue;
            // Removing a folder takes its contents along, so the later entries for those contents
            // fail to be removed; that is expected.
            manager->removeItemAtPath(folderPath + "/" + sub);  // failures ignored
        }
    }
    // Runs even when the folder does not exist.
    ImageCache::sharedImageCache()->cleanDisk();
}
