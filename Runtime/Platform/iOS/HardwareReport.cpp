/*
 * Collects device, graphics, screen and build facts into one form-encoded string.
 * HardwareStatsReport drives it: it checks the gates, sets the preference, has
 * BuildHardwareStatsBody gather the fields, prints the result and keeps it in a shared string
 * until ReleaseHardwareStatsRequest empties that. The helpers above the builder turn capability
 * tables into bit masks whose bit positions follow the order of the lists in the code.
 */
#include "Runtime/Platform/iOS/HardwareReport.h"

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Platform/iOS/DeviceQueries.h"
#include "Runtime/Platform/iOS/PlayerPrefs.h"
#include "Runtime/Platform/iOS/SystemInfoQueries.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/ScreenManager.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/NSBundle.h"

#include <cstdio>

namespace
{
// Salts the hash so that it cannot be matched against other reports' ids.
constexpr char kStatsHashSalt[] = "kovex-hardware-report-salt-1";
static_assert(sizeof(kStatsHashSalt) - 1 == 28, "the salt is 28 characters");
constexpr const char* kEngineVersion = "5.3.1f1";
constexpr int kRuntimePlatformCode = 8;

// The string is built on first use, and callers get a reference to that one string, so a release
// empties it for whoever still holds the reference.
std::string& PendingReport()
{
    static std::string report;
    return report;
}

std::string Decimal(long long value)
{
    return std::to_string(value);
}

// "%i" of the bits: negative when bit 31 is set.
std::string SignedDecimal(unsigned bits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(bits));
    return text;
}

// Bit 0 always set; bit i + 1 for the i-th listed format the device supports.
template <size_t N, size_t Count>
unsigned FormatBits(const int (&formats)[N], const bool (&supported)[Count])
{
    // With the first and third formats supported the result is 1 + 2 + 8 = 11; with none it is 1.
    // The test against Count leaves the bit clear for a format number beyond the capability table
    // instead of reading past its end.
    unsigned bits = 1;
    for (size_t i = 0; i < N; ++i)
        if (formats[i] < static_cast<int>(Count) && supported[formats[i]])
            bits |= 1u << (i + 1);
    return bits;
}

unsigned TextureFormatBits(const GraphicsCaps& caps)
{
    // Position decides the bit: format 12 sets bit 1, 33 sets bit 2, 18 sets bit 9. Inserting or
    // reordering entries would change what the reported number means.
    const int formats[] = {12, 33, 34, 36, 47, 57, 20, 17, 18};
    return FormatBits(formats, caps.supportsTextureFormat);
}

unsigned RenderTextureFormatBits(const GraphicsCaps& caps)
{
    const int formats[] = {0, 2, 1, 10, 7, 13, 12};
    return FormatBits(formats, caps.supportsRenderTextureFormat);
}

unsigned CapabilityBits(const GraphicsCaps& caps)
{
    // Thirteen flags fill bits 1 to 13 in this order, so a device with all of them gives 16383.
    // The npot level counts only when it is exactly 2.
    const bool flags[] = {caps.npot == 2,           caps.hasComputeShaders, caps.hasInstancing,
                          caps.hasRenderToTexture,  caps.hasShadowSamplers, caps.hasSparseTextures != 0,
                          caps.hasHalfVertexFormat, caps.hasAnisoFilter,    caps.hasMipMaxLevel,
                          caps.hasMultiSample,      caps.maxMRTs > 1,       caps.hasTimerQuery,
                          caps.has3DTextures};
    unsigned bits = 1;
    for (size_t i = 0; i < sizeof flags / sizeof flags[0]; ++i)
        if (flags[i])
            bits |= 1u << (i + 1);
    return bits;
}

bool ReportIsLogged()
{
    return NSBundle::mainBundle()->objectForInfoDictionaryKey("Kovex_LogHardwareReport").boolValue();
}
} // namespace

