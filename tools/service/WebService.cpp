#include "tools/service/WebService.h"

#include "tools/service/ActionEndpoint.h"
#include "tools/service/ArPack.h"
#include "tools/service/ByteRanges.h"
#include "tools/service/FaultControl.h"
#include "tools/service/Fixtures.h"
#include "tools/service/Form.h"
#include "tools/service/PictureMaker.h"
#include "tools/service/StateStore.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace velora::service
{

namespace
{

constexpr const char* kHost = "127.0.0.1";
constexpr std::size_t kLargestRequest = 8 * 1024 * 1024; // the photo upload and its form
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr std::size_t kKeptPictures = 512;

// Pictures depend on their name alone, so every service of the process keeps
// them in one place: a test program starts a service for each of its tests.
struct KeptPictures
{
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> byName; // made once per name
};

// Never destroyed: a server thread may still answer while the process ends.
KeptPictures& keptPictures()
{
    static KeptPictures* const kept = new KeptPictures;
    return *kept;
}

void answerJson(httplib::Response& response, int status, const Json& body)
{
    response.status = status;
    response.set_content(replyText(body), kJson);
}

} // namespace

struct WebService::Impl
{
    ServiceOptions options;
    httplib::Server server;
    std::thread listener;
    std::atomic<bool> listenerDone{false};
    std::atomic<bool> ready{false};
    int port = 0;
    std::string root;

    std::optional<Fixtures> fixtures;
    std::unique_ptr<StateStore> state;
    FaultControl faults;
    std::optional<ActionEndpoint> actions;

    std::mutex arPackMutex;
    std::optional<std::string> arPack; // made on the first download

    void log(std::string_view line) const
    {
        if (options.log)
            options.log(line);
    }
    bool listen(std::string& error);
    bool prepare(std::string& error);
    void routes();
    void serveArPack(const httplib::Request& request, httplib::Response& response);
    void servePicture(const httplib::Request& request, httplib::Response& response);
    void servePhoto(const httplib::Request& request, httplib::Response& response);
    void serveMedia(const httplib::Request& request, httplib::Response& response);
    void serveAction(const httplib::Request& request, httplib::Response& response,
                     const httplib::ContentReader& reader);
    std::optional<Form> controlForm(const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& reader);
    void serveStatic(const httplib::Request& request, httplib::Response& response, const std::string& bytes,
                     const char* contentType);
};

// A static file, with the fault set for its path played.
void WebService::Impl::serveStatic(const httplib::Request& request, httplib::Response& response,
                                   const std::string& bytes, const char* contentType)
{
    const std::optional<FileFault> fault = faults.fileFaultFor(std::string_view(request.path).substr(1));
    if (fault && fault->kind == FileFaultKind::Status500)
    {
        response.status = 500;
        return;
    }
    serveBytes(request, response, bytes, contentType);
    if (!fault || fault->bytes >= response.body.size())
        return;
    // The head promises the whole body; the provider gives up after the cut.
    auto body = std::make_shared<std::string>(std::move(response.body));
    const std::size_t cut = fault->bytes;
    response.body.clear();
    response.set_content_provider(body->size(), contentType,
                                  [body, cut](std::size_t offset, std::size_t, httplib::DataSink& sink)
                                  {
                                      if (offset >= cut)
                                          return false;
                                      return sink.write(body->data() + offset, cut - offset);
                                  });
}

bool WebService::Impl::listen(std::string& error)
{
    server.set_payload_max_length(kLargestRequest);
    // stop() waits for idle kept-alive connections to time out: keep that short.
    server.set_keep_alive_timeout(1);
    // The library's default, SO_REUSEPORT, lets a second service bind a port
    // that one already listens on and take half of its requests. Only
    // SO_REUSEADDR: a restart may reuse the port at once, a busy port fails.
    server.set_socket_options(
        [](socket_t sock)
        {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
    if (options.port == 0)
    {
        port = server.bind_to_any_port(kHost);
    }
    else if (server.bind_to_port(kHost, options.port))
    {
        port = options.port;
    }
    else
    {
        port = -1;
    }
    if (port <= 0)
    {
        error = "cannot listen on 127.0.0.1:" + std::to_string(options.port);
        return false;
    }
    root = "http://127.0.0.1:" + std::to_string(port) + "/";
    listenerDone = false;
    listener = std::thread(
        [this]
        {
            server.listen_after_bind();
            listenerDone = true;
        });
    // stop() only reaches a server that has begun to listen.
    // A generous bound: a start on a busy machine is slow, not failed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!server.is_running() && !listenerDone && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!server.is_running())
    {
        error = "the server on 127.0.0.1:" + std::to_string(port) + " did not start";
        return false;
    }
    return true;
}

bool WebService::Impl::prepare(std::string& error)
{
    const std::filesystem::path dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    fixtures = Fixtures::load(dataDir, root, error);
    if (!fixtures)
        return false;
    state = StateStore::open(options.statePath, error);
    if (!state)
        return false;
    actions.emplace(ActionEndpoint{*fixtures, *state, faults, root, options.appId, options.signKey, options.log});
    return true;
}

void WebService::Impl::serveArPack(const httplib::Request& request, httplib::Response& response)
{
    if (!options.arPackFile.empty())
    {
        std::ifstream in(options.arPackFile, std::ios::binary);
        if (!in)
        {
            response.status = 404;
            return;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        serveStatic(request, response, bytes, "application/zip");
        return;
    }
    const std::string* pack = nullptr;
    {
        std::lock_guard lock(arPackMutex);
        if (!arPack)
        {
            std::string error;
            // The videos are the media folder's (tools/make-run-media makes
            // them); without one the pack holds the pictures only.
            std::vector<std::string> missing;
            arPack = buildArPack(fixtures->arFolder, fixtures->arImages, error,
                                 options.mediaDir.empty() ? std::vector<std::string>() : fixtures->arVideos,
                                 options.mediaDir / "arpack", &missing);
            for (const std::string& video : missing)
                log("AR pack: no video " + video + ".mp4 in " + (options.mediaDir / "arpack").string());
            if (!arPack)
            {
                log(error);
                response.status = 500;
                return;
            }
        }
        pack = &*arPack; // never replaced once made
    }
    serveStatic(request, response, *pack, "application/zip");
}

void WebService::Impl::servePicture(const httplib::Request& request, httplib::Response& response)
{
    const std::string name = request.matches[1];
    {
        KeptPictures& kept = keptPictures();
        std::lock_guard lock(kept.mutex);
        if (const auto it = kept.byName.find(name); it != kept.byName.end())
        {
            serveBytes(request, response, it->second, "image/jpeg");
            return;
        }
    }
    const std::optional<std::string> jpeg = makePicture(name);
    if (!jpeg)
    {
        response.status = 404;
        return;
    }
    {
        // Any name makes a picture: only so many are kept.
        KeptPictures& kept = keptPictures();
        std::lock_guard lock(kept.mutex);
        if (kept.byName.size() < kKeptPictures)
            kept.byName.emplace(name, *jpeg);
    }
    serveBytes(request, response, *jpeg, "image/jpeg");
}

void WebService::Impl::servePhoto(const httplib::Request& request, httplib::Response& response)
{
    const std::optional<StoredPhoto> photo = state->photo(request.matches[1].str());
    const std::string extension = request.matches[2];
    const bool typeFits = photo && (photo->mimeType == "image/png") == (extension == "png");
    if (!typeFits)
    {
        response.status = 404;
        return;
    }
    serveBytes(request, response, photo->bytes, photo->mimeType.c_str());
}

void WebService::Impl::serveMedia(const httplib::Request& request, httplib::Response& response)
{
    // The name is letters, digits, '_' and '-' only (the route says so): it cannot leave the folder.
    if (options.mediaDir.empty())
    {
        response.status = 404;
        return;
    }
    std::ifstream in(options.mediaDir / (request.matches[1].str() + ".mp4"), std::ios::binary);
    if (!in)
    {
        response.status = 404;
        return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    serveStatic(request, response, bytes, "video/mp4");
}

namespace
{

enum class BodyRead
{
    Whole,
    TooLarge,
    Broken
};

// Reads a request's body up to the payload limit, form-encoded or
// multipart alike: the library's own reading caps form-encoded bodies far
// lower (8 KB, a long feedback text) and answers a bare 413 for them.
BodyRead readBody(const httplib::Request& request, const httplib::Response& response,
                  const httplib::ContentReader& reader, ActionBody& body)
{
    std::size_t received = 0;
    const auto fits = [&received](std::size_t n)
    {
        received += n;
        return received <= kLargestRequest;
    };
    bool read = false;
    if (request.is_multipart_form_data())
    {
        std::string* content = nullptr;
        read = reader(
            [&](const httplib::MultipartFormData& part)
            {
                content = &body.parts.emplace(part.name, part)->second.content;
                return true;
            },
            [&](const char* data, std::size_t n)
            {
                if (!fits(n) || !content)
                    return false;
                content->append(data, n);
                return true;
            });
    }
    else
    {
        read = reader(
            [&](const char* data, std::size_t n)
            {
                if (!fits(n))
                    return false;
                body.text.append(data, n);
                return true;
            });
    }
    if (read)
        return BodyRead::Whole;
    return received > kLargestRequest || response.status == 413 ? BodyRead::TooLarge : BodyRead::Broken;
}

} // namespace

void WebService::Impl::serveAction(const httplib::Request& request, httplib::Response& response,
                                   const httplib::ContentReader& reader)
{
    ActionBody body;
    switch (readBody(request, response, reader, body))
    {
    case BodyRead::Whole:
        actions->handle(request, body, response);
        break;
    case BodyRead::TooLarge:
        actions->refuseTooLarge(request, response);
        break;
    case BodyRead::Broken:
        answerJson(response, 400, errorReply(kCodeBadParameter, "请求内容不完整"));
        break;
    }
}

// The fields of a control request: its query, then its form body.
std::optional<Form> WebService::Impl::controlForm(const httplib::Request& request, httplib::Response& response,
                                                  const httplib::ContentReader& reader)
{
    Form form;
    for (const auto& [name, value] : request.params)
        form.add(name, value);
    ActionBody body;
    if (readBody(request, response, reader, body) != BodyRead::Whole)
    {
        answerJson(response, 400, errorReply(kCodeBadParameter, "请求内容过长或不完整"));
        return std::nullopt;
    }
    std::string error;
    auto fields = parseUrlEncodedForm(body.text, error);
    if (!fields)
    {
        answerJson(response, 400, errorReply(kCodeBadParameter, error));
        return std::nullopt;
    }
    for (const auto& [name, value] : fields->fields())
        form.add(name, value);
    return form;
}

void WebService::Impl::routes()
{
    // Nothing is answered before the fixtures and the state are ready.
    server.set_pre_routing_handler(
        [this](const httplib::Request&, httplib::Response& response)
        {
            if (ready)
                return httplib::Server::HandlerResponse::Unhandled;
            answerJson(response, 503, errorReply(503, "服务启动中"));
            return httplib::Server::HandlerResponse::Handled;
        });

    server.Post(R"(/services/_Interface/([A-Za-z]+)/([A-Za-z]+))",
                [this](const httplib::Request& q, httplib::Response& r, const httplib::ContentReader& reader)
                { serveAction(q, r, reader); });

    server.Get("/apps/index.html", [this](const httplib::Request& q, httplib::Response& r)
               { serveBytes(q, r, fixtures->sharePage, "text/html; charset=utf-8"); });
    // The web-page item's pages; the old address of the third moved to it.
    server.Get(R"(/pages/(item|second|third)\.html)", [this](const httplib::Request& q, httplib::Response& r)
               { serveBytes(q, r, fixtures->webPages.find(q.matches[1].str())->second, "text/html; charset=utf-8"); });
    server.Get("/pages/moved.html",
               [this](const httplib::Request&, httplib::Response& r) { r.set_redirect(root + "pages/third.html"); });
    server.Get("/apps/gs61.zip", [this](const httplib::Request& q, httplib::Response& r) { serveArPack(q, r); });
    server.Get(R"(/images/([a-z0-9-]{1,64})\.jpg)",
               [this](const httplib::Request& q, httplib::Response& r) { servePicture(q, r); });
    server.Get(R"(/photos/([0-9a-f]{16})\.(jpg|png))",
               [this](const httplib::Request& q, httplib::Response& r) { servePhoto(q, r); });

    server.Get(R"(/media/([A-Za-z0-9_-]{1,64})\.mp4)",
               [this](const httplib::Request& q, httplib::Response& r) { serveMedia(q, r); });
    // The fixture videos' own addresses, from the same folder.
    server.Get(R"(/videos/([A-Za-z0-9_-]{1,64})\.mp4)",
               [this](const httplib::Request& q, httplib::Response& r) { serveMedia(q, r); });

    // A reshaped reply may be a long list: these forms are read as the actions' are.
    const auto control = [this](const char* path, std::optional<Json> (FaultControl::*apply)(const Form&))
    {
        server.Post(path,
                    [this, apply](const httplib::Request& q, httplib::Response& r, const httplib::ContentReader& reader)
                    {
                        const std::optional<Form> form = controlForm(q, r, reader);
                        if (!form)
                            return;
                        if (auto refusal = (faults.*apply)(*form))
                        {
                            answerJson(r, 400, *refusal);
                        }
                        else
                        {
                            answerJson(r, 200, okReply());
                        }
                    });
    };
    control("/_control/fault", &FaultControl::apply);
    control("/_control/file-fault", &FaultControl::applyFileFault);
    server.Post("/_control/reset",
                [this](const httplib::Request&, httplib::Response& r)
                {
                    faults.reset();
                    answerJson(r, 200, okReply());
                });
    server.Get("/_control/outbox",
               [this](const httplib::Request& q, httplib::Response& r)
               {
                   const std::string account = q.get_param_value("useraccounts");
                   const std::optional<std::string> code = state->verificationCode(account);
                   if (!code)
                   {
                       answerJson(r, 404, errorReply(kCodeNotFound, "没有发给该账号的验证码"));
                       return;
                   }
                   Json reply = okReply();
                   reply["useraccounts"] = account;
                   reply["messagecode"] = *code;
                   answerJson(r, 200, reply);
               });

    server.set_logger(
        [this](const httplib::Request& q, const httplib::Response& r)
        {
            // Actions log their own line, with the reply's code.
            if (q.method != "POST" || q.path.rfind("/services/", 0) != 0)
            {
                log(q.method + " " + q.path + " -> " + std::to_string(r.status));
            }
        });
}

WebService::WebService(ServiceOptions options) : impl_(std::make_unique<Impl>())
{
    impl_->options = std::move(options);
    // Server threads log at once: the sink gets one whole line at a time, so
    // that no two lines mix, whatever it writes with.
    if (auto sink = std::move(impl_->options.log))
    {
        impl_->options.log = [sink = std::move(sink), mutex = std::make_shared<std::mutex>()](std::string_view line)
        {
            std::lock_guard lock(*mutex);
            sink(line);
        };
    }
}

WebService::~WebService()
{
    stop();
}

bool WebService::start(std::string& error)
{
    impl_->routes();
    if (!impl_->listen(error))
    {
        stop();
        return false;
    }
    if (!impl_->prepare(error))
    {
        stop();
        return false;
    }
    impl_->ready = true;
    return true;
}

void WebService::stop()
{
    impl_->faults.shutDown();
    if (!impl_->listener.joinable())
        return;
    // A stop() that comes before the thread has begun to listen is lost: a
    // start that gave up waiting would leave the thread listening for ever.
    // Stop again until the listening loop has ended.
    do
    {
        impl_->server.stop();
        if (!impl_->listenerDone)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (!impl_->listenerDone);
    impl_->listener.join();
}

int WebService::port() const
{
    return impl_->port;
}

std::string WebService::root() const
{
    return impl_->root;
}

} // namespace velora::service
