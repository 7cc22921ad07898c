// The plugin's and the bridge's bindings: strings reach the plugin as UTF-8
// and the bridge as UTF-16 (checked against iconv), string results come
// back and are freed, the video size's out-integers start at 0, and a
// function nothing registered answers its empty value with one error.
#include <gtest/gtest.h>

#include <iconv.h>

#include "scripts/app/NativeEntries.h"
#include "scripts/app/PluginBindings.h"
#include "tests/scripts/app/AppTestSupport.h"

namespace AppScripts::Testing
{
namespace
{
// UTF-8 to UTF-16 (host order) through iconv.
std::u16string IconvUtf16(const std::string& text)
{
    // Naming the byte order keeps iconv from writing a byte order mark, which would otherwise be
    // an extra first unit in the expected text. The units match char16_t on a little-endian host.
    iconv_t convert = iconv_open("UTF-16LE", "UTF-8");
    EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1));
    // iconv takes a non-const input pointer and moves it forward, so it works on a copy of the
    // text.
    std::string input = text;
    // UTF-16 never needs more units than UTF-8 has bytes, so the text's size is enough; the extra
    // unit keeps the buffer from being empty for "".
    std::u16string output(text.size() + 1, u'\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = reinterpret_cast<char*>(output.data());
    size_t outLeft = output.size() * sizeof(char16_t);
    EXPECT_NE(iconv(convert, &in, &inLeft, &out, &outLeft), static_cast<size_t>(-1));
    iconv_close(convert);
    // outLeft counts unused bytes, hence the division. A lone 🎤 has 4 bytes, so the buffer is 5
    // units or 10 bytes; 4 are written, 6 are left, and 5 - 3 leaves the surrogate pair's 2 units.
    output.resize(output.size() - outLeft / sizeof(char16_t));
    return output;
}

class PluginBindingsTest : public AppScriptsTest
{
};

TEST_F(PluginBindingsTest, TextsCrossAsUtf8ToThePluginAndAsUtf16ToTheBridge)
{
    const std::string paths[] = {"clip.mp4", "vidéo/星の歌.mp4", "emoji 🎤.mp4", ""};
    for (const std::string& path : paths)
    {
        // Each path starts from an empty record, so the checks below can expect exactly one call
        // and look at index 0.
        ScriptedVideoPlugin::Reset();
        VideoPlugin::Load(0, path);
        EXPECT_EQ(Plugin().calls, std::vector<std::string>{"Load 0 " + path}) << path;
        EXPECT_TRUE(Bridge::SaveImageToAlbum(path));
        ASSERT_EQ(Plugin().albumPaths.size(), 1u);
        EXPECT_TRUE(Plugin().albumPaths[0] == IconvUtf16(path)) << path;
        const std::optional<std::string> url = Bridge::GetArResourceFileUrl(path);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(*url, "file:///pack/" + path);
        EXPECT_TRUE(Plugin().resourceNames[0] == IconvUtf16(path)) << path;
    }
}

TEST_F(PluginBindingsTest, InvalidUtf8BecomesReplacementCharacters)
{
    // The literal is split because a hex escape takes every hex digit that follows: "\xffb" would
    // be read as one escape.
    EXPECT_TRUE(Utf16FromUtf8("a\xff"
                              "b") == u"a\uFFFDb");
    EXPECT_TRUE(Utf16FromUtf8("\xc3") == u"\uFFFD") << "a cut sequence";
    // 0xC0 can't start a valid sequence and 0xAF can't stand alone, so each byte gives its own
    // replacement character.
    EXPECT_TRUE(Utf16FromUtf8("\xc0\xaf") == u"\uFFFD\uFFFD") << "an overlong form";
    // After 0xED only 0x80 to 0x9F may follow, so the sequence breaks at once and its three bytes
    // are replaced one by one.
    EXPECT_TRUE(Utf16FromUtf8("\xed\xa0\x80") == u"\uFFFD\uFFFD\uFFFD") << "a surrogate";
}

TEST_F(PluginBindingsTest, ANullPathPassesANullPointer)
{
    // No path is distinct from an empty one: "" is recorded as "Load 0 " with nothing after it,
    // nullopt as "<null>".
    VideoPlugin::Load(1, std::nullopt);
    EXPECT_EQ(Plugin().calls, std::vector<std::string>{"Load 1 <null>"});
}

TEST_F(PluginBindingsTest, TheEmptyStringIsEmptyNotNullAndTheAlbumsAnswerComesBack)
{
    const std::optional<std::string> empty = Bridge::ReturnEmptyString();
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");
    Plugin().albumAccepts = false;
    EXPECT_FALSE(Bridge::SaveImageToAlbum("/shots/a.png"));
    EXPECT_EQ(Bridge::PassThroughInt(-7), -7);
}

TEST_F(PluginBindingsTest, SlotMinusOneMakesEveryQueryAnswerEmpty)
{
    // Slot 0 is filled with values that differ from the empty answers, so a query for -1 that read
    // slot 0 instead would show.
    Plugin().slots[0] = {true, true, true, true, false, 640, 480, 3.0f, 1.0f, 0x77, "x"};
    int32_t width = 0, height = 0;
    VideoPlugin::GetVideoSize(-1, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(VideoPlugin::IsReady(-1));
    EXPECT_FALSE(VideoPlugin::IsPlaying(-1));
    EXPECT_FALSE(VideoPlugin::IsFinished(-1));
    EXPECT_EQ(VideoPlugin::GetDuration(-1), 0.0f);
    EXPECT_EQ(VideoPlugin::GetCurrentFrameTexture(-1), 0);
    // The same query on slot 0 brings its values back, so the zeros above came from the slot
    // number.
    VideoPlugin::GetVideoSize(0, width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

TEST_F(PluginBindingsTest, AFunctionNothingRegisteredAnswersItsEmptyValue)
{
    // No other test calls SetTextureId, so its binding has resolved nothing
    // yet and looks the name up now.
    RegisterNativeEntry("CustomVideoPlayerSetTextureId", nullptr);
    VideoPlugin::SetTextureId(0, 5);
    EXPECT_TRUE(Plugin().CallsOf("SetTextureId").empty());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"native function not linked: CustomVideoPlayerSetTextureId"});
    // The failed lookup must not be remembered: after the reset the same call has to reach the
    // plugin.
    ScriptedVideoPlugin::Reset();
    VideoPlugin::SetTextureId(0, 5);
    EXPECT_EQ(Plugin().CallsOf("SetTextureId"), std::vector<std::string>{"SetTextureId 0 5"})
        << "a later registration is found";
}
}
}
