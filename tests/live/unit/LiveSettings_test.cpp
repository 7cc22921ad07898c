/*
 * Checks how LiveSettings::load() layers its sources and how LiveTimers derives its limits from
 * the download timeout. Later layers override earlier ones value by value: first the bundle, then
 * Settings.plist in the sandbox, then the environment. load() picks up changes on each call, so a
 * test alters the file or a variable and loads again. Each test that loads settings makes its
 * TemporarySandbox first, because the file goes under Sandbox::preferencesPath().
 */
#include "live/LiveSettings.h"
#include "live/LiveTimers.h"

#include "tests/support/sandbox/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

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
    // The file sets the customer code too, so "fromenv" instead of "deploy" shows which layer
    // wins. The variable belongs to the whole process and is removed right after the load, before
    // it can reach a later test.
    setenv("VELORA_LIVE_CUSTOMER_CODE", "fromenv", 1);
    const LiveSettings deployed = LiveSettings::load();
    unsetenv("VELORA_LIVE_CUSTOMER_CODE");
    EXPECT_EQ(deployed.trackerEndpoint, "http://tracker.deploy:81");
    EXPECT_EQ(deployed.customerCode, "fromenv");
    EXPECT_EQ(deployed.getIndexInterval, 2);
    EXPECT_EQ(deployed.minPeerNum, 2);  // a value of the wrong type is ignored
    // A key that the file does not name keeps the bundle's value.
    EXPECT_EQ(deployed.indexEndpoint, bundled.indexEndpoint);
}

// The sandbox file may hold the tracker's signing key: once read it is
// readable by its owner alone, whatever it was installed with.
TEST(LiveSettings, TheSandboxFileIsKeptToItsOwner) {
    TemporarySandbox sandbox;
    const std::string path = Sandbox::preferencesPath() + "/Settings.plist";
    writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>LiveTrackerSignKey</key><string>deployedtrackersigningkey</string>"
                    "</dict></plist>\n");
    // Starts from a mode that group and others can read, whatever the umask gave the new file, so
    // the 0600 below must come from load().
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(LiveSettings::load().trackerSignKey, "deployedtrackersigningkey");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so those must be
    // clear as well.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(LiveTimers, EveryPhaseFollowsTheDownloadTimeout) {
    using std::chrono::milliseconds;
    struct Case {
        int downloadTimeout;
        milliseconds headerRead, peerWholeAnswer, sendIdle, wholeExchange;
    };
    // The header and idle limits equal the timeout, the peer's answer gets half of it and the
    // whole exchange six times as much: 2 s gives 2000, 1000, 2000 and 12000 ms. A timeout of 0
    // counts as 1 s, so no limit drops to zero.
    const Case cases[] = {
        {10, milliseconds(10000), milliseconds(5000), milliseconds(10000), milliseconds(60000)},
        {2, milliseconds(2000), milliseconds(1000), milliseconds(2000), milliseconds(12000)},
        {0, milliseconds(1000), milliseconds(500), milliseconds(1000), milliseconds(6000)},
    };
    for (const Case& c : cases) {
        const LiveTimers timers = LiveTimers::forDownloadTimeout(c.downloadTimeout);
        EXPECT_EQ(timers.headerRead, c.headerRead) << c.downloadTimeout;
        EXPECT_EQ(timers.peerWholeAnswer, c.peerWholeAnswer) << c.downloadTimeout;
        EXPECT_EQ(timers.sendIdle, c.sendIdle) << c.downloadTimeout;
        // Has no column of its own because it equals the header limit in each case.
        EXPECT_EQ(timers.upstreamFirstByte, c.headerRead) << c.downloadTimeout;
        EXPECT_EQ(timers.wholeExchange, c.wholeExchange) << c.downloadTimeout;
    }
}
