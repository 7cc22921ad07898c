/*
 * Runs a WPE WebKit view on the engine's thread on behalf of a caller on the main thread. Commands
 * are posted to the engine in order, so creation comes before any of them and destruction after.
 * The view's signals and frames arrive on the engine's thread, update the shared state there and
 * hop to the main queue to raise events. Calls that need an answer wait on a future for a limited
 * time. The state is shared by both sides, and the engine's holder is freed only when the view's
 * backend ends.
 */
#include "platform/web/WebPage.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/web/WebEngineThread.h"

#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <mutex>

namespace {
// Goes up in the constructor and down when the engine has finalized the view, so it includes pages
// whose destruction is still queued.
std::atomic<int> gLivePages{0};
}

// Shared by the caller's side and the engine's: the engine's objects are
// touched only on its thread, the events only on the main queue, and the
// mirrored flags and pixels under their own guards.
struct WebPage::State {
    WebPageEvents events;  // main thread
    std::atomic<bool> closed{false};
    std::atomic<bool> loading{false};
    std::atomic<bool> drawnSinceLoad{false};
    // True while a didDraw is queued for the main thread, so that many frames lead to one event.
    std::atomic<bool> drawPosted{false};
    mutable std::mutex pixelsMutex;
    WebPixels pixels;

    // Engine thread only.
    WebKitWebView* view = nullptr;
    // Null before creation has run and again once the backend has ended; work that uses the
    // backend tests it first.
    wpe_view_backend_exportable_fdo* exportable = nullptr;
    double scale = 1;
    // Set when a load fails and cleared when the next one starts, so that the finish signal of a
    // failed load can be told from a real one.
    bool failed = false;
};

// The engine's holder of a page: keeps the shared state alive while the
// engine's callbacks may still reach it.
struct WebPage::Engine {
    std::shared_ptr<WebPage::State> state;
};

namespace {

using StatePtr = std::shared_ptr<WebPage::State>;
using EnginePage = WebPage::Engine;

// Runs on the main queue unless the page has been destroyed meanwhile.
void toMain(const StatePtr& state, std::function<void(WebPage::State&)> work) {
    dispatch_async(dispatch_get_main_queue(), [state, work = std::move(work)] {
        // Tested on the main queue, right before the work. As long as the page is destroyed on the
        // main thread, no event can follow its destructor.
        if (!state->closed) work(*state);
    });
}

WebNavigationKind kindOf(WebKitNavigationType type) {
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return WebNavigationKind::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return WebNavigationKind::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return WebNavigationKind::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return WebNavigationKind::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return WebNavigationKind::FormResubmitted;
    default: return WebNavigationKind::Other;
    }
}

// Each navigation waits for the main thread's answer; a page opened in a new
// window is loaded in this one instead, as the device's web view does.
gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
    auto* page = static_cast<EnginePage*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        // The request goes to this same view and the new window's decision is ignored, so no
        // second view is made.
        webkit_web_view_load_request(view, webkit_navigation_action_get_request(action));
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Other decisions, such as those about responses, are left to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebNavigation navigation;
    navigation.url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    navigation.kind = kindOf(webkit_navigation_action_get_navigation_type(action));
    navigation.redirect = webkit_navigation_action_is_redirect(action);
    // The decision is answered after this handler returns, so it needs a reference of its own,
    // released on the engine's thread once the answer is given. Returning TRUE tells WebKit that
    // the answer is taken care of.
    g_object_ref(decision);
    StatePtr state = page->state;
    dispatch_async(dispatch_get_main_queue(), [state, decision, navigation] {
        bool allowed = true;
        // The navigation is allowed if there is no handler or the page was destroyed meanwhile.
        // The decision still has to be answered and released in that case, which is why this does
        // not go through toMain.
        if (!state->closed && state->events.shouldStart) allowed = state->events.shouldStart(navigation);
        // Back to the engine's thread, the only one where WebKit objects may be used. That thread
        // was not blocked while the main thread decided.
        webengine::runOnEngine([decision, allowed] {
            if (allowed) {
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
            }
            g_object_unref(decision);
        });
    });
    return TRUE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* page = static_cast<EnginePage*>(data);
    WebPage::State& state = *page->state;
    if (event == WEBKIT_LOAD_STARTED) {
        // Reset on the engine's thread before didStart is queued, so the mirrored flags may change
        // a little before the main thread hears of the start.
        state.failed = false;
        state.loading = true;
        state.drawnSinceLoad = false;
        toMain(page->state, [](WebPage::State& s) {
            if (s.events.didStart) s.events.didStart();
        });
    } else if (event == WEBKIT_LOAD_FINISHED) {
        state.loading = false;
        // WebKit signals a finish after a failure too. The delegate has been sent didFail by then
        // and gets no didFinish for the same load.
        if (state.failed) return;  // the failure was the load's end
        toMain(page->state, [](WebPage::State& s) {
            if (s.events.didFinish) s.events.didFinish();
        });
    }
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* page = static_cast<EnginePage*>(data);
    page->state->failed = true;
    // The text is copied because the GError belongs to the signal and is gone when the queued work
    // runs.
    std::string message = error && error->message ? error->message : "the page could not be loaded";
    (void)uri;
    toMain(page->state, [message](WebPage::State& s) {
        if (s.events.didFail) s.events.didFail(message);
    });
    // Handled: the engine's default would load its own error page, a load
    // that would reach the delegate as a new start and finish after the
    // failure. The page keeps what it showed, as the device's web view does.
    return TRUE;
}

