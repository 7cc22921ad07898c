#include "platform/gles/DriverHeapPad.h"

#include <malloc.h>

namespace gles {

void keepDriverHeapMapped() {
    // A sanitizer's allocator ignores the setting; nothing else depends on it.
    mallopt(M_TOP_PAD, static_cast<int>(kDriverHeapPadBytes));
}

}  // namespace gles
