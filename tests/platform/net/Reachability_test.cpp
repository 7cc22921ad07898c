// Reachability flags and the cellular kind from injected network states,
// the change notification, and the machine's interfaces read as a state.
#include "platform/net/CTTelephonyNetworkInfo.h"
#include "platform/net/SCNetworkReachability.h"

#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSNotificationCenter.h"

#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <net/if.h>

using namespace nettest;

namespace {

// Gives each test a status source of its own, whose state the test sets by hand. The source is
// installed in NetworkReachability through a static call, so it would outlast the test if TearDown
// did not take it out again.
class ReachabilityTest : public ::testing::Test {
protected:
    void SetUp() override { NetworkReachability::setStatusSource(source); }
    void TearDown() override {
        // Taken out before the drain, so that anything the test or this call has queued runs here
        // and not during the next test.
        NetworkReachability::setStatusSource(nullptr);
        drainMainQueue();
    }
    // googletest builds a new fixture for each test, so no status carries over from the one
    // before.
    std::shared_ptr<FixedNetworkStatusSource> source = std::make_shared<FixedNetworkStatusSource>();
};

// Sets each state on the source and reads it back through the flags, the three yes-or-no queries
// and the radio technology, which must all agree.
TEST_F(ReachabilityTest, InjectedStatesGiveTheirFlagsAndRadioTechnology) {
    struct Case {
        std::string name;
        NetworkStatus status;
        bool readable;
        SCNetworkReachabilityFlags flags;
        bool viaWiFi, viaWWAN;
        std::string technology;
    } cases[] = {
        {"Wi-Fi", NetworkStatus::wiFi(), true, kSCNetworkReachabilityFlagsReachable, true, false, ""},
        {"LTE", NetworkStatus::cellular(CTRadioAccessTechnologyLTE), true,
         kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsWWAN, false, true,
         "CTRadioAccessTechnologyLTE"},
        {"EDGE", NetworkStatus::cellular(CTRadioAccessTechnologyEdge), true,
         kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsWWAN, false, true,
         "CTRadioAccessTechnologyEdge"},
        {"none", NetworkStatus::none(), true, 0, false, false, ""},
        {"unreadable", NetworkStatus::unreadable(), false, 0, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source->setStatus(c.status);
        // Starts with bits set, so the rows that expect 0 prove that getFlags writes the value,
        // even when it returns false.
        SCNetworkReachabilityFlags flags = 0xFFFF;
        // This result is what tells "none" from "unreadable": both give flags of 0, but only the
        // first counts as read.
        EXPECT_EQ(NetworkReachability::getFlags(&flags), c.readable);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(NetworkReachability::isReachable(), c.viaWiFi || c.viaWWAN);
        EXPECT_EQ(NetworkReachability::isReachableViaWiFi(), c.viaWiFi);
        EXPECT_EQ(NetworkReachability::isReachableViaWWAN(), c.viaWWAN);
        EXPECT_EQ(CTTelephonyNetworkInfo().currentRadioAccessTechnology(), c.technology);
    }
}

// Three calls to setStatus must give two posts, as the second repeats the state already set.
TEST_F(ReachabilityTest, AChangePostsTheNotificationOnTheMainThreadOnce) {
    std::vector<long long> posted;
    bool onMain = true;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        kNetworkReachabilityChangedNotification, nullptr, [&](const NSNotification& notification) {
            onMain = onMain && onMainThread();
            posted.push_back(notification.userInfo["flags"].longLongValue());
        });
    // Installing the source in SetUp may itself have queued a post. Running it now and clearing
    // the list leaves only the changes made below.
    drainMainQueue();
    posted.clear();

    source->setStatus(NetworkStatus::cellular(CTRadioAccessTechnologyLTE));
    source->setStatus(NetworkStatus::cellular(CTRadioAccessTechnologyLTE));  // no change
    source->setStatus(NetworkStatus::none());
    ASSERT_TRUE(runMainLoopUntil([&] { return posted.size() == 2; }));
    // The wait above stops at the second post; this lets a surplus third one arrive and spoil the
    // comparison.
    drainMainQueue();
    // The observer captures locals by reference, so it has to go before they do.
    NSNotificationCenter::defaultCenter()->removeObserver(token);

    EXPECT_TRUE(onMain);
    EXPECT_EQ(posted,
              (std::vector<long long>{kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsWWAN, 0}));
}

// A network that changes without telling anyone, as the machine's does.
class SilentSource final : public NetworkStatusSource {
public:
    // Hands out whatever the public field holds; a test changes that field directly, so nobody is
    // notified.
    NetworkStatus currentStatus() override { return status; }
    NetworkStatus status = NetworkStatus::wiFi();
};

// Only a repeated look can notice this source's change, so the test moves a virtual clock past the
// notifier's interval and counts the posts.
TEST(NetworkReachabilityNotifier, FindsASilentChangeAtItsNextLook) {
    VirtualClock clock;
    auto silent = std::make_shared<SilentSource>();
    NetworkReachability::setStatusSource(silent);
    int posted = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        kNetworkReachabilityChangedNotification, nullptr, [&](const NSNotification&) { ++posted; });
    // Lets posts caused by the new source run, then starts the count from zero.
    clock.settle();
    posted = 0;

    NetworkReachability::startNotifier();
    silent->status = NetworkStatus::none();
    // Half an interval in, no look is due yet, so the change must still be unnoticed.
    clock.advance(NetworkReachability::kNotifierInterval / 2);
    EXPECT_EQ(posted, 0);
    // One and a half intervals have now passed, which takes in one look and gives exactly one
    // post.
    clock.advance(NetworkReachability::kNotifierInterval);
    EXPECT_EQ(posted, 1);
    NetworkReachability::stopNotifier();
    // Changed back after the stop: three more intervals must pass without a look, or the count
    // would reach 2.
    silent->status = NetworkStatus::wiFi();
    clock.advance(NetworkReachability::kNotifierInterval * 3);
    EXPECT_EQ(posted, 1);

    // No fixture cleans up here, so the test itself removes its observer and its source.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    NetworkReachability::setStatusSource(nullptr);
}

TEST(InterfaceNetworkStatusSource, AnUpRunningNonLoopbackInterfaceWithAnAddressIsWiFi) {
    using Interface = InterfaceNetworkStatusSource::Interface;
    // Both flags are needed: the "down" row has IFF_UP alone and counts as no network.
    const unsigned up = IFF_UP | IFF_RUNNING;
    // An interface is given as name, flags and whether it has an address. In "cable in", lo is
    // passed over as loopback and eth0 alone makes the result Wi-Fi, though it is a wired name:
    // any interface that qualifies is reported that way.
    struct Case {
        std::string name;
        std::vector<Interface> interfaces;
        NetworkStatus expected;
    } cases[] = {
        {"nothing", {}, NetworkStatus::none()},
        {"loopback only", {{"lo", up | IFF_LOOPBACK, true}}, NetworkStatus::none()},
        {"cable in", {{"lo", up | IFF_LOOPBACK, true}, {"eth0", up, true}}, NetworkStatus::wiFi()},
        {"down", {{"eth0", IFF_UP, true}}, NetworkStatus::none()},
        {"no address", {{"wlan0", up, false}}, NetworkStatus::none()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterfaceNetworkStatusSource::statusOfInterfaces(c.interfaces), c.expected) << c.name;
    // The machine's own list reads, whatever it holds.
    EXPECT_TRUE(InterfaceNetworkStatusSource().currentStatus().readable);
}

}  // namespace
