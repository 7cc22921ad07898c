#include "tests/app/download/DownloadTestSupport.h"

#include "app/service/Utils.h"
#include "platform/foundation/ActivityLog.h"
#include "platform/net/HTTPOperation.h"

#include <algorithm>
#include <cctype>

namespace downloadtest {
namespace {

// Digits, then the rest exactly.
bool digitsThen(const std::string& text, const std::string& rest) {
    const std::size_t digits = text.find_first_not_of("0123456789");
    return digits > 0 && digits != std::string::npos && text.substr(digits) == rest;
}

bool isLowerHex(const std::string& text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](unsigned char c) {
               return std::isdigit(c) || (c >= 'a' && c <= 'f');
           });
}

TEST(DownloadSpeed, TextShiftsToKilobytesOrMegabytes) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0KB/s"},       {500 * 1024, "500KB/s"}, {1048575, "1023KB/s"},
        {1048576, "1MB/s"}, {1572864, "1MB/s"},      {10 * 1048576 + 5, "10MB/s"},
    };
    for (const auto& [bandwidth, text] : cases) EXPECT_EQ(DownloadManager::speedText(bandwidth), text) << bandwidth;
}

// A transfer cut at half leaves its temporary file; the restart asks for the
// rest and the finished file is the source byte for byte. The item then
// moves from "download" to "downloadFinish".
TEST_F(DownloadTest, CutTransferResumesFromItsTemporaryFile) {
    startService();
    const std::string source = randomBytes(3 * 1024 * 1024 + 1234, 7);
    const std::string url = serve("clip", source);
    fileFault("media/clip.mp4", "cut", source.size() / 2);
    // The terminal's lines, taken on the main thread.
    std::vector<std::string> terminal;
    setActivityLogSink([&](const std::string& line) { terminal.push_back(line); });
    auto manager = DownloadManager::sharedDownloadManager();
    auto clip = item("v1", url);
    manager->downLoadNewVideo(clip);
    ASSERT_EQ(manager->model_array_list().size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return count(kDownloadTaskStatusChangeNotification, "pause", "v1") > 0; }));
    const std::string size = std::to_string(source.size());
    const std::string half = std::to_string(source.size() / 2);
    EXPECT_EQ(terminal, (std::vector<std::string>{
                            "download clip.mp4: started (" + size + " bytes)",
                            "download clip.mp4: failed: Transferred a partial file: transfer closed with " +
                                std::to_string(source.size() - source.size() / 2) + " bytes remaining to read"}));
    terminal.clear();
    const std::string temporary = manager->temporaryFilePath(clip);
    EXPECT_EQ(temporary, NSHomeDirectory() + "/tmp/clip.temp");
    EXPECT_EQ(readWholeFile(temporary), source.substr(0, source.size() / 2));
    EXPECT_FALSE(std::filesystem::exists(manager->downloadedFilePath(clip)));
    EXPECT_EQ(clip->total(), "3.0");
    EXPECT_TRUE(Utils::loadDataFrom("download").containsKey("v1"));

    fileFault("media/clip.mp4", "none");
    posted.clear();
    // A total that reads as 0 is taken again from the whole file's size,
    // not from the rest the resumed answer carries.
    clip->setTotal("0.4");
    manager->resetStart(clip);
    ASSERT_TRUE(waitUntil([&] { return count(kDownloadFinishNotification) > 0; }));
    setActivityLogSink({});
    EXPECT_EQ(terminal, (std::vector<std::string>{"download clip.mp4: resumed at byte " + half + " of " + size,
                                                  "download clip.mp4: done"}));
    EXPECT_EQ(manager->downloadedFilePath(clip), Sandbox::cachesPath() + "/downLoad/clip.mp4");
    EXPECT_TRUE(readWholeFile(manager->downloadedFilePath(clip)) == source);
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(clip->total(), "3.0");
    const auto lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "GET /media/clip.mp4 -> 206");  // only the rest was asked for

    // Progress counted over the whole file, in the texts the screens show.
    double last = 0;
    for (const Posted& p : posted) {
        if (p.name != kDownloadTaskStatusChangeNotification) continue;
        EXPECT_EQ(p.info["status"].stringValue(), "download");
        EXPECT_EQ(p.info["videoID"].stringValue(), "v1");
        const std::string speed = p.info["speed"].stringValue();
        EXPECT_TRUE(digitsThen(speed, "KB/s") || digitsThen(speed, "MB/s")) << speed;
        EXPECT_TRUE(digitsThen(p.info["total"].stringValue(), "M/3M")) << p.info["total"].stringValue();
        const double progress = p.info["progress"].doubleValue();
        EXPECT_GE(progress, 0.5 - 1e-6);
        EXPECT_GE(progress, last);
        last = progress;
    }
    EXPECT_DOUBLE_EQ(last, 1.0);
    EXPECT_EQ(posted.back().name, kDownloadFinishNotification);
    EXPECT_EQ(posted.back().object, clip.get());
    EXPECT_EQ(posted.back().info["videocode"].stringValue(), "v1");
    EXPECT_TRUE(manager->model_array_list().empty());
    EXPECT_FALSE(Utils::loadDataFrom("download").containsKey("v1"));
    EXPECT_TRUE(Utils::loadDataFrom("downloadFinish").containsKey("v1"));
    EXPECT_TRUE(manager->downDic().empty());
}

