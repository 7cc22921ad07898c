/*
 * Looks up mimalloc and jemalloc at run time and hands each out, like the process's own malloc and
 * free, as a name with two function pointers. The getters for the two libraries share one loader
 * and keep its first answer, null included, for the rest of the process. ReserveStaticTlsForPeers
 * may start the program over, so work done before it is lost.
 */
#include "PeerAllocators.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const PeerAllocator* Load(const char* name, const char* library, const char* allocate, const char* release)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        fprintf(stderr, "%s not measured: %s\n", name, dlerror());
        return nullptr;
    }
    void* allocateEntry = dlsym(handle, allocate);
    void* releaseEntry = dlsym(handle, release);
    if (allocateEntry == nullptr || releaseEntry == nullptr)
    {
        fprintf(stderr, "%s not measured: entry points missing\n", name);
        return nullptr;
    }
    // The handle stays open because both pointers lead into the library's code.
    return new PeerAllocator{name, reinterpret_cast<void* (*)(size_t)>(allocateEntry),
                             reinterpret_cast<void (*)(void*)>(releaseEntry)};
}
}

void ReserveStaticTlsForPeers(char** argv)
{
    constexpr const char* kTunable = "glibc.rtld.optional_static_tls=16384";
    const char* tunables = getenv("GLIBC_TUNABLES");
    // The restarted program finds the setting here and returns, so there is no second restart.
    if (tunables != nullptr && strstr(tunables, "optional_static_tls") != nullptr)
        return;
    // Settings already present are kept: a=1 becomes a=1:glibc.rtld.optional_static_tls=16384.
    std::string value = tunables != nullptr && *tunables != '\0' ? std::string(tunables) + ":" + kTunable : kTunable;
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
    execv("/proc/self/exe", argv);
    // Could not re-execute: run on, jemalloc may then be left out.
}

const PeerAllocator* MimallocPeer()
{
    static const PeerAllocator* peer = Load("mimalloc", "libmimalloc.so.2", "mi_malloc", "mi_free");
    return peer;
}

const PeerAllocator* JemallocPeer()
{
    static const PeerAllocator* peer = Load("jemalloc", "libjemalloc.so.2", "malloc", "free");
    return peer;
}

const PeerAllocator* GlibcPeer()
{
    static const PeerAllocator peer{"glibc", malloc, free};
    return &peer;
}
