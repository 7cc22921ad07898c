// Arbitrary bytes as a sound file opened from memory, as clips open their
// data: decoded, converted to the output rate and played for a few blocks.
// A damaged file must come out as an error or a short sound, never as a
// crash, a read beyond the data or memory out of proportion to it.
#include <cstdint>
#include <vector>

#include "platform/audiokit/AudioKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FMOD::System* system = []
    {
        FMOD::SetOfflineRendering(true);
        FMOD::System* made = nullptr;
        FMOD::System_Create(&made);
        made->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT);
        made->setDSPBufferSize(256, 4);
        made->init(4, 0, nullptr);
        return made;
    }();
    if (size == 0)
        return 0;
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(size);
    FMOD::Sound* sound = nullptr;
    if (system->createSound(reinterpret_cast<const char*>(data), FMOD_OPENMEMORY | FMOD_LOOP_NORMAL, &info, &sound) !=
        FMOD_OK)
        return 0;
    FMOD::Channel* channel = nullptr;
    if (system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) == FMOD_OK)
        channel->setFrequency(30000.0f);
    std::vector<float> out(1024 * 2);
    system->renderOffline(out.data(), 1024);
    sound->release();
    system->update();
    return 0;
}
