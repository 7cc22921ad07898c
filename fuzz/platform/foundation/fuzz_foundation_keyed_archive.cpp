// Arbitrary bytes as a keyed archive file. A root that reads must archive
// again and read back to what archives to the same bytes.
#include "fuzz/platform/foundation/FuzzQuiet.h"
#include "platform/foundation/KeyedArchive.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceDebugLogOnce();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Value root = NSKeyedUnarchiver::unarchiveObjectWithData(bytes);
    if (root.isNull())
        return 0;
    auto archived = NSKeyedArchiver::archivedDataWithRootObject(root);
    if (!archived)
        return 0;
    // Compared as bytes archived again: a real that is NaN never equals
    // itself as a Value.
    const Value back = NSKeyedUnarchiver::unarchiveObjectWithData(*archived);
    auto again = NSKeyedArchiver::archivedDataWithRootObject(back);
    if (!again || *again != *archived)
        abort();
    return 0;
}
