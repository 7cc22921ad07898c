#include "platform/foundation/NSNotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(NSNotificationCenter, ObserversMatchByNameAndObject) {
    NSNotificationCenter center;
    int screen = 0;
    int other = 0;
    std::vector<std::string> called;
    auto observe = [&](const char* label, const char* name, const void* object) {
        center.addObserverForName(name, object, [&called, label](const NSNotification&) { called.push_back(label); });
    };
    observe("every", "", nullptr);
    observe("tabbar", "HideTabbarNotification", nullptr);
    observe("tabbar from screen", "HideTabbarNotification", &screen);
    observe("anything from other", "", &other);

    struct Post {
        const char* name;
        const void* object;
        std::vector<std::string> expected;
    };
    const Post posts[] = {
        {"HideTabbarNotification", &screen, {"every", "tabbar", "tabbar from screen"}},
        {"HideTabbarNotification", &other, {"every", "tabbar", "anything from other"}},
        {"HideTabbarNotification", nullptr, {"every", "tabbar"}},
        {"NoNewMessage", &other, {"every", "anything from other"}},
        {"NoNewMessage", nullptr, {"every"}},
    };
    for (const Post& post : posts) {
        called.clear();
        center.postNotificationName(post.name, post.object);
        EXPECT_EQ(called, post.expected) << post.name;
    }
}

TEST(NSNotificationCenter, ANotificationCarriesItsPosterAndUserInfo) {
    NSNotificationCenter center;
    NSNotification received;
    center.addObserverForName("", nullptr, [&](const NSNotification& n) { received = n; });

    auto poster = std::make_shared<int>(7);
    const Value info = Value::dict({{"videoID", "ARRESOURCE"}, {"status", "download"}});
    center.postNotificationName("kDownloadTaskStatusChangeNotification", poster, info);
    EXPECT_EQ(received.name, "kDownloadTaskStatusChangeNotification");
    EXPECT_EQ(received.object.get(), poster.get());
    EXPECT_EQ(received.userInfo, info);

    // A poster may send a value as the object.
    center.postNotificationName("kNotificationUserStatusChanged", std::make_shared<const Value>(true));
    ASSERT_NE(received.object, nullptr);
    EXPECT_TRUE(static_cast<const Value*>(received.object.get())->boolValue());
    EXPECT_TRUE(received.userInfo.isNull());
}

TEST(NSNotificationCenter, ChangesDuringAPostApplyFromThatMomentOn) {
    NSNotificationCenter center;
    int observerKey = 0;
    std::vector<std::string> called;
    NSNotificationCenter::ObserverToken second;
    center.addObserverForName("ping", nullptr, [&](const NSNotification&) {
        called.push_back("first");
        center.removeObserver(second);
        center.removeObserver(&observerKey);
        center.addObserverForName("ping", nullptr, [&](const NSNotification&) { called.push_back("added"); });
    });
    second = center.addObserverForName("ping", nullptr, [&](const NSNotification&) { called.push_back("second"); });
    center.addObserver(
        &observerKey, [&](const NSNotification&) { called.push_back("third"); }, "ping", nullptr);
    NSNotificationCenter::ObserverToken self;
    self = center.addObserverForName("ping", nullptr, [&](const NSNotification&) {
        called.push_back("self-removing");
        center.removeObserver(self);
    });

    center.postNotificationName("ping");
    EXPECT_EQ(called, (std::vector<std::string>{"first", "self-removing"}));

    called.clear();
    center.postNotificationName("ping");
    EXPECT_EQ(called, (std::vector<std::string>{"first", "added"}));
}

TEST(NSNotificationCenter, RemovingByObserverCanBeNarrowedToANameAndObject) {
    NSNotificationCenter center;
    int button = 0;
    int sender = 0;
    std::vector<std::string> called;
    auto listen = [&](const char* name, const void* object) {
        center.addObserver(
            &button, [&called, name](const NSNotification&) { called.push_back(name); }, name, object);
    };
    listen("UIApplicationWillResignActiveNotification", nullptr);
    listen("UIApplicationDidBecomeActiveNotification", nullptr);
    listen("UIApplicationDidBecomeActiveNotification", &sender);

    center.removeObserver(&button, "UIApplicationDidBecomeActiveNotification", &sender);
    center.postNotificationName("UIApplicationDidBecomeActiveNotification", &sender);
    EXPECT_EQ(called, (std::vector<std::string>{"UIApplicationDidBecomeActiveNotification"}));

    center.removeObserver(&button, "UIApplicationDidBecomeActiveNotification", nullptr);
    called.clear();
    center.postNotificationName("UIApplicationDidBecomeActiveNotification", nullptr);
    center.postNotificationName("UIApplicationWillResignActiveNotification", nullptr);
    EXPECT_EQ(called, (std::vector<std::string>{"UIApplicationWillResignActiveNotification"}));

    center.removeObserver(&button);
    called.clear();
    center.postNotificationName("UIApplicationWillResignActiveNotification", nullptr);
    EXPECT_TRUE(called.empty());
}

struct MineScreen {
    int messages = 0;
    void messageNoti(const NSNotification&) { ++messages; }
};

TEST(NSNotificationCenter, AWeaklyHeldObserverThatIsGoneIsNotCalled) {
    NSNotificationCenter center;
    auto screen = std::make_shared<MineScreen>();
    center.addObserver(screen, &MineScreen::messageNoti, "HasNewMessage", nullptr);
    center.postNotificationName("HasNewMessage");
    EXPECT_EQ(screen->messages, 1);
    std::weak_ptr<MineScreen> watched = screen;
    screen.reset();
    EXPECT_TRUE(watched.expired()) << "the center does not keep its observer alive";
    center.postNotificationName("HasNewMessage");
}

TEST(NSNotificationCenter, RegistrationIsSafeFromManyThreadsWhilePosting) {
    NSNotificationCenter center;
    std::atomic<bool> done{false};
    std::atomic<long> deliveries{0};
    std::thread poster([&] {
        while (!done) center.postNotificationName("tick");
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Captures outlive the iteration: a delivery already under way
                // on the poster's thread may still be running after removal.
                auto token = center.addObserverForName("tick", nullptr, [&](const NSNotification&) { ++deliveries; });
                int key = 0;
                center.addObserver(
                    &key, [&](const NSNotification&) { ++deliveries; }, "tick", nullptr);
                center.removeObserver(token);
                center.removeObserver(&key);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    done = true;
    poster.join();
    deliveries = 0;
    center.postNotificationName("tick");
    EXPECT_EQ(deliveries.load(), 0);
}

TEST(NSNotificationCenter, TheDefaultCenterIsOne) {
    EXPECT_EQ(NSNotificationCenter::defaultCenter(), NSNotificationCenter::defaultCenter());
    int calls = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName("pauseVRvideo", nullptr,
                                                                           [&](const NSNotification&) { ++calls; });
    NSNotificationCenter::defaultCenter()->postNotificationName("pauseVRvideo");
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    NSNotificationCenter::defaultCenter()->postNotificationName("pauseVRvideo");
    EXPECT_EQ(calls, 1);
}

}  // namespace
