// The allocators a user would otherwise pick, loaded privately: mimalloc and
// jemalloc both export malloc and free, so linking either would replace the
// process's allocator (and with it the glibc figures). Loaded with dlopen
// and RTLD_LOCAL, their entry points are called directly and glibc stays the
// process's malloc.
#pragma once

#include <cstddef>

struct PeerAllocator
{
    const char* name;
    void* (*allocate)(size_t);
    void (*release)(void*);
};

// jemalloc keeps its thread state in static TLS, which a library loaded
// later finds no room for by default: re-executes the program once with the
// loader's reserve raised (it changes nothing else, malloc included).
void ReserveStaticTlsForPeers(char** argv);

// Null when the library cannot be loaded here.
const PeerAllocator* MimallocPeer();
const PeerAllocator* JemallocPeer();
const PeerAllocator* GlibcPeer();
