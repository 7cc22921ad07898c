// The managed heap on the conservative collector in its non-moving mode: the
// engine holds raw and interior pointers into managed objects (string
// characters, array elements, unboxed values), so nothing ever moves.
// Native memory other than the program's own statics is not scanned: a
// managed reference kept there must go through a handle. Finalisers run on
// a thread of their own, which the collector wakes when finalisable objects
// are found.
#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>
#include <gc/gc_mark.h>

#include "platform/zarvik/Heap.h"

#include "platform/zarvik/Zarvik.h"

#include <link.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zarvik {
namespace {

struct FinalizerThread {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable passed;
    uint64_t requested = 0;
    uint64_t completed = 0;
    bool stop = false;
    std::thread thread;
};

std::once_flag heap_once;
std::atomic<bool> heap_running{false};
// Read by the collector's notifier on any thread.
std::atomic<FinalizerThread*> finalizer_state{nullptr};
thread_local bool heap_is_finalizer_thread = false;
// Raised when the heap is exhausted: made while there is still memory.
uint32_t heap_out_of_memory = 0;

void heap_notify_finalizers() {
    FinalizerThread* f = finalizer_state.load();
    if (!f) return;
    {
        std::lock_guard<std::mutex> guard(f->lock);
        ++f->requested;
    }
    f->wake.notify_one();
}

void heap_finalizer_loop(FinalizerThread* f) {
    heap_is_finalizer_thread = true;
    register_current_thread();
    ZarvikThread* attached = zarvik_thread_attach(zarvik_domain_get());
    std::unique_lock<std::mutex> guard(f->lock);
    while (!f->stop) {
        // The predicate makes spurious and signal-caused wake-ups harmless.
        f->wake.wait(guard, [f] { return f->stop || f->requested > f->completed; });
        uint64_t target = f->requested;
        guard.unlock();
        while (GC_should_invoke_finalizers()) GC_invoke_finalizers();
        guard.lock();
        f->completed = target;
        f->passed.notify_all();
    }
    guard.unlock();
    // A runtime shut down and started again gets a new finaliser thread.
    zarvik_thread_detach(attached);
}

void heap_run_finalizer(void* object, void*) {
    auto* managed = static_cast<ZarvikObject*>(object);
    const ZarvikMethod* finalizer = managed->klass ? managed->klass->finalizer : nullptr;
    if (!finalizer || !finalizer->invoker) return;
    ZarvikException* exception = nullptr;
    zarvik_runtime_invoke(finalizer, managed, nullptr, &exception);
    // A finaliser's exception has nobody to go to; the class library drops it.
}

// Parallel markers the collector starts. One per processor made
// allocation-heavy code several times slower in wall time on a loaded
// machine (the markers wait for each other's time slices). Measured with
// bench/platform/zarvik on the build machines (8 processors, loaded), one
// marker was fastest: 81-91 ms per million objects against 102-148 ms with
// two, 136-151 ms with four and 129-224 ms with eight.
constexpr unsigned kDefaultMarkerCount = 1;
std::atomic<unsigned> heap_marker_setting{0};

// The writable segments of the program itself, where the engine's statics
// live (its libraries are linked in statically). The shared libraries'
// data (the web engine, the GL driver, the codecs, ICU) never holds a
// managed reference, as their heaps are never scanned either; scanning it
// made every mark slow, and the collector, which lets more garbage pile up
// between collections the larger its roots, let the heap grow to tens of
// megabytes of garbage before it collected.
int heap_add_program_data(dl_phdr_info* info, size_t, void*) {
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0) continue;
        char* start = reinterpret_cast<char*>(info->dlpi_addr + segment.p_vaddr);
        GC_add_roots(start, start + segment.p_memsz);
    }
    return 1;  // the program is listed first; the shared libraries after it are left out
}

#if defined(__SANITIZE_ADDRESS__)
// The leak checker does not see the collector's heap: native memory that a
// live managed object owns (the native half of an Event or a GUIStyle kept
// in a static) would be reported at exit. The objects still reachable then
// are shown to it as roots when the runtime shuts down (the collector and
// the statics stay for the rest of the process), so that only what nothing
// reaches is reported. Objects that lie end to end are shown as one region:
// the checker reads the process's memory map once for every region it
// scans, and tens of thousands of them cost many seconds at exit.
struct ReachableRun {
    char* start = nullptr;
    char* end = nullptr;
    void add(void* object, size_t bytes) {
        char* begin = static_cast<char*>(object);
        if (begin == end && start != nullptr) {
            end += bytes;
            return;
        }
        flush();
        start = begin;
        end = begin + bytes;
    }
    void flush() {
        if (start != nullptr) __lsan_register_root_region(start, size_t(end - start));
        start = end = nullptr;
    }
};

void heap_show_reachable_objects_to_leak_checker() {
    if (!heap_running.load()) return;
    GC_gcollect();
    ReachableRun run;
    GC_alloc_lock();
    GC_enumerate_reachable_objects_inner(
        [](void* object, size_t bytes, void* run) { static_cast<ReachableRun*>(run)->add(object, bytes); }, &run);
    run.flush();
    GC_alloc_unlock();
}
#endif

}  // namespace

unsigned heap_marker_count() {
    unsigned wanted = heap_marker_setting.load();
    if (wanted == 0) wanted = kDefaultMarkerCount;
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    return std::min(wanted, processors);
}

