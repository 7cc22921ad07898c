#include "platform/foundation/NSBundle.h"

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"

#include "FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A bundle folder with an Info.plist and a few resources.
class BundleFolder {
public:
    BundleFolder() {
        auto fm = NSFileManager::defaultManager();
        fm->createDirectoryAtPathWithIntermediateDirectories(dir_ / "Data/Resources", true);
        writeToFileAtomically(Value::dict({{"CFBundleIdentifier", "com.example.test"},
                                           {"CFBundleShortVersionString", "3.4.5"},
                                           {"VornHouseSqliteVersion", "7"}}),
                              dir_ / "Info.plist", true);
        writeFile(dir_ / "recommend.plist", "x");
        writeFile(dir_ / "nav_back@2x.png", "x");
        writeFile(dir_ / "README", "x");
        writeFile(dir_ / "Data/level0", "x");
        writeFile(dir_ / "Data/Resources/kovex_builtin_extra", "x");
    }
    std::string path() const { return dir_.path(); }

private:
    TemporaryFolder dir_;
};

// Restores the environment variable and the main bundle after a test.
class MainBundleGuard {
public:
    MainBundleGuard() {
        if (const char* v = std::getenv("VELORA_BUNDLE")) saved_ = v, had_ = true;
    }
    ~MainBundleGuard() {
        if (had_) ::setenv("VELORA_BUNDLE", saved_.c_str(), 1);
        else ::unsetenv("VELORA_BUNDLE");
        NSBundle::setMainBundlePath("");
    }

private:
    std::string saved_;
    bool had_ = false;
};

}  // namespace

TEST(NSBundle, FindsResources) {
    BundleFolder folder;
    auto bundle = NSBundle::bundleWithPath(folder.path() + "/");
    EXPECT_EQ(bundle->bundlePath(), folder.path());
    EXPECT_EQ(bundle->resourcePath(), folder.path());
    const struct {
        const char* name;
        const char* type;
        const char* directory;
        const char* expected;  // relative to the bundle; empty for none
    } cases[] = {
        {"recommend", "plist", "", "recommend.plist"},
        {"recommend", ".plist", "", "recommend.plist"},
        {"recommend.plist", "", "", "recommend.plist"},
        {"nav_back@2x", "png", "", "nav_back@2x.png"},
        {"README", "", "", "README"},
        {"level0", "", "Data", "Data/level0"},
        {"kovex_builtin_extra", "", "Data/Resources", "Data/Resources/kovex_builtin_extra"},
        {"Data", "", "", "Data"},
        {"titles", "plist", "", ""},
        {"level0", "", "", ""},
        {"recommend", "plist", "Data", ""},
        {"", "plist", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.type + "|" + c.directory);
        std::string expected = *c.expected ? folder.path() + "/" + c.expected : "";
        EXPECT_EQ(bundle->pathForResourceOfTypeInDirectory(c.name, c.type, c.directory), expected);
        if (!*c.directory) {
            EXPECT_EQ(bundle->pathForResourceOfType(c.name, c.type), expected);
        }
    }
}

TEST(NSBundle, InfoDictionary) {
    BundleFolder folder;
    auto bundle = NSBundle::bundleWithPath(folder.path());
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleShortVersionString").text(), "3.4.5");
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("VornHouseSqliteVersion").text(), "7");
    EXPECT_TRUE(bundle->objectForInfoDictionaryKey("Missing").isNull());
    EXPECT_EQ(bundle->bundleIdentifier(), "com.example.test");

    TemporaryFolder empty;
    EXPECT_TRUE(NSBundle::bundleWithPath(empty.path())->infoDictionary().isDictionary());
    EXPECT_TRUE(NSBundle::bundleWithPath(empty.path())->objectForInfoDictionaryKey("x").isNull());
}

TEST(NSBundle, MainBundleFromCallEnvironmentOrExecutableFolder) {
    MainBundleGuard guard;
    BundleFolder byCall, byEnvironment;

    NSBundle::setMainBundlePath(byCall.path());
    EXPECT_EQ(NSBundle::mainBundle()->bundlePath(), byCall.path());
    EXPECT_EQ(NSBundle::mainBundle(), NSBundle::mainBundle());

    ::setenv("VELORA_BUNDLE", byEnvironment.path().c_str(), 1);
    NSBundle::setMainBundlePath("");
    EXPECT_EQ(NSBundle::mainBundle()->bundlePath(), byEnvironment.path());

    ::unsetenv("VELORA_BUNDLE");
    NSBundle::setMainBundlePath("");
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(NSBundle::mainBundle()->bundlePath(), exe + "/bundle");
    // The build copies the application's bundle there.
    EXPECT_FALSE(NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString").text().empty());
    EXPECT_FALSE(NSBundle::mainBundle()->objectForInfoDictionaryKey("VornHouseSqliteVersion").isNull());
}
