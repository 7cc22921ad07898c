// Internal calls as the managed API's wrappers reach them: one cell per key,
// shared by every wrapper of that key, resolved through the runtime on the
// first call and read with one load afterwards. A key the runtime does not
// know raises MissingMethodException and leaves the cell empty, so a body
// registered later is found by the next call.
//
//     KOVEX_ICALL(kThing_get_size, "KovexEngine.Thing::get_size()", float (*)(Thing*));
//     float Thing_get_size(Thing* self, const ZarvikMethod*)
//     { return kThing_get_size.Get()(self); }
//
// A class with a binding table (<Class>.bindings) has its cells and
// forwarding wrappers made from it by tools/make-managed-bindings: the lines
// above are what it writes for `float get_size() = get_size() Thing_get_size`
// in Thing.bindings.
//
// Every cell enters its key in one list at start-up, so that a check can
// resolve all the keys the wrappers use without calling them; so does the
// key of a call whose wrappers are bound to its body at build time.
#pragma once

#include <vector>

#include "platform/zarvik/ManagedCode.h"

namespace KovexEngine
{
// The keys of every wrapper's cell, in no particular order.
std::vector<const char*>& WrapperInternalCallKeys();

template <class Fn>
struct ICall
{
    explicit ICall(const char* wrapperKey) : key(wrapperKey) { WrapperInternalCallKeys().push_back(wrapperKey); }
    zarvik::ICallCell cell{};
    const char* key;
    Fn Get() { return zarvik::ResolveICall<Fn>(cell, key); }
};

// The key of a call whose wrappers are bound to its native body at build
// time (BoundCall.h) and need no cell: listed all the same, so that the
// checks over the keys cover the body registered under it.
struct BoundKey
{
    explicit BoundKey(const char* wrapperKey) { WrapperInternalCallKeys().push_back(wrapperKey); }
};
}

#define KOVEX_ICALL(name, key, ...) inline ::KovexEngine::ICall<__VA_ARGS__> name(key)
#define KOVEX_BOUND_KEY(name, key) const ::KovexEngine::BoundKey name(key)
