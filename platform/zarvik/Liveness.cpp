// The heap walk of the engine's unused-asset pass: from a root object or from
// every class's static fields, following only the references the metadata
// describes (precise, unlike the collector's own scan), reporting reachable
// instances of the filter class in batches. Collection is held off while the
// walk keeps its unscanned work list.
#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include "platform/zarvik/Registry.h"
#include "platform/zarvik/Zarvik.h"

#include <unordered_set>
#include <vector>

namespace zarvik {
namespace {

// Walks the object graph with an explicit work list and hands matching objects to a callback. A
// caller begins a calculation, runs it from roots, from statics or both, and then ends it; the
// state made at the start carries the visited set through all the walks, so an object is reported
// at most once. Batches go out during the walks and the remainder at the end.
constexpr size_t kLivenessBatch = 64;

// reported counts objects placed in found, delivered or not, and is compared with budget across
// all walks of one calculation.
struct LivenessState {
    ZarvikClass* filter;
    int32_t budget;
    zarvik_liveness_report_callback report;
    void* user_data;
    zarvik_liveness_world_callback on_world_start;
    std::unordered_set<ZarvikObject*> visited;
    std::vector<ZarvikObject*> pending;
    std::vector<ZarvikObject*> found;
    int32_t reported = 0;
};

// Marking happens on push, not on pop, so an object enters pending once even when many references
// lead to it, and cycles end.
void liveness_push(LivenessState* s, ZarvikObject* object) {
    if (object && s->visited.insert(object).second) s->pending.push_back(object);
}

// The vector is reused after the call, so the array passed to report holds this batch only until
// the callback returns.
void liveness_flush(LivenessState* s) {
    if (s->found.empty()) return;
    if (s->report) s->report(s->found.data(), s->found.size(), s->user_data);
    s->found.clear();
}

// The references of one value laid out from base (its boxed form at base).
void liveness_push_value(LivenessState* s, const ZarvikClass* klass, const char* boxed_base) {
    // Offsets count from the object header, so an unboxed value needs a base 16 bytes before its
    // data.
    for (int32_t offset : klass->reference_offsets)
        liveness_push(s, *reinterpret_cast<ZarvikObject* const*>(boxed_base + offset));
}

void liveness_drain(LivenessState* s) {
    while (!s->pending.empty()) {
        ZarvikObject* object = s->pending.back();
        s->pending.pop_back();
        const ZarvikClass* klass = object->klass;
        // A null filter accepts every class. Once the budget is spent the walk still goes on, but
        // nothing more is collected.
        if ((!s->filter || zarvik_class_has_parent(klass, s->filter)) && s->reported < s->budget) {
            s->found.push_back(object);
            ++s->reported;
            // With 130 matches, two batches of 64 go out here and the last 2 in the final flush.
            if (s->found.size() == kLivenessBatch) liveness_flush(s);
        }
        if (klass->rank > 0) {
            auto* array = reinterpret_cast<ZarvikArray*>(object);
            const ZarvikClass* element = klass->element_class;
            char* data = zarvik_array_data(array);
            size_t count = array->max_length;
            if (!element->value_type) {
                for (size_t i = 0; i < count; ++i) liveness_push(s, reinterpret_cast<ZarvikObject**>(data)[i]);
            } else if (element->has_references) {
                // With 24-byte elements, element 2 starts at data + 48, so the base is data + 32;
                // a reference at offset 16 is then read from data + 48.
                for (size_t i = 0; i < count; ++i)
                    liveness_push_value(s, element,
                                        data + i * static_cast<size_t>(klass->element_size) - sizeof(ZarvikObject));
            }
            continue;
        }
        liveness_push_value(s, klass, reinterpret_cast<const char*>(object));
    }
}

}  // namespace
}  // namespace zarvik

extern "C" {

void* zarvik_liveness_calculation_begin(ZarvikClass* filter, int32_t max_objects,
                                        zarvik_liveness_report_callback report, void* user_data,
                                        zarvik_liveness_world_callback on_world_stop,
                                        zarvik_liveness_world_callback on_world_start) {
    if (on_world_stop) on_world_stop();
    // Balanced by the GC_enable in the end call, so every begin needs its end or collection stays
    // off.
    GC_disable();
    // The values follow the field order of LivenessState. A negative limit becomes 0, which
    // reports nothing.
    auto* s = new zarvik::LivenessState{
        filter, max_objects < 0 ? 0 : max_objects, report, user_data, on_world_start, {}, {}, {}, 0};
    return s;
}

void zarvik_liveness_calculation_from_root(ZarvikObject* root, void* state) {
    auto* s = static_cast<zarvik::LivenessState*>(state);
    if (!s) return;
    zarvik::liveness_push(s, root);
    zarvik::liveness_drain(s);
}

void zarvik_liveness_calculation_from_statics(void* state) {
    auto* s = static_cast<zarvik::LivenessState*>(state);
    if (!s) return;
    for (ZarvikClass* klass : zarvik::all_classes()) {
        if (!klass->static_fields) continue;
        const char* block = static_cast<const char*>(klass->static_fields);
        for (const ZarvikField* field : klass->fields) {
            if (!(field->flags & kZarvikFieldStatic)) continue;
            const ZarvikClass* type = field->type->klass;
            // Static offsets count from the start of the block, without a header, hence the
            // subtraction for value types below.
            if (!type->value_type)
                zarvik::liveness_push(s, *reinterpret_cast<ZarvikObject* const*>(block + field->offset));
            else if (type->has_references)
                zarvik::liveness_push_value(s, type, block + field->offset - sizeof(ZarvikObject));
        }
    }
    zarvik::liveness_drain(s);
}

void zarvik_liveness_calculation_end(void* state) {
    auto* s = static_cast<zarvik::LivenessState*>(state);
    if (!s) return;
    // Delivers the last partial batch while collection is still off; the callback is copied out
    // next because the state is deleted before it is called.
    zarvik::liveness_flush(s);
    zarvik_liveness_world_callback on_world_start = s->on_world_start;
    delete s;
    GC_enable();
    if (on_world_start) on_world_start();
}

}  // extern "C"
