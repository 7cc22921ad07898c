/*
 * Exercises the account side of the service over HTTP and checks the JSON answers: registration,
 * sessions, favourites, follows, history, messages, profiles, the state file and the log. A test
 * gets a UserSession from registerUser and passes it to member, which forwards to call; a call
 * without a session is a signed-out client's request. Steps within a test build on what earlier
 * ones left in the service, so their order matters. Refusals show in two ways: a code other than
 * 200, or an ordinary reply with a message, a false ok or a missing field.
 */
#include "tests/tools/service/ServiceTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>

namespace velora::service::testing
{
namespace
{

class AccountTest : public ServiceTest
{
protected:
    // Takes the session by reference, so it cannot be left out; signed-out requests use call
    // directly, where the session is an optional pointer.
    Json member(const std::string& action, Params params, const UserSession& user)
    {
        return call("MembersHandler", action, std::move(params), &user);
    }
    // Reduces a list to one field per item, in list order, so a single comparison checks content,
    // count and order. An item without the key adds an empty string instead of dropping out.
    static std::vector<std::string> codesOf(const Json& list, const char* key)
    {
        std::vector<std::string> out;
        for (const Json& item : list)
            out.push_back(item.value(key, ""));
        return out;
    }
};

TEST_F(AccountTest, SignInThenFavouritesHoldAcrossRequests)
{
    const UserSession registered = registerUser("13800138000");
    ASSERT_FALSE(registered.usersign.empty());

    const Json wrong = call("MembersHandler", "logon", {{"useraccounts", "13800138000"}, {"password", "nottheone"}});
    // The fallback passed to value is one the expectation fails on (0 against 200 here, true under
    // EXPECT_FALSE), so a missing key cannot pass for the right answer.
    EXPECT_EQ(wrong.value("code", 0), 200);
    EXPECT_FALSE(wrong.contains("useraccounts")); // the form shows the message itself
    EXPECT_EQ(wrong.value("message", ""), "账号或密码错误");

    const Json logon = call(
        "MembersHandler", "logon",
        {{"useraccounts", "13800138000"}, {"password", "secret123"}, {"mobiletype", "ios"}, {"regip", "192.168.1.20"}});
    ASSERT_EQ(logon.value("useraccounts", ""), "13800138000") << logon.dump();
    // The expected default nickname ends in the last four digits of the account: 13800138000 gives
    // 8000.
    EXPECT_EQ(logon.value("nickname", ""), "用户8000");
    EXPECT_FALSE(logon.value("photo", "").empty());
    const UserSession user{"13800138000", logon.value("usersign", "")};
    // The two usersigns must differ, or the requests below would not show two sessions living side
    // by side.
    EXPECT_NE(user.usersign, registered.usersign);

    EXPECT_EQ(member("Collection", {{"videocode", "1001"}}, user).value("code", 0), 200);
    EXPECT_EQ(member("Collection", {{"videocode", "1004"}}, registered).value("code", 0), 200); // both sessions hold
    // 1001 was added through one session and 1004 through the other. Both must appear in the
    // account's one list, the latest addition first.
    const Json list = member("MyCollection", {{"page", "1"}}, user);
    EXPECT_EQ(codesOf(list.at("videolist"), "videocode"), (std::vector<std::string>{"1004", "1001"}));
    EXPECT_TRUE(list.at("videolist")[0].value("isfavorite", false));
    EXPECT_TRUE(call("VideoHandler", "Detail", {{"videocode", "1001"}}, &user).value("isfavorite", false));
    EXPECT_FALSE(call("VideoHandler", "Detail", {{"videocode", "1001"}}).value("isfavorite", true));

    // Several codes go in one request, joined by a comma; the empty list afterwards shows that
    // both were taken out.
    EXPECT_EQ(member("CancelCollection", {{"videocode", "1001,1004"}}, user).value("code", 0), 200);
    EXPECT_TRUE(member("MyCollection", {{"page", "1"}}, user).at("videolist").empty());
    EXPECT_EQ(member("CancelCollection", {{"videocode", ""}}, user).value("code", 0), 200); // "全部删除" of nothing
    EXPECT_EQ(member("Collection", {{"videocode", "9999"}}, user).value("code", 0), 404);
}

TEST_F(AccountTest, SignedInActionsNeedTheirOwnValidSession)
{
    const UserSession a = registerUser("a@example.com");
    const UserSession b = registerUser("13900139000");
    // stale pairs a real account with a made-up usersign, borrowed with one issued to another
    // account. The second shows that a usersign has to belong to the account named, not merely
    // exist.
    const UserSession stale{a.account, std::string(32, '0')};
    const UserSession borrowed{a.account, b.usersign};
    EXPECT_EQ(call("MembersHandler", "Collection", {{"videocode", "1001"}}).value("code", 0), 401);
    EXPECT_EQ(member("Collection", {{"videocode", "1001"}}, stale).value("code", 0), 401);
    EXPECT_EQ(member("Collection", {{"videocode", "1001"}}, borrowed).value("code", 0), 401);
    // The same request with the account's own session succeeds, so the 401s above come from the
    // session and not from the form.
    EXPECT_EQ(member("Collection", {{"videocode", "1001"}}, a).value("code", 0), 200);
    // Asked at every activation: signed out is an answer, not an error.
    const Json signedOut = call("MembersHandler", "NewMsg");
    EXPECT_EQ(signedOut.value("code", 0), 200);
    EXPECT_FALSE(signedOut.value("ok", true));
}

TEST_F(AccountTest, RegistrationRefusals)
{
    // Ten digits, one short of the phone numbers used elsewhere in these tests.
    EXPECT_EQ(call("MembersHandler", "SendMsg", {{"useraccounts", "1380013800"}}).value("code", 0), 400);
    ASSERT_EQ(call("MembersHandler", "SendMsg", {{"useraccounts", "13700137000"}}).value("code", 0), 200);
    const Json wrongCode = call("MembersHandler", "reg",
                                {{"useraccounts", "13700137000"}, {"password", "secret123"}, {"messagecode", "x"}});
    EXPECT_FALSE(wrongCode.contains("useraccounts"));
    EXPECT_EQ(wrongCode.value("message", ""), "验证码错误");
    const Json shortPassword =
        call("MembersHandler", "reg", {{"useraccounts", "13700137000"}, {"password", "12345"}, {"messagecode", "1"}});
    EXPECT_EQ(shortPassword.value("code", 0), 400);

    registerUser("13700137000");
    // A fresh code is requested and read from the outbox, so that the existing account is the
    // reason left for refusing the second registration.
    call("MembersHandler", "SendMsg", {{"useraccounts", "13700137000"}});
    const std::string code =
        Json::parse(get("/_control/outbox?useraccounts=13700137000")->body).value("messagecode", "");
    const Json again = call("MembersHandler", "reg",
                            {{"useraccounts", "13700137000"}, {"password", "other123"}, {"messagecode", code}});
    EXPECT_FALSE(again.contains("useraccounts"));
    EXPECT_EQ(again.value("message", ""), "该账号已注册");
}

TEST_F(AccountTest, PasswordResetAndChange)
{
    const UserSession user = registerUser("reset@example.com", "first123");
    // Success is told by useraccounts being in the reply; the code would not do, since a wrong
    // password is answered with 200 as well.
    const auto logonWith = [&](const std::string& password)
    {
        return call("MembersHandler", "logon", {{"useraccounts", user.account}, {"password", password}})
            .contains("useraccounts");
    };
    call("MembersHandler", "SendMsg", {{"useraccounts", user.account}});
    const std::string code =
        Json::parse(get("/_control/outbox?useraccounts=reset@example.com")->body).value("messagecode", "");
    // The wrong code is tried before the right one, which also shows that a failed try does not
    // use up the code that was sent.
    const Json wrong = call("MembersHandler", "updatepwd",
                            {{"useraccounts", user.account}, {"messagecode", "000000x"}, {"newpassword", "second123"}});
    EXPECT_EQ(wrong.value("code", 0), 200);
    EXPECT_FALSE(wrong.value("ok", true));
    const Json reset = call("MembersHandler", "updatepwd",
                            {{"useraccounts", user.account}, {"messagecode", code}, {"newpassword", "second123"}});
    EXPECT_TRUE(reset.value("ok", false)) << reset.dump();
    // The old password has to stop working; checking the new one alone would miss a reset that
    // left both valid.
    EXPECT_FALSE(logonWith("first123"));
    EXPECT_TRUE(logonWith("second123"));

    // The session dates from before the reset and is still accepted: a wrong old password gives
    // 400, not the 401 of an invalid session.
    EXPECT_EQ(member("changepwd", {{"oldpassword", "first123"}, {"newpassword", "third123"}}, user).value("code", 0),
              400);
    EXPECT_EQ(member("changepwd", {{"oldpassword", "second123"}, {"newpassword", "third123"}}, user).value("code", 0),
              200);
    EXPECT_TRUE(logonWith("third123"));
}

TEST_F(AccountTest, FollowsLikesViewsAndHistory)
{
    const UserSession user = registerUser("13600136000");
    // The starting count is read from the service, so the test does not depend on its sample data.
    // Counts travel as strings; std::stoll throws on an empty one, so a missing count fails the
    // test.
    const std::string fans =
        call("VideoHandler", "ColumnInfo", {{"colid", "101"}}).at("artistinfo").value("fanscount", "");
    const Json follow = member("Follow", {{"artisterid", "101"}}, user);
    EXPECT_EQ(std::stoll(follow.value("fanscount", "0")), std::stoll(fans) + 1);
    EXPECT_EQ(codesOf(member("MyFocus", {{"page", "1"}}, user).at("artistlist"), "artistid"),
              std::vector<std::string>{"101"});
    EXPECT_TRUE(
        call("VideoHandler", "ColumnInfo", {{"colid", "101"}}, &user).at("artistinfo").value("isfollow", false));
    // Cancelling must bring back exactly the starting count, compared as the string the service
    // sends.
    EXPECT_EQ(member("CancelFollow", {{"artisterid", "101"}}, user).value("fanscount", ""), fans);
    EXPECT_EQ(member("Follow", {{"artisterid", "999"}}, user).value("code", 0), 404);

    const std::string likes = call("VideoHandler", "Detail", {{"videocode", "1002"}}).value("likestotal", "");
    const std::string liked = member("Likes", {{"videocode", "1002"}}, user).value("likestotal", "");
    EXPECT_EQ(std::stoll(liked), std::stoll(likes) + 1);
    EXPECT_EQ(member("Likes", {{"videocode", "1002"}}, user).value("likestotal", ""), liked); // once per user
    EXPECT_TRUE(call("VideoHandler", "Detail", {{"videocode", "1002"}}, &user).value("ispraises", false));

    // 1001 is viewed, then 1002, then 1001 again. The history must hold each video once, latest
    // view first: 1001, 1002. Keeping repeats would give three entries, and keeping the first
    // position would give 1002, 1001.
    for (const char* code : {"1001", "1002", "1001"})
        member("Views", {{"videocode", code}}, user);
    EXPECT_EQ(codesOf(member("MyPlay", {{"page", "1"}}, user).at("videolist"), "videocode"),
              (std::vector<std::string>{"1001", "1002"}));
}

TEST_F(AccountTest, MessagesOfANewAccount)
{
    const UserSession user = registerUser("13500135000");
    EXPECT_TRUE(member("NewMsg", {}, user).value("ok", false));
    const Json list = member("MyMessage", {{"page", "1"}}, user).at("msglist");
    ASSERT_EQ(list.size(), 3u);
    // Fetching the list marks the messages as seen: NewMsg said true before it and must say false
    // after it.
    EXPECT_FALSE(member("NewMsg", {}, user).value("ok", true));

    // The client joins the chosen ids with nothing between them.
    const std::string two = list[0].value("msgid", "") + list[2].value("msgid", "");
    // The first and third ids are sent, so the middle message must be the one that remains;
    // removing a range or just the first id would show below.
    EXPECT_EQ(member("DeleteMsg", {{"msgid", two}}, user).value("code", 0), 200);
    const Json left = member("MyMessage", {{"page", "1"}}, user).at("msglist");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].value("msgid", ""), list[1].value("msgid", ""));
    EXPECT_EQ(member("DeleteMsg", {{"msgid", ""}}, user).value("code", 0), 200);
    // Not a whole number of ids, so it is refused, whereas the empty string above is accepted as
    // nothing to delete.
    EXPECT_EQ(member("DeleteMsg", {{"msgid", "12345"}}, user).value("code", 0), 400);

