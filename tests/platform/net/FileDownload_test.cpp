// File downloads into a temporary file that later downloads resume, against
// servers that honour, ignore or refuse the range.
#include "platform/net/FileDownload.h"

#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace nettest;

namespace {

// Larger than the transport's write buffer, so that the file is written in
// several steps.
const std::string kPayload = patternedBytes(1536 * 1024 + 333);

// What a download reported, on the main queue.
struct Report {
    // Holds the statuses handed to the response handler, which can be fewer than the replies the
    // server sent: a 416 followed by a whole download leaves just 200 here.
    std::vector<long> statuses;
    // The length of the reply body, not of the file: resuming 1,573,197 bytes from byte 1000 gives
    // 1,572,197.
    std::vector<std::int64_t> contentLengths;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    // onMain starts true and stays false once a response or progress handler has run off the main
    // thread.
    bool finished = false, failed = false, onMain = true;
    int failures = 0;
    HTTPError error;
    bool done() const { return finished || failed; }

    // The handlers capture this Report, so it must stay in place until the operation has ended.
    // They are matched to the struct's members by position.
    HTTPFileDownloadHandlers handlers() {
        return {
            [this](const HTTPResponse& response) {
                onMain = onMain && onMainThread();
                statuses.push_back(response.statusCode);
                contentLengths.push_back(response.expectedContentLength());
            },
            [this](std::int64_t received, std::int64_t expected) {
                onMain = onMain && onMainThread();
                progress.emplace_back(received, expected);
            },
            [this](const HTTPResponse&) { finished = true; },
            [this](const HTTPError& e) {
                failed = true;
                ++failures;
                error = e;
            },
        };
    }
};

// The Range field of every request a server saw ("" for none).
struct Ranges {
    // Requests are added on the server's threads while the test reads on its own, so both sides
    // take this lock.
    std::mutex mutex;
    std::vector<std::string> seen;
    void add(const httplib::Request& request) {
        std::lock_guard lock(mutex);
        seen.push_back(request.get_header_value("Range"));
    }
    // Returns a copy made under the lock, which the caller can compare while requests still
    // arrive.
    std::vector<std::string> all() {
        std::lock_guard lock(mutex);
        return seen;
    }
};

// The file names are fixed, so a second download into the same folder finds the first one's
// temporary file and resumes it.
HTTPFileDownload downloadOf(const std::string& url, const TemporaryFolder& folder) {
    HTTPFileDownload download;
    download.request.URL = url;
    download.destinationPath = folder / "video.mp4";
    download.temporaryPath = folder / "video.temp";
    return download;
}

TEST(FileDownload, ResumesFromThePartialFileAndEndsWithTheWholeFile) {
    Ranges ranges;
    LoopbackServer server([&](httplib::Server& s) {
        // Ranges honoured (206 with Content-Range).
        s.Get("/file", [&](const httplib::Request& request, httplib::Response& response) {
            ranges.add(request);
            // The server library applies the Range field to this content itself: it cuts out the
            // part asked for, or answers 416 when the start lies past the end.
            response.set_content(kPayload, "video/mp4");
        });
        // A 206 without Content-Range, and the whole file in it.
        s.Get("/broken", [&](const httplib::Request& request, httplib::Response& response) {
            ranges.add(request);
            response.set_chunked_content_provider("video/mp4", [](size_t offset, httplib::DataSink& sink) {
                // The first call sends the whole payload; the next one comes with a non-zero
                // offset and ends the body.
                if (offset == 0) sink.write(kPayload.data(), kPayload.size());
                else sink.done();
                return true;
            });
        });
    });
    // This server sends the same 200 reply whatever range is asked for, so the download must drop
    // the 1000 bytes it holds rather than append the whole file to them.
    FixedReplyServer ignoring("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " +
                              std::to_string(kPayload.size()) + "\r\nConnection: close\r\n\r\n" + kPayload);
    struct Case {
        std::string name;
        std::string url;
        std::string partial;                  // in the temporary file before
        // An empty list skips the check, while a list holding "" demands exactly one request
        // without a Range field.
        std::vector<std::string> rangesSent;  // empty: the fixed server, checked apart
        // In the refused and misplaced cases two requests are made but one status is expected: the
        // reply that was given up is not reported.
        std::vector<long> statuses;
    } cases[] = {
        {"resumed", server.url("/file"), kPayload.substr(0, 1000), {"bytes=1000-"}, {206}},
        {"fresh", server.url("/file"), "", {""}, {200}},
        // What we hold is longer than the file: refused (416), asked again whole.
        {"refused",
         server.url("/file"),
         kPayload + "stale",
         {"bytes=" + std::to_string(kPayload.size() + 5) + "-", ""},
         {200}},
        {"misplaced", server.url("/broken"), kPayload.substr(0, 1000), {"bytes=1000-", ""}, {200}},
        {"ignored", ignoring.url("/file"), kPayload.substr(0, 1000), {}, {200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        {
            // The recorded ranges are shared by all cases, so those of the previous one are
            // dropped first.
            std::lock_guard lock(ranges.mutex);
            ranges.seen.clear();
        }
        HTTPFileDownload download = downloadOf(c.url, folder);
        // For an empty partial no temporary file is created at all, rather than one of zero
        // length.
        if (!c.partial.empty()) writeFile(download.temporaryPath, c.partial);
        // A file already stands at the destination, so finishing has to replace it.
        writeFile(download.destinationPath, "an older download of the same name");

        Report report;
        fileDownloadOperation(download, report.handlers())->start();
        ASSERT_TRUE(runMainLoopUntil([&] { return report.done(); }));

        ASSERT_TRUE(report.finished) << report.error.description();
        EXPECT_TRUE(report.onMain);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 1.5 MB strings on
        // failure.
        EXPECT_TRUE(readFile(download.destinationPath) == kPayload);
        EXPECT_FALSE(std::filesystem::exists(download.temporaryPath));
        if (!c.rangesSent.empty()) {
            EXPECT_EQ(ranges.all(), c.rangesSent);
        }
        EXPECT_EQ(report.statuses, c.statuses);
        // Progress runs over the whole file, resumed part included, never back.
        ASSERT_FALSE(report.progress.empty());
        EXPECT_EQ(report.progress.back().first, static_cast<std::int64_t>(kPayload.size()));
        for (std::size_t i = 1; i < report.progress.size(); ++i)
            EXPECT_GE(report.progress[i].first, report.progress[i - 1].first);
        if (c.name == "resumed") {
            EXPECT_EQ(report.contentLengths,
                      std::vector<std::int64_t>{static_cast<std::int64_t>(kPayload.size() - 1000)});
            // The 1000 bytes already held count from the first report on, and the expected total
            // is the whole 1,573,197 bytes, not the 1,572,197 of the reply.
            EXPECT_GE(report.progress.front().first, 1000);
            EXPECT_EQ(report.progress.back().second, static_cast<std::int64_t>(kPayload.size()));
        }
    }
    // One case used this server and it made one request: an ignored range is handled from the
    // reply at hand, without asking again.
    ASSERT_EQ(ignoring.heads().size(), 1u);
    EXPECT_NE(ignoring.heads()[0].find("Range: bytes=1000-"), std::string::npos);
}

TEST(FileDownload, AnErrorReplyLeavesThePartialFileAndTheOldDestinationAlone) {
    LoopbackServer server([](httplib::Server& s) {
        s.Get("/gone", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<html>not here</html>", "text/html");
        });
    });
    TemporaryFolder folder;
    HTTPFileDownload download = downloadOf(server.url("/gone"), folder);
    // Both files exist beforehand, so the test can tell that the 404's HTML body was neither
    // appended to the partial file nor moved over the old destination.
    writeFile(download.temporaryPath, kPayload.substr(0, 1000));
    writeFile(download.destinationPath, "old");

    Report report;
    fileDownloadOperation(download, report.handlers())->start();
    ASSERT_TRUE(runMainLoopUntil([&] { return report.done(); }));

    ASSERT_TRUE(report.failed);
    EXPECT_EQ(report.error.code, NSURLErrorBadServerResponse);
    EXPECT_EQ(report.error.statusCode, 404);
    EXPECT_TRUE(readFile(download.temporaryPath) == kPayload.substr(0, 1000));
    EXPECT_EQ(readFile(download.destinationPath), "old");
}

TEST(FileDownload, EachProgressReportFindsTheBytesItCountsInTheFile) {
    // Readers of a download still arriving (a bundle streamed as it comes)
    // read the file when told of progress: a part that then waits must be in
    // the file, not in the transport's write buffer.
    Gate gate;
    // Declared after the gate, the server is destroyed before the gate its handlers capture.
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/stream", [&](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("video/mp4", [&](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    // Sends 65,541 bytes and then stalls at the gate, so nothing that arrives
                    // later can push these bytes out to the file.
                    sink.write(kPayload.data(), 64 * 1024 + 5);
                    return true;
                }
                gate.wait();
                return false;
            });
        });
    });
    TemporaryFolder folder;
    HTTPFileDownload download = downloadOf(server.url("/stream"), folder);
    Report report;
    HTTPFileDownloadHandlers handlers = report.handlers();
    std::vector<std::pair<std::int64_t, std::size_t>> seen;  // counted, in the file
    handlers.progress = [&](std::int64_t received, std::int64_t) {
        // The file is measured inside the handler, at the moment of the report; measured later, it
        // could have caught up.
        seen.emplace_back(received, readFile(download.temporaryPath).size());
    };
    auto operation = fileDownloadOperation(download, handlers);
    operation->start();
    ASSERT_TRUE(runMainLoopUntil([&] { return !seen.empty() && seen.back().first == 64 * 1024 + 5; }));
    for (const auto& [received, inFile] : seen) EXPECT_EQ(static_cast<std::int64_t>(inFile), received);
    EXPECT_TRUE(readFile(download.temporaryPath) == kPayload.substr(0, 64 * 1024 + 5));
    gate.open();
    operation->cancel();
    bool ended = false;
    operation->addEndObserver([&] { ended = true; });
    ASSERT_TRUE(runMainLoopUntil([&] { return ended; }));
    // Runs what is still queued on the main queue while the locals captured by the handlers exist.
    drainMainQueue();
}

