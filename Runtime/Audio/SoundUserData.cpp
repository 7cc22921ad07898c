/*
 * Turns two fixed type texts into CRC-32 tags, each computed on the first call and then kept in a
 * function-local static.
 */
#include "Runtime/Audio/SoundUserData.h"

#include <cstring>

#include "Runtime/Core/Hash/CRC32.h"

const char kSoundHandleInstanceUserDataText[] =
    "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
const char kSoundChannelInstanceUserDataText[] =
    "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";

namespace
{
// The terminating null is left out of the checksum; changing one character of a text changes its
// tag.
uint32_t TagOf(const char* text)
{
    return CRC32End(CRC32Update(CRC32Begin(), text, std::strlen(text)));
}
}

uint32_t SoundHandleInstanceUserDataTag()
{
    static const uint32_t tag = TagOf(kSoundHandleInstanceUserDataText);
    return tag;
}

uint32_t SoundChannelInstanceUserDataTag()
{
    static const uint32_t tag = TagOf(kSoundChannelInstanceUserDataText);
    return tag;
}