    // Today's client joins them with ",": each part is one id (or, from an
    // older client, several of the same width); an empty part is refused.
    const std::string last = left[0].value("msgid", "");
    // Each string contains the valid id of the remaining message beside a malformed part. The
    // count checked after the loop shows that a bad request is refused whole, without deleting the
    // valid id first.
    for (const std::string& bad : {last + ",", "," + last, last + ",,1", last + ",12"})
        EXPECT_EQ(member("DeleteMsg", {{"msgid", bad}}, user).value("code", 0), 400) << bad;
    EXPECT_EQ(member("MyMessage", {{"page", "1"}}, user).at("msglist").size(), 1u);
    // The first id was already deleted above; naming it again is not an error, and the other id in
    // the request is still removed.
    EXPECT_EQ(member("DeleteMsg", {{"msgid", list[0].value("msgid", "") + "," + last}}, user).value("code", 0), 200);
    EXPECT_TRUE(member("MyMessage", {{"page", "1"}}, user).at("msglist").empty());
}

TEST_F(AccountTest, ProfilePhotoAndComments)
{
    const UserSession user = registerUser("13300133000");
    EXPECT_EQ(member("PerfectInfo", {{"nickname", "小明"}, {"email", "ming@example.com"}}, user).value("code", 0), 200);
    // Neither refused update may change the profile: the comment read at the end of the test must
    // still carry the nickname set above.
    EXPECT_EQ(member("PerfectInfo", {{"nickname", ""}, {"email", ""}}, user).value("code", 0), 400);
    EXPECT_EQ(member("PerfectInfo", {{"nickname", "x"}, {"email", "not-mail"}}, user).value("code", 0), 400);

    // The upload: a multipart form whose file part is JPEG although declared PNG.
    const std::string jpeg = get("/images/avatar-test.jpg")->body;
    // The request is built by hand because the client's fields and the file travel in one
    // multipart body. The fields become parts without a file name or content type; the file is
    // added last and is not among the values given to clientForm.
    const auto upload = [&](const std::string& bytes)
    {
        httplib::MultipartFormDataItems items;
        for (const auto& [k, v] : clientForm({}, &user, options_.appId, options_.signKey))
            items.push_back({k, v, "", ""});
        items.push_back({"uploadFile", bytes, "小明", "image/png"});
        return Json::parse(http_->Post("/services/_Interface/MembersHandler/UploadPhoto", items)->body);
    };
    const Json uploaded = upload(jpeg);
    ASSERT_EQ(uploaded.value("code", 0), 200) << uploaded.dump();
    const std::string photo = uploaded.value("photo", "");
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    ASSERT_EQ(photo.rfind(service_->root() + "photos/", 0), 0u) << photo;
    // Cuts the service root off the photo's address and puts the leading slash back, leaving a
    // path get can request.
    const auto served = get("/" + photo.substr(service_->root().size()));
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, jpeg);
    // The upload was declared image/png, so the type served has to come from the bytes. Text under
    // the same declaration is refused below.
    EXPECT_EQ(served->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(upload("plain text").value("code", 0), 400);

    EXPECT_EQ(call("VideoHandler", "SubmitComment", {{"videocode", "1001"}, {"commentcontent", "好看"}}, &user)
                  .value("code", 0),
              200);
    EXPECT_EQ(call("VideoHandler", "SubmitComment", {{"videocode", "1001"}, {"commentcontent", "x"}}).value("code", 0),
              401);
    // The comment just posted must come first and show its author's current nickname and photo.
    const Json first = call("VideoHandler", "GetComments", {{"videocode", "1001"}, {"page", "1"}}).at("comments")[0];
    EXPECT_EQ(first.value("commentcontent", ""), "好看");
    EXPECT_EQ(first.value("nickname", ""), "小明");
    EXPECT_EQ(first.value("photo", ""), photo);
}

