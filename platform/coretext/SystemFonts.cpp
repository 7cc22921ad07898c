/*
 * Finds the installed face for a font family and style through fontconfig. The requested name is
 * first translated by a fixed table, fontconfig then picks the nearest face, and the answer is
 * filled in only if that face carries the translated name. The loaded configuration is shared by
 * all calls and guarded by one mutex.
 */
#include "platform/coretext/SystemFonts.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <mutex>

namespace {
// The device's families and the ones this machine installs in their place:
// the Latin sans-serifs become DejaVu Sans, the Chinese, Japanese and
// Korean ones the WenQuanYi face (tools/setup installs both).
struct FamilyMapping {
    const char* device;
    const char* local;
};
const FamilyMapping kFamilyMappings[] = {
    {"Arial", "DejaVu Sans"},
    {"Helvetica", "DejaVu Sans"},
    {"Helvetica Neue", "DejaVu Sans"},
    {"Arial Unicode MS", "WenQuanYi Micro Hei"},
    {"Heiti SC", "WenQuanYi Micro Hei"},
    {"Heiti TC", "WenQuanYi Micro Hei"},
    {"PingFang SC", "WenQuanYi Micro Hei"},
    {"Hiragino Kaku Gothic ProN", "WenQuanYi Micro Hei"},
    {"Apple SD Gothic Neo", "WenQuanYi Micro Hei"},
    {"AppleSDGothic Neo", "WenQuanYi Micro Hei"},
};

std::string PatternString(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    // Index 0 takes the first value of the property. The string belongs to the pattern, so it is
    // returned as a copy that outlives it.
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) return std::string();
    return reinterpret_cast<const char*>(value);
}

std::mutex g_ConfigMutex;
// Loaded on first use: loading scans the font cache.
FcConfig* g_Config = nullptr;
}  // namespace

void ReleaseSystemFontCatalogue() {
    std::lock_guard lock(g_ConfigMutex);
    if (g_Config != nullptr) FcConfigDestroy(g_Config);
    // Null is what makes the next match load again rather than use a destroyed configuration.
    g_Config = nullptr;
}

std::string LocalFamilyForDeviceFamily(const std::string& family) {
    // The comparison is exact: "Arial" becomes "DejaVu Sans", while "arial" comes back unchanged.
    for (const FamilyMapping& mapping : kFamilyMappings)
        if (family == mapping.device) return mapping.local;
    return family;
}

SystemFontDescription MatchSystemFontFamily(const std::string& family, bool bold, bool italic) {
    SystemFontDescription answer;
    if (family.empty()) return answer;
    const std::string wanted = LocalFamilyForDeviceFamily(family);
    // Held until the function returns, not just for the load, so a release on another thread
    // cannot destroy the configuration during a match.
    std::lock_guard lock(g_ConfigMutex);
    if (g_Config == nullptr) g_Config = FcInitLoadConfigAndFonts();
    FcConfig* config = g_Config;
    if (config == nullptr) return answer;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch expects a pattern that has been through both substitutions: the configuration's
    // rules first, then defaults for whatever is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match != nullptr) {
        // The family is mandatory: fontconfig's nearest face of another
        // family is no answer.
        bool familyFound = false;
        FcChar8* name = nullptr;
        // A face can list several family names, so all are tried, ignoring case. They are compared
        // with the translated name: a request for "Arial" succeeds on a face called "DejaVu Sans",
        // and that is the family name reported.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            if (name != nullptr && strcasecmp(reinterpret_cast<const char*>(name), wanted.c_str()) == 0)
                familyFound = true;
        if (familyFound) {
            answer.path = PatternString(match, FC_FILE);
            answer.familyName = PatternString(match, FC_FAMILY);
            answer.fontName = PatternString(match, FC_POSTSCRIPT_NAME);
            answer.styleName = PatternString(match, FC_STYLE);
            int weight = 0, slant = 0;
            // The flags describe the face found, not the request: a bold request met by a regular
            // face leaves bold false.
            if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch)
                answer.bold = weight >= FC_WEIGHT_BOLD;
            if (FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch)
                answer.italic = slant != FC_SLANT_ROMAN;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return answer;
}