// A frame of the page, copied out so the engine can draw the next at once.
void onShmBuffer(void* data, wpe_fdo_shm_exported_buffer* buffer) {
    auto* page = static_cast<EnginePage*>(data);
    WebPage::State& state = *page->state;
    wl_shm_buffer* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
    const int width = wl_shm_buffer_get_width(shm);
    const int height = wl_shm_buffer_get_height(shm);
    const int stride = wl_shm_buffer_get_stride(shm);
    const uint32_t format = wl_shm_buffer_get_format(shm);
    // Only 32-bit formats are copied, and only if each row holds at least width * 4 bytes. A
    // buffer of another kind leaves the last pixels in place but is still released below.
    if ((format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XRGB8888) && width > 0 && height > 0 &&
        stride >= width * 4) {
        // Access is bracketed because the memory is shared with another process, which could
        // shrink it during the copy; libwayland handles the resulting fault between these two
        // calls.
        wl_shm_buffer_begin_access(shm);
        const auto* bytes = static_cast<const std::uint8_t*>(wl_shm_buffer_get_data(shm));
        {
            std::lock_guard<std::mutex> lock(state.pixelsMutex);
            state.pixels.width = width;
            state.pixels.height = height;
            state.pixels.stride = stride;
            // Whole rows are copied, padding included, so readers must step by stride and not by
            // width * 4. A stride of 448 and a height of 50 give 22400 bytes.
            state.pixels.data.assign(bytes, bytes + static_cast<size_t>(stride) * height);
            // The fourth byte of XRGB is undefined, so it is set to opaque; readers can then treat
            // both formats as ARGB.
            if (format == WL_SHM_FORMAT_XRGB8888)
                for (size_t i = 3; i < state.pixels.data.size(); i += 4) state.pixels.data[i] = 0xff;
        }
        wl_shm_buffer_end_access(shm);
        state.drawnSinceLoad = true;
    }
    // Done for each buffer, copied or not: the engine needs the buffer back and the frame marked
    // complete before it goes on to the next.
    wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(state.exportable, buffer);
    wpe_view_backend_exportable_fdo_dispatch_frame_complete(state.exportable);
    // Only the frame that turns the flag from false to true posts an event; later frames merely
    // replace the pixels until that event runs.
    if (!state.drawPosted.exchange(true)) {
        toMain(page->state, [](WebPage::State& s) {
            // Cleared before the handler runs, so a frame that arrives while it reads the pixels
            // posts another event and is not missed.
            s.drawPosted = false;
            if (s.events.didDraw) s.events.didDraw();
        });
    }
}

void createOnEngine(EnginePage* page, int width, int height, double scale) {
    WebPage::State& state = *page->state;
    state.scale = scale;
    // Static because the export keeps using the client after this function returns. All pages
    // share it, and each is told apart by the holder passed as data.
    static wpe_view_backend_exportable_fdo_client client = {};
    client.export_shm_buffer = onShmBuffer;
    state.exportable = wpe_view_backend_exportable_fdo_create(&client, page, width, height);
    wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(state.exportable);
    // The view's backend owns the export, and ends it (and this holder) when
    // the view is finalized: no frame can reach a holder that is gone.
    WebKitWebViewBackend* viewBackend = webkit_web_view_backend_new(
        backend,
        [](gpointer data) {
            auto* holder = static_cast<EnginePage*>(data);
            // The export is destroyed through the holder's state, so the holder is deleted last.
            // Clearing the pointer makes a resize or click that is still queued do nothing.
            wpe_view_backend_exportable_fdo_destroy(holder->state->exportable);
            holder->state->exportable = nullptr;
            delete holder;
            --gLivePages;
        },
        page);
    state.view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", viewBackend, "web-context", webengine::sharedContext(), nullptr));
    wpe_view_backend_dispatch_set_device_scale_factor(backend, static_cast<float>(scale));
    // There is no real window to report these states, so the page is declared visible, focused and
    // in a window here; otherwise WebKit could treat it as a hidden page.
    wpe_view_backend_add_activity_state(backend, wpe_view_activity_state_visible | wpe_view_activity_state_focused |
                                                     wpe_view_activity_state_in_window);
    g_signal_connect(state.view, "decide-policy", G_CALLBACK(onDecidePolicy), page);
    g_signal_connect(state.view, "load-changed", G_CALLBACK(onLoadChanged), page);
    g_signal_connect(state.view, "load-failed", G_CALLBACK(onLoadFailed), page);
}

