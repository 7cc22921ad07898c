// Keeps the driver's per-frame memory mapped between frames.
//
// Mesa's software rasterizer takes each frame's scene from the C heap (about
// 33 KB of fragment state for every draw whose uniforms changed: some 66 MB
// for 2,000 such draws) and frees it once the scene is drawn. By default
// glibc hands memory freed at the top of a heap back to the kernel and unmaps
// a thread's heap as soon as it is empty, so every frame faults the same
// memory in again: thousands of page faults a frame, and more on a render
// thread, whose allocations live in a thread's heap rather than the main one.
// A top pad keeps up to that much freed memory at the top of every heap
// mapped, and a thread's heap stays mapped while it is empty: the price is
// that much resident memory a heap after a peak.
#pragma once

#include <cstddef>

namespace gles {

// Enough that a frame of 2,000 such draws faults in tens of pages, not
// thousands.
constexpr std::size_t kDriverHeapPadBytes = 64u << 20;

// Blocks up to this size come from the heap, not from a mapping of their own:
// the ceiling glibc's own rising threshold stops at on 64-bit machines.
constexpr std::size_t kLargestHeapBlockBytes = 32u << 20;

// Process-wide and idempotent; the display calls it when it opens.
void keepDriverHeapMapped();

}  // namespace gles
