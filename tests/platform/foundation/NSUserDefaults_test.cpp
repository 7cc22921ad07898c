#include "platform/foundation/NSUserDefaults.h"

#include "platform/foundation/NSBundle.h"

#include "FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

TEST(NSUserDefaults, KeptAcrossAReopenWithTheirKinds) {
    TemporaryFolder dir;
    const std::string path = dir / "prefs.plist";
    {
        NSUserDefaults defaults(path);
        defaults.setBoolForKey(true, "VRFirst");
        defaults.setIntegerForKey(1433147400, "lastExitTimeStamp");
        defaults.setDoubleForKey(0.75, "volume");
        defaults.setFloatForKey(1.5f, "scale");
        defaults.setObjectForKey(Value("2"), "user tocal init");
        defaults.setObjectForKey(Value::dict({{"b", 1}, {"a", Value::array({"x"})}}), "nested");
        EXPECT_TRUE(defaults.synchronize());
    }
    NSUserDefaults reopened(path);
    EXPECT_TRUE(reopened.objectForKey("VRFirst").isBool());
    EXPECT_TRUE(reopened.boolForKey("VRFirst"));
    EXPECT_TRUE(reopened.objectForKey("lastExitTimeStamp").isInteger());
    EXPECT_EQ(reopened.integerForKey("lastExitTimeStamp"), 1433147400);
    EXPECT_TRUE(reopened.objectForKey("volume").isReal());
    EXPECT_DOUBLE_EQ(reopened.doubleForKey("volume"), 0.75);
    EXPECT_FLOAT_EQ(reopened.floatForKey("scale"), 1.5f);
    EXPECT_TRUE(reopened.objectForKey("user tocal init").isText());
    EXPECT_EQ(reopened.integerForKey("user tocal init"), 2);
    EXPECT_TRUE(reopened.boolForKey("user tocal init"));
    EXPECT_EQ(reopened.dictionaryForKey("nested").allKeys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(reopened.arrayForKey("nested").isNull());
}

TEST(NSUserDefaults, AbsentRemovedAndConvertedValues) {
    TemporaryFolder dir;
    NSUserDefaults defaults(dir / "prefs.plist");
    EXPECT_TRUE(defaults.objectForKey("missing").isNull());
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    EXPECT_EQ(defaults.stringForKey("missing"), "");

    defaults.setIntegerForKey(42, "n");
    EXPECT_EQ(defaults.stringForKey("n"), "42");
    defaults.setObjectForKey(Value(), "n");  // setting nothing removes
    EXPECT_TRUE(defaults.objectForKey("n").isNull());
    defaults.setBoolForKey(true, "gone");
    defaults.removeObjectForKey("gone");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(NSUserDefaults(dir / "prefs.plist").dictionaryRepresentation().isEmpty());
}

TEST(NSUserDefaults, ValuesAPropertyListCannotHoldAreRefused) {
    TemporaryFolder dir;
    LogCapture log;
    NSUserDefaults defaults(dir / "prefs.plist");
    defaults.setObjectForKey(Value("kept"), "key");
    EXPECT_FALSE(defaults.setObjectForKey(Value::array({1, Value()}), "key"));
    EXPECT_EQ(defaults.stringForKey("key"), "kept");
    EXPECT_EQ(log.DebugLogLines().size(), 1u);
}

TEST(NSUserDefaults, ACorruptFileStartsEmptyAndIsReplacedOnWrite) {
    TemporaryFolder dir;
    writeFile(dir / "prefs.plist", "bplist00 cut short");
    NSUserDefaults defaults(dir / "prefs.plist");
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
    defaults.setIntegerForKey(1, "a");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(NSUserDefaults(dir / "prefs.plist").integerForKey("a"), 1);
}

TEST(NSUserDefaults, StandardStoreLivesInTheSandboxPreferences) {
    TemporarySandbox sandbox;
    NSUserDefaults::resetStandardUserDefaults();
    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults, NSUserDefaults::standardUserDefaults());
    defaults->setBoolForKey(true, "isOpenAppFirst");
    ASSERT_TRUE(defaults->synchronize());
    std::string expected =
        sandbox.root() + "/Library/Preferences/" +
        (NSBundle::mainBundle()->bundleIdentifier().empty() ? std::string("com.velora.app")
                                                            : NSBundle::mainBundle()->bundleIdentifier()) +
        ".plist";
    EXPECT_EQ(defaults->path(), expected);
    EXPECT_TRUE(std::filesystem::exists(expected));

    // A change not yet synchronized is written when the shared store is dropped.
    defaults->setIntegerForKey(7, "pending");
    defaults.reset();
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("pending"), 7);
    NSUserDefaults::resetStandardUserDefaults();
}

TEST(NSUserDefaults, TextsWithControlCharactersAreKeptAndOlderXmlFilesRead) {
    TemporaryFolder dir;
    writeFile(dir / "prefs.plist", "<plist><dict><key>old</key><string>kept</string></dict></plist>");
    NSUserDefaults defaults(dir / "prefs.plist");
    EXPECT_EQ(defaults.stringForKey("old"), "kept");
    defaults.setObjectForKey(Value("name\x01with\x1f"
                                   "controls"),
                             "nickname");
    ASSERT_TRUE(defaults.synchronize());
    NSUserDefaults reopened(dir / "prefs.plist");
    EXPECT_EQ(reopened.stringForKey("nickname"), "name\x01with\x1f"
                                                 "controls");
    EXPECT_EQ(reopened.stringForKey("old"), "kept");
}

TEST(NSUserDefaults, SafeFromManyThreads) {
    TemporaryFolder dir;
    NSUserDefaults defaults(dir / "prefs.plist");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 200; ++i) {
                defaults.setIntegerForKey(i, "k" + std::to_string(t));
                (void)defaults.integerForKey("k" + std::to_string((t + 1) % 4));
                if (i % 50 == 0) defaults.synchronize();
            }
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_TRUE(defaults.synchronize());
    NSUserDefaults reopened(dir / "prefs.plist");
    for (int t = 0; t < 4; ++t) EXPECT_EQ(reopened.integerForKey("k" + std::to_string(t)), 199);
}
