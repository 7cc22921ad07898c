// Handles: how native code keeps a managed object. The slots live in memory
// the collector scans, so a normal or pinned handle is a root (pinning
// changes nothing in a heap that never moves). A weak slot holds its target
// hidden from the scan and registered as a link the collector clears when
// the target dies.
//
// A handle word is kind (2 bits), the slot's generation (8 bits) and the slot
// index + 1 (22 bits). Freeing a slot moves its generation on, so a stale
// handle of a reused slot, or a second free, no longer matches: it is
// refused and reported instead of answering for another owner's object.
#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include "platform/zarvik/Zarvik.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace zarvik {
namespace {

enum HandleKind : uint32_t { kHandleWeak = 0, kHandleWeakTrack = 1, kHandleNormal = 2, kHandlePinned = 3 };

constexpr uint32_t kHandleChunk = 1024;
constexpr uint32_t kHandleKindBits = 2, kHandleGenerationBits = 8;
constexpr uint32_t kHandleIndexShift = kHandleKindBits + kHandleGenerationBits;
constexpr uint32_t kHandleGenerationMask = (1u << kHandleGenerationBits) - 1;
constexpr uint32_t kHandleMaxSlots = (1u << (32 - kHandleIndexShift)) - 1;

// A slot's state: the kind + 1 while in use (0 when free) and its generation.
struct HandleSlotState {
    uint8_t kind_plus_one;
    uint8_t generation;
};

struct HandleTable {
    std::mutex lock;
    std::vector<uintptr_t*> chunks;  // uncollectable, scanned
    std::vector<uint32_t> free_slots;
    std::vector<HandleSlotState> state;
    uint32_t next = 0;
};

struct HandleParts {
    uint32_t index;
    uint32_t kind;
    uint8_t generation;
};

HandleParts handle_parts(uint32_t handle) {
    return HandleParts{(handle >> kHandleIndexShift) - 1, handle & 3,
                       static_cast<uint8_t>((handle >> kHandleKindBits) & kHandleGenerationMask)};
}

// Whether the handle names the slot's current occupant (under the lock).
bool handle_is_current(const HandleTable& t, const HandleParts& parts) {
    if (parts.index >= t.state.size()) return false;
    const HandleSlotState& slot = t.state[parts.index];
    return slot.kind_plus_one == parts.kind + 1 && slot.generation == parts.generation;
}

void handle_report_stale(const char* use, uint32_t handle) {
    std::fprintf(stderr, "zarvik: %s of handle 0x%08x refused: it was already freed\n", use, handle);
}

HandleTable& handle_table() {
    static HandleTable* t = new HandleTable;
    return *t;
}

uintptr_t* handle_slot(HandleTable& t, uint32_t index) { return &t.chunks[index / kHandleChunk][index % kHandleChunk]; }

void* handle_reveal(void* slot) {
    uintptr_t value = *static_cast<uintptr_t*>(slot);
    return value ? GC_REVEAL_POINTER(value) : nullptr;
}

uint32_t handle_new(ZarvikObject* object, HandleKind kind) {
    auto& t = handle_table();
    std::lock_guard<std::mutex> guard(t.lock);
    uint32_t index;
    if (!t.free_slots.empty()) {
        index = t.free_slots.back();
        t.free_slots.pop_back();
    } else {
        if (t.next >= kHandleMaxSlots) return 0;
        index = t.next++;
        if (index / kHandleChunk >= t.chunks.size())
            t.chunks.push_back(static_cast<uintptr_t*>(GC_MALLOC_UNCOLLECTABLE(kHandleChunk * sizeof(uintptr_t))));
        t.state.push_back(HandleSlotState{0, 0});
    }
    uintptr_t* slot = handle_slot(t, index);
    t.state[index].kind_plus_one = static_cast<uint8_t>(kind + 1);
    if (kind == kHandleWeak || kind == kHandleWeakTrack) {
        *slot = object ? GC_HIDE_POINTER(object) : 0;
        if (object) {
            if (kind == kHandleWeak) GC_general_register_disappearing_link(reinterpret_cast<void**>(slot), object);
            else GC_register_long_link(reinterpret_cast<void**>(slot), object);
        }
    } else {
        *slot = reinterpret_cast<uintptr_t>(object);
    }
    return ((index + 1) << kHandleIndexShift) | (uint32_t(t.state[index].generation) << kHandleKindBits) | kind;
}

}  // namespace

ManagedException::ManagedException(ZarvikException* exception)
    : handle_(zarvik_gchandle_new(reinterpret_cast<ZarvikObject*>(exception), false)) {}
ManagedException::ManagedException(const ManagedException& other)
    : handle_(zarvik_gchandle_new(reinterpret_cast<ZarvikObject*>(other.exception()), false)) {}
ManagedException::~ManagedException() { zarvik_gchandle_free(handle_); }
ZarvikException* ManagedException::exception() const {
    return reinterpret_cast<ZarvikException*>(zarvik_gchandle_get_target(handle_));
}

}  // namespace zarvik

extern "C" {

uint32_t zarvik_gchandle_new(ZarvikObject* object, bool pinned) {
    return zarvik::handle_new(object, pinned ? zarvik::kHandlePinned : zarvik::kHandleNormal);
}

uint32_t zarvik_gchandle_new_weakref(ZarvikObject* object, bool track_resurrection) {
    return zarvik::handle_new(object, track_resurrection ? zarvik::kHandleWeakTrack : zarvik::kHandleWeak);
}

ZarvikObject* zarvik_gchandle_get_target(uint32_t handle) {
    if (handle == 0) return nullptr;
    auto& t = zarvik::handle_table();
    const zarvik::HandleParts parts = zarvik::handle_parts(handle);
    std::lock_guard<std::mutex> guard(t.lock);
    if (!zarvik::handle_is_current(t, parts)) {
        if (parts.index < t.state.size()) zarvik::handle_report_stale("a read", handle);
        return nullptr;
    }
    uintptr_t* slot = zarvik::handle_slot(t, parts.index);
    const uint32_t kind = parts.kind;
    if (kind == zarvik::kHandleNormal || kind == zarvik::kHandlePinned) return reinterpret_cast<ZarvikObject*>(*slot);
    // The collector may clear the link at any moment; read it under its lock.
    return static_cast<ZarvikObject*>(GC_call_with_alloc_lock(&zarvik::handle_reveal, slot));
}

void zarvik_gchandle_free(uint32_t handle) {
    if (handle == 0) return;
    auto& t = zarvik::handle_table();
    const zarvik::HandleParts parts = zarvik::handle_parts(handle);
    std::lock_guard<std::mutex> guard(t.lock);
    if (!zarvik::handle_is_current(t, parts)) {
        zarvik::handle_report_stale("a free", handle);
        return;
    }
    const uint32_t index = parts.index;
    const uint32_t kind = parts.kind;
    uintptr_t* slot = zarvik::handle_slot(t, index);
    if (kind == zarvik::kHandleWeak) GC_unregister_disappearing_link(reinterpret_cast<void**>(slot));
    if (kind == zarvik::kHandleWeakTrack) GC_unregister_long_link(reinterpret_cast<void**>(slot));
    *slot = 0;
    t.state[index].kind_plus_one = 0;
    t.state[index].generation = static_cast<uint8_t>((t.state[index].generation + 1) & zarvik::kHandleGenerationMask);
    t.free_slots.push_back(index);
}

size_t zarvik_gchandle_count() {
    auto& t = zarvik::handle_table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.next - t.free_slots.size();
}

}  // extern "C"
