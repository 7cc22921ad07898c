#include "platform/gles/DriverHeapPad.h"

#include <malloc.h>

namespace gles {

void keepDriverHeapMapped() {
    // A sanitizer's allocator ignores the setting; nothing else depends on it.
    mallopt(M_TOP_PAD, static_cast<int>(kDriverHeapPadBytes));
    // Setting any of glibc's heap parameters also stops its mmap threshold
    // from rising to the largest block freed: left at its 128 KB start, every
    // picture-sized block (a 4 MB read-back) would be a fresh mapping, faulted
    // in page by page and unmapped when freed, every frame.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlockBytes));
}

}  // namespace gles
