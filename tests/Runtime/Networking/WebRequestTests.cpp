// The web request core against figures worked from its rules: header text
// parsed and formatted, case-insensitive names, the status helper's
// classes, the body read in pieces, download progress, the bounded
// reserve and the growth past it, the version header on creation, the hand-over of a bundle body
// to its stream, and completion callbacks on the frame after the request is
// done.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Networking/WebRequest/DownloadHandler.h"
#include "Runtime/Networking/WebRequest/StatusHelper.h"
#include "Runtime/Networking/WebRequest/UploadHandler.h"
#include "Runtime/Networking/WebRequest/WWW.h"
#include "Runtime/Networking/WebRequest/WebRequestHeaders.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Player/TimeManager.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/support/WebRequest/FedWWW.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
TEST(ResponseHeaders, ParsedLineByLine)
{
    struct Case
    {
        const char* text;
        std::vector<std::pair<std::string, std::string>> expected; // in map order
    };
    const Case cases[] = {
        {"", {}},
        {" \r\n\t ", {}},
        {"Status: HTTP/1.1 200 OK\nContent-Type: text/plain\n",
         {{"Content-Type", "text/plain"}, {"Status", "HTTP/1.1 200 OK"}}},
        // CR, LF or both end a line; leading white space of a value goes,
        // trailing stays.
        {"A: 1\r\nB:   two  \rC:3\n\nD: 4", {{"A", "1"}, {"B", "two  "}, {"C", "3"}, {"D", "4"}}},
        // Nothing after the colon, or only white space: an empty value.
        {"Empty:\nBlank:   \n", {{"Blank", ""}, {"Empty", ""}}},
        // A line without a colon is skipped; the name runs to the first colon.
        {"no colon here\nTime: 12:30:05\n", {{"Time", "12:30:05"}}},
        // Names that differ only in case are one entry: the later value wins.
        {"Set-Cookie: a\nSET-COOKIE: b\n", {{"Set-Cookie", "b"}}},
    };
    for (const Case& c : cases)
    {
        ResponseHeaderMap headers;
        ParseResponseHeaders(headers, c.text);
        std::vector<std::pair<std::string, std::string>> got(headers.begin(), headers.end());
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(ResponseHeaders, OrderFoldsCaseAndAPrefixSortsFirst)
{
    const CaseInsensitiveNameLess less;
    EXPECT_TRUE(less("abc", "ABD"));
    EXPECT_TRUE(less("Content", "content-length")) << "a prefix first";
    EXPECT_FALSE(less("ETag", "etag"));
    EXPECT_FALSE(less("etag", "ETag"));
    // '_' (0x5F) lies between 'Z' and 'a': bytes put "A" first, folding "_".
    EXPECT_TRUE(less("_", "A"));
    EXPECT_FALSE(less("A", "_"));

    ResponseHeaderMap headers;
    ParseResponseHeaders(headers, "b: 2\nA: 1\nc:\n");
    EXPECT_EQ(FormatResponseHeaders(headers), "A: 1\r\nb: 2\r\nc: \r\n");
    EXPECT_EQ(FormatResponseHeaders(ResponseHeaderMap()), "");
}

TEST(StatusHelperTest, ErrorsRedirectsAndFinalStatuses)
{
    struct Case
    {
        int64_t code;
        bool error, redirect, final;
    };
    const Case cases[] = {
        {0, false, false, true},   {100, false, false, false}, {101, false, false, false}, {200, false, false, true},
        {299, false, false, true}, {300, false, true, false},  {302, false, true, false},  {304, false, false, true},
        {306, false, false, true}, {307, false, true, false},  {308, false, false, true},  {399, false, false, true},
        {400, true, false, true},  {404, true, false, true},   {503, true, false, true},
    };
    for (const Case& c : cases)
    {
        StatusHelper status;
        EXPECT_EQ(status.SetStatusCode(c.code), 0);
        EXPECT_EQ(status.GetStatusCode(), c.code);
        EXPECT_EQ(status.IsError(), c.error) << c.code;
        EXPECT_EQ(status.IsRedirect(), c.redirect) << c.code;
        EXPECT_EQ(status.IsFinalStatus(), c.final) << c.code;
    }
}

TEST(UploadHandlerRawTest, ReadsTheCopiedBodyInPiecesToItsEnd)
{
    char body[] = "0123456789";
    auto* upload = KOVEX_NEW(UploadHandlerRaw, MemLabel::WebRequest)(body, 10);
    body[0] = 'X'; // the handler holds its own copy
    EXPECT_FLOAT_EQ(upload->GetProgress(), 0.0f);
    char piece[8] = {};
    EXPECT_EQ(upload->Read(piece, 2, 3), 6u);
    EXPECT_EQ(std::string(piece, 6), "012345");
    EXPECT_EQ(upload->GetRemaining(), 4u);
    EXPECT_FLOAT_EQ(upload->GetProgress(), 0.6f);
    EXPECT_EQ(upload->Read(piece, 1, 8), 4u) << "no more than remains";
    EXPECT_EQ(upload->Read(piece, 1, 8), 0u) << "at the end";
    EXPECT_EQ(upload->GetRemaining(), 0u);
    upload->ResetPosition();
    EXPECT_EQ(upload->GetPosition(), 0u);
    upload->Retain();
    upload->Release();
    upload->Release(); // the last one frees it (ASan sees a leak otherwise)

    auto* empty = KOVEX_NEW(UploadHandlerRaw, MemLabel::WebRequest)(nullptr, 0);
    EXPECT_EQ(empty->Read(piece, 1, 8), UploadHandler::kReadFailed) << "nothing to read at all";
    EXPECT_FLOAT_EQ(empty->GetProgress(), 1.0f);
    empty->Release();
}

TEST(DownloadHandlerBufferTest, ProgressIsTheArrivedShareOfTheExpectedLength)
{
    auto* download = KOVEX_NEW(DownloadHandlerBuffer, MemLabel::WebRequest)();
    EXPECT_FLOAT_EQ(download->GetProgress(), 0.5f) << "nothing known yet";
    download->OnReceiveContentLength(400);
    EXPECT_EQ(download->GetExpectedLength(), 400u);
    const std::vector<uint8_t> chunk(100, 7);
    EXPECT_EQ(download->OnReceiveData(chunk.data(), chunk.size()), 100u);
    EXPECT_FLOAT_EQ(download->GetProgress(), 0.25f);
    EXPECT_EQ(download->GetBytesReceived(), 100u);
    for (int i = 0; i < 4; ++i)
        download->OnReceiveData(chunk.data(), chunk.size());
    EXPECT_EQ(download->GetSize(), 500u);
    EXPECT_LE(download->GetProgress(), 1.0f) << "grown past the announced length";
    EXPECT_FLOAT_EQ(download->GetProgress(), 500.0f / static_cast<float>(download->GetExpectedLength()));
    download->OnCompleteContent();
    EXPECT_FLOAT_EQ(download->GetProgress(), 1.0f);
    download->Release();
}

// A server that announces 4 GiB and sends ten bytes: what is reserved is
// bounded, and a body past the limit is refused rather than grown into.
TEST(DownloadHandlerBufferTest, AnAnnouncedLengthReservesABoundedBuffer)
{
    auto* download = KOVEX_NEW(DownloadHandlerBuffer, MemLabel::WebRequest)();
    download->OnReceiveContentLength(uint64_t(4) << 30);
    EXPECT_EQ(download->GetExpectedLength(), uint64_t(4) << 30) << "progress still counts the announced length";
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(download->OnReceiveData(ten, sizeof(ten)), 10u);
    EXPECT_FLOAT_EQ(download->GetProgress(), 10.0f / 4294967296.0f);
    EXPECT_EQ(std::memcmp(download->GetData(), ten, 10), 0);
    download->Release();

    auto* unsized = KOVEX_NEW(DownloadHandlerBuffer, MemLabel::WebRequest)();
    EXPECT_EQ(unsized->OnReceiveData(ten, sizeof(ten)), 10u);
    EXPECT_EQ(unsized->OnReceiveData(ten, DownloadHandlerBuffer::kMaximumBytes), 0u) << "past the limit";
    EXPECT_EQ(unsized->GetSize(), 10u) << "what had arrived is kept";
    unsized->Release();
}

// Bodies past the first reservation, fed in pieces, against the bytes sent:
// an announced length within the limit is grown to in one step once the
// first reservation is full, whether the server then sends it all, less or
// more; without a length, or with one past the limit, the buffer doubles.
TEST(DownloadHandlerBufferTest, ABodyPastTheFirstReservationGrowsToTheAnnouncedLength)
{
    const size_t reserve = DownloadHandlerBuffer::kMaximumReserve;
    struct Case
    {
        const char* name;
        uint64_t announced;
        size_t sent;
        size_t capacityAfter; // 0: doubled, so under twice what was sent
    };
    const Case cases[] = {
        {"the whole announced body", 3 * reserve, 3 * reserve, 3 * reserve},
        {"less than announced", 3 * reserve, reserve + 1, 3 * reserve},
        {"more than announced", 2 * reserve, 2 * reserve + 12345, 4 * reserve},
        {"no length", 0, reserve + 1, 0},
        {"a length past the limit", uint64_t(DownloadHandlerBuffer::kMaximumBytes) + 1, reserve + 1, 2 * reserve},
    };
    std::vector<uint8_t> sent(3 * reserve + 12345);
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<uint8_t>((i * 131) ^ (i >> 9));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* download = KOVEX_NEW(DownloadHandlerBuffer, MemLabel::WebRequest)();
        if (c.announced != 0)
            download->OnReceiveContentLength(c.announced);
        const size_t piece = 16384 + 7;
        for (size_t at = 0; at < c.sent; at += piece)
        {
            const size_t length = std::min(piece, c.sent - at);
            ASSERT_EQ(download->OnReceiveData(sent.data() + at, length), length);
        }
        ASSERT_EQ(download->GetSize(), c.sent);
        EXPECT_EQ(std::memcmp(download->GetData(), sent.data(), c.sent), 0) << "the bytes as sent";
        if (c.capacityAfter != 0)
            EXPECT_EQ(download->GetReservedBytes(), c.capacityAfter);
        else
            EXPECT_LT(download->GetReservedBytes(), 2 * c.sent);
        download->Release();
    }
}

// A backend that records what creation handed it.
struct CreatedRequest
{
    std::string url;
    WWWHeaders headers;
    int32_t bodyLength = 0;
};
CreatedRequest g_Created;

WWW* RecordingBackend(const std::string& url, const void*, int32_t bodyLength, const WWWHeaders& headers, bool,
                      const Hash128&, uint32_t)
{
    g_Created = CreatedRequest{url, headers, bodyLength};
    return FedWWW::Create(url);
}

TEST(WWWCreate, HttpURLsCarryTheVersionHeaderOthersDoNot)
{
    struct Case
    {
        const char* url;
        bool versioned;
    };
    const Case cases[] = {
        {"http://127.0.0.1/a", true},   {"https://127.0.0.1/a", true}, {"HTTP://127.0.0.1/a", false},
        {"Https://127.0.0.1/a", false}, {"file:///tmp/a", false},      {"htt", false},
    };
    SetWWWBackend(&RecordingBackend);
    for (const Case& c : cases)
    {
        WWWHeaders given{{"X-Kovex-Version", "mine"}, {"Accept", "*/*"}};
        WWW* request = WWW::Create(c.url, nullptr, 0, given, true, false, Hash128(), 0);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(g_Created.headers.at("X-Kovex-Version"), c.versioned ? "5.3.1f1" : "mine") << c.url;
        EXPECT_EQ(g_Created.headers.at("Accept"), "*/*");
        request->Release();
    }
    SetWWWBackend(nullptr);
    EXPECT_EQ(WWW::Create("http://127.0.0.1/a", nullptr, 0, WWWHeaders(), true, false, Hash128(), 0), nullptr)
        << "no backend, no request";
}

TEST(WWWBundleStream, OnlyABodyThatBeginsWithAnArchiveSignatureGoesToAStream)
{
    FedWWW* plain = FedWWW::Create("http://127.0.0.1/page.html");
    plain->Append("<html>a page that is long enough</html>", 39);
    EXPECT_EQ(plain->GetAssetBundleStream(), nullptr);
    plain->Append(kArchiveSignatureFS, std::strlen(kArchiveSignatureFS) + 1);
    EXPECT_EQ(plain->GetAssetBundleStream(), nullptr) << "decided on the first chunk";
    plain->Finish("");
    EXPECT_TRUE(plain->IsDone());
    EXPECT_EQ(plain->GetError(), nullptr);
    plain->Release();

    // The first chunk too short to hold a signature: never a stream.
    FedWWW* shortFirst = FedWWW::Create("http://127.0.0.1/b.bundle");
    shortFirst->Append("Kov", 3);
    shortFirst->Append("exFS", 5);
    EXPECT_EQ(shortFirst->GetAssetBundleStream(), nullptr);
    shortFirst->Release();
}

// Completion callbacks run on the frame after the request is done, once;
// the clean-up runs when the registration ends, and holds the request
// until then.
struct DoneFixture : ::testing::Test
{
    void SetUp() override
    {
        time = MakeObject<TimeManager>();
        manager = MakeObject<DelayedCallManager>();
        SetGlobalManager(kTimeManager, time);
        SetGlobalManager(kDelayedCallManager, manager);
        behaviour = MakeObject<TestComponent>();
    }
    void TearDown() override
    {
        DestroySingleObject(behaviour);
        DestroySingleObject(manager);
        DestroySingleObject(time);
    }
    void Frame()
    {
        ++time->m_FrameCount;
        manager->Update(kRunDynamicFrameRate);
    }
    static void Done(Object* object, void* data)
    {
        static_cast<std::vector<std::string>*>(data)->push_back(object ? "done" : "done without object");
    }
    static void Cleanup(void* data) { static_cast<std::vector<std::string>*>(data)->push_back("cleanup"); }

    TimeManager* time = nullptr;
    DelayedCallManager* manager = nullptr;
    TestComponent* behaviour = nullptr;
};

TEST_F(DoneFixture, TheCallbackRunsOnceOnTheFirstFrameTheRequestIsDone)
{
    std::vector<std::string> calls;
    FedWWW* request = FedWWW::Create("http://127.0.0.1/a");
    WWW::CallWhenDone(request, &Done, behaviour, &calls, &Cleanup);
    request->Release(); // the registration still holds it
    Frame();
    Frame();
    EXPECT_TRUE(calls.empty()) << "not done yet";
    request->Finish("");
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"done", "cleanup"}));
    Frame();
    EXPECT_EQ(calls.size(), 2u) << "once";
}

TEST_F(DoneFixture, TheRegistrationEndsWithItsBehaviour)
{
    std::vector<std::string> calls;
    FedWWW* request = FedWWW::Create("http://127.0.0.1/a");
    WWW::CallWhenDone(request, &Done, behaviour, &calls, &Cleanup);
    request->Release();
    DestroySingleObject(behaviour);
    behaviour = MakeObject<TestComponent>();
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"cleanup"})) << "the request was released with it (ASan: no leak)";
}
} // namespace
