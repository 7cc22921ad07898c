// The web-service client against the stand-in service on loopback (and a
// capture server where the exact bytes sent matter).

#include "app/service/MRUserInfo.h"
#include "app/service/MRUserInfoManager.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/Utils.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIColor.h"
#include "tests/app/service/AppServiceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The text of every overlay shown since the last reset, empty ones too.
std::vector<std::string> overlayTexts() {
    std::vector<std::string> texts;
    // The records outlive the overlays, so a loading overlay or toast that has already gone is
    // still listed here.
    for (const auto& record : ProgressHUD::records()) texts.push_back(record.text);
    return texts;
}

// Keeps order and duplicates, so comparing the result checks the sequence of the fields as well as
// their presence.
std::vector<std::string> namesOf(const Fields& fields) {
    std::vector<std::string> names;
    for (const auto& [name, value] : fields) names.push_back(name);
    return names;
}

// Returns the first match. The marker tells a field that was not sent from one sent without a
// value.
std::string valueOf(const Fields& fields, const std::string& name) {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return "<absent>";
}

// Counts instead of flags, so a block that runs twice, or both blocks running for one request,
// shows up. The reply stays null unless the success block ran.
struct Outcome {
    int successes = 0;
    int failures = 0;
    Value reply;
};

// Turns the client's callback interface into a call that returns an Outcome, on top of the
// service, clock and signed-out session that ClientTest sets up.
class NetWorkUtilTest : public ClientTest {
protected:
    // Posts and waits; what the blocks saw.
    Outcome post(const std::string& url, Value& parameters, bool showHud = false) {
        Outcome outcome;
        NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
            url, parameters,
            [&](const Value& reply) {
                ++outcome.successes;
                outcome.reply = reply;
            },
            [&] { ++outcome.failures; }, showHud);
        // The blocks write to the local outcome by reference, so the wait has to come before the
        // return.
        waitForReplies();
        return outcome;
    }
    // Takes the parameters by value because the client may write user fields into the dictionary
    // it is given; the copy lets tests pass temporaries.
    Outcome post(const ServiceAction& action, Value parameters, bool showHud = false) {
        return post(serviceActionAddress(action), parameters, showHud);
    }
};

// The keys are given in an order that differs from their sorted one: plain text order would also
// put "a10" before "a2". A success shows that client and service agree on how such forms are
// signed.
TEST_F(NetWorkUtilTest, SignedOutAndSignedInRequestsAreAcceptedByTheService) {
    // Signed out, with keys that sort by number ("a2" < "a10") and by letter.
    Outcome channel = post(ServiceActions::Channel, Value::dict({{"page", "1"}, {"a10", "y"}, {"a2", "x"}}));
    EXPECT_EQ(channel.successes, 1) << channel.reply.description();
    EXPECT_TRUE(channel.reply["channellist"].isArray());

    // "chid" before "page".
    const std::string chid = channel.reply["channellist"][0]["channelid"].stringValue();
    // The channel id is taken from the reply before, so the column asked for is one the service
    // knows.
    Outcome column = post(ServiceActions::Column, Value::dict({{"page", "1"}, {"chid", chid}}));
    EXPECT_EQ(column.successes, 1) << column.reply.description();

    // Signed in: the service refuses these without a valid user signature.
    registerAndSignIn("13800138000");
    Outcome favourites = post(ServiceActions::MyCollection, Value::dict({{"page", "1"}}));
    EXPECT_EQ(favourites.successes, 1) << favourites.reply.description();
    EXPECT_TRUE(favourites.reply["videolist"].isArray());
    // Neither the sign-in nor the successful posts without a loading overlay leave anything in the
    // records.
    EXPECT_TRUE(overlayTexts().empty());
}

