#include "tests/tools/service/ServiceTestSupport.h"

#include "tools/service/Signing.h"

namespace velora::service::testing
{
namespace
{

TEST(SignatureKeyOrder, NumericRunsAndCodeUnits)
{
    struct Case
    {
        const char* a;
        const char* b;
    };
    // Each pair in ascending order.
    const Case cases[] = {
        {"chid", "page"},
        {"a2", "a10"},
        {"a", "a1"},
        {"A", "a"}, // case-sensitive, by character code
        {"x9y", "x10"},
        {"v1.9", "v1.10"},
        {"a01", "a1"}, // equal numbers: the literal order decides
        {"file10a", "file10b"},
        {"a99999999999999999999", "a100000000000000000000"}, // beyond 64 bits
        {"z", "\xE9\xA1\xB5"},                               // "页" after ASCII
        // UTF-16 order, not code point order: U+1F600 (a surrogate pair) before U+FFFF.
        {"\xF0\x9F\x98\x80", "\xEF\xBF\xBF"},
    };
    for (const Case& c : cases)
    {
        EXPECT_LT(compareSignatureKeys(c.a, c.b), 0) << c.a << " < " << c.b;
        EXPECT_GT(compareSignatureKeys(c.b, c.a), 0) << c.b << " > " << c.a;
    }
    EXPECT_EQ(compareSignatureKeys("page", "page"), 0);
}

TEST(Signature, KnownAnswersOfThePlaceholderKey)
{
    // Worked out by hand from the rule: MD5("placeholdersigningkey000000000") is
    // 5fd517840f90643559ba8fc4e4a9e3b5; the common fields are not signed.
    Form form;
    for (const auto& [k, v] : Params{{"page", "2"},
                                     {"appid", "x"},
                                     {"timestamp", "1"},
                                     {"v", "2"},
                                     {"mac", "m"},
                                     {"sign", "s"},
                                     {"chid", "10"}})
    {
        form.add(k, v);
    }
    EXPECT_EQ(signatureOf(form, "placeholdersigningkey000000000"), "84611D9AC43E8CFDA2F484BAAC269B94");
    EXPECT_EQ(signatureOf(Form{}, "placeholdersigningkey000000000"), "2C1FF48177BCE63A44E04DEE41677BB8");
}

class RequestCheckTest : public ServiceTest
{
};

TEST_F(RequestCheckTest, SignedRequestIsAccepted)
{
    const Json reply = call("VideoHandler", "Channel", {{"page", "1"}});
    ASSERT_EQ(reply.value("code", 0), 200) << reply.dump();
    EXPECT_FALSE(reply.at("channellist").empty());
}

TEST_F(RequestCheckTest, BrokenCommonFieldsAreRefused)
{
    struct Case
    {
        const char* what;
        const char* field;
        const char* value; // nullptr: the field is left out
    };
    const Case cases[] = {
        {"no sign", "sign", nullptr},           {"wrong sign", "sign", "84611D9AC43E8CFDA2F484BAAC269B94"},
        {"lowercase sign", "sign", ""}, // filled in below
        {"no appid", "appid", nullptr},         {"wrong appid", "appid", "otherappid00000001"},
        {"no timestamp", "timestamp", nullptr}, {"timestamp not a number", "timestamp", "12ab"},
        {"no version", "v", nullptr},           {"no device model", "mac", nullptr},
    };
    for (const Case& c : cases)
    {
        Params form = clientForm({{"chid", "2"}, {"page", "1"}}, nullptr, options_.appId, options_.signKey);
        for (auto it = form.begin(); it != form.end(); ++it)
        {
            if (it->first != c.field)
                continue;
            if (!c.value)
            {
                form.erase(it);
            }
            else if (std::string(c.what) == "lowercase sign")
            {
                for (char& ch : it->second)
                    ch = static_cast<char>(std::tolower(ch));
            }
            else
            {
                it->second = c.value;
            }
            break;
        }
        const auto result = postForm("VideoHandler", "Column", form);
        ASSERT_TRUE(result) << c.what;
        const Json reply = Json::parse(result->body);
        EXPECT_NE(reply.value("code", 200), 200) << c.what;
        EXPECT_FALSE(reply.value("message", "").empty()) << c.what;
    }
}

TEST_F(RequestCheckTest, KeyOrderOfTheSignatureMatters)
{
    // The signature over the keys in the given order, bypassing any sort.
    const auto signedInOrder = [&](const Params& params, const Params& order)
    {
        const std::string d = md5Hex(options_.signKey, false);
        std::string text = d;
        for (const auto& [k, v] : order)
            text += k + v;
        Params form = clientForm(params, nullptr, options_.appId, options_.signKey);
        for (auto& [k, v] : form)
        {
            if (k == "sign")
                v = md5Hex(text + d, true);
        }
        return Json::parse(postForm("VideoHandler", "Column", form)->body).value("code", 0);
    };
    // Numeric search: "chid" before "page", "a2" before "a10"; plain text order puts "a10" first.
    EXPECT_EQ(signedInOrder({{"page", "1"}, {"chid", "2"}}, {{"chid", "2"}, {"page", "1"}}), 200);
    EXPECT_NE(signedInOrder({{"page", "1"}, {"chid", "2"}}, {{"page", "1"}, {"chid", "2"}}), 200);
    const Params extra = {{"chid", "2"}, {"a10", "y"}, {"a2", "x"}};
    EXPECT_EQ(signedInOrder(extra, {{"a2", "x"}, {"a10", "y"}, {"chid", "2"}}), 200);
    EXPECT_NE(signedInOrder(extra, {{"a10", "y"}, {"a2", "x"}, {"chid", "2"}}), 200);
}

TEST_F(RequestCheckTest, ValuesAreSignedAsDecodedUtf8Text)
{
    // Chinese text, "&", "=", "+" and spaces must survive the form encoding.
    const Json reply =
        call("AppManagement", "feedback", {{"contactinfo", "a+b=c&d e"}, {"feedback", "画质很好，希望多更新！"}});
    EXPECT_EQ(reply.value("code", 0), 200) << reply.dump();
}

TEST_F(RequestCheckTest, MalformedFormsAreRefused)
{
    Params form = clientForm({{"page", "1"}}, nullptr, options_.appId, options_.signKey);
    form.emplace_back("page", "2"); // which value was signed?
    EXPECT_NE(Json::parse(postForm("VideoHandler", "Channel", form)->body).value("code", 200), 200);

    const auto badEscape = http_->Post("/services/_Interface/VideoHandler/Channel", "page=%zz&appid=1",
                                       "application/x-www-form-urlencoded");
    EXPECT_EQ(Json::parse(badEscape->body).value("code", 0), 400);
    // Not UTF-8: a stray byte, an overlong "/", a surrogate, a cut sequence.
    for (const char* body : {"page=%FF", "page=%C0%AF", "page=%ED%A0%80", "page=%E9%A1"})
    {
        const auto notUtf8 =
            http_->Post("/services/_Interface/VideoHandler/Channel", body, "application/x-www-form-urlencoded");
        EXPECT_EQ(Json::parse(notUtf8->body).value("code", 0), 400) << body;
    }
    const auto json = http_->Post("/services/_Interface/VideoHandler/Channel", "{}", "application/json");
    EXPECT_EQ(Json::parse(json->body).value("code", 0), 400);
}

// Form-encoded bodies are read up to the service's own payload limit (a
// long feedback text percent-encodes to well over 8 KB); a body over it is
// answered with the convention's error, never a bare HTTP status.
TEST_F(RequestCheckTest, FormsUpToThePayloadLimitAreReadAndLargerOnesRefusedInJson)
{
    std::string text;
    for (int i = 0; i < 900; ++i)
        text += "\u53cd"; // 反: 9 bytes once percent-encoded
    const auto feedback =
        postForm("AppManagement", "feedback",
                 clientForm({{"feedback", text}, {"contactinfo", ""}}, nullptr, options_.appId, options_.signKey));
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->status, 200);
    EXPECT_EQ(Json::parse(feedback->body, nullptr, false).value("code", 0), 200) << feedback->body;

    const std::string huge = "page=" + std::string(9 * 1024 * 1024, 'x');
    for (const char* type : {"application/x-www-form-urlencoded", "multipart/form-data; boundary=b"})
    {
        const auto refused = http_->Post("/services/_Interface/VideoHandler/Channel", huge, type);
        ASSERT_TRUE(refused) << type;
        EXPECT_EQ(refused->status, 200) << type;
        const Json reply = Json::parse(refused->body, nullptr, false);
        EXPECT_EQ(reply.value("code", 0), 413) << type;
        EXPECT_FALSE(reply.value("message", "").empty()) << type;
    }
}

TEST_F(RequestCheckTest, UnknownActionIsAnsweredWithCode404)
{
    const Json reply = call("VideoHandler", "NoSuchAction");
    EXPECT_EQ(reply.value("code", 0), 404);
    EXPECT_EQ(reply.value("message", ""), "接口不存在");
}

} // namespace
} // namespace velora::service::testing
