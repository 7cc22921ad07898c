/*
 * Builds the signed forms that the tests send and runs the service they are sent to. A request
 * goes through call(), which has clientForm() add the user fields, sign and prepend the common
 * fields, then posts the encoded body and parses the answer. The signature depends on key order,
 * so numericLess() compares runs of digits by their value. startService() keeps a copy of the
 * options because later calls sign with the app id and key found there.
 */
#include "tests/tools/service/ServiceTestSupport.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <ctime>

namespace velora::service::testing
{

namespace
{

// EVP_Digest sets n to the digest length, 16 bytes for MD5, so the result has 32 hex characters.
// The buffer "two" has room for two digits and the terminator.
std::string md5(const std::string& text, bool upper)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), digest, &n, EVP_md5(), nullptr);
    std::string out;
    char two[3];
    for (unsigned int i = 0; i < n; ++i)
    {
        std::snprintf(two, sizeof two, upper ? "%02X" : "%02x", digest[i]);
        out += two;
    }
    return out;
}

// A key as a list of chunks: each run of digits is one number chunk, every
// other character one chunk of its own. ASCII keys only, as the client's are.
struct Chunk
{
    bool number;
    std::string digits; // without leading zeros
    char c;             // the character, or the first digit of the run
};

// For example, "a010b" becomes the character a, a number with digits "10" and first character 0,
// and the character b.
std::vector<Chunk> chunks(const std::string& key)
{
    std::vector<Chunk> out;
    for (std::size_t i = 0; i < key.size();)
    {
        if (std::isdigit(static_cast<unsigned char>(key[i])))
        {
            std::size_t j = i;
            while (j < key.size() && std::isdigit(static_cast<unsigned char>(key[j])))
                ++j;
            std::string run = key.substr(i, j - i);
            // Taken before the zeros are erased, because a run such as "000" has no characters
            // left afterwards.
            const char first = run[0];
            // For a run of zeros only, find_first_not_of returns npos; min caps that at the run's
            // size, so zero is stored as an empty string.
            run.erase(0, std::min(run.find_first_not_of('0'), run.size()));
            out.push_back({true, run, first});
            i = j;
        }
        else
        {
            out.push_back({false, {}, key[i++]});
        }
    }
    return out;
}

bool numericLess(const std::string& a, const std::string& b)
{
    const auto pa = chunks(a), pb = chunks(b);
    for (std::size_t i = 0; i < pa.size() && i < pb.size(); ++i)
    {
        const Chunk &x = pa[i], &y = pb[i];
        if (x.number && y.number)
        {
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // sort as text: "2" comes before "10". Nothing is converted to an integer, so long
            // runs cannot overflow.
            if (x.digits.size() != y.digits.size())
                return x.digits.size() < y.digits.size();
            if (x.digits != y.digits)
                return x.digits < y.digits;
            continue;
        }
        // A digit run against a letter compares by its first digit.
        if (x.c != y.c)
            return x.c < y.c;
    }
    // All shared chunks were equal, so the shorter key goes first: "a" before "a1".
    if (pa.size() != pb.size())
        return pa.size() < pb.size();
    // Reached when keys differ only in leading zeros; "a01" then precedes "a1" by plain text
    // order.
    return a < b;
}

std::string percentEncode(const std::string& text)
{
    std::string out;
    for (const char ch : text)
    {
        // The unsigned value is needed twice: isalnum is undefined for negative arguments, and a
        // negative char would print as more than two hex digits. Multi-byte UTF-8 text is escaped
        // byte by byte.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
        {
            out.push_back(ch);
        }
        else
        {
            char three[4];
            std::snprintf(three, sizeof three, "%%%02X", c);
            out += three;
        }
    }
    return out;
}

} // namespace

std::string clientSign(const Params& signedParams, const std::string& signKey)
{
    // Sorts a copy, so the form keeps the caller's order. With page=2 and chid=10 the hashed text
    // is D, "chid10page2", D.
    Params sorted = signedParams;
    std::sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return numericLess(x.first, y.first); });
    const std::string d = md5(signKey, false);
    std::string text = d;
    for (const auto& [k, v] : sorted)
        text += k + v;
    return md5(text + d, true);
}

