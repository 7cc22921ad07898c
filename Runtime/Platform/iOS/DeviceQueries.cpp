// The device is the simulated one of the UIKit layer: its model identifier,
// system name and version are its settings.
#include "Runtime/Platform/iOS/DeviceQueries.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/foundation/Sandbox.h"
#include "platform/uikit/UIDevice.h"

namespace
{
// Answers kept until KovexResetDeviceQueryCache. The strings are heap copies owned here. Each kind
// has its own mark for not yet known: null for strings, 0 for the generation, a negative number
// for the CPU count and the DPI.
struct DeviceCache
{
    char* vendorIdentifier = nullptr;
    char* uniqueIdentifier = nullptr;
    char* systemName = nullptr;
    char* systemVersion = nullptr;
    char* modelName = nullptr;
    char* documentsPath = nullptr;
    char* libraryPath = nullptr;
    int32_t cpuCount = -1;
    uint32_t generation = 0;
    float dpi = -1.0f;
};

DeviceCache& Cache()
{
    // Built on the first call, so a query made during another file's static initialisation still
    // finds it ready.
    static DeviceCache cache;
    return cache;
}

// Empty text becomes null, so that an empty answer and an unasked question look the same to Kept.
char* Duplicate(const std::string& text)
{
    return text.empty() ? nullptr : strdup(text.c_str());
}

// A null answer is not kept: the next call asks again.
template <class Query>
const char* Kept(char*& slot, Query query)
{
    // The query runs only while the slot is null. The returned pointer belongs to the cache and is
    // valid until the reset frees it.
    if (slot == nullptr)
        slot = Duplicate(query());
    return slot;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The caller must have matched the prefix first, or the offset could run past the text. Reading
// stops at the first non-digit: "iPad4,6" with "iPad4," gives 6.
int NumberAfter(const char* model, const char* prefix)
{
    return std::atoi(model + std::strlen(prefix));
}

// The closing null is the list's only end mark, as the getter returns no count; it must stay last.
const char* const kFallbackFontNames[] = {
    "Hiragino Kaku Gothic ProN",
    "Heiti TC",
    "Heiti SC",
    "AppleSDGothic Neo",
    "Apple SD Gothic Neo",
    ".Sukhumvit Set UI",
    "AppleGothic",
    "Noto Sans Yi",
    "Helvetica",
    "Helvetica Neue",
    "Arial Hebrew",
    "Kohinoor Devanagari",
    "Kohinoor Bangla",
    "Kohinoor Telugu",
    ".LastResort",
    nullptr,
};
}

// Tests run from specific models to whole families, and the first match wins. Null or a name of no
// known family gives 0, which KovexDeviceGenerationQuery treats as not yet known.
uint32_t KovexDeviceGenerationForModel(const char* model)
{
    if (model == nullptr)
        return 0;
    if (std::strcmp(model, "iPhone2,1") == 0)
        return 3;
    if (StartsWith(model, "iPhone3,"))
        return 8;
    if (StartsWith(model, "iPhone4,"))
        return 11;
    // "iPhone5,2" gives 13 and "iPhone5,3" gives 17.
    if (StartsWith(model, "iPhone5,"))
        return NumberAfter(model, "iPhone5,") > 2 ? 17 : 13;
    if (StartsWith(model, "iPhone6,"))
        return 18;
    if (StartsWith(model, "iPhone7,2"))
        return 21;
    if (StartsWith(model, "iPhone7,1"))
        return 22;
    if (StartsWith(model, "iPhone8,1"))
        return 25;
    if (StartsWith(model, "iPhone8,2"))
        return 26;
    if (std::strcmp(model, "iPod4,1") == 0)
        return 9;
    if (StartsWith(model, "iPod5,"))
        return 14;
    if (StartsWith(model, "iPad2,"))
        return NumberAfter(model, "iPad2,") > 4 ? 15 : 10;
    if (StartsWith(model, "iPad3,"))
        return NumberAfter(model, "iPad3,") > 3 ? 16 : 12;
    if (StartsWith(model, "iPad4,"))
    {
        const int number = NumberAfter(model, "iPad4,");
        // Numbers up to 3 give 19, 4 to 6 give 20, and higher ones 23.
        return number < 4 ? 19 : number <= 6 ? 20 : 23;
    }
    // "iPad5,1" and "iPad5,2" fail this test and end at the iPad family value, 10002.
    if (StartsWith(model, "iPad5,") && NumberAfter(model, "iPad5,") >= 3)
        return 24;
    if (StartsWith(model, "iPad6,"))
    {
        // Other numbers leave this block without a result and also fall to 10002.
        const int number = NumberAfter(model, "iPad6,");
        if (number == 7 || number == 8)
            return 27;
        if (number == 3 || number == 4)
            return 28;
    }
    // The family values must come after the tests above, or they would swallow the specific
    // models.
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return 0;
}

// The cases group generations that share a density. A generation not listed, 0 included, gives 0.
float KovexDeviceDPIForGeneration(uint32_t generation)
{
    switch (generation)
    {
    case 3:
    case 15:
        return 163.0f;
    case 10:
        return 132.0f;
    case 12:
    case 16:
    case 19:
    case 24:
    case 27:
    case 10002:
        return 264.0f;
    case 22:
    case 26:
        return 401.0f;
    case 8:
    case 9:
    case 11:
    case 13:
    case 14:
    case 17:
    case 18:
    case 20:
    case 21:
    case 23:
    case 25:
    case 28:
    case 10001:
    case 10003:
        return 326.0f;
    default:
        return 0.0f;
    }
}

const char* KovexDeviceVendorIdentifier()
{
    return Kept(Cache().vendorIdentifier, [] { return UIDevice::currentDevice()->identifierForVendor(); });
}

// The same text as the vendor identifier, in a separate copy. A missing vendor identifier becomes
// empty text, so this returns null and asks again next time.
const char* KovexDeviceUniqueIdentifier()
{
    return Kept(Cache().uniqueIdentifier,
                []
                {
                    const char* vendor = KovexDeviceVendorIdentifier();
                    return std::string(vendor != nullptr ? vendor : "");
                });
}

const char* KovexDeviceSystemName()
{
    return Kept(Cache().systemName, [] { return UIDevice::currentDevice()->systemName(); });
}

const char* KovexDeviceSystemVersion()
{
    return Kept(Cache().systemVersion, [] { return UIDevice::currentDevice()->systemVersion(); });
}

const char* KovexDeviceModelName()
{
    return Kept(Cache().modelName, [] { return UIDevice::currentDevice()->machine(); });
}

int32_t KovexDeviceCPUCountQuery()
{
    DeviceCache& cache = Cache();
    if (cache.cpuCount <= 0)
    {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        // A failed query stores -1, which the test above takes as unset, so the next call retries.
        cache.cpuCount = online > 0 ? static_cast<int32_t>(online) : -1;
    }
    return cache.cpuCount;
}

uint32_t KovexDeviceGenerationQuery()
{
    DeviceCache& cache = Cache();
    // An unrecognised model leaves 0 here and is looked up again on each call.
    if (cache.generation == 0)
        cache.generation = KovexDeviceGenerationForModel(KovexDeviceModelName());
    return cache.generation;
}

float KovexDeviceDPIQuery()
{
    DeviceCache& cache = Cache();
    // Only a negative value is unset, so a 0 for an unlisted generation is kept until the reset.
    // The call chain fills the model name and generation slots on the way.
    if (cache.dpi < 0.0f)
        cache.dpi = KovexDeviceDPIForGeneration(KovexDeviceGenerationQuery());
    return cache.dpi;
}

const char* KovexDocumentsPath()
{
    return Kept(Cache().documentsPath, [] { return Sandbox::documentsPath(); });
}

const char* KovexLibraryPath()
{
    return Kept(Cache().libraryPath, [] { return Sandbox::libraryPath(); });
}

const char* const* KovexGetFallbackFontNames()
{
    return kFallbackFontNames;
}

// Frees the strings, so pointers handed out earlier by the queries must not be used afterwards.
// The numbers go back to their unset marks and the next calls ask the device again.
void KovexResetDeviceQueryCache()
{
    DeviceCache& cache = Cache();
    for (char** slot : {&cache.vendorIdentifier, &cache.uniqueIdentifier, &cache.systemName, &cache.systemVersion,
                        &cache.modelName, &cache.documentsPath, &cache.libraryPath})
    {
        // Slots never filled are null, which free accepts.
        std::free(*slot);
        *slot = nullptr;
    }
    cache.cpuCount = -1;
    cache.generation = 0;
    cache.dpi = -1.0f;
}