TEST_F(NetWorkUtilTest, TheFormIsTheCallersParametersAndTheFiveCommonFields) {
    CaptureServer capture;
    Value parameters = Value::dict({{"page", "2"}, {"chid", "10"}});
    post(capture.url("/services/_Interface/VideoHandler/Column"), parameters);
    ASSERT_EQ(capture.requests().size(), 1u);
    const CapturedRequest sent = capture.requests()[0];
    EXPECT_EQ(sent.method, "POST");
    // Searching backwards from position 0 tests for a prefix, so a charset after the type is
    // allowed.
    EXPECT_EQ(sent.contentType.rfind("application/x-www-form-urlencoded", 0), 0u);
    // The common fields go first, then the caller's in the order they were inserted: page stays
    // before chid although signing sorts them.
    EXPECT_EQ(namesOf(sent.form), (std::vector<std::string>{"timestamp", "appid", "v", "sign", "mac", "page", "chid"}));
    EXPECT_EQ(valueOf(sent.form, "appid"), "veloraappid0000001");
    EXPECT_EQ(valueOf(sent.form, "v"),
              NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString").text());
    EXPECT_EQ(valueOf(sent.form, "mac"), "iPhone 6s");  // the simulated 375-point phone
    // The expected signature is worked out from the caller's two fields alone; the other common
    // fields are not handed to it.
    EXPECT_EQ(valueOf(sent.form, "sign"), Utils::sign(Value::dict({{"page", "2"}, {"chid", "10"}})));
    const long long now = static_cast<long long>(NSDate::date().timeIntervalSince1970());
    // The form was stamped before the time was read here, so a few seconds of difference are
    // allowed.
    EXPECT_NEAR(std::stoll(valueOf(sent.form, "timestamp")), now, 5);
}

TEST_F(NetWorkUtilTest, SignedInTheSessionsAccountReplacesTheCallersOwn) {
    const Value session = registerAndSignIn("13800138001");
    CaptureServer capture;
    Value parameters = Value::dict({{"useraccounts", "13900000000"}, {"messagecode", "123456"}});
    post(capture.url("/services/_Interface/MembersHandler/updatepwd"), parameters);
    const CapturedRequest sent = capture.requests().at(0);
    EXPECT_EQ(valueOf(sent.form, "useraccounts"), "13800138001");
    EXPECT_EQ(valueOf(sent.form, "usersign"), session["usersign"].text());
    // The caller's dictionary holds the user fields after the call.
    EXPECT_EQ(parameters["useraccounts"].text(), "13800138001");
    EXPECT_EQ(parameters["usersign"].text(), session["usersign"].text());
    // Signing the dictionary as it stands after the call gives the value sent, so the account and
    // usersign are put in before the signature is made. Signing the caller's own account would not
    // match.
    EXPECT_EQ(valueOf(sent.form, "sign"), Utils::sign(parameters));

    // And the service takes such a form: a code for the session's account.
    Outcome sent2 = post(ServiceActions::SendMsg, Value::dict({{"useraccounts", "13900000000"}}));
    EXPECT_EQ(sent2.successes, 1);
    // The code lies in the outbox of the session's account, so the service acted on the replaced
    // number and not on the one passed in.
    EXPECT_FALSE(outboxCode("13800138001").empty());
}

TEST_F(NetWorkUtilTest, RepliesAreJudgedByTheirCode) {
    CaptureServer capture;
    // The toasts are the complete list expected, so an overlay too many fails the case as well.
    struct Case {
        const char* reply;
        int successes;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {R"({"code":200,"message":"不该显示"})", 1, {}},
        {R"({"code":"200"})", 1, {}},
        {R"({"code":"501","message":"服务器繁忙"})", 0, {"服务器繁忙"}},
        // No "code" is a failure with an empty toast: a message such a
        // reply carries (often "成功") is not shown.
        {R"({"message":"成功"})", 0, {""}},
        {R"({"channellist":[]})", 0, {""}},
    };
    for (const Case& c : cases) {
        // Records add up across requests, so each case starts from an empty list.
        ProgressHUD::resetRecords();
        capture.reply(c.reply);
        Value parameters = Value::dict();
        const Outcome outcome = post(capture.url("/x"), parameters);
        EXPECT_EQ(outcome.successes, c.successes) << c.reply;
        // Exactly one of the two blocks runs: a case with one success expects 0 failures, a case
        // with none expects 1.
        EXPECT_EQ(outcome.failures, 1 - c.successes) << c.reply;
        EXPECT_EQ(overlayTexts(), c.toasts) << c.reply;
        // Moves the virtual clock past the life of the toast, so the next case starts with a clear
        // view and no real waiting.
        clock_->advance(2);
    }

    // The same against the service's own faults: a wrong code and none.
    setFault({{"action", "Channel"}, {"kind", "wrong-code"}, {"code", "503"}, {"message", "维护中"}});
    ProgressHUD::resetRecords();
    EXPECT_EQ(post(ServiceActions::Channel, Value::dict({{"page", "1"}})).failures, 1);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"维护中"});
    clock_->advance(2);
    setFault({{"action", "Channel"}, {"kind", "no-code"}});
    ProgressHUD::resetRecords();
    const Outcome noCode = post(ServiceActions::Channel, Value::dict({{"page", "1"}}));
    EXPECT_EQ(noCode.successes, 0);
    EXPECT_EQ(noCode.failures, 1);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{""});
}

