// A 64 MiB download from a server on loopback, as a script makes it
//     var www = new WWW(url); yield return www; byte[] bytes = www.bytes; www.Dispose();
// (the managed WWW over its internal calls, the engine's request over the
// shell's connection, the main run loop delivering the chunks) beside
// libcurl's easy interface fetching the same address in one call into a
// buffer reserved, at the first bytes, for the response's Content-Length.
// One iteration is one whole download; both sides' bytes must match the
// served body's CRC-32 (checked outside the timing).
//
// Figures on two processors (taskset 7,8), medians of interleaved runs: ours
// was 128 ms beside the peer's 96 ms (0.75x, nine runs). The profile's main
// thread (three quarters of the samples) was copying and faulting in fresh
// pages: the body buffer began at its bounded first reservation (8 MiB) and
// doubled to 64 MiB, 56 MiB copied and 112 MiB of new pages touched on the way,
// and the managed byte[] was zeroed before the body was copied into it. Once
// the first reservation is full the buffer now grows straight to the announced
// length (within the request's 256 MiB limit), and the byte[] is filled without
// being zeroed first: ours 80 ms beside 95 ms (1.19x; the growth made 125 -> 83
// ms, the byte[] 83 -> 80 ms). What ours still pays beyond the peer is two more
// copies of the body (the connection's chunk handed to the main thread, the
// byte[] the script receives, 64 MiB of new pages); it stays ahead because the
// connection's thread reads the socket while the main thread copies, where the
// peer's one thread does both.
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Networking/WebRequest/Managed/WWWBindings.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Platform/iOS/iPhoneWWW.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "bench/support/BenchSmoke.h"
#include "bench/support/RatioReporter.h"
#include "platform/dispatch/NSRunLoop.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/engine/WWW.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// 64 MiB; 4 MiB in the test tree's single run.
const size_t kBodyBytes = IsBenchSmokeRun() ? 4u << 20 : 64u << 20;

uint32_t Crc(const void* bytes, size_t size)
{
    return static_cast<uint32_t>(crc32(0, static_cast<const Bytef*>(bytes), static_cast<uInt>(size)));
}

// Answers every connection with the same 200 response and closes it: the
// one peer both clients read from.
class BodyServer
{
public:
    BodyServer()
    {
        m_Body.resize(kBodyBytes);
        for (size_t i = 0; i < m_Body.size(); ++i)
            m_Body[i] = static_cast<char>((i * 131) ^ (i >> 9));
        m_Crc = Crc(m_Body.data(), m_Body.size());
        m_Head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                 std::to_string(m_Body.size()) + "\r\nConnection: close\r\n\r\n";
        m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_Listener, 8);
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_URL = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/body";
        m_Thread = std::thread([this] { Serve(); });
    }
    ~BodyServer()
    {
        ::shutdown(m_Listener, SHUT_RDWR);
        m_Thread.join();
        ::close(m_Listener);
    }
    const std::string& url() const { return m_URL; }
    uint32_t crc() const { return m_Crc; }

private:
    void Serve()
    {
        for (;;)
        {
            const int connection = ::accept(m_Listener, nullptr, nullptr);
            if (connection < 0)
                return;
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                head.append(buffer, static_cast<size_t>(n));
            }
            SendAll(connection, m_Head.data(), m_Head.size());
            SendAll(connection, m_Body.data(), m_Body.size());
            ::close(connection);
        }
    }
    static void SendAll(int connection, const char* bytes, size_t size)
    {
        while (size > 0)
        {
            const ssize_t n = ::send(connection, bytes, size, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            bytes += n;
            size -= static_cast<size_t>(n);
        }
    }

    std::string m_Body, m_Head, m_URL;
    uint32_t m_Crc = 0;
    int m_Listener = -1;
    std::thread m_Thread;
};

BodyServer* g_Server = nullptr;

void StartRuntime()
{
    Thread::SetMainThreadID();
    InitializeObjectModel(EngineClassListHooks());
    KovexEngine::RegisterKovexEngineAssembly();
    RegisterWWWBindings();
    const char* argv[] = {""};
    InitializeZarvik("", "", 1, argv);
    PublishObjectScripting();
    auto* manager =
        static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    manager->GetAssemblyNames().push_back(EngineString("KovexEngine.dll"));
    manager->AwakeFromLoad(0);
    SetWWWBackend(&CreateIPhoneWWW);
}

void ScriptDownload(benchmark::State& state)
{
    ZarvikString* url = zarvik_string_new(g_Server->url().c_str());
    uint32_t gc = zarvik_gchandle_new(reinterpret_cast<ZarvikObject*>(url), false);
    std::string error;
    for (auto _ : state)
    {
        auto* www = reinterpret_cast<KovexEngine::WWW*>(zarvik_object_new(KovexEngine::WWW::zarvik_class));
        KovexEngine::WWW_ctor(www, url, nullptr);
        ::WWW* request = ScriptingWWWRecord(www);
        while (request != nullptr && !request->IsDone())
            NSRunLoop::mainRunLoop()->runUntilDate(DispatchClock::now() + 0.001);
        ZarvikArray* bytes = KovexEngine::WWW_get_bytes(www, nullptr);
        state.PauseTiming();
        if (error.empty() && (zarvik_array_length(bytes) != kBodyBytes ||
                              Crc(zarvik_array_data(bytes), zarvik_array_length(bytes)) != g_Server->crc()))
            error = "the script's bytes differ from the body served";
        state.ResumeTiming();
        KovexEngine::WWW_Dispose(www, nullptr);
        benchmark::DoNotOptimize(bytes);
    }
    zarvik_gchandle_free(gc);
    if (!error.empty())
        state.SkipWithError(error.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodyBytes));
}

struct CurlBody
{
    CURL* easy = nullptr;
    std::vector<char> bytes;
};

size_t AppendBytes(char* bytes, size_t size, size_t count, void* user)
{
    CurlBody& body = *static_cast<CurlBody*>(user);
    if (body.bytes.capacity() == 0)
    {
        curl_off_t length = -1;
        if (curl_easy_getinfo(body.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
            body.bytes.reserve(static_cast<size_t>(length));
    }
    body.bytes.insert(body.bytes.end(), bytes, bytes + size * count);
    return size * count;
}

void CurlDownload(benchmark::State& state)
{
    std::string error;
    for (auto _ : state)
    {
        CurlBody body;
        CURL* easy = curl_easy_init();
        body.easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, g_Server->url().c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBytes);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        const CURLcode code = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        const std::vector<char>& bytes = body.bytes;
        state.PauseTiming();
        if (error.empty() &&
            (code != CURLE_OK || bytes.size() != kBodyBytes || Crc(bytes.data(), bytes.size()) != g_Server->crc()))
            error = "curl's bytes differ from the body served";
        state.ResumeTiming();
    }
    if (!error.empty())
        state.SkipWithError(error.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodyBytes));
}
}

BENCHMARK(ScriptDownload)->Name("Download64MiB/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlDownload)->Name("Download64MiB/curl")->Unit(benchmark::kMillisecond)->UseRealTime();

// The runtime and the server start once around all runs; interleaved
// repetitions let a busy spell of the shared machine weigh on both sides
// alike.
int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    curl_global_init(CURL_GLOBAL_DEFAULT);
    StartRuntime();
    g_Server = new BodyServer();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    delete g_Server;
    SetWWWBackend(nullptr);
    CleanupObjectModel();
    curl_global_cleanup();
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
