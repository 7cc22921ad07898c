/*
 * Forwards typed C++ calls to native functions that are looked up by name. Each binding owns a
 * static atomic cell; CallNative and CallNativeVoid pass it to Resolve, which fills it from the
 * NativeEntries table at the first successful lookup and then skips the table. Text arguments live
 * in Utf8Argument or Utf16Argument holders for the length of the call, and TakeNativeString takes
 * over returned strings. A missing function is logged at each call and yields the binding's
 * fallback value.
 */
#include "scripts/app/PluginBindings.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "scripts/app/AppLog.h"
#include "scripts/app/NativeEntries.h"

namespace AppScripts
{
namespace
{
// A binding's static: null until the name is first found.
template <class Fn>
Fn Resolve(std::atomic<void*>& cell, const char* name)
{
    // Threads that race here may both look the name up and store what they found, which needs no
    // ordering beyond the atomic itself. Once the cell is filled the table is not asked again, so
    // a function registered later under the same name does not reach this binding.
    void* function = cell.load(std::memory_order_relaxed);
    if (function == nullptr)
    {
        function = FindNativeEntry(name);
        if (function == nullptr)
        {
            LogError(std::string("native function not linked: ") + name);
            return nullptr;
        }
        cell.store(function, std::memory_order_relaxed);
    }
    return reinterpret_cast<Fn>(function);
}

// Calls the native function R(A...) under name, or answers empty when it
// is missing. Each binding passes a static cell of its own.
template <class R, class... A>
R CallNative(std::atomic<void*>& cell, const char* name, R empty, A... arguments)
{
    // The native signature is built from the argument types as deduced, not from a declaration.
    // Call sites must therefore pass exactly the types the native function takes, which is why the
    // bindings cast their string copies to pointers to const.
    auto function = Resolve<R (*)(A...)>(cell, name);
    return function != nullptr ? function(arguments...) : empty;
}

// Separate from CallNative because a void call has no fallback value to answer.
template <class... A>
void CallNativeVoid(std::atomic<void*>& cell, const char* name, A... arguments)
{
    if (auto function = Resolve<void (*)(A...)>(cell, name))
        function(arguments...);
}

// A newly allocated zero-terminated copy, freed when the holder goes.
struct Utf8Argument
{
    explicit Utf8Argument(const std::optional<std::string>& text)
    {
        // No text leaves copy null, and the native function then receives a null pointer; an empty
        // string gives a one-byte copy holding just the terminator. A failed allocation also ends
        // as null.
        if (!text)
            return;
        copy = static_cast<char*>(std::malloc(text->size() + 1));
        if (copy != nullptr)
            std::memcpy(copy, text->c_str(), text->size() + 1);
    }
    ~Utf8Argument() { std::free(copy); }
    char* copy = nullptr;
};

// The UTF-16 counterpart, with room for one extra unit as terminator. A character outside the
// basic plane takes two units, so a string of just U+1F600 needs (2 + 1) * 2 = 6 bytes.
struct Utf16Argument
{
    explicit Utf16Argument(const std::string& text)
    {
        const std::u16string units = Utf16FromUtf8(text);
        copy = static_cast<char16_t*>(std::malloc((units.size() + 1) * sizeof(char16_t)));
        if (copy == nullptr)
            return;
        std::memcpy(copy, units.data(), units.size() * sizeof(char16_t));
        copy[units.size()] = 0;
    }
    ~Utf16Argument() { std::free(copy); }
    char16_t* copy = nullptr;
};

// A native string result: copied, then freed with the system allocator.
std::optional<std::string> TakeNativeString(char* text)
{
    // Null becomes nullopt, so callers can tell "no string" from an empty one. The native side
    // must have allocated the text with malloc, as it is released with free.
    if (text == nullptr)
        return std::nullopt;
    std::string copy(text);
    std::free(text);
    return copy;
}
}

std::u16string Utf16FromUtf8(const std::string& text)
{
    std::u16string units;
    // The byte count is enough room: one to three bytes give one unit, four bytes give two, and a
    // bad byte gives one.
    units.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t count = text.size();
    size_t i = 0;
    while (i < count)
    {
        const unsigned char lead = bytes[i];
        uint32_t code = 0xFFFD;
        size_t length = 1;
        // The high bits of the lead byte give the sequence length, the rest are the first bits of
        // the code point. For E2 82 AC the length is 3 and code starts at 0x02; the two following
        // bytes add six bits each, giving 0x82 and then 0x20AC.
        if (lead < 0x80)
            code = lead;
        else if ((lead & 0xE0) == 0xC0)
            length = 2, code = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, code = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, code = lead & 0x07;
        else
            length = 0;
        // A stray continuation byte has length 0, and a sequence cut off by the end of the text
        // fails the second test, which also keeps the loop from reading past the end.
        bool valid = length > 0 && i + length <= count;
        for (size_t k = 1; valid && k < length; ++k)
        {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // Indexed by sequence length: the smallest code point that needs that many bytes. C0 80
        // decodes to 0, below 0x80, and is refused as overlong; ED A0 80 decodes to 0xD800 and is
        // refused as a surrogate.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && length > 1 && (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (!valid)
        {
            // Only one byte is skipped, so a valid character right after a broken sequence
            // survives: E2 82 41 gives U+FFFD, U+FFFD and then "A".
            units.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (code >= 0x10000)
        {
            // Splits the code point into a surrogate pair. U+1F600 becomes 0xF600, whose upper
            // bits 0x3D give D83D and lower ten bits 0x200 give DE00.
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
        else
            units.push_back(static_cast<char16_t>(code));
        i += length;
    }
    return units;
}

namespace VideoPlugin
{
int32_t Create()
{
    static std::atomic<void*> cell{nullptr};
    // Without the function the answer is -1, the number that stands for no slot.
    return CallNative<int32_t>(cell, "CustomVideoPlayerCreate", -1);
}
void Destroy(int32_t slot)
{
    static std::atomic<void*> cell{nullptr};
    CallNativeVoid(cell, "CustomVideoPlayerDestroy", slot);
}
bool CanPlayToTexture(const std::optional<std::string>& path)
{
    Utf8Argument argument(path);
    static std::atomic<void*> cell{nullptr};
    return CallNative<bool>(cell, "CustomVideoPlayerCanPlayToTexture", false, static_cast<const char*>(argument.copy));
}
void SetLoop(int32_t slot, bool loop)
{
    static std::atomic<void*> cell{nullptr};
    CallNativeVoid(cell, "CustomVideoPlayerSetLoop", slot, loop);
}
void SetVolume(int32_t slot, float volume)
{
    static std::atomic<void*> cell{nullptr};
    CallNativeVoid(cell, "CustomVideoPlayerSetVolume", slot, volume);
}
bool IsReady(int32_t slot)
{
    static std::atomic<void*> cell{nullptr};
    return CallNative<bool>(cell, "CustomVideoPlayerIsReady", false, slot);
}
float GetDuration(int32_t slot)
{
    static std::atomic<void*> cell{nullptr};
    return CallNative<float>(cell, "CustomVideoPlayerGetDuration", 0.0f, slot);
}
void GetVideoSize(int32_t slot, int32_t& width, int32_t& height)
{
    // The plugin writes into locals; they are copied back afterwards.
    int32_t w = width;
    int32_t h = height;
    static std::atomic<void*> cell{nullptr};
    auto function = Resolve<void (*)(int32_t, int32_t*, int32_t*)>(cell, "CustomVideoPlayerGetVideoSize");
    if (function != nullptr)
        function(slot, &w, &h);
    // If the function is missing, the caller gets back the values it passed in.
    width = w;
    height = h;
}
intptr_t GetCurrentFrameTexture(int32_t slot)
{
    static std::atomic<void*> cell{nullptr};
    return CallNative<intptr_t>(cell, "CustomVideoPlayerGetCurrentFrameTexture", 0, slot);
}
void Load(int32_t slot, const std::optional<std::string>& path)
{
    Utf8Argument argument(path);
    static std::atomic<void*> cell{nullptr};
    CallNativeVoid(cell, "CustomVideoPlayerLoad", slot, static_cast<const char*>(argument.copy));
}
void Play(int32_t slot)
{
    static std::atomic<void*> cell{nullptr};
    CallNativeVoid(cell, "CustomVideoPlayerPlay", slot);
}
void Pause(int32_t slot)
{
    static std::atomic<void*> cell{nullptr};
    CallNativeVoid(cell, "CustomVideoPlayerPause", slot);
}
void Resume(int32_t slot)
{
    static std::atomic<void*> cell{nullptr};
    CallNativeVoid(cell, "CustomVideoPlayerResume", slot);
}
void Rewind(int32_t slot)
{
    static std::atomic<void*> cell{nullptr};
    CallNativeVoid(cell, "CustomVideoPlayerRewind", slot);
}
void SeekTo(int32_t slot, float seconds)
{
    static std::atomic<void*> cell{nullptr};
    CallNativeVoid(cell, "CustomVideoPlayerSeekTo", slot, seconds);
}
float GetCurrentTime(int32_t slot)
{
    static std::atomic<void*> cell{nullptr};
    return CallNative<float>(cell, "CustomVideoPlayerGetCurrentTime", 0.0f, slot);
}
bool IsPlaying(int32_t slot)
{
    static std::atomic<void*> cell{nullptr};
    return CallNative<bool>(cell, "CustomVideoPlayerIsPlaying", false, slot);
}
void Unload(int32_t slot)
{
    static std::atomic<void*> cell{nullptr};
    CallNativeVoid(cell, "CustomVideoPlayerUnload", slot);
}
bool IsFinished(int32_t slot)
{
    static std::atomic<void*> cell{nullptr};
    return CallNative<bool>(cell, "CustomVideoPlayerIsFinished", false, slot);
}
void SetTextureId(int32_t slot, int32_t textureId)
{
    static std::atomic<void*> cell{nullptr};
    CallNativeVoid(cell, "CustomVideoPlayerSetTextureId", slot, textureId);
}
}

namespace Bridge
{
void HideKovexWindow()
{
    static std::atomic<void*> cell{nullptr};
    CallNativeVoid(cell, "HideKovexWindow");
}
int32_t PassThroughInt(int32_t value)
{
    static std::atomic<void*> cell{nullptr};
    // The fallback is the argument itself, so the result alone does not show whether the function
    // was there; the log does.
    return CallNative<int32_t>(cell, "PassThroughInt", value, value);
}
std::optional<std::string> ReturnEmptyString()
{
    static std::atomic<void*> cell{nullptr};
    // Resolve is used directly because the native result is a raw char pointer that must still be
    // converted and freed, which CallNative does not do.
    auto function = Resolve<char* (*)()>(cell, "ReturnEmptyString");
    return function != nullptr ? TakeNativeString(function()) : std::nullopt;
}
bool SaveImageToAlbum(const std::string& path)
{
    Utf16Argument argument(path);
    static std::atomic<void*> cell{nullptr};
    return CallNative<bool>(cell, "SaveImageToAlbum", false, static_cast<const char16_t*>(argument.copy));
}
std::optional<std::string> GetArResourceFileUrl(const std::string& name)
{
    Utf16Argument argument(name);
    static std::atomic<void*> cell{nullptr};
    auto function = Resolve<char* (*)(const char16_t*)>(cell, "GetArResourceFileUrl");
    // The holder lives until the function returns, so the name stays valid for the whole native
    // call.
    return function != nullptr ? TakeNativeString(function(argument.copy)) : std::nullopt;
}
}
}
