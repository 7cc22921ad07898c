/*
 * Checks that the service can be told to misbehave on request, so that clients can be tested
 * against bad replies. setFault registers a fault for an action through the control interface, and
 * channel then fetches the raw HTTP result, so status, headers and body can be judged separately.
 * A fault stays in force between requests until another for the same name replaces it, kind none
 * clears it or a reset drops them all, so the steps of a test depend on their order.
 */
#include "tests/tools/service/ServiceTestSupport.h"

#include <chrono>
#include <future>

namespace velora::service::testing
{
namespace
{

class FaultTest : public ServiceTest
{
protected:
    // The ASSERT macros need a void function and return from this helper only: after a failure the
    // test is marked failed, but its body goes on.
    void setFault(const Params& form)
    {
        const auto result = control("/_control/fault", form);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }
    httplib::Result channel()
    {
        return postForm("VideoHandler", "Channel",
                        clientForm({{"page", "1"}}, nullptr, options_.appId, options_.signKey));
    }
};

TEST_F(FaultTest, EachKindChangesTheReplyAsTold)
{
    setFault({{"action", "Channel"}, {"kind", "wrong-code"}, {"code", "503"}, {"message", "维护中"}});
    Json reply = Json::parse(channel()->body);
    EXPECT_EQ(reply.value("code", 0), 503);
    EXPECT_EQ(reply.value("message", ""), "维护中");

    // Takes the place of the wrong-code fault on the same name; the rest of the reply has to stay
    // intact.
    setFault({{"action", "Channel"}, {"kind", "no-code"}});
    reply = Json::parse(channel()->body);
    EXPECT_FALSE(reply.contains("code"));
    EXPECT_TRUE(reply.contains("channellist"));

    // The no-code fault still stands under the bare name. The code 200 found below shows that the
    // more precise fault applies alone and the two are not combined.
    setFault({{"action", "VideoHandler/Channel"}, {"kind", "html"}});
    auto result = channel();
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    EXPECT_EQ(Json::parse(result->body).value("code", 0), 200); // JSON all the same

    // The "Handler/action" fault is the more precise and wins over the bare name.
    setFault({{"action", "Channel"}, {"kind", "status-500"}});
    EXPECT_EQ(channel()->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    // Clears the precise fault only, which uncovers the status-500 set under the bare name.
    setFault({{"action", "VideoHandler/Channel"}, {"kind", "none"}});
    EXPECT_EQ(channel()->status, 500);

    // The json field is parsed: the quotes inside the raw string make it a JSON string, which
    // replaces the list while the code stays 200.
    setFault({{"action", "Channel"}, {"kind", "reshape"}, {"key", "channellist"}, {"json", R"("not a list")"}});
    reply = Json::parse(channel()->body);
    EXPECT_EQ(reply.value("code", 0), 200);
    EXPECT_EQ(reply["channellist"], "not a list");

    setFault({{"action", "Channel"}, {"kind", "delay"}, {"ms", "300"}});
    // A steady clock is not moved by changes to the system time. Only the lower bound is checked,
    // as a busy machine may take longer.
    const auto started = std::chrono::steady_clock::now();
    result = channel();
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
    EXPECT_EQ(Json::parse(result->body).value("code", 0), 200);
}

TEST_F(FaultTest, FaultsReachOnlyTheirActionsUntilReset)
{
    setFault({{"action", "Recommend"}, {"kind", "status-500"}});
    EXPECT_EQ(call("VideoHandler", "Channel", {{"page", "1"}}).value("code", 0), 200);
    // The form is empty and unsigned, yet the fault still decides the reply.
    EXPECT_EQ(postForm("VideoHandler", "Recommend", {})->status, 500);

    // The star reaches actions of other handlers too, and without a code field the reply carries
    // 501.
    setFault({{"action", "*"}, {"kind", "wrong-code"}});
    EXPECT_EQ(call("AppManagement", "AppHelper").value("code", 0), 501);
    EXPECT_EQ(postForm("VideoHandler", "Recommend", {})->status, 500); // its own fault stays

    // One reset must drop both the star fault and the one on Recommend; the two calls below check
    // one each.
    ASSERT_EQ(control("/_control/reset")->status, 200);
    EXPECT_EQ(call("VideoHandler", "Recommend", {{"page", "1"}}).value("code", 0), 200);
    EXPECT_EQ(call("AppManagement", "AppHelper").value("code", 0), 200);
}

TEST_F(FaultTest, NonsenseControlRequestsAreRefused)
{
    // In order: an unknown kind, an action with path characters, no action, a wrong code that is
    // the success code, a negative and an overlong delay, broken JSON, a reshape of code itself,
    // and a reshape without a key.
    const std::vector<Params> bad = {
        {{"action", "Channel"}, {"kind", "explode"}},
        {{"action", "../x"}, {"kind", "html"}},
        {{"kind", "html"}},
        {{"action", "Channel"}, {"kind", "wrong-code"}, {"code", "200"}},
        {{"action", "Channel"}, {"kind", "delay"}, {"ms", "-5"}},
        {{"action", "Channel"}, {"kind", "delay"}, {"ms", "99999999"}},
        {{"action", "Channel"}, {"kind", "reshape"}, {"key", "channellist"}, {"json", "{broken"}},
        {{"action", "Channel"}, {"kind", "reshape"}, {"key", "code"}, {"json", "500"}},
        {{"action", "Channel"}, {"kind", "reshape"}, {"json", "1"}},
    };
    for (const Params& form : bad)
    {
        const auto result = control("/_control/fault", form);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << formBody(form);
        EXPECT_NE(Json::parse(result->body).value("code", 200), 200);
    }
    // An ordinary reply shows that none of the refused requests left a fault behind.
    EXPECT_EQ(call("VideoHandler", "Channel", {{"page", "1"}}).value("code", 0), 200);
}

TEST_F(FaultTest, StoppingCutsALongDelayShort)
{
    setFault({{"action", "Channel"}, {"kind", "delay"}, {"ms", "60000"}});
    // The delayed request needs its own client and thread, as it stays open while the test thread
    // stops the service.
    auto reply =
        std::async(std::launch::async,
                   [this]
                   {
                       httplib::Client client("127.0.0.1", service_->port());
                       // The read timeout of 30 seconds is longer than the 20 allowed below, so
                       // the client giving up by itself cannot pass for a quick stop. It also
                       // bounds the wait in the future's destructor, which joins the thread.
                       client.set_read_timeout(30, 0);
                       return client
                           .Post("/services/_Interface/VideoHandler/Channel",
                                 formBody(clientForm({{"page", "1"}}, nullptr, options_.appId, options_.signKey)),
                                 "application/x-www-form-urlencoded")
                           .error();
                   });
    // Another request answered first makes it likely that the delayed one
    // is under way; if it is not, stopping must not hang either.
    call("AppManagement", "AppHelper");
    // Taken before stop, so the 20 seconds cover both stop itself and the end of the client's
    // request, against a delay of 60.
    const auto started = std::chrono::steady_clock::now();
    service_->stop();
    EXPECT_EQ(reply.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

} // namespace
} // namespace velora::service::testing
