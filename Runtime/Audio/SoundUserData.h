// The user-data record the engine hangs on kit sounds and channels. Its
// tag, the CRC-32 of a per-type text, lets a reader of kit user data accept
// only the type it expects.
#pragma once

#include <cstdint>

struct SoundUserDataGeneric
{
    uint32_t tag = 0;
    void* owner = nullptr;
    const char* typeText = nullptr;
};

extern const char kSoundHandleInstanceUserDataText[];
extern const char kSoundChannelInstanceUserDataText[];
// Computed once per type on first use.
uint32_t SoundHandleInstanceUserDataTag();
uint32_t SoundChannelInstanceUserDataTag();