TEST(FileDownload, ACancelledDownloadReportsItOnceAndResumesLater) {
    Gate gate;
    Ranges ranges;
    LoopbackServer server([&](httplib::Server& s) {
        // Sends a first part, then waits: a download to pause in the middle.
        s.Get("/stream", [&](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("video/mp4", [&](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    sink.write(kPayload.data(), 100 * 1024);
                    return true;
                }
                // Blocks a server thread until the gate opens; returning false then breaks off the
                // reply.
                gate.wait();
                return false;
            });
        });
        s.Get("/file", [&](const httplib::Request& request, httplib::Response& response) {
            ranges.add(request);
            response.set_content(kPayload, "video/mp4");
        });
    });
    TemporaryFolder folder;
    HTTPFileDownload download = downloadOf(server.url("/stream"), folder);
    // Asks for a cancellation to reach the failed handler, where it arrives as
    // NSURLErrorCancelled.
    download.reportsCancellation = true;

    Report paused;
    auto operation = fileDownloadOperation(download, paused.handlers());
    operation->start();
    // Cancelling waits for the first progress report, so that there are bytes in the file to
    // resume from.
    ASSERT_TRUE(runMainLoopUntil([&] { return !paused.progress.empty(); }));
    operation->cancel();
    bool ended = false;
    operation->addEndObserver([&] { ended = true; });
    ASSERT_TRUE(runMainLoopUntil([&] { return ended; }));
    // Draining first lets a second failure report, if one were queued, show up in the count below.
    drainMainQueue();
    EXPECT_EQ(paused.failures, 1);
    EXPECT_EQ(paused.error.code, NSURLErrorCancelled);
    EXPECT_FALSE(paused.finished);
    // How much was kept depends on timing, so the test asks for a non-empty prefix of the payload
    // and builds the expected range from its size: 102,400 bytes kept would give "bytes=102400-".
    const std::string kept = readFile(download.temporaryPath);
    EXPECT_FALSE(kept.empty());
    EXPECT_TRUE(kPayload.compare(0, kept.size(), kept) == 0);
    gate.open();

    // Only the URL changes; the temporary path stays the same, and that is what makes this
    // download continue the paused one.
    download.request.URL = server.url("/file");
    Report resumed;
    fileDownloadOperation(download, resumed.handlers())->start();
    ASSERT_TRUE(runMainLoopUntil([&] { return resumed.done(); }));
    ASSERT_TRUE(resumed.finished) << resumed.error.description();
    EXPECT_EQ(ranges.all(), std::vector<std::string>{"bytes=" + std::to_string(kept.size()) + "-"});
    EXPECT_TRUE(readFile(download.destinationPath) == kPayload);
}

}  // namespace