// A page that is not JSON, an error status and a refused connection have no usable reply code, so
// they all end in the failure block with the same general toast.
TEST_F(NetWorkUtilTest, TransportFailuresShowTheNetworkToast) {
    setFault({{"action", "Channel"}, {"kind", "html"}});
    const Outcome html = post(ServiceActions::Channel, Value::dict({{"page", "1"}}), true);
    EXPECT_EQ(html.successes, 0);
    EXPECT_EQ(html.failures, 1);
    // The loading overlay was asked for here, so its text comes before the toast. The posts below
    // do without it and record the toast alone.
    EXPECT_EQ(overlayTexts(), (std::vector<std::string>{"加载中", "网络异常"}));

    setFault({{"action", "Channel"}, {"kind", "status-500"}});
    ProgressHUD::resetRecords();
    EXPECT_EQ(post(ServiceActions::Channel, Value::dict({{"page", "1"}})).failures, 1);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"网络异常"});

    // Nothing listening: the port of a service that has stopped.
    const std::string address = actionUrl("VideoHandler", "Channel");
    // With the kept connections closed and the service stopped, the post has to open a new
    // connection, and nothing accepts it.
    closeKeptConnections();
    service_->stop();
    ProgressHUD::resetRecords();
    Value parameters = Value::dict();
    EXPECT_EQ(post(address, parameters).failures, 1);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"网络异常"});
}

TEST_F(NetWorkUtilTest, TheOverlayShowsWhileTheRequestRunsAndGoesInEveryOutcome) {
    // The fault stays set for both passes. No message is given, so the service answers with a text
    // of its own, the one expected in the toast below.
    setFault({{"action", "Channel"}, {"kind", "wrong-code"}});
    for (bool showHud : {true, false}) {
        ProgressHUD::resetRecords();
        Value parameters = Value::dict({{"page", "1"}});
        // Both blocks are null, which the client has to accept; the toast does not depend on a
        // failure block.
        NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(serviceActionAddress(ServiceActions::Channel),
                                                                 parameters, nullptr, nullptr, showHud);
        // Looked up before the main queue runs, so the overlay must be up by the time the call
        // returns, not when the request starts later.
        const auto overlay = ProgressHUD::HUDForView(rootView());
        EXPECT_EQ(overlay != nullptr, showHud);
        if (overlay) {
            EXPECT_EQ(overlay->labelText(), "加载中");
        }
        waitForReplies();
        if (overlay) {
            // The test still holds the overlay, so it can see that it has been taken out of the
            // view.
            EXPECT_EQ(overlay->superview(), nullptr);
        }
        // The failure toast shows either way, and goes after a second.
        ASSERT_FALSE(overlayTexts().empty());
        EXPECT_EQ(overlayTexts().back(), "服务器繁忙，请稍后再试");
        clock_->advance(2);
        EXPECT_TRUE(ProgressHUD::allHUDsForView(rootView()).empty());
    }
}

// The capture starts before the registration, so the form and the reply that carry the password
// and the user signature are part of the text searched.
TEST_F(NetWorkUtilTest, TheLogShowsFormsAndRepliesWithTheSecretsMasked) {
    LogCapture log;
    registerAndSignIn("13800138002", "hunter22");
    const MRUserInfo& user = *MRUserInfo::sharedMRUserInfo();
    // An empty signature would be found in any text, and the search below would then fail for the
    // wrong reason.
    ASSERT_FALSE(user.usersign().empty());
    // These two fields are not named plain "password", so the masking has to cover their names
    // too.
    Outcome changed =
        post(ServiceActions::changepwd, Value::dict({{"oldpassword", "hunter22"}, {"newpassword", "better33"}}));
    EXPECT_EQ(changed.successes, 1) << changed.reply.description();

    const std::string text = log.DebugLogText();
    // Searches the whole text for the raw values, so a leak through any line fails, whichever
    // field or step wrote it.
    for (const std::string& secret : {std::string("hunter22"), std::string("better33"), user.usersign(),
                                      std::string("placeholdersigningkey000000000")})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in:\n" << text;
    // The form and the reply are there, masked.
    EXPECT_NE(text.find("useraccounts = 13800138002"), std::string::npos) << text;
    // The form is logged as name = value and the reply as JSON, so each way of writing needs its
    // own check.
    EXPECT_NE(text.find("password = \"******\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"usersign\": \"******\""), std::string::npos) << text;
}

