// A file download on a disk that fills up part way (a file-size limit stands
// in for it): the download fails with the write error, and no progress
// report ever counts a byte the file does not hold.
#include "platform/net/FileDownload.h"

#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sstream>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

using namespace nettest;

namespace {

const char kChildFolder[] = "VELORA_FULL_DISK_FOLDER";  // set in the limited child only
const char kChildMode[] = "VELORA_FULL_DISK_CHUNKED";
const char kChildReport[] = "VELORA_FULL_DISK_REPORT";
const char kFullDiskTestName[] = "FileDownloadOnAFullDisk.NoProgressReportCountsMoreThanTheFileHolds";
const std::size_t kBodyBytes = 6 * 1024 * 1024;

std::int64_t limitedFileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

// What the limited child saw, one line back to the test.
struct LimitedDownloadOutcome {
    std::int64_t lastReport = -1, mostAhead = 0, fileBytes = -1;  // mostAhead: counted beyond the file
    bool failed = false;
    long code = 0;
};

// In the child, under the limit: serves the body (with a length, or chunked)
// on loopback, downloads it and writes what it saw to the report pipe.
void downloadUnderTheLimit(const std::string& folder, bool chunked, int reportFd) {
    const std::string body = patternedBytes(kBodyBytes);
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/video", [&](const httplib::Request&, httplib::Response& response) {
            if (!chunked) return response.set_content(body, "video/mp4");
            response.set_chunked_content_provider("video/mp4", [&](size_t offset, httplib::DataSink& sink) {
                if (offset >= body.size()) sink.done();
                else sink.write(body.data() + offset, std::min<size_t>(256 * 1024, body.size() - offset));
                return true;
            });
        });
    });
    HTTPFileDownload download;
    download.request.URL = server.url("/video");
    download.destinationPath = folder + "/video.mp4";
    download.temporaryPath = folder + "/video.temp";
    LimitedDownloadOutcome outcome;
    HTTPFileDownloadHandlers handlers;
    handlers.progress = [&](std::int64_t received, std::int64_t) {
        outcome.lastReport = received;
        outcome.mostAhead = std::max(outcome.mostAhead, received - limitedFileSize(download.temporaryPath));
    };
    bool done = false;
    handlers.finished = [&](const HTTPResponse&) { done = true; };
    handlers.failed = [&](const HTTPError& error) {
        done = outcome.failed = true;
        outcome.code = error.code;
    };
    fileDownloadOperation(download, handlers)->start();
    runMainLoopUntil([&] { return done; });
    drainMainQueue();
    outcome.fileBytes = limitedFileSize(download.temporaryPath);
    std::ostringstream line;
    line << outcome.lastReport << ' ' << outcome.mostAhead << ' ' << outcome.fileBytes << ' ' << outcome.failed << ' '
         << outcome.code << '\n';
    const std::string text = line.str();
    if (::write(reportFd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(3);
}

// Runs this test again in a child process whose files may not grow past
// limit bytes (the test program itself stays unlimited) and reads its report.
bool runLimitedChild(const std::string& folder, rlim_t limit, bool chunked, LimitedDownloadOutcome& outcome) {
    int report[2];
    if (::pipe(report) != 0) return false;
    // Everything the child needs is built before the fork: after it, only exec.
    std::vector<std::string> variables = {std::string(kChildFolder) + "=" + folder,
                                          std::string(kChildMode) + "=" + (chunked ? "1" : "0"),
                                          std::string(kChildReport) + "=" + std::to_string(report[1])};
    for (char** variable = environ; *variable; ++variable)  // the report file is the parent's
        if (std::string_view(*variable).rfind("GTEST_OUTPUT=", 0) != 0) variables.emplace_back(*variable);
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string filter = std::string("--gtest_filter=") + kFullDiskTestName;
    char self[] = "/proc/self/exe";
    char* arguments[] = {self, filter.data(), nullptr};
    const rlimit room{limit, limit};

    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of killing
        ::setrlimit(RLIMIT_FSIZE, &room);
        ::execve(self, arguments, environment.data());
        std::_Exit(127);
    }
    ::close(report[1]);
    std::string text;
    pollfd readable{report[0], POLLIN, 0};
    char buffer[256];
    while (::poll(&readable, 1, static_cast<int>(kWaitBound * 1000)) > 0) {
        const ssize_t got = ::read(report[0], buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(report[0]);
    if (child < 0) return false;
    if (text.empty()) ::kill(child, SIGKILL);  // no word within the bound: it hangs
    int status = 0;
    ::waitpid(child, &status, 0);
    std::istringstream line(text);
    return static_cast<bool>(line >> outcome.lastReport >> outcome.mostAhead >> outcome.fileBytes >> outcome.failed >>
                             outcome.code) &&
           WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// The transport writes through a buffer: bytes the buffer took were counted
// and reported even when writing them to the file then failed (a 6 MiB body
// and room for 3 MiB + 17 bytes reported 4,191,232 bytes of a 3,145,745-byte
// file).
TEST(FileDownloadOnAFullDisk, NoProgressReportCountsMoreThanTheFileHolds) {
    if (const char* folder = std::getenv(kChildFolder)) {
        downloadUnderTheLimit(folder, std::string(std::getenv(kChildMode)) == "1",
                              std::atoi(std::getenv(kChildReport)));
        return;
    }
    const struct {
        const char* name;
        rlim_t limit;
        bool chunked;
    } cases[] = {
        {"with a length, room for 3 MiB + 17", 3 * 1024 * 1024 + 17, false},
        {"chunked, room for 2 MiB", 2 * 1024 * 1024, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        LimitedDownloadOutcome outcome;
        ASSERT_TRUE(runLimitedChild(folder.path(), c.limit, c.chunked, outcome));
        EXPECT_TRUE(outcome.failed);
        EXPECT_EQ(outcome.code, NSURLErrorCannotWriteToFile);
        EXPECT_EQ(outcome.fileBytes, static_cast<std::int64_t>(c.limit));
        EXPECT_LE(outcome.mostAhead, 0);
        EXPECT_LE(outcome.lastReport, outcome.fileBytes);
        EXPECT_GT(outcome.lastReport, 0);
    }
}
