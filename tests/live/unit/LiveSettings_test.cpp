#include "live/LiveSettings.h"

#include "tests/support/sandbox/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(LiveSettings, BundleThenSandboxThenEnvironment) {
    TemporarySandbox sandbox;
    // The bundle's placeholders: the stand-ins' defaults and a key of the right shape.
    const LiveSettings bundled = LiveSettings::load();
    EXPECT_EQ(bundled.trackerEndpoint, "http://127.0.0.1:8791");
    EXPECT_EQ(bundled.trackerSignKey.size(), 64u);
    EXPECT_EQ(bundled.signKeyLead() + bundled.signKeyTail(), bundled.trackerSignKey);
    EXPECT_EQ(bundled.reportInterval, 30);

    writeFile(Sandbox::preferencesPath() + "/Settings.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>LiveTrackerEndpoint</key><string>http://tracker.deploy:81</string>"
              "<key>LiveCustomerCode</key><string>deploy</string>"
              "<key>LiveGetIndexInterval</key><integer>2</integer>"
              "<key>LiveMinPeerNum</key><string>not a number</string>"
              "</dict></plist>\n");
    setenv("VELORA_LIVE_CUSTOMER_CODE", "fromenv", 1);
    const LiveSettings deployed = LiveSettings::load();
    unsetenv("VELORA_LIVE_CUSTOMER_CODE");
    EXPECT_EQ(deployed.trackerEndpoint, "http://tracker.deploy:81");
    EXPECT_EQ(deployed.customerCode, "fromenv");
    EXPECT_EQ(deployed.getIndexInterval, 2);
    EXPECT_EQ(deployed.minPeerNum, 2);  // a value of the wrong type is ignored
    EXPECT_EQ(deployed.indexEndpoint, bundled.indexEndpoint);
}
