/*
 * Plain functions stand in for the native video player and the application bridge, all working on
 * one shared plugin object that tests fill in and inspect. Reset has to run before scripts call
 * in, because it puts the functions into the native entry table; fetching the object alone
 * registers nothing. From then on a call by native name lands in a function here, which notes it,
 * changes a slot or answers from the slot's fields. Playback is not simulated: readiness, playing
 * state, times and sizes stay as the test sets them until an unload or destroy clears them.
 */
#include "tests/scripts/app/ScriptedVideoPlugin.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "scripts/app/NativeEntries.h"

namespace AppScripts::Testing
{
namespace
{
// The cast turns -1 into 4294967295, so one comparison rejects both ends of the range. Whether the
// slot was ever created is not looked at: a test may script slot 3 and have it answer without a
// Create.
ScriptedSlot* SlotAt(int32_t slot)
{
    if (static_cast<uint32_t>(slot) > 7)
        return nullptr;
    return &ScriptedVideoPlugin::Get().slots[static_cast<size_t>(slot)];
}

// Joins the name and the arguments with single spaces using the stream's default formats: a bool
// prints as 1 or 0 ("SetLoop 0 1") and 2.0f as "2". A null char pointer must not be streamed, so
// callers pass "<null>" in its place.
template <class... A>
void Record(const char* name, A... arguments)
{
    std::ostringstream line;
    line << name;
    ((line << ' ' << arguments), ...);
    ScriptedVideoPlugin::Get().calls.push_back(line.str());
}

// The result belongs to the caller and must be released with free, not delete. The extra byte
// carries the terminator, so even an empty text gets an allocation of its own.
char* MallocCopy(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

std::u16string ReadUtf16(const char16_t* text)
{
    return text != nullptr ? std::u16string(text) : std::u16string(u"<null>");
}

// Hands out the lowest free slot: with 0 and 1 taken, destroying 0 makes the next call return 0.
// Only the used flag is touched, so values scripted into the slot beforehand survive. With all
// eight taken it returns -1, which SlotAt then rejects in later calls.
int32_t Create()
{
    Record("Create");
    for (size_t i = 0; i < 8; ++i)
        if (!ScriptedVideoPlugin::Get().slots[i].used)
        {
            ScriptedVideoPlugin::Get().slots[i].used = true;
            return static_cast<int32_t>(i);
        }
    return -1;
}
void Destroy(int32_t slot)
{
    Record("Destroy", slot);
    // Resetting the whole slot frees it for Create and also drops what the test had scripted
    // there, such as its duration or texture.
    if (ScriptedSlot* s = SlotAt(slot))
        *s = {};
}
bool CanPlayToTexture(const char* path)
{
    Record("CanPlayToTexture", path != nullptr ? path : "<null>");
    return true;
}
void SetLoop(int32_t slot, bool loop)
{
    Record("SetLoop", slot, loop);
    if (ScriptedSlot* s = SlotAt(slot))
        s->loop = loop;
}
void SetVolume(int32_t slot, float volume)
{
    Record("SetVolume", slot, volume);
}
// Leaves no line in calls, like the other getters of slot state, so asking repeatedly does not
// disturb a test's comparison of the recorded commands.
bool IsReady(int32_t slot)
{
    ScriptedSlot* s = SlotAt(slot);
    return s != nullptr && s->ready;
}
float GetDuration(int32_t slot)
{
    ScriptedSlot* s = SlotAt(slot);
    return s != nullptr ? s->duration : 0.0f;
}
// For a rejected slot the outputs keep the caller's values, so a caller should initialise them.
// For a valid one both pointers are written through and must not be null.
void GetVideoSize(int32_t slot, int32_t* width, int32_t* height)
{
    if (ScriptedSlot* s = SlotAt(slot))
    {
        *width = s->width;
        *height = s->height;
    }
}
intptr_t GetCurrentFrameTexture(int32_t slot)
{
    ScriptedSlot* s = SlotAt(slot);
    return s != nullptr ? s->frameTexture : 0;
}
void Load(int32_t slot, const char* path)
{
    Record("Load", slot, path != nullptr ? path : "<null>");
    if (ScriptedSlot* s = SlotAt(slot))
    {
        // A null path is stored as an empty string, since a std::string cannot be assigned from
        // null; the recorded line still shows "<null>". The ready flag is left alone: the test
        // decides when loading is done.
        s->loaded = path != nullptr ? path : "";
        s->finished = false;
    }
}
// Does not raise the playing flag; a test that wants IsPlaying to answer true sets it in the slot.
void Play(int32_t slot)
{
    Record("Play", slot);
    if (ScriptedSlot* s = SlotAt(slot))
        s->finished = false;
}
void Pause(int32_t slot)
{
    Record("Pause", slot);
}
void Resume(int32_t slot)
{
    Record("Resume", slot);
}
void Rewind(int32_t slot)
{
    Record("Rewind", slot);
}
void SeekTo(int32_t slot, float seconds)
{
    Record("SeekTo", slot, seconds);
}
float GetCurrentTime(int32_t slot)
{
    ScriptedSlot* s = SlotAt(slot);
    return s != nullptr ? s->currentTime : 0.0f;
}
bool IsPlaying(int32_t slot)
{
    ScriptedSlot* s = SlotAt(slot);
    return s != nullptr && s->playing;
}
void Unload(int32_t slot)
{
    Record("Unload", slot);
    if (ScriptedSlot* s = SlotAt(slot))
    {
        // The slot stays in use and keeps its size, duration and time; only Destroy gives it back.
        s->ready = s->playing = s->finished = false;
        s->loaded.clear();
    }
}
bool IsFinished(int32_t slot)
{
    ScriptedSlot* s = SlotAt(slot);
    return s != nullptr && s->finished;
}
void SetTextureId(int32_t slot, int32_t id)
{
    Record("SetTextureId", slot, id);
}

void HideKovexWindow()
{
    ++ScriptedVideoPlugin::Get().hideWindowCalls;
}
int32_t PassThroughInt(int32_t value)
{
    ++ScriptedVideoPlugin::Get().passThroughCalls;
    return value;
}
char* ReturnEmptyString()
{
    return MallocCopy("");
}
bool SaveImageToAlbum(const char16_t* path)
{
    // Noted before answering, so a refused save shows up in albumPaths too.
    ScriptedVideoPlugin::Get().albumPaths.push_back(ReadUtf16(path));
    return ScriptedVideoPlugin::Get().albumAccepts;
}
char* GetArResourceFileUrl(const char16_t* name)
{
    ScriptedVideoPlugin& plugin = ScriptedVideoPlugin::Get();
    plugin.resourceNames.push_back(ReadUtf16(name));
    return MallocCopy("file://" + plugin.resourceFolder + "/" + Utf8(ReadUtf16(name)));
}

// Casting to void* drops the signatures, so the compiler cannot check them against the scripts'
// declarations: a changed parameter list has to be matched there by hand. Slot functions are
// registered with a prefix that their recorded lines leave out.
void RegisterAll()
{
    struct Entry
    {
        const char* name;
        void* function;
    };
    const Entry entries[] = {
        {"CustomVideoPlayerCreate", reinterpret_cast<void*>(&Create)},
        {"CustomVideoPlayerDestroy", reinterpret_cast<void*>(&Destroy)},
        {"CustomVideoPlayerCanPlayToTexture", reinterpret_cast<void*>(&CanPlayToTexture)},
        {"CustomVideoPlayerSetLoop", reinterpret_cast<void*>(&SetLoop)},
        {"CustomVideoPlayerSetVolume", reinterpret_cast<void*>(&SetVolume)},
        {"CustomVideoPlayerIsReady", reinterpret_cast<void*>(&IsReady)},
        {"CustomVideoPlayerGetDuration", reinterpret_cast<void*>(&GetDuration)},
        {"CustomVideoPlayerGetVideoSize", reinterpret_cast<void*>(&GetVideoSize)},
        {"CustomVideoPlayerGetCurrentFrameTexture", reinterpret_cast<void*>(&GetCurrentFrameTexture)},
        {"CustomVideoPlayerLoad", reinterpret_cast<void*>(&Load)},
        {"CustomVideoPlayerPlay", reinterpret_cast<void*>(&Play)},
        {"CustomVideoPlayerPause", reinterpret_cast<void*>(&Pause)},
        {"CustomVideoPlayerResume", reinterpret_cast<void*>(&Resume)},
        {"CustomVideoPlayerRewind", reinterpret_cast<void*>(&Rewind)},
        {"CustomVideoPlayerSeekTo", reinterpret_cast<void*>(&SeekTo)},
        {"CustomVideoPlayerGetCurrentTime", reinterpret_cast<void*>(&GetCurrentTime)},
        {"CustomVideoPlayerIsPlaying", reinterpret_cast<void*>(&IsPlaying)},
        {"CustomVideoPlayerUnload", reinterpret_cast<void*>(&Unload)},
        {"CustomVideoPlayerIsFinished", reinterpret_cast<void*>(&IsFinished)},
        {"CustomVideoPlayerSetTextureId", reinterpret_cast<void*>(&SetTextureId)},
        {"HideKovexWindow", reinterpret_cast<void*>(&HideKovexWindow)},
        {"PassThroughInt", reinterpret_cast<void*>(&PassThroughInt)},
        {"ReturnEmptyString", reinterpret_cast<void*>(&ReturnEmptyString)},
        {"SaveImageToAlbum", reinterpret_cast<void*>(&SaveImageToAlbum)},
        {"GetArResourceFileUrl", reinterpret_cast<void*>(&GetArResourceFileUrl)},
    };
    for (const Entry& entry : entries)
        RegisterNativeEntry(entry.name, entry.function);
}
}

ScriptedVideoPlugin& ScriptedVideoPlugin::Get()
{
    static ScriptedVideoPlugin plugin;
    return plugin;
}

void ScriptedVideoPlugin::Reset()
{
    // Assigns into the existing object, so references obtained from Get earlier stay valid and see
    // the cleared state.
    Get() = ScriptedVideoPlugin();
    RegisterAll();
}

std::vector<std::string> ScriptedVideoPlugin::CallsOf(const std::string& name) const
{
    std::vector<std::string> found;
    // The added space makes the whole word count: "Set" does not find "SetLoop 0 1", while "Load"
    // finds "Load 0 clip.mp4". The equality covers calls without arguments, such as "Create".
    for (const std::string& call : calls)
        if (call == name || call.rfind(name + " ", 0) == 0)
            found.push_back(call);
    return found;
}

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t code = text[i];
        // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 + 0xF400
        // + 0x200 = 0x1F600, written as F0 9F 98 80. The length test keeps the read of the second
        // half inside the text.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size())
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        // The code's size picks one to four bytes, the lead byte marking the length and each later
        // byte holding six bits: 0xE9 becomes C3 A9.
        if (code < 0x80)
            out += static_cast<char>(code);
        else if (code < 0x800)
            out += {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
        else if (code < 0x10000)
            out += {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (code & 0x3F))};
        else
            out += {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
    }
    return out;
}
}
