/*
 * Checks the iOS device queries: model to generation and density, answers that are kept between
 * calls, the fallback font list, the system information built on top of them, and two string
 * helpers. Tests that change the simulated UIDevice run in DeviceQueryTest, because the device and
 * the query cache are both shared. A test sets up the device before its first query, since an
 * answer once kept hides later changes until KovexResetDeviceQueryCache.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Platform/iOS/DeviceQueries.h"
#include "Runtime/Platform/iOS/SystemInfoQueries.h"
#include "platform/uikit/UIDevice.h"

namespace
{
struct DeviceQueryTest : ::testing::Test
{
    void SetUp() override { KovexResetDeviceQueryCache(); }
    void TearDown() override
    {
        // Both have to be undone: a reset device with a full cache would still answer with this
        // test's values.
        UIDevice::currentDevice()->reset();
        KovexResetDeviceQueryCache();
    }
};

TEST(DeviceGeneration, ModelsGiveTheirGenerationAndDensity)
{
    struct Case
    {
        const char* model;
        uint32_t generation;
        float dpi;
    };
    // Some entries match as a prefix, so iPhone7,20 counts as iPhone7,2 and gives 21, while
    // iPhone2,10 is not taken for iPhone2,1. Models without an entry fall back by family: 10001
    // for iPhone, 10002 for iPad, 10003 for iPod. Anything else, the empty string included, gives
    // 0.
    const Case cases[] = {
        {"iPhone2,1", 3, 163},
        {"iPhone2,10", 10001, 326},
        {"iPhone5,3", 17, 326},
        {"iPhone5,2", 13, 326},
        {"iPhone7,2", 21, 326},
        {"iPhone7,20", 21, 326},
        {"iPhone7,1", 22, 401},
        {"iPhone8,2", 26, 401},
        {"iPod4,1", 9, 326},
        {"iPod5,1", 14, 326},
        {"iPad2,5", 15, 163},
        {"iPad2,4", 10, 132},
        {"iPad3,4", 16, 264},
        {"iPad4,1", 19, 264},
        {"iPad4,4", 20, 326},
        {"iPad4,7", 23, 326},
        {"iPad5,1", 10002, 264},
        {"iPad5,3", 24, 264},
        {"iPad6,7", 27, 264},
        {"iPad6,3", 28, 326},
        {"iPad6,11", 10002, 264},
        {"iPhone9,1", 10001, 326},
        {"iPod7,1", 10003, 326},
        {"AppleTV5,3", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(KovexDeviceGenerationForModel(c.model), c.generation) << c.model;
        // Density depends on the generation alone, so the fallback generations need one too: 326,
        // 264 and 326.
        EXPECT_EQ(KovexDeviceDPIForGeneration(c.generation), c.dpi) << c.model;
    }
    EXPECT_EQ(KovexDeviceGenerationForModel(nullptr), 0u);
}

TEST_F(DeviceQueryTest, TheDevicesAnswersAreKeptAndStringsKeepTheirPlace)
{
    UIDevice::currentDevice()->setMachine("AppleTV5,3");
    EXPECT_EQ(KovexDeviceDPIQuery(), 0.0f);
    UIDevice::currentDevice()->setMachine("iPhone7,2");
    EXPECT_EQ(KovexDeviceDPIQuery(), 0.0f) << "a density once found is kept, 0 included";
    // The name was not asked for before the machine changed, yet it is the old one: the first
    // density query has already fixed the model name as well.
    EXPECT_STREQ(KovexDeviceModelName(), "AppleTV5,3");

    KovexResetDeviceQueryCache();
    EXPECT_EQ(KovexDeviceGenerationQuery(), 21u);
    EXPECT_EQ(KovexDeviceDPIQuery(), 326.0f);
    for (auto query :
         {&KovexDeviceModelName, &KovexDeviceSystemName, &KovexDeviceSystemVersion, &KovexDeviceVendorIdentifier,
          &KovexDeviceUniqueIdentifier, &KovexDocumentsPath, &KovexLibraryPath})
    {
        const char* first = query();
        ASSERT_NE(first, nullptr);
        // Compares addresses, not text. Callers may hold on to the pointer, so a second call must
        // return the same storage.
        EXPECT_EQ(query(), first) << first;
    }
    EXPECT_STREQ(KovexDeviceUniqueIdentifier(), KovexDeviceVendorIdentifier());
    // A UUID in text form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(std::strlen(KovexDeviceVendorIdentifier()), 36u);
    EXPECT_GE(KovexDeviceCPUCountQuery(), 1);
}

TEST_F(DeviceQueryTest, AMissingVendorIdentifierIsAskedAgain)
{
    UIDevice::currentDevice()->setIdentifierForVendor("");
    // An empty identifier comes back as null and is not kept, unlike a density of 0.
    EXPECT_EQ(KovexDeviceVendorIdentifier(), nullptr);
    UIDevice::currentDevice()->setIdentifierForVendor("5A1B0C1E-0000-4000-8000-000000000001");
    EXPECT_STREQ(KovexDeviceVendorIdentifier(), "5A1B0C1E-0000-4000-8000-000000000001");
}

TEST(FallbackFonts, FifteenFamiliesInOrderThenTheEnd)
{
    const char* const* names = KovexGetFallbackFontNames();
    int count = 0;
    // The list carries no length; a null pointer ends it.
    while (names[count] != nullptr)
        ++count;
    EXPECT_EQ(count, 15);
    EXPECT_STREQ(names[0], "Hiragino Kaku Gothic ProN");
    EXPECT_STREQ(names[4], "Apple SD Gothic Neo");
    EXPECT_STREQ(names[14], ".LastResort");
}

TEST_F(DeviceQueryTest, SystemInformationForwardsToTheDevice)
{
    UIDevice::currentDevice()->setSystemVersion("8.0.2");
    UIDevice::currentDevice()->setMachine("iPhone8,1");
    EXPECT_STREQ(systeminfo::GetDeviceModel(), "iPhone8,1");
    EXPECT_EQ(std::string(KovexGetOSVersionString().c_str()),
              std::string(systeminfo::GetDeviceSystemName()) + " " + systeminfo::GetDeviceSystemVersion());
    EXPECT_EQ(std::string(KovexGetOSVersionString().c_str()), "iOS 8.0.2");
    EXPECT_EQ(std::string(systeminfo::GetDocumentsPath().c_str()), KovexDocumentsPath());
    EXPECT_EQ(systeminfo::GetProcessorCount(), systeminfo::GetJobProcessorCount());
}

TEST(EngineStrings, LowerCaseInPlaceAndDigests)
{
    struct Case
    {
        std::string text;
        std::string lowered;
    };
    // Only A to Z change. '@' and '[' sit just outside that range and stay, as do the bytes of a
    // UTF-8 letter. The text with a zero byte needs its explicit length 5, or it would end after
    // AB.
    const Case cases[] = {
        {"Resources/kovex_builtin_extra", "resources/kovex_builtin_extra"},
        {"", ""},
        {std::string("AB\0CD", 5), std::string("ab\0cd", 5)},
        {"Z@[`\xC3\x84", "z@[`\xC3\x84"},
    };
    for (const Case& c : cases)
    {
        EngineString text(c.text.data(), c.text.size());
        ToLowerInPlace(text);
        EXPECT_EQ(std::string(text.data(), text.size()), c.lowered);
    }
    unsigned char digest[16];
    // Returns 1 on success and fills 16 bytes; the expected ones are the well-known MD5 of abc.
    EXPECT_EQ(KovexMD5(reinterpret_cast<const unsigned char*>("abc"), 3, digest), 1);
    const unsigned char expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                        0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(std::memcmp(digest, expected, 16), 0);
}
}