std::string formBody(const Params& form)
{
    std::string body;
    for (const auto& [k, v] : form)
    {
        if (!body.empty())
            body += '&';
        body += percentEncode(k) + "=" + percentEncode(v);
    }
    return body;
}

Params clientForm(Params params, const UserSession* user, const std::string& appId, const std::string& signKey)
{
    if (user)
    {
        // Drops any user fields the caller passed, so that each name is sent once and carries the
        // session's value.
        std::erase_if(params, [](const auto& p) { return p.first == "useraccounts" || p.first == "usersign"; });
        params.emplace_back("useraccounts", user->account);
        params.emplace_back("usersign", user->usersign);
    }
    // Only params are signed; the five common fields stay outside the signature. The user fields
    // must therefore be in params by this point.
    Params form = {{"timestamp", std::to_string(std::time(nullptr))},
                   {"appid", appId},
                   {"v", "2.1.0"},
                   {"sign", clientSign(params, signKey)},
                   {"mac", "Simulator"}};
    form.insert(form.end(), params.begin(), params.end());
    return form;
}

void ServiceTest::SetUp()
{
    startService(defaultOptions());
}

void ServiceTest::TearDown()
{
    http_.reset();
    service_.reset();
}

ServiceOptions ServiceTest::defaultOptions() const
{
    ServiceOptions o;
    o.port = 0;
    return o;
}

void ServiceTest::startService(ServiceOptions options)
{
    // A test may call this after SetUp has already started a service, so the old client and
    // service are released first, in that order.
    http_.reset();
    service_.reset();
    // Must precede the move on the next line, which may leave options empty.
    options_ = options;
    service_ = std::make_unique<WebService>(std::move(options));
    std::string error;
    // When this fails during SetUp, GoogleTest skips the test body, so http_ is not used while it
    // is null.
    ASSERT_TRUE(service_->start(error)) << error;
    http_ = std::make_unique<httplib::Client>("127.0.0.1", service_->port());
    http_->set_read_timeout(10, 0);
}

httplib::Result ServiceTest::postForm(const std::string& handler, const std::string& action, const Params& form)
{
    return http_->Post(("/services/_Interface/" + handler + "/" + action).c_str(), formBody(form),
                       "application/x-www-form-urlencoded");
}

Json ServiceTest::call(const std::string& handler, const std::string& action, Params params, const UserSession* user)
{
    const auto result =
        postForm(handler, action, clientForm(std::move(params), user, options_.appId, options_.signKey));
    // Without an HTTP 200 the caller gets a null value. A 200 body that is not JSON comes back as
    // a discarded value instead of throwing.
    if (!result || result->status != 200)
        return nullptr;
    return Json::parse(result->body, nullptr, false);
}

httplib::Result ServiceTest::get(const std::string& path, const httplib::Headers& headers)
{
    return http_->Get(path.c_str(), headers);
}

httplib::Result ServiceTest::control(const std::string& path, const Params& form)
{
    return http_->Post(path.c_str(), formBody(form), "application/x-www-form-urlencoded");
}

UserSession ServiceTest::registerUser(const std::string& account, const std::string& password)
{
    // SendMsg must come first, as the outbox read below supplies the message code that "reg" is
    // sent. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    const Json sent = call("MembersHandler", "SendMsg", {{"useraccounts", account}});
    EXPECT_EQ(sent.value("code", 0), 200) << sent.dump();
    const auto outbox = http_->Get(("/_control/outbox?useraccounts=" + account).c_str());
    EXPECT_TRUE(outbox && outbox->status == 200);
    const std::string code = outbox ? Json::parse(outbox->body).value("messagecode", "") : "";
    const Json reply = call("MembersHandler", "reg",
                            {{"useraccounts", account},
                             {"password", password},
                             {"mobiletype", "ios"},
                             {"messagecode", code},
                             {"regip", "192.168.1.20"}});
    EXPECT_TRUE(reply.contains("useraccounts")) << reply.dump();
    return UserSession{reply.value("useraccounts", ""), reply.value("usersign", "")};
}

} // namespace velora::service::testing