std::string UrlEncodeStatsValue(std::string_view value)
{
    static const char* hex = "0123456789abcdef";
    // '%' and '+' are listed because the encoding itself uses them; left raw they would read back
    // as an escape or a space. "A/B 1" becomes "A%2fB+1".
    const std::string_view reserved = "@&;:<>=?\"'/\\!#%+";
    std::string out;
    out.reserve(value.size());
    for (char c : value)
    {
        // Where char is signed, a byte above 0x7F would be negative and index hex out of range;
        // unsigned, 0xC3 gives %c3.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == ' ')
            out += '+';
        else if (byte < 0x20 || byte > 0x7E || reserved.find(c) != std::string_view::npos)
        {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
        else
            out += c;
    }
    return out;
}

std::string ShortenGfxVersionString(const std::string& version, const std::string& driver)
{
    if (driver.empty())
        return version;
    // For version "ES 3 v7" and driver "v7" the match is at 5, and erasing 3 characters from 4
    // leaves "ES 3". The character before the match goes too, whatever it is.
    const size_t at = version.find(driver);
    if (at == std::string::npos || at < 2)
        return version;
    std::string shortened = version;
    shortened.erase(at - 1, driver.size() + 1);
    return shortened;
}

unsigned StatsBuildFlags(bool nativeDepthTexture, bool nativeShadowMap)
{
    // Five bits are fixed, giving 0xC0000842. Bit 31 is among them, so SignedDecimal prints a
    // negative number: -1073739710 when neither argument is set.
    unsigned flags = (1u << 1) | (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
    if (nativeDepthTexture)
        flags |= 1u << 24;
    if (nativeShadowMap)
        flags |= 1u << 25;
    return flags;
}

std::string BuildHardwareStatsBody()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // These texts stay unescaped in locals because the hash further down is taken over the raw
    // values.
    const std::string os = std::string(KovexDeviceSystemName()) + " " + KovexDeviceSystemVersion();
    const std::string cpu = systeminfo::GetProcessorType();
    const std::string version = ShortenGfxVersionString(caps.fixedVersionString, caps.driverVersionString);
    const std::string uuid = KovexDeviceUniqueIdentifier();

    std::string body = "os=" + UrlEncodeStatsValue(os);
    body += "&cpu=" + UrlEncodeStatsValue(cpu);
    body += "&gfxname=" + UrlEncodeStatsValue(caps.rendererString);
    body += "&gfxvendor=" + UrlEncodeStatsValue(caps.vendorString);
    body += "&gfxversion=" + UrlEncodeStatsValue(version);
    body += "&gfxdriver=" + UrlEncodeStatsValue(caps.driverVersionString);
    body += "&gfxshader=" + Decimal(caps.shaderCaps);
    if (GfxDevice* device = GetUncheckedGfxDevice())
        body += "&gfxapi=" + Decimal(device->GetRenderer());
    body += "&gfxtex=" + Decimal(TextureFormatBits(caps));
    body += "&gfxrt=" + Decimal(RenderTextureFormatBits(caps));
    body += "&gfxflags=" + Decimal(CapabilityBits(caps));
    body += "&cpucount=" + Decimal(systeminfo::GetProcessorCount());
    body += "&cpufreq=0";
    body += "&ram=" + Decimal(systeminfo::GetPhysicalMemoryMB());
    body += "&vram=" + Decimal(static_cast<long long>(caps.videoMemoryMB));
    // Without a screen manager the size is "0 x 0", encoded as "0+x+0", and the dpi is 0.
    ScreenManager* screen = GetScreenManagerPtr();
    char size[32];
    std::snprintf(size, sizeof size, "%u x %u", screen ? static_cast<unsigned>(screen->GetWidth()) : 0u,
                  screen ? static_cast<unsigned>(screen->GetHeight()) : 0u);
    body += "&screen=" + UrlEncodeStatsValue(size);
    body += "&dpi=" + Decimal(screen ? static_cast<long long>(screen->GetDPI()) : 0);
    body += "&platform=" + Decimal(kRuntimePlatformCode);
    body += "&flags=" + SignedDecimal(StatsBuildFlags(caps.hasDepthTextures, caps.hasShadowSamplers));
    body += "&hash=" + Crypto::md5Hex(std::string(kStatsHashSalt) + uuid + os + cpu + caps.rendererString +
                                      caps.vendorString + version);
    const PlayerSettings* player = GetPlayerSettingsPtr();
    body += "&appId=" + UrlEncodeStatsValue(player ? player->bundleIdentifier.c_str() : "");
    body += "&uuid=" + uuid;
    body += "&model=" + std::string(KovexDeviceModelName());
    body += "&kovex=" + std::string(kEngineVersion);
    const BuildSettings* build = GetBuildSettingsIfLoaded();
    body += "&build=" + std::string(build ? build->m_Version.c_str() : "");
    // An empty project id leaves the whole pair out, whereas appId above keeps its key with an
    // empty value.
    if (player && !player->cloudProjectId.empty())
        body += "&projectId=" + std::string(player->cloudProjectId.c_str());
    return body;
}

bool HardwareStatsReport()
{
    if (!ReportIsLogged() || !IsInteractiveSession())
        return false;
    // The preference is set only after these tests pass, so a start with the setting off or
    // analytics declined does not use up the one report.
    const PlayerSettings* player = GetPlayerSettingsPtr();
    if (!player || !player->GetSubmitAnalytics() || PlayerPrefs::GetBool(EngineString("StatsDone"), false))
        return false;
    // Marked first, so that a report that fails on the way is never repeated.
    PlayerPrefs::SetBool(EngineString("StatsDone"), true);
    PendingReport() = BuildHardwareStatsBody();
    ConsolePrint("Hardware report (not sent): %s\n", PendingReport().c_str());
    return true;
}

void ReleaseHardwareStatsRequest()
{
    // The StatsDone preference stays set, so dropping the text does not allow a second report.
    PendingReport().clear();
}

const std::string& PendingHardwareStatsReport()
{
    return PendingReport();
}
