// The request signature, against a plain reading of the rule: the keys in
// numeric-search order, D = lowercase MD5 of the key, the uppercase MD5 of
// D, key1, value1, ..., D.

#include "app/service/AppSettings.h"
#include "app/service/Utils.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/PropertyList.h"
#include "tests/app/service/AppServiceTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

std::string expectedSignature(const std::string& concatenated, const std::string& key) {
    const std::string d = Crypto::md5Hex(key);
    return Crypto::md5Hex(d + concatenated + d, Crypto::HexCase::upper);
}

TEST(Signing, KeysInNumericSearchOrderThenValuesAsSent) {
    struct Case {
        Value parameters;
        std::string concatenated;
    };
    const Case cases[] = {
        {Value::dict({{"page", "2"}, {"chid", "10"}}), "chid10page2"},
        {Value::dict({{"a10", "y"}, {"a2", "x"}}), "a2xa10y"},
        // Case-sensitive by character code: capitals first.
        {Value::dict({{"b", "1"}, {"a", "2"}, {"B", "3"}}), "B3a2b1"},
        // Equal by number: the literal order decides, as the service's.
        {Value::dict({{"a1", "y"}, {"a01", "x"}}), "a01xa1y"},
        // A number is signed as the digits the form sends.
        {Value::dict({{"n", 5}, {"m", "中文"}}), "m中文n5"},
        {Value::dict(), ""},
        {Value(), ""},
    };
    for (const Case& c : cases) {
        const std::string signature = Utils::signWithKey(c.parameters, "k3y");
        EXPECT_EQ(signature, expectedSignature(c.concatenated, "k3y")) << c.concatenated;
        EXPECT_EQ(signature.size(), 32u);
    }
}

TEST(Signing, SignUsesTheDeploymentsKeyAndMd5IsUppercase) {
    TemporarySandbox sandbox;
    ScopedEnvironment key("VELORA_SIGN_KEY", std::string("anothersigningkey"));
    const Value parameters = Value::dict({{"page", "1"}});
    EXPECT_EQ(Utils::sign(parameters), expectedSignature("page1", "anothersigningkey"));
    EXPECT_EQ(Utils::md5("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Settings, BundleDefaultsThenTheSandboxFileThenTheEnvironment) {
    TemporarySandbox sandbox;
    ScopedEnvironment noRoot("VELORA_SERVICE_ROOT", std::nullopt);
    ScopedEnvironment noAppId("VELORA_APP_ID", std::nullopt);
    ScopedEnvironment noKey("VELORA_SIGN_KEY", std::nullopt);
    AppSettings& settings = AppSettings::shared();
    EXPECT_EQ(settings.webServiceRoot(), "http://127.0.0.1:8790/");
    EXPECT_EQ(settings.webServiceAppId(), "veloraappid0000001");
    EXPECT_EQ(settings.webServiceSignKey(), "placeholdersigningkey000000000");

    ASSERT_TRUE(writeToFileAtomically(
        Value::dict({{"WebServiceRoot", "https://service.example"}, {"WebServiceAppId", "deployedappid00001"}}),
        AppSettings::sandboxSettingsPath(), true));
    settings.reload();
    EXPECT_EQ(settings.webServiceRoot(), "https://service.example/");  // the "/" every address needs
    EXPECT_EQ(settings.webServiceAppId(), "deployedappid00001");
    EXPECT_EQ(settings.webServiceSignKey(), "placeholdersigningkey000000000");

    ScopedEnvironment appId("VELORA_APP_ID", std::string("environmentappid01"));
    EXPECT_EQ(settings.webServiceAppId(), "environmentappid01");
    EXPECT_EQ(settings.webServiceRoot(), "https://service.example/");
}

// The sandbox file holds the signing key: installed readable by everyone,
// it is kept to its owner once the application has read it.
TEST(Settings, TheSandboxFileIsTightenedToItsOwnerWhenRead) {
    TemporarySandbox sandbox;
    ScopedEnvironment noKey("VELORA_SIGN_KEY", std::nullopt);
    const std::string path = AppSettings::sandboxSettingsPath();
    ASSERT_TRUE(writeToFileAtomically(Value::dict({{"WebServiceSignKey", "deployedsigningkey"}}), path, true));
    const std::string folder = path.substr(0, path.rfind('/'));
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    AppSettings::shared().reload();

    EXPECT_EQ(AppSettings::shared().webServiceSignKey(), "deployedsigningkey");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

}  // namespace
