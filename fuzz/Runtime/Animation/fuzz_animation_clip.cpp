// Feeds arbitrary bytes to the readers of animation clips (mode 3 with the
// collector's option that skips packed rotation curves). Counts, packed
// curves and the compiled clip's stored size come from the data: they must
// end as reported errors, never as a crash, a huge allocation or work out
// of proportion to the input.
#include "Runtime/Animation/AnimationClip.h"
#include "fuzz/support/StoredObjectFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stored_object_fuzz::Initialize<AnimationClip>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return stored_object_fuzz::FeedOneInput<AnimationClip>(data, size, kTransferSkipCompressedCurves);
}