TEST_F(AccountTest, AStateFileKeepsAccountsAcrossRestarts)
{
    // The process id in the name keeps test processes running at the same time apart. A leftover
    // file is removed first, since its accounts would be loaded into this run.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("velora-service-state-" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(file);
    ServiceOptions options = defaultOptions();
    options.statePath = file;
    startService(options);
    const UserSession user = registerUser("13200132000");
    member("Collection", {{"videocode", "1003"}}, user);

    // Starts again on the same file and uses the old session without a new logon, so account,
    // usersign and favourite must all have been stored.
    startService(options);
    EXPECT_EQ(codesOf(member("MyCollection", {{"page", "1"}}, user).at("videolist"), "videocode"),
              std::vector<std::string>{"1003"});
    // The service goes before its file, so that it does not hold the database while it is deleted.
    service_.reset();
    std::filesystem::remove(file);
}

TEST_F(AccountTest, TheLogCarriesNoSecrets)
{
    // Shared pointers, captured by value, because the service can outlive the test body and still
    // call log then.
    auto lines = std::make_shared<std::vector<std::string>>();
    auto mutex = std::make_shared<std::mutex>();
    ServiceOptions options = defaultOptions();
    options.log = [lines, mutex](std::string_view line)
    {
        // The lock allows log to be called from a thread other than the test's.
        std::lock_guard lock(*mutex);
        lines->emplace_back(line);
    };
    startService(options);
    const UserSession user = registerUser("13100131000", "hunter2secret");
    member("changepwd", {{"oldpassword", "hunter2secret"}, {"newpassword", "newsecret99"}}, user);

    std::lock_guard lock(*mutex);
    // With no lines at all the search below would pass without checking anything.
    ASSERT_FALSE(lines->empty());
    for (const std::string& line : *lines)
    {
        // The phone number counts as a secret too, beside both passwords, the usersign and the
        // signing key.
        for (const std::string& secret : {std::string("hunter2secret"), std::string("newsecret99"), user.usersign,
                                          options_.signKey, std::string("13100131000")})
        {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

} // namespace
} // namespace velora::service::testing
