// The runtime's life, its one domain, the assemblies registered by the
// managed classes, and the threads attached to it.
#include "platform/zarvik/Heap.h"
#include "platform/zarvik/ObjectCollections.h"
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/Zarvik.h"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace zarvik {
// Brings the runtime up and down around one static domain, finds assemblies by file name and keeps
// one attach record per attached thread. The setters store start-up settings under a single lock.
// zarvik_init then prepares the class metadata, starts the heap, attaches its own thread and
// starts the finaliser thread, in that order. The attach record is thread-local, so attaching and
// detaching act on the calling thread alone and take no lock here.
ZarvikImage* find_image(const char* name);
void start_finalizer_thread();

namespace {

struct RuntimeSettings {
    std::mutex lock;
    std::string config_dir, data_dir, domain_name;
    std::vector<std::string> arguments;
    int unhandled_exception_policy = 0;
};

RuntimeSettings& runtime_settings() {
    // Allocated once and never deleted, so the settings stay usable while static destructors run
    // at process exit.
    static RuntimeSettings* s = new RuntimeSettings;
    return *s;
}

ZarvikDomain runtime_domain;
std::atomic<bool> runtime_initialized{false};
// The attach record of this thread; it holds no managed reference.
thread_local ZarvikThread* runtime_current_thread = nullptr;

}  // namespace
}  // namespace zarvik

extern "C" {

void zarvik_set_config_dir(const char* path) {
    auto& s = zarvik::runtime_settings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.config_dir = path ? path : "";
}

void zarvik_set_data_dir(const char* path) {
    auto& s = zarvik::runtime_settings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.data_dir = path ? path : "";
}

void zarvik_set_commandline_arguments(int argc, const char* const* argv, const char*) {
    auto& s = zarvik::runtime_settings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.arguments.clear();
    // A null argv leaves the list empty. A null entry becomes an empty string, so later arguments
    // keep their positions: {"a", null, "b"} still gives three.
    for (int i = 0; argv && i < argc; ++i) s.arguments.emplace_back(argv[i] ? argv[i] : "");
}

void zarvik_runtime_unhandled_exception_policy_set(int policy) {
    auto& s = zarvik::runtime_settings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.unhandled_exception_policy = policy;
}

ZarvikDomain* zarvik_init(const char* domain_name) {
    {
        auto& s = zarvik::runtime_settings();
        std::lock_guard<std::mutex> guard(s.lock);
        zarvik::runtime_domain.friendly_name = domain_name ? domain_name : "";
    }
    zarvik::corlib();
    zarvik::object_collection_classes();
    zarvik::heap_start();
    zarvik::allocate_static_blocks();
    // Has to follow heap_start: until heap_started() is true, attaching returns null and registers
    // nothing.
    zarvik_thread_attach(&zarvik::runtime_domain);
    zarvik::start_finalizer_thread();
    // Set last, so a thread that reads true from zarvik_is_initialized() finds every step above
    // finished.
    zarvik::runtime_initialized = true;
    return &zarvik::runtime_domain;
}

// The collector and the metadata stay for the rest of the process (objects
// the engine still holds may be read); the finaliser thread stops.
void zarvik_shutdown() {
    // The exchange lets one caller through per start: a second or concurrent shutdown, or one
    // before init, reads false and returns.
    if (!zarvik::runtime_initialized.exchange(false)) return;
    zarvik::heap_stop();
}

bool zarvik_is_initialized() { return zarvik::runtime_initialized.load(); }

ZarvikDomain* zarvik_domain_get() { return &zarvik::runtime_domain; }

ZarvikAssembly* zarvik_domain_assembly_open(ZarvikDomain*, const char* file_name) {
    if (!file_name) return nullptr;
    std::string name = file_name;
    // Only the part after the last '/' is looked up, extension included: "Data/Managed/a.dll"
    // searches for "a.dll". A name without a slash is used whole.
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    ZarvikImage* image = zarvik::find_image(name.c_str());
    return image ? image->assembly : nullptr;
}

ZarvikImage* zarvik_assembly_get_image(const ZarvikAssembly* assembly) { return assembly ? assembly->image : nullptr; }
ZarvikImage* zarvik_get_corlib() { return zarvik::corlib().image; }
const char* zarvik_image_get_name(const ZarvikImage* image) { return image ? image->name.c_str() : nullptr; }

ZarvikThread* zarvik_thread_current() { return zarvik::runtime_current_thread; }

ZarvikThread* zarvik_thread_attach(ZarvikDomain*) {
    // Attaching again returns the existing record and does not count, so one detach undoes any
    // number of attaches.
    if (zarvik::runtime_current_thread) return zarvik::runtime_current_thread;
    if (!zarvik::heap_started()) return nullptr;
    auto* thread = new ZarvikThread;
    thread->os_id = static_cast<unsigned long>(pthread_self());
    zarvik::register_current_thread();
    thread->registered_with_collector = true;
    zarvik::runtime_current_thread = thread;
    return thread;
}

// Only the calling thread's own record can be detached: the collector
// registers and unregisters the calling thread.
void zarvik_thread_detach(ZarvikThread* thread) {
    if (!thread || thread != zarvik::runtime_current_thread) return;
    zarvik::unregister_current_thread();
    // Clearing the pointer lets this thread attach again later, with a new record.
    zarvik::runtime_current_thread = nullptr;
    delete thread;
}

}  // extern "C"
