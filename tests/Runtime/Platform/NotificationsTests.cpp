#include <gtest/gtest.h>

#include "Runtime/Platform/iOS/Notifications.h"

namespace
{
struct RecordCase
{
    const char* what;
    Value notification;
    std::string alertBody;
    bool hasAction;
    int badge;
    std::string sound;
    Value userInfo;
};
} // namespace

TEST(RemoteNotificationRecordTest, TheApsPartFillsTheFieldsAndTheRestIsUserInfo)
{
    const RecordCase cases[] = {
        {"alert as text", Value::dict({{"aps", Value::dict({{"alert", "Hello"}})}}), "Hello", true, 0, "", Value()},
        {"alert as dictionary",
         Value::dict({{"aps", Value::dict({{"alert", Value::dict({{"body", "Body"}, {"show-view", false}})}})}}),
         "Body", false, 0, "", Value()},
        {"dictionary alert without body",
         Value::dict({{"aps", Value::dict({{"alert", Value::dict({{"show-view", true}})}})}}), "", true, 0, "",
         Value()},
        {"badge and sound", Value::dict({{"aps", Value::dict({{"badge", "7"}, {"sound", "ding.caf"}})}}), "", true, 7,
         "ding.caf", Value()},
        {"other keys kept as they are",
         Value::dict({{"aps", Value::dict({{"alert", "a"}})}, {"id", 42}, {"tags", Value::array({"x", "y"})}}), "a",
         true, 0, "", Value::dict({{"id", 42}, {"tags", Value::array({"x", "y"})}})},
        {"no aps at all", Value::dict({{"id", 1}}), "", true, 0, "", Value::dict({{"id", 1}})},
        {"aps not a dictionary", Value::dict({{"aps", "x"}}), "", true, 0, "", Value()},
        {"not a dictionary", Value("junk"), "", true, 0, "", Value()},
    };
    for (const RecordCase& c : cases)
    {
        const RemoteNotificationRecord record = MakeRemoteNotificationRecord(c.notification);
        EXPECT_EQ(record.alertBody, c.alertBody) << c.what;
        EXPECT_EQ(record.hasAction, c.hasAction) << c.what;
        EXPECT_EQ(record.applicationIconBadgeNumber, c.badge) << c.what;
        EXPECT_EQ(record.soundName, c.sound) << c.what;
        EXPECT_EQ(record.userInfo, c.userInfo) << c.what;
    }
}

TEST(NotificationStoreTest, ArrivalsAreKeptInOrderAndTheLastTokenAndErrorWin)
{
    ResetReceivedNotifications();
    EXPECT_TRUE(RemoteNotificationDeviceToken().isNull());
    EXPECT_EQ(RemoteNotificationRegistrationError(), "");

    KovexDidReceiveLocalNotification(Value::dict({{"alertBody", "one"}}));
    KovexDidReceiveLocalNotification(Value::dict({{"alertBody", "two"}}));
    KovexDidReceiveRemoteNotification(Value::dict({{"aps", Value::dict({{"alert", "first"}})}}));
    KovexDidReceiveRemoteNotification(Value::dict({{"aps", Value::dict({{"alert", "second"}})}}));
    ASSERT_EQ(ReceivedLocalNotifications().size(), 2u);
    EXPECT_EQ(ReceivedLocalNotifications()[1]["alertBody"].stringValue(), "two");
    ASSERT_EQ(ReceivedRemoteNotifications().size(), 2u);
    EXPECT_EQ(ReceivedRemoteNotifications()[0].alertBody, "first");
    EXPECT_EQ(ReceivedRemoteNotifications()[1].alertBody, "second");

    KovexDidRegisterForRemoteNotifications({1, 2});
    KovexDidRegisterForRemoteNotifications({3, 4, 5});
    EXPECT_EQ(RemoteNotificationDeviceToken().bytes(), (Value::Bytes{3, 4, 5}));

    KovexDidFailToRegisterForRemoteNotifications("no network");
    EXPECT_EQ(RemoteNotificationRegistrationError(), "no network");
    KovexDidFailToRegisterForRemoteNotifications("");
    EXPECT_EQ(RemoteNotificationRegistrationError(), "unknown error");
    ResetReceivedNotifications();
}
