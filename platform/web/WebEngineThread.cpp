#include "platform/web/WebEngineThread.h"

#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace webengine {
namespace {

class EngineThread {
public:
    static EngineThread& shared() {
        // Never destroyed: WebKit keeps running until the process exits.
        static EngineThread* engine = new EngineThread();
        return *engine;
    }

    void post(std::function<void()> work) {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
        if (drainScheduled_) return;
        drainScheduled_ = true;
        // Always queued: invoking on a context no thread owns yet would run
        // the work on the caller's thread.
        GSource* source = g_idle_source_new();
        g_source_set_callback(source, &EngineThread::drain, this, nullptr);
        g_source_attach(source, g_main_context_default());
        g_source_unref(source);
    }

    WebKitWebContext* context() const { return context_; }

private:
    EngineThread() {
        std::thread([this] { run(); }).detach();
    }

    void run() {
        // The shared-memory export: the pages' pixels come back in buffers
        // this process can read, with no display.
        if (!wpe_loader_init("libWPEBackend-fdo-1.0.so.1"))
            std::fprintf(stderr, "web engine: the fdo backend could not be loaded\n");
        if (!wpe_fdo_initialize_shm()) std::fprintf(stderr, "web engine: shared-memory buffers could not be set up\n");
        context_ = webkit_web_context_new_ephemeral();
        webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(loop);
    }

    static gboolean drain(gpointer data) {
        auto* self = static_cast<EngineThread*>(data);
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                if (self->queue_.empty()) {
                    self->drainScheduled_ = false;
                    return G_SOURCE_REMOVE;
                }
                work = std::move(self->queue_.front());
                self->queue_.pop_front();
            }
            work();
        }
    }

    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    bool drainScheduled_ = false;
    WebKitWebContext* context_ = nullptr;
};

}  // namespace

void runOnEngine(std::function<void()> work) { EngineThread::shared().post(std::move(work)); }

WebKitWebContext* sharedContext() { return EngineThread::shared().context(); }

}  // namespace webengine

#if defined(__SANITIZE_ADDRESS__)
// The engine runs until the process exits, so the leak check at exit finds
// the engine's own allocations still in use on its threads; ours are checked
// as ever.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libWPEWebKit-1.1.so\nleak:libwpe-1.0.so\nleak:libWPEBackend-fdo-1.0.so\nleak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\nleak:libgio-2.0.so\nleak:libsoup-3.0.so\n";
}
#endif