// One at a time; each report names the item it is about, and each finish
// carries its own item, whichever became current last.
TEST_F(DownloadTest, ReportsSpeakOfTheirOwnItemOneAtATime) {
    startService();
    const std::string a = randomBytes(400000, 1), b = randomBytes(300000, 2);
    auto first = item("A", serve("a", a), "1");
    auto second = item("B", serve("b", b), "2");
    auto manager = DownloadManager::sharedDownloadManager();
    manager->downLoadNewVideo(first);
    manager->downLoadNewVideo(second);
    manager->downLoadNewVideo(first);  // again: one record, two list entries
    EXPECT_EQ(manager->downDic().size(), 2u);
    EXPECT_EQ(manager->model_array_list().size(), 3u);
    ASSERT_TRUE(waitUntil([&] { return count(kDownloadFinishNotification) == 3; }));
    std::vector<std::string> order;
    for (const Posted& p : posted) {
        const std::string code = p.name == kDownloadFinishNotification ? "finish " + p.info["videocode"].stringValue()
                                                                       : p.info["videoID"].stringValue();
        if (order.empty() || order.back() != code) order.push_back(code);
        if (p.name == kDownloadFinishNotification) {
            EXPECT_EQ(p.object, p.info["videocode"].stringValue() == "A" ? static_cast<const void*>(first.get())
                                                                         : static_cast<const void*>(second.get()));
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A", "finish A", "B", "finish B", "A", "finish A"}));
    EXPECT_EQ(readWholeFile(manager->downloadedFilePath(second)), b);
    EXPECT_TRUE(manager->model_array_list().empty());
}

// Off Wi-Fi, a download without the user's consent stops at its first
// report; one the user agreed to goes on. Back on Wi-Fi consent is asked
// again next time.
TEST_F(DownloadTest, MobileNetworkNeedsConsentPerItem) {
    startService();
    network->setStatus(NetworkStatus::cellular("CTRadioAccessTechnologyLTE"));
    auto manager = DownloadManager::sharedDownloadManager();
    auto unasked = item("U", serve("u", randomBytes(200000, 3)));
    auto agreed = item("Y", serve("y", randomBytes(200000, 4)));
    agreed->setWwanDown("yes");
    manager->downLoadNewVideo(unasked);
    manager->downLoadNewVideo(agreed);
    ASSERT_TRUE(waitUntil([&] { return count(kDownloadFinishNotification, "", "Y") == 1; }));
    EXPECT_EQ(count(kDownloadTaskStatusChangeNotification, "pause", "U"), 1u);
    EXPECT_EQ(count(kDownloadFinishNotification, "", "U"), 0u);
    EXPECT_EQ(count(kDownloadTaskStatusChangeNotification, "pause", "Y"), 0u);

    // The restart asks; "继续下载" records the consent and downloads.
    manager->resetStart(unasked);
    auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "您现在使用的是移动网络，继续下载可能产生超额流量费用。");
    EXPECT_EQ(manager->currentItem(), unasked);
    alerts[0]->clickButtonAtIndex(1);
    EXPECT_EQ(unasked->wwanDown(), "yes");
    ASSERT_TRUE(waitUntil([&] { return count(kDownloadFinishNotification, "", "U") == 1; }));

    network->setStatus(NetworkStatus::wiFi());
    auto later = item("W", serve("w", randomBytes(1000, 5)));
    later->setWwanDown("yes");
    manager->downLoadNewVideo(later);
    ASSERT_TRUE(waitUntil([&] { return count(kDownloadFinishNotification, "", "W") == 1; }));
    EXPECT_EQ(later->wwanDown(), "no");

    // Without a network a restart does nothing.
    network->setStatus(NetworkStatus::none());
    manager->resetStart(later);
    EXPECT_EQ(manager->requestCount(), 0u);
}

// The unfinished list survives a restart of the application: rebuilt from
// the archive, oldest first, the AR pack left out.
TEST_F(DownloadTest, RestartRebuildsTheUnfinishedListFromItsArchive) {
    startService();
    fileFault("media/x.mp4", "status-500");
    auto manager = DownloadManager::sharedDownloadManager();
    std::vector<HTTPError> errors;
    manager->setDownLoadBlock([&](const HTTPError& e) { errors.push_back(e); });
    const std::string url = serve("x", "bytes");
    for (const auto& [code, time] : std::vector<std::pair<std::string, std::string>>{
             {"late", "1700000100"}, {"ARRESOURCE", "5"}, {"early", "999999999"}, {"middle", "1700000000"}})
        manager->downLoadNewVideo(item(code, url, time));
    ASSERT_TRUE(waitUntil([&] { return errors.size() == 4; }));
    EXPECT_EQ(count(kDownloadTaskStatusChangeNotification, "pause"), 4u);

    DownloadManager::resetShared();
    auto again = DownloadManager::sharedDownloadManager();
    EXPECT_TRUE(again->model_array_list().empty());
    again->appFinishLaunching();
    std::vector<std::string> codes;
    for (const auto& model : again->model_array_list()) codes.push_back(model->videocode());
    EXPECT_EQ(codes, (std::vector<std::string>{"early", "middle", "late"}));
    EXPECT_EQ(again->downDic().size(), 4u);
    // Sign-out: nothing held, the next read loads the archive again.
    again->setDownDic(std::nullopt);
    EXPECT_EQ(again->downDic().size(), 4u);
}

// Local names: a plain last path component is kept; anything else becomes a
// name made from the URL; a second video whose URL ends in the same name
// gets one of its own, so neither overwrites the other.
TEST_F(DownloadTest, LocalFileNamesAreSafeAndDoNotCollide) {
    auto manager = DownloadManager::sharedDownloadManager();
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/v/clip_2k-1.mp4", "clip_2k-1.mp4"},
        {"http://h/v/clip.mp4?sig=1#t", "clip.mp4"},
        {"http://h/v/..", nullptr},
        {"http://h/v/", nullptr},
        {"http://h/v/.hidden", nullptr},
        {"http://h/v/a%2F..%2Fb", nullptr},
        {"", nullptr},
    };
    for (const auto& [url, name] : cases) {
        const std::string local = manager->localFileName(item("c", url));
        if (name) {
            EXPECT_EQ(local, name) << url;
        } else {
            EXPECT_TRUE(isLowerHex(local, 32)) << url << " -> " << local;
        }
    }

    startService();
    const std::string bytes = randomBytes(5000, 9);
    const std::string url = serve("same", bytes);
    auto one = item("one", url);
    auto other = item("other", url + "?quality=4k");
    manager->downLoadNewVideo(one);
    manager->downLoadNewVideo(other);
    ASSERT_TRUE(waitUntil([&] { return count(kDownloadFinishNotification) == 2; }));
    EXPECT_EQ(manager->localFileName(one), "same.mp4");
    const std::string marked = manager->localFileName(other);
    EXPECT_TRUE(marked.size() == 17 && marked.substr(0, 5) == "same-" && isLowerHex(marked.substr(5, 8), 8) &&
                marked.substr(13) == ".mp4")
        << marked;
    EXPECT_EQ(readWholeFile(manager->downloadedFilePath(one)), bytes);
    EXPECT_EQ(readWholeFile(manager->downloadedFilePath(other)), bytes);
    EXPECT_NE(manager->downloadedFilePath(one), manager->downloadedFilePath(other));
}

}  // namespace
}  // namespace downloadtest