TEST_F(NetWorkUtilTest, TheTypedVariantHandsBackItsType) {
    // Starts at a value that is not passed in, so a block that did not run cannot look like the
    // right answer.
    long seen = -1;
    Value parameters = Value::dict({{"page", "1"}});
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHudType(
        serviceActionAddress(ServiceActions::Channel), parameters, [&](const Value&, long type) { seen = type; },
        nullptr, false, 3);
    waitForReplies();
    EXPECT_EQ(seen, 3);
}

TEST_F(NetWorkUtilTest, CancelledRequestsAndRequestsOfAGoneCallerReachNobody) {
    // The delay keeps both requests under way while one is cancelled and the other loses its
    // caller.
    setFault({{"action", "Channel"}, {"kind", "delay"}, {"ms", "300"}});
    // Plain integers stand for the screens: the client needs only an object whose identity and
    // lifetime it can follow.
    auto screen = std::make_shared<int>(1);
    auto goneScreen = std::make_shared<int>(2);
    int called = 0;
    // The braced list holds copies of both pointers, but they end with the loop, so goneScreen is
    // again the sole owner in this test when it is reset.
    for (const auto& caller : {screen, goneScreen}) {
        Value parameters = Value::dict({{"page", "1"}});
        NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
            serviceActionAddress(ServiceActions::Channel), parameters, [&](const Value&) { ++called; },
            [&] { ++called; }, true, caller);
    }
    EXPECT_EQ(NetWorkUtil::requestsUnderWay(), 2u);
    EXPECT_EQ(ProgressHUD::allHUDsForView(rootView()).size(), 2u);

    NetWorkUtil::cancelOperation(screen);
    // The cancel takes effect at once and only for the given caller: the count falls from 2 to 1
    // before the queue has run.
    EXPECT_EQ(NetWorkUtil::requestsUnderWay(), 1u);
    // This request is not cancelled and runs to its end. The client must not keep the caller
    // alive, or its block would still be called.
    goneScreen.reset();
    waitForReplies();
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(ProgressHUD::allHUDsForView(rootView()).empty()) << "the overlays go with their requests";
    // Just the two loading texts: neither the cancelled request nor the one without a caller shows
    // a failure toast.
    EXPECT_EQ(overlayTexts(), (std::vector<std::string>{"加载中", "加载中"}));

    // A request of the same screen made after the cancel is answered.
    setFault({{"action", "Channel"}, {"kind", "none"}});
    Value parameters = Value::dict({{"page", "1"}});
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::Channel), parameters, [&](const Value&) { ++called; }, nullptr, false,
        screen);
    waitForReplies();
    EXPECT_EQ(called, 1);
}

// Does for uploads what post does for forms; the overlay is requested each time, so its text leads
// the expected lists.
class UploadTest : public NetWorkUtilTest {
protected:
    std::shared_ptr<UIImage> picture() const {
        return UIImage::imageWithColor(UIColor::colorWithRedGreenBlueAlpha(0.9, 0.3, 0.1, 1), CGSizeMake(8, 8));
    }
    Outcome upload() {
        Outcome outcome;
        // The call takes no address: it comes from the settings, so a test that wants the upload
        // elsewhere has to change the service root.
        NetWorkUtil::uploadImageSuccessFailShowHud(
            picture(),
            [&](const Value& reply) {
                ++outcome.successes;
                outcome.reply = reply;
            },
            [&] { ++outcome.failures; }, true);
        waitForReplies();
        return outcome;
    }
};

