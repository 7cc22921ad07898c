/*
 * Checks how the service is configured and started: option parsing, defaults shared with the
 * client's settings file, start errors and the log sink. Parsing is tested without a running
 * service, through an environment lookup passed in as a function. The start tests create
 * short-lived services on a copied data folder that is damaged step by step. The log test replaces
 * the fixture's service with one that has a slow sink and calls it from several threads at once.
 */
#include "tests/tools/service/ServiceTestSupport.h"

#include "tools/service/CommandLine.h"
#include "tools/service/Defaults.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace velora::service::testing
{
namespace
{

TEST(CommandLine, OptionsAndEnvironment)
{
    const std::map<std::string, std::string> env = {{"VELORA_APP_ID", "envappid"}, {"VELORA_SIGN_KEY", "envkey"}};
    // Stands in for the process environment, returning null for an unset name. The pointers lead
    // into env, which outlives every parse in this test.
    const auto getEnv = [&](const char* name) -> const char*
    {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    const auto noEnv = [](const char*) -> const char* { return nullptr; };

    // With neither arguments nor environment, the built-in defaults must remain.
    CommandLine line = parseCommandLine({}, noEnv);
    EXPECT_TRUE(line.error.empty());
    EXPECT_EQ(line.options.port, kDefaultPort);
    EXPECT_EQ(line.options.appId, kDefaultAppId);
    EXPECT_EQ(line.options.signKey, kDefaultSignKey);

    // Mixes "--name value" with "--name=value", as both forms are accepted. The id and key are not
    // given here, so they come from the environment.
    line = parseCommandLine({"--port", "0", "--state=/tmp/s.sqlite", "--data", "/d", "--media", "/m"}, getEnv);
    EXPECT_TRUE(line.error.empty()) << line.error;
    EXPECT_EQ(line.options.port, 0);
    EXPECT_EQ(line.options.statePath, "/tmp/s.sqlite");
    EXPECT_EQ(line.options.dataDir, "/d");
    EXPECT_EQ(line.options.mediaDir, "/m");
    EXPECT_EQ(line.options.appId, "envappid");
    EXPECT_EQ(line.options.signKey, "envkey");

    // The same environment is still set, so this shows that the command line wins over it.
    line = parseCommandLine({"--app-id", "cli", "--sign-key", "clikey"}, getEnv);
    EXPECT_EQ(line.options.appId, "cli");
    EXPECT_EQ(line.options.signKey, "clikey");

    // In order: not a number, above the highest port 65535, a value left out, an empty key, an
    // unknown option and a bare argument.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--port", "abc"}, {"--port", "70000"}, {"--port"}, {"--sign-key", ""}, {"--verbose"}, {"8790"}})
    {
        EXPECT_FALSE(parseCommandLine(bad, noEnv).error.empty()) << bad[0];
    }
}

// The text of the <string> that follows the key.
std::string settingsValue(const std::string& plist, const std::string& key)
{
    // A search that starts at npos finds nothing and returns npos again, so a missing key carries
    // through all three searches and one check after them is enough.
    const std::size_t at = plist.find("<key>" + key + "</key>");
    const std::size_t open = plist.find("<string>", at);
    const std::size_t close = plist.find("</string>", open);
    if (at == std::string::npos || open == std::string::npos || close == std::string::npos)
        return "(missing)";
    // 8 is the length of "<string>", so the text starts right after the tag.
    return plist.substr(open + 8, close - open - 8);
}

// The letter ranges are spelled out so that the result does not depend on the locale.
bool lowercaseAndDigits(const std::string& text, std::size_t length)
{
    return text.size() == length &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// The defaults are written down twice, in the service's code and in the client's Settings.plist.
// Changing one side alone fails here.
TEST(Settings, BundleDefaultsMatchTheService)
{
    std::ifstream in(std::filesystem::path(VELORA_TEST_SOURCE_DIR) / "data/bundle/Settings.plist");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(settingsValue(text.str(), "WebServiceRoot"), "http://127.0.0.1:" + std::to_string(kDefaultPort) + "/");
    EXPECT_EQ(settingsValue(text.str(), "WebServiceAppId"), kDefaultAppId);
    EXPECT_EQ(settingsValue(text.str(), "WebServiceSignKey"), kDefaultSignKey);
    // The forms the client expects: 18 and 30 lowercase letters and digits.
    EXPECT_TRUE(lowercaseAndDigits(kDefaultAppId, 18));
    EXPECT_TRUE(lowercaseAndDigits(kDefaultSignKey, 30));
}

// The steps build on each other: the copied data first starts cleanly, then gets a wrong channel,
// then broken JSON, and is finally deleted. Their order matters.
TEST(Startup, BrokenSetupsAreReportedByName)
{
    // The process id keeps parallel runs apart. Leftovers are removed first because the recursive
    // copy reports an error on files that already exist.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velora-service-data-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::copy(std::filesystem::path(VELORA_TEST_SOURCE_DIR) / "tools/service/data", dir,
                          std::filesystem::copy_options::recursive);
    // Returns an empty string on success and the error text otherwise. The service is destroyed on
    // return, so each attempt begins with none left running from the one before.
    const auto startWith = [](ServiceOptions o)
    {
        WebService service(std::move(o));
        std::string error;
        return service.start(error) ? std::string() : error;
    };

    ServiceOptions options;
    options.port = 0;
    options.dataDir = dir;
    // The untouched copy must start, otherwise the failures below could not be put down to the
    // changes made to it.
    EXPECT_EQ(startWith(options), "");

    // A channel naming a video that does not exist.
    std::ofstream(dir / "channels.json") << R"([{"channelid": 1, "channelname": "x", "videos": ["0000"]}])";
    EXPECT_NE(startWith(options).find("channels.json"), std::string::npos);
    // The temporary stream is closed at the end of this statement, so the cut-off JSON is on disk
    // before the next start reads it.
    std::ofstream(dir / "channels.json") << "[{";
    EXPECT_NE(startWith(options).find("channels.json"), std::string::npos);
    // Cleans up the copy and also sets up the last case, a data folder that is gone altogether.
    std::filesystem::remove_all(dir);
    EXPECT_NE(startWith(options).find("artists.json"), std::string::npos);

    ServiceOptions badState;
    badState.port = 0;
    // The parent folder does not exist, so the state file cannot be created there.
    badState.statePath = "/nonexistent-folder/state.sqlite";
    EXPECT_NE(startWith(badState).find("state"), std::string::npos);

    // A port in use.
    ServiceOptions free;
    free.port = 0;
    // Has to stay alive until the end of the test, because it holds the port that the next service
    // is told to use.
    WebService first(free);
    std::string error;
    ASSERT_TRUE(first.start(error)) << error;
    ServiceOptions taken;
    taken.port = first.port();
    EXPECT_NE(startWith(taken).find("cannot listen"), std::string::npos);
}

class ServiceLogTest : public ServiceTest
{
};

TEST_F(ServiceLogTest, LinesFromManyServerThreadsNeverMix)
{
    // Counts the threads currently inside the sink. It and the flag are captured by reference, so
    // the service must be gone before this test returns; the reset after the joins sees to that.
    std::atomic<int> inside{0};
    std::atomic<bool> mixed{false};
    auto lines = std::make_shared<std::vector<std::string>>();
    ServiceOptions options = defaultOptions();
    options.log = [&inside, &mixed, lines](std::string_view line)
    {
        // fetch_add returns the previous value: 0 for a thread that is alone, 1 or more when
        // another has not left yet.
        if (inside.fetch_add(1) != 0)
            mixed = true; // another thread is writing a line now
        // A sink as slow as a terminal: it holds each line for a span of
        // time, not for a count of turns, each of which a busy machine
        // stretches into a whole time slice.
        const auto written = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (std::chrono::steady_clock::now() < written)
            std::this_thread::yield();
        // The vector has no lock of its own; it relies on the service entering the sink with one
        // thread at a time, which is what the test is about.
        lines->emplace_back(line);
        inside.fetch_sub(1);
    };
    // Replaces the service that SetUp started without this sink.
    startService(options);
    constexpr int kClients = 6, kRequests = 8;
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back(
            [port = service_->port(), &answered]
            {
                httplib::Client http("127.0.0.1", port);
                // The sink is slow on purpose and the machine may be busy: a
                // client must not give up on an answer that is on its way.
                http.set_connection_timeout(60);
                http.set_read_timeout(60);
                for (int r = 0; r < kRequests; ++r)
                {
                    // No message was sent to "nobody", so 404 is the expected answer and counts as
                    // success here.
                    const auto reply = http.Get("/_control/outbox?useraccounts=nobody");
                    if (reply && reply->status == 404)
                        ++answered;
                }
            });
    for (auto& client : clients)
        client.join();
    service_.reset(); // every server thread has ended
    // 6 clients with 8 requests each make 48 answers, and the log must hold exactly as many lines.
    EXPECT_EQ(answered.load(), kClients * kRequests) << "every request was answered";
    EXPECT_FALSE(mixed) << "the sink was entered by two threads at once";
    EXPECT_EQ(lines->size(), static_cast<std::size_t>(kClients * kRequests));
    // The logged path ends before the "?", so the account in the query does not appear in the
    // line.
    for (const std::string& line : *lines)
        EXPECT_EQ(line, "GET /_control/outbox -> 404");
}

} // namespace
} // namespace velora::service::testing
