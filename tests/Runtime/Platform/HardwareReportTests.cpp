/*
 * Checks the pieces of the hardware statistics report: value escaping, the shortened graphics
 * version, the flag bits, the order of the body's fields, and the conditions under which a report
 * is built at all. Most tests call one helper with fixed input; the last one swaps in a temporary
 * bundle and preferences and puts the shared state back at its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Platform/iOS/HardwareReport.h"
#include "Runtime/Platform/iOS/PlayerPrefs.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tests/support/sandbox/TemporarySandbox.h"

TEST(HardwareReport, ValuesAreEscapedByteByByte)
{
    // Letters, digits and the characters - . _ ~ pass unchanged. A space becomes +, so a real +
    // has to become %2b. Other bytes turn into lowercase hex one at a time, which makes two
    // escapes out of a two-byte UTF-8 letter.
    const std::pair<const char*, const char*> cases[] = {
        {"A B&C/\xc3\xa9", "A+B%26C%2f%c3%a9"},
        {"plain-text_1.2~", "plain-text_1.2~"},
        {"@;:<>=?\"'\\!#%+\t", "%40%3b%3a%3c%3e%3d%3f%22%27%5c%21%23%25%2b%09"},
    };
    for (const auto& [value, escaped] : cases)
        EXPECT_EQ(UrlEncodeStatsValue(value), escaped) << value;
}

TEST(HardwareReport, VersionLosesTheDriverOnlyFromTheThirdCharacterOn)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* shortened;
    };
    // The space in front of the driver goes with it, so text behind the driver stays one space
    // apart, as in the (git) row. A driver found at position 0 or 1 is kept, and an empty or
    // absent one changes nothing.
    const Case cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"OpenGL ES 3.2 Mesa 22.3.6 (git)", "Mesa 22.3.6", "OpenGL ES 3.2 (git)"},
        {" Mesa", "Mesa", " Mesa"}, // at position 1: kept
        {"Mesa 1", "Mesa", "Mesa 1"},
        {"OpenGL ES 3.2", "Metal", "OpenGL ES 3.2"},
        {"OpenGL ES 3.2", "", "OpenGL ES 3.2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenGfxVersionString(c.version, c.driver), c.shortened) << c.version;
}

TEST(HardwareReport, BuildFlagsCarryTheTwoDepthBits)
{
    // The first argument adds 0x01000000 and the second 0x02000000, so both together give C3 in
    // place of C0.
    EXPECT_EQ(StatsBuildFlags(true, true), 0xC3000842u);
    EXPECT_EQ(StatsBuildFlags(false, false), 0xC0000842u);
    EXPECT_EQ(StatsBuildFlags(true, false), 0xC1000842u);
}

TEST(HardwareReport, BodyHasItsFieldsInOrderAndNoProjectWithoutOne)
{
    const std::string body = BuildHardwareStatsBody();
    const char* names[] = {"os=",         "&cpu=",    "&gfxname=", "&gfxvendor=", "&gfxversion=",   "&gfxdriver=",
                           "&gfxshader=", "&gfxtex=", "&gfxrt=",   "&gfxflags=",  "&cpucount=",     "&cpufreq=0",
                           "&ram=",       "&vram=",   "&screen=",  "&dpi=",       "&platform=8",    "&flags=-",
                           "&hash=",      "&appId=",  "&uuid=",    "&model=",     "&kovex=5.3.1f1", "&build="};
    size_t at = 0;
    for (const char* name : names)
    {
        // Each search starts at the previous match, so a field that is present but out of order
        // fails too.
        const size_t found = body.find(name, at);
        ASSERT_NE(found, std::string::npos) << name << " in " << body;
        at = found;
    }
    EXPECT_EQ(body.find("&projectId="), std::string::npos);
    EXPECT_EQ(body.find("&gfxapi="), std::string::npos) << "no graphics device here";
    // Skips the 6 characters of "&hash=", so the distance to the next & is the length of the value
    // alone.
    const size_t hash = body.find("&hash=") + 6;
    EXPECT_EQ(body.find('&', hash) - hash, 32u);
}

TEST(HardwareReport, NothingIsBuiltUnlessTheBundleAsksAndThePlayerAllows)
{
    TemporarySandbox sandbox;
    NSUserDefaults::resetStandardUserDefaults();
    TemporaryFolder bundle("velora-report-bundle");
    // Both values are tried, because the player's refusal has to hold even when the bundle asks
    // for a report.
    for (bool asked : {false, true})
    {
        const auto info =
            NSPropertyListSerialization::dataWithPropertyList(Value::dict({{"Kovex_LogHardwareReport", Value(asked)}}));
        ASSERT_TRUE(info && writeDataToFile(*info, bundle.path() + "/Info.plist", true));
        // Set after the file is written, so the bundle already holds this pass's flag when it is
        // read.
        NSBundle::setMainBundlePath(bundle.path());
        // Without player settings the player does not allow it: nothing built, nothing marked.
        EXPECT_FALSE(HardwareStatsReport());
        EXPECT_FALSE(PlayerPrefs::HasKey(EngineString("StatsDone")));
        EXPECT_TRUE(PendingHardwareStatsReport().empty());
    }
    // The main bundle path is shared and must not go on naming a temporary folder.
    NSBundle::setMainBundlePath("");
    NSUserDefaults::resetStandardUserDefaults();
}