void heap_set_marker_count(unsigned count) { heap_marker_setting = count; }

void heap_start() {
    std::call_once(heap_once, [] {
        GC_set_markers_count(heap_marker_count());
        GC_set_all_interior_pointers(1);
        // The program's own static data is a root; the shared libraries'
        // is not (heap_add_program_data), except under ThreadSanitizer.
        // That holds back a signal while its thread waits for a mutex, so a
        // collection cannot stop a thread waiting for the collector's own
        // lock, or for one held by the collecting thread, and the world-stop
        // fails. With the larger roots the collector paces itself to
        // collections rare enough that the threaded tests do not meet it.
#if !defined(__SANITIZE_THREAD__)
        GC_set_no_dls(1);
#endif
        GC_set_finalize_on_demand(1);
        GC_set_finalizer_notifier(&heap_notify_finalizers);
        GC_INIT();
#if !defined(__SANITIZE_THREAD__)
        dl_iterate_phdr(&heap_add_program_data, nullptr);
#endif
        GC_allow_register_threads();
        heap_running = true;
    });
}

bool heap_started() { return heap_running.load(); }

void start_finalizer_thread() {
    if (!heap_out_of_memory)
        heap_out_of_memory = zarvik_gchandle_new(reinterpret_cast<ZarvikObject*>(zarvik_exception_from_name_msg(
                                                     zarvik_get_corlib(), "System", "OutOfMemoryException", nullptr)),
                                                 false);
    if (finalizer_state.load()) return;
    auto* f = new FinalizerThread;
    f->thread = std::thread(heap_finalizer_loop, f);
    finalizer_state = f;
}

void heap_stop() {
#if defined(__SANITIZE_ADDRESS__)
    heap_show_reachable_objects_to_leak_checker();
#endif
    FinalizerThread* f = finalizer_state.load();
    if (!f) return;
    {
        std::lock_guard<std::mutex> guard(f->lock);
        f->stop = true;
    }
    f->wake.notify_one();
    f->thread.join();
    finalizer_state = nullptr;
    // The collector's notifier may still hold the pointer: the record stays.
    static FinalizerThread* retired = nullptr;
    delete retired;
    retired = f;
}

bool on_finalizer_thread() { return heap_is_finalizer_thread; }

void* heap_allocate(size_t size, bool scanned) {
    if (scanned) return GC_MALLOC(size);  // cleared by the collector
    void* memory = GC_MALLOC_ATOMIC(size);
    if (memory) std::memset(memory, 0, size);
    return memory;
}

namespace {

ZarvikObject* finish_instance(ZarvikObject* object, ZarvikClass* klass) {
    if (!object) raise_out_of_memory();
    object->klass = klass;
    if (klass->finalizer) GC_REGISTER_FINALIZER_NO_ORDER(object, &heap_run_finalizer, nullptr, nullptr, nullptr);
    return object;
}

}  // namespace

void raise_out_of_memory() {
    zarvik_raise_exception(reinterpret_cast<ZarvikException*>(zarvik_gchandle_get_target(heap_out_of_memory)));
}

ZarvikObject* allocate_instance(ZarvikClass* klass, size_t size) {
    return finish_instance(static_cast<ZarvikObject*>(heap_allocate(size, klass->has_references)), klass);
}

ZarvikObject* allocate_instance_to_fill(ZarvikClass* klass, size_t size, size_t cleared) {
    // Memory the collector never scans may hold anything.
    if (klass->has_references) return allocate_instance(klass, size);
    void* memory = GC_MALLOC_ATOMIC(size);
    if (memory) std::memset(memory, 0, std::min(cleared, size));
    return finish_instance(static_cast<ZarvikObject*>(memory), klass);
}

void allocate_static_block(ZarvikClass* klass) {
    if (klass->static_fields || klass->static_size == 0) return;
    klass->static_fields = GC_MALLOC_UNCOLLECTABLE(static_cast<size_t>(klass->static_size));
}

void register_current_thread() {
    if (GC_thread_is_registered()) return;
    GC_stack_base base;
    if (GC_get_stack_base(&base) != GC_SUCCESS) return;
    GC_register_my_thread(&base);
}

void unregister_current_thread() {
    if (GC_thread_is_registered()) GC_unregister_my_thread();
}

}  // namespace zarvik

extern "C" {

void zarvik_set_gc_marker_count(int count) { zarvik::heap_set_marker_count(count > 0 ? unsigned(count) : 0u); }

int64_t zarvik_gc_get_heap_size() { return static_cast<int64_t>(GC_get_heap_size()); }

void zarvik_gc_collect() { GC_gcollect(); }

void zarvik_gc_suppress_finalize(ZarvikObject* object) {
    if (object) GC_REGISTER_FINALIZER_NO_ORDER(object, nullptr, nullptr, nullptr, nullptr);
}

bool zarvik_gc_wait_for_pending_finalizers(int timeout_ms) {
    zarvik::FinalizerThread* f = zarvik::finalizer_state.load();
    if (!f) return false;
    if (zarvik::on_finalizer_thread()) return false;  // it would wait for itself
    std::unique_lock<std::mutex> guard(f->lock);
    uint64_t target = ++f->requested;
    f->wake.notify_one();
    return f->passed.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                              [f, target] { return f->completed >= target; });
}

bool zarvik_thread_is_finalizer() { return zarvik::on_finalizer_thread(); }

}  // extern "C"
