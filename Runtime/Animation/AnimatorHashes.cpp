/*
 * Hashes go through the shared CRC-32 helpers: StringToHash runs begin, update and end in one go,
 * while ContinuePathHash leaves the state open for more names.
 */
#include "Runtime/Animation/AnimatorHashes.h"

#include <cstring>

#include "Runtime/Animation/TransformBinding.h"
#include "Runtime/Core/Hash/CRC32.h"

int32_t StringToHash(const char* utf8)
{
    if (utf8 == nullptr)
        return 0;
    return int32_t(CRC32End(CRC32Update(CRC32Begin(), utf8, std::strlen(utf8))));
}

uint32_t ContinuePathHash(uint32_t state, const char* name)
{
    return ContinueTransformPath(state, name);
}