// The view's web process ends with it; its backend goes with the view.
void destroyOnEngine(EnginePage* page) {
    WebKitWebView* view = page->state->view;
    // The handlers take the holder as data, and the holder is deleted when the view is finalized.
    // Disconnecting first keeps signals sent during teardown from reaching it.
    g_signal_handlers_disconnect_by_data(view, page);
    // From here on, work queued through withView finds no view and is dropped.
    page->state->view = nullptr;
    g_object_unref(view);
}

// Runs work with the engine's view, on the engine's thread.
void withView(const StatePtr& state, std::function<void(WebKitWebView*)> work) {
    webengine::runOnEngine([state, work = std::move(work)] {
        // The view is looked up when the work runs, not when it is posted, because creation may
        // still be queued at that time.
        if (state->view) work(state->view);
    });
}

std::string jsonQuoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

WebPage::WebPage(int width, int height, double scale, WebPageEvents events) : state_(std::make_shared<State>()) {
    state_->events = std::move(events);
    ++gLivePages;
    // A plain pointer, owned by the engine's side: the backend's destroy callback deletes it,
    // never this class.
    auto* page = new EnginePage{state_};
    // Sizes below 1 become 1, and a scale that is zero, negative or not a number becomes 1, so the
    // backend gets usable values.
    const int w = std::max(1, width), h = std::max(1, height);
    const double s = scale > 0 ? scale : 1;
    webengine::runOnEngine([page, w, h, s] { createOnEngine(page, w, h, s); });
    engine_ = page;
}

WebPage::~WebPage() {
    // Set before the destruction is posted, so events already queued on the main queue are
    // dropped. The destructor does not wait for the engine; the holder keeps the state alive until
    // the view is gone.
    state_->closed = true;
    EnginePage* page = engine_;
    webengine::runOnEngine([page] { destroyOnEngine(page); });
}

void WebPage::loadURL(const std::string& url) {
    withView(state_, [url](WebKitWebView* view) { webkit_web_view_load_uri(view, url.c_str()); });
}

