#include "app/bridge/ScriptBridge.h"

#include "app/frame/AppDelegate.h"
#include "app/social/KovexShareView.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StringFormat.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {

// The code units before the terminating 0, as UTF-8; nothing for null.
std::optional<std::string> readText(const char16_t* text) {
    if (!text) return std::nullopt;
    std::size_t length = 0;
    while (text[length] != 0) ++length;
    return NSString::fromUTF16(std::u16string_view(text, length));
}

char* mallocCopy(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    char* copy = static_cast<char*>(std::malloc(text->size() + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text->c_str(), text->size() + 1);
    return copy;
}

// A resource name stays inside the pack's folder: no absolute path and no
// ".." step. The name comes from scene data inside a downloaded pack, so it
// is not joined to the folder as it stands: a name that leaves the folder
// would hand the scripts a file address anywhere on the device.
bool isInsideFolder(const std::string& name) {
    if (!name.empty() && name.front() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

extern "C" {

void HideKovexWindow() {
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    if (delegate) delegate->hideKovexWindow();
}

int32_t PassThroughInt(int32_t value) { return value; }

char* ReturnEmptyString() { return mallocCopy(std::string()); }

bool SaveImageToAlbum(const char16_t* path) {
    const auto text = readText(path);
    if (!text) return false;
    DLog(NSString::stringWithFormat("_____________________________________%@________________________", *text));
    auto image = UIImage::imageWithContentsOfFile(*text);
    if (!image || image->size().width <= 0) return false;
    std::make_shared<kovexImage>()->saveImage(image);
    return true;
}

char* GetArResourceFileUrl(const char16_t* name) {
    const auto text = readText(name);
    if (!text) return nullptr;
    if (!isInsideFolder(*text)) {
        DLog("refused a resource name that leaves the pack folder: " + *text);
        return nullptr;
    }
    const std::string documents =
        NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true).front();
    const std::string path = documents + "/DownVRZip.app/gs6/" + *text;
    if (NSFileManager::defaultManager()->fileExistsAtPath(path))
        DLog(NSString::stringWithFormat("~~~~~~~~~~~~%@", path));
    return mallocCopy(NSString::stringWithFormat("file://%@", path));
}

}  // extern "C"
