// Feeds arbitrary bytes to the readers of the stored input manager. The
// count of axes and the lengths of their names come from the data: they
// must end as reported errors, never as a crash or a huge allocation.
#include "Runtime/Input/InputManager.h"
#include "fuzz/support/StoredObjectFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stored_object_fuzz::Initialize<InputManager>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return stored_object_fuzz::FeedOneInput<InputManager>(data, size, 0u);
}