void WebPage::loadHTML(const std::string& html, const std::string& baseURL) {
    withView(state_, [html, baseURL](WebKitWebView* view) {
        // An empty base address is passed as null, for which WebKit uses about:blank.
        webkit_web_view_load_html(view, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
    });
}

void WebPage::goBack() {
    withView(state_, [](WebKitWebView* view) { webkit_web_view_go_back(view); });
}

void WebPage::goForward() {
    withView(state_, [](WebKitWebView* view) { webkit_web_view_go_forward(view); });
}

void WebPage::reload() {
    withView(state_, [](WebKitWebView* view) { webkit_web_view_reload(view); });
}

void WebPage::stopLoading() {
    withView(state_, [](WebKitWebView* view) { webkit_web_view_stop_loading(view); });
}

void WebPage::resize(int width, int height) {
    const int w = std::max(1, width), h = std::max(1, height);
    StatePtr state = state_;
    webengine::runOnEngine([state, w, h] {
        // Asks for the export and not the view, since the size is set on the backend.
        if (state->exportable)
            wpe_view_backend_dispatch_set_size(wpe_view_backend_exportable_fdo_get_view_backend(state->exportable), w,
                                               h);
    });
}

void WebPage::scrollTo(double x, double y) {
    // Infinity and NaN would be printed as words that are not numbers in JavaScript.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const std::string script = "window.scrollTo(" + std::to_string(x) + "," + std::to_string(y) + ");";
    withView(state_, [script](WebKitWebView* view) {
        webkit_web_view_run_javascript(view, script.c_str(), nullptr, nullptr, nullptr);
    });
}

namespace {
// The engine's answer now, waited for within a bound (false without one).
bool askEngine(const StatePtr& state, bool (*question)(WebKitWebView*)) {
    // Shared with the queued work, so an answer that comes after the wait has ended still finds a
    // live promise. Must not be called on the engine's thread, which would wait for itself until
    // the bound runs out.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> result = answer->get_future();
    // A page whose view is gone answers false without asking the question.
    webengine::runOnEngine([state, answer, question] { answer->set_value(state->view && question(state->view)); });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return false;
    return result.get();
}
}  // namespace

bool WebPage::canGoBack() const {
    return askEngine(state_, [](WebKitWebView* view) -> bool { return webkit_web_view_can_go_back(view); });
}
bool WebPage::canGoForward() const {
    return askEngine(state_, [](WebKitWebView* view) -> bool { return webkit_web_view_can_go_forward(view); });
}
void WebPage::clickAt(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    StatePtr state = state_;
    webengine::runOnEngine([state, x, y] {
        if (!state->exportable) return;
        wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(state->exportable);
        // The backend's pointer is in device pixels.
        const int px = static_cast<int>(std::lround(x * state->scale));
        // Rounded to the nearest device pixel: 10.3 at scale 2 is 20.6 and becomes 21.
        const int py = static_cast<int>(std::lround(y * state->scale));
        // The clock counts microseconds and the event wants milliseconds in 32 bits, so the value
        // wraps after about 49 days.
        const auto now = static_cast<uint32_t>(g_get_monotonic_time() / 1000);
        // The pointer is moved to the spot first, so the page sees it arrive there before the
        // button goes down. The press and release that follow differ only in the state value, 1
        // and then 0.
        wpe_input_pointer_event move{wpe_input_pointer_event_type_motion, now, px, py, 0, 0, 0};
        wpe_view_backend_dispatch_pointer_event(backend, &move);
        wpe_input_pointer_event press{wpe_input_pointer_event_type_button, now, px, py, 1, 1, 0};
        wpe_view_backend_dispatch_pointer_event(backend, &press);
        wpe_input_pointer_event release{wpe_input_pointer_event_type_button, now, px, py, 1, 0, 0};
        wpe_view_backend_dispatch_pointer_event(backend, &release);
    });
}

bool WebPage::isLoading() const { return state_->loading; }
// Turns false when a load starts and true with the next frame copied.
bool WebPage::hasDrawnSinceLoad() const { return state_->drawnSinceLoad; }

// Blocks the caller until the script has answered or the time is up. An empty result may mean an
// empty, null or undefined value, a script that threw, a timeout or a page that is gone; the
// caller cannot tell these apart. The script "1+1" returns "2".
std::string WebPage::evaluateJavaScript(const std::string& script, double timeoutSeconds) {
    auto answer = std::make_shared<std::promise<std::string>>();
    std::future<std::string> result = answer->get_future();
    // The script's value as text, by the page's own String(), run in the
    // page's global scope as the device's web view runs it.
    const std::string wrapped =
        "(function(){var v=(0,eval)(" + jsonQuoted(script) + ");return (v===undefined||v===null)?'':String(v);})()";
    withView(state_, [wrapped, answer](WebKitWebView* view) {
        // The C callback takes only a plain pointer, so a shared_ptr on the heap carries the
        // promise. It keeps the promise alive when the caller has stopped waiting, and the
        // callback deletes it.
        auto* holder = new std::shared_ptr<std::promise<std::string>>(answer);
        webkit_web_view_run_javascript(
            view, wrapped.c_str(), nullptr,
            [](GObject* source, GAsyncResult* res, gpointer data) {
                auto* promise = static_cast<std::shared_ptr<std::promise<std::string>>*>(data);
                GError* error = nullptr;
                WebKitJavascriptResult* js =
                    webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error);
                std::string text;
                if (js) {
                    JSCValue* value = webkit_javascript_result_get_js_value(js);
                    // The wrapper returns a string for every value, so anything else leaves the
                    // text empty.
                    if (value && jsc_value_is_string(value)) {
                        char* chars = jsc_value_to_string(value);
                        text = chars ? chars : "";
                        g_free(chars);
                    }
                    webkit_javascript_result_unref(js);
                }
                // A script that throws ends up here without a result; the promise is still set, so
                // the caller does not wait for the whole timeout.
                if (error) g_error_free(error);
                (*promise)->set_value(text);
                delete promise;
            },
            holder);
    });
    // A timeout of zero or less does not wait: only an answer that is already there is returned.
    const auto bound = std::chrono::duration<double>(timeoutSeconds > 0 ? timeoutSeconds : 0);
    if (result.wait_for(bound) != std::future_status::ready) return {};
    return result.get();
}

WebPixels WebPage::pixels() const {
    // Returns a copy made under the lock, so a frame arriving later does not change what the
    // caller holds.
    std::lock_guard<std::mutex> lock(state_->pixelsMutex);
    return state_->pixels;
}

void WebPage::clearSharedCache() {
    // The context is read inside the posted work because it may be used only on the engine's
    // thread. The cache is cleared for all pages, which share that context.
    webengine::runOnEngine([] { webkit_web_context_clear_cache(webengine::sharedContext()); });
}

int WebPage::livePages() { return gLivePages; }