TEST_F(UploadTest, TheFilePartIsADeclaredPngOfJpegBytesNamedAfterTheNickname) {
    registerAndSignIn("13800138003");
    // The nickname holds a slash and a quotation mark, both of which have a meaning in a path or
    // in a quoted header value.
    MRUserInfo::sharedMRUserInfo()->setNickname("小/明\"");
    CaptureServer capture;
    // Declared after the capture server, so it is destroyed first and the old root is back before
    // the server goes.
    ScopedEnvironment root("VELORA_SERVICE_ROOT", capture.url("/"));
    upload();
    ASSERT_EQ(capture.requests().size(), 1u);
    const CapturedRequest sent = capture.requests()[0];
    EXPECT_EQ(sent.path, "/services/_Interface/MembersHandler/UploadPhoto");
    ASSERT_EQ(sent.files.size(), 1u);
    const auto& file = sent.files[0];
    EXPECT_EQ(file.name, "uploadFile");
    EXPECT_EQ(file.contentType, "image/png");
    // Only the slash and the quotation mark are escaped, as %2F and %22; the Chinese characters
    // travel as they are.
    EXPECT_EQ(file.fileName, "小%2F明%22");
    ASSERT_GE(file.content.size(), 3u);
    // FF D8 FF opens a JPEG stream, so the bytes differ from the declared type.
    EXPECT_EQ(file.content.substr(0, 3), "\xFF\xD8\xFF");
    // The signed fields travel as plain parts.
    std::vector<std::string> names;
    for (const auto& [name, value] : sent.fields) names.push_back(name);
    std::sort(names.begin(), names.end());  // the server's parser keeps no order
    // The five common fields plus the account and user signature of the session: seven in all, and
    // no field for the picture among them.
    EXPECT_EQ(names, (std::vector<std::string>{"appid", "mac", "sign", "timestamp", "useraccounts", "usersign", "v"}));
}

TEST_F(UploadTest, TheReplyIsJudgedByItsCode) {
    registerAndSignIn("13800138004");
    const Outcome stored = upload();
    EXPECT_EQ(stored.successes, 1) << stored.reply.description();
    EXPECT_NE(stored.reply["photo"].stringValue().find("/photos/"), std::string::npos);
    // An upload confirms its success with a toast, unlike the posts, which stay silent.
    EXPECT_EQ(overlayTexts(), (std::vector<std::string>{"正在上传头像", "上传成功"}));
    clock_->advance(2);

    setFault({{"action", "UploadPhoto"}, {"kind", "wrong-code"}, {"code", "400"}, {"message", "图片格式错误"}});
    ProgressHUD::resetRecords();
    const Outcome refused = upload();
    EXPECT_EQ(refused.successes, 0);
    EXPECT_EQ(refused.failures, 1);
    // A refusal with a code shows the service's own message; the status 500 below gives the
    // general network text instead.
    EXPECT_EQ(overlayTexts(), (std::vector<std::string>{"正在上传头像", "图片格式错误"}));
    clock_->advance(2);

    setFault({{"action", "UploadPhoto"}, {"kind", "status-500"}});
    ProgressHUD::resetRecords();
    EXPECT_EQ(upload().failures, 1);
    EXPECT_EQ(overlayTexts(), (std::vector<std::string>{"正在上传头像", "网络异常"}));
}

TEST_F(NetWorkUtilTest, GetSendsItsParametersAsTheQueryAndNothingElse) {
    CaptureServer capture;
    // The reply has no code and still counts as a success: a get hands over the JSON without the
    // judgement that posts go through.
    capture.reply(R"({"list":[1,2]})");
    Value reply;
    NetWorkUtil::getJsonWithUrlSuccessFail(
        capture.url("/info"), Value::dict({{"a", "1 2"}, {"b", "&"}}), [&](const Value& r) { reply = r; }, nullptr);
    waitForReplies();
    EXPECT_EQ(reply["list"].count(), 2u);
    const CapturedRequest sent = capture.requests().at(0);
    EXPECT_EQ(sent.method, "GET");
    // Comparing the whole map shows that no timestamp, signature or other common field was added.
    // An unescaped "&" would have split the query, so both values also prove the escaping.
    EXPECT_EQ(sent.query, (std::map<std::string, std::string>{{"a", "1 2"}, {"b", "&"}}));
    EXPECT_TRUE(overlayTexts().empty());

    capture.reply("<html></html>", "text/html");
    int failures = 0;
    // Null parameters and a null success block are accepted. The page is not JSON, so the failure
    // block runs, but a get shows no toast for it.
    NetWorkUtil::getJsonWithUrlSuccessFail(capture.url("/info"), Value(), nullptr, [&] { ++failures; });
    waitForReplies();
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(overlayTexts().empty());
}

}  // namespace
