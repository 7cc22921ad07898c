/*
 * Hashes names by CRC-32 and looks up the hashes of the transform ports.
 */
#include "Runtime/Animation/HumanoidCurveNames.h"

#include <cstring>

#include "Runtime/Core/Hash/CRC32.h"

uint32_t HashName(const char* text)
{
    return HashName(text, std::strlen(text));
}

uint32_t HashName(const char* text, size_t length)
{
    return CRC32End(CRC32Update(CRC32Begin(), text, length));
}

uint32_t GetTransformPortHash(TransformPort port)
{
    // Built once, on the first call; the entries follow TransformPort, whose value is the index.
    static const uint32_t hashes[] = {HashName("PositionX"), HashName("QuaternionX"), HashName("ScaleX")};
    return hashes[port];
}
