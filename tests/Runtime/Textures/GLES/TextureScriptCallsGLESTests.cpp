// Scripts reaching textures through the bridge: the pixel operations over
// managed colour arrays with their readability and level checks, and the
// render-texture calls (creation, size, formats, the active target and the
// temporary pool), read back on llvmpipe.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTextureBindings.h"
#include "Runtime/Textures/Texture2DBindings.h"
#include "platform/zarvik/Zarvik.h"
#include "tests/Runtime/Textures/GLES/TextureGLESTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
// Drives the texture functions that scripts reach by name, calling them natively with managed
// wrappers and arrays in place of compiled script code. TextureCall casts the function found under
// a name to the pointer type its caller gives, so that type must match the registered function:
// the cast checks nothing. Pixel data goes out through ManagedArray and comes back through
// Elements, so each test sees what a script would see. Most textures are listed in the fixture's
// made and destroyed in TearDown while the device is open; the exceptions are the texture one test
// destroys itself and the ones that belong to the temporary pool.
template <class Function>
Function TextureCall(const char* name)
{
    auto function = reinterpret_cast<Function>(zarvik_resolve_icall(name));
    EXPECT_NE(function, nullptr) << name;
    return function;
}

using SetPixelsCall = void (*)(ScriptingObjectPtr, int, int, int, int, ScriptingArrayPtr, int);
using GetPixelsCall = ScriptingArrayPtr (*)(ScriptingObjectPtr, int, int, int, int, int);
using SetAllPixels32Call = void (*)(ScriptingObjectPtr, ScriptingArrayPtr, int);
using GetPixels32Call = ScriptingArrayPtr (*)(ScriptingObjectPtr, int);
using BilinearCall = void (*)(ScriptingObjectPtr, float, float, ColorRGBAf*);
using ReadPixelsCall = void (*)(ScriptingObjectPtr, const Rectf*, int, int, bool);

// Adds a running script engine to the GLES texture fixture and holds the pixel calls that several
// tests share. The render-texture tests resolve their remaining calls where they use them.
class TextureScriptCallsTest : public TextureGLESTest
{
protected:
    void SetUp() override
    {
        TextureGLESTest::SetUp();
        // A fatal failure here keeps the test body from running, so no test goes on to call
        // through the pointers while they are still null.
        ASSERT_TRUE(Texture2DInternalCallsEntered());
        ASSERT_TRUE(RenderTextureInternalCallsEntered());
        StartTestScripting({});
        setPixels = TextureCall<SetPixelsCall>("KovexEngine.Texture2D::SetPixels");
        getPixels = TextureCall<GetPixelsCall>("KovexEngine.Texture2D::GetPixels");
        setPixels32 = TextureCall<SetAllPixels32Call>("KovexEngine.Texture2D::SetAllPixels32");
        getPixels32 = TextureCall<GetPixels32Call>("KovexEngine.Texture2D::GetPixels32");
        bilinear = TextureCall<BilinearCall>("KovexEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear");
        readPixels = TextureCall<ReadPixelsCall>("KovexEngine.Texture2D::INTERNAL_CALL_ReadPixels");
    }
    // Undoes SetUp in reverse: scripting goes first, then the base destroys the textures and
    // closes the device. The null check covers a SetUp that failed before scripting started.
    void TearDown() override
    {
        // The scripting manager the start made is this test's own.
        if (MonoManager* manager = GetMonoManagerPtr())
            DestroySingleObject(manager);
        TextureGLESTest::TearDown();
    }
    ZarvikClass* EngineClass(const char* name)
    {
        return zarvik_class_from_name(GetTestEngineClasses().image, "KovexEngine", name);
    }
    // T must have the exact layout of the managed element, because sizeof(T) sets both the array's
    // element size and the stride of the writes. "Color" goes with ColorRGBAf, four floats, and
    // "Color32" with ColorRGBA32, four bytes.
    template <class T>
    ScriptingArrayPtr ManagedArray(const char* element, const std::vector<T>& values)
    {
        ScriptingArrayPtr array = scripting_array_new(EngineClass(element), sizeof(T), uint32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            *static_cast<T*>(scripting_array_element_ptr(array, int32_t(i), sizeof(T))) = values[i];
        return array;
    }
    // Copies the elements out, so the result no longer depends on the managed array. T must again
    // match the element type, as nothing here checks it; a length of zero gives an empty vector.
    template <class T>
    static std::vector<T> Elements(ScriptingArrayPtr array)
    {
        std::vector<T> values(size_t(scripting_array_length_or_zero(array)));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = *static_cast<const T*>(scripting_array_element_ptr(array, int32_t(i), sizeof(T)));
        return values;
    }

    SetPixelsCall setPixels = nullptr;
    GetPixelsCall getPixels = nullptr;
    SetAllPixels32Call setPixels32 = nullptr;
    GetPixels32Call getPixels32 = nullptr;
    BilinearCall bilinear = nullptr;
    ReadPixelsCall readPixels = nullptr;
};

// The tolerance of 0.001 absorbs float rounding but is smaller than one step of an 8-bit channel,
// 1/255 or about 0.0039, so a colour that is off by a single byte value still fails.
bool SameColour(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f &&
           std::abs(a.a - b.a) < 1e-3f;
}

TEST_F(TextureScriptCallsTest, PixelCallsMoveManagedColourArraysThroughTheLevels)
{
    Texture2D* texture = CreateTexture2DFromScript(4, 4, kTexFormatRGBA32, true, false, 0);
    ASSERT_NE(texture, nullptr);
    made.push_back(texture);
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(texture);
    ASSERT_NE(wrapper, nullptr);

    // Red climbs 0, 16, ... 240 while green falls 255, 239, ... 15. No two texels are alike, so
    // comparing red alone is enough to catch a texel that moved.
    std::vector<ColorRGBA32> whole(16);
    for (int i = 0; i < 16; ++i)
        whole[size_t(i)] = ColorRGBA32(uint8_t(i * 16), uint8_t(255 - i * 16), 51, 255);
    setPixels32(wrapper, ManagedArray("Color32", whole), 0);
    std::vector<ColorRGBA32> back = Elements<ColorRGBA32>(getPixels32(wrapper, 0));
    ASSERT_EQ(back.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back[size_t(i)].r, whole[size_t(i)].r) << i;

    // A 2x2 block at (1, 1) in float colours; the rest stays.
    const std::vector<ColorRGBAf> block = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    setPixels(wrapper, 1, 1, 2, 2, ManagedArray("Color", block), 0);
    const std::vector<ColorRGBAf> read = Elements<ColorRGBAf>(getPixels(wrapper, 0, 0, 4, 4, 0));
    ASSERT_EQ(read.size(), 16u);
    // Rows are 4 texels wide, so (1, 1) is index 1 * 4 + 1 = 5 and (2, 1) is 6; the block's second
    // row lands at 9 and 10.
    EXPECT_TRUE(SameColour(read[5], block[0]));
    EXPECT_TRUE(SameColour(read[6], block[1]));
    EXPECT_TRUE(SameColour(read[9], block[2]));
    EXPECT_TRUE(SameColour(read[10], block[3]));
    EXPECT_NEAR(read[0].g, 1.0f, 1e-3f) << "outside the block";
    ColorRGBAf sample;
    // Sampling places u at u * width with no half-texel shift: 0.25 * 4 = 1 falls exactly on texel
    // 1 and gives its neighbours no weight. Below, 1.5 / 4 lands at 1.5 and mixes red (1, 1) with
    // green (2, 1) in equal parts.
    bilinear(wrapper, 1.0f / 4, 1.0f / 4, &sample);
    EXPECT_TRUE(SameColour(sample, block[0])) << "texel (1, 1) alone";
    bilinear(wrapper, 1.5f / 4, 1.0f / 4, &sample);
    EXPECT_NEAR(sample.r, 0.5f, 1e-3f) << "halfway to texel (2, 1)";
    EXPECT_NEAR(sample.g, 0.5f, 1e-3f);

    // Level 2 of a 4x4 texture is one texel.
    setPixels32(wrapper, ManagedArray("Color32", std::vector<ColorRGBA32>{ColorRGBA32(9, 8, 7, 6)}), 2);
    back = Elements<ColorRGBA32>(getPixels32(wrapper, 2));
    // The array is sized by the level asked for, not by the base level's 16 texels.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].r, 9);

    // Bad levels and rectangles log and hand back empty arrays; a huge
    // rectangle allocates nothing.
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // Levels 0, 1 and 2 exist (4x4, 2x2, 1x1). Level 3 is the first one refused, and the 3 in the
    // message is the level count.
    setPixels32(wrapper, ManagedArray("Color32", whole), 3);
    EXPECT_TRUE(log.Contains("SetPixels32 failed: invalid miplevel, must be between 0 and 3"));
    EXPECT_EQ(scripting_array_length_or_zero(getPixels32(wrapper, -1)), 0);
    EXPECT_TRUE(log.Contains("GetPixels32 failed: invalid miplevel, must be between 0 and 3"));
    // 2^20 by 2^20 is 2^40 texels, a count that does not fit in 32 bits, so the rectangle has to
    // be refused before its size is used for an array.
    EXPECT_EQ(scripting_array_length_or_zero(getPixels(wrapper, 0, 0, 1 << 20, 1 << 20, 0)), 0);
    EXPECT_EQ(scripting_array_length_or_zero(getPixels(wrapper, 0, 0, 4, 4, 7)), 0);
}

TEST_F(TextureScriptCallsTest, PixelCallsRefuseUnreadableAndDestroyedTextures)
{
    Texture2D* texture = CreateTexture2DFromScript(4, 4, kTexFormatRGBA32, false, false, 0);
    ASSERT_NE(texture, nullptr);
    // The exception text quotes the name, so it must be set before the calls run.
    texture->SetName("locked");
    texture->SetIsReadable(false);
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(texture);
    ScriptingArrayPtr colours = ManagedArray("Color32", std::vector<ColorRGBA32>(16));
    const Rectf rect(0, 0, 4, 4);
    ColorRGBAf sample;
    // The lambdas capture by reference and hold no results, so the same table runs twice: once on
    // the locked texture and once after it is destroyed. Levels and rectangles are within bounds,
    // which leaves readability as the reason for the first refusal.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"SetPixels", [&] { setPixels(wrapper, 0, 0, 1, 1, colours, 0); }},
        {"GetPixels", [&] { getPixels(wrapper, 0, 0, 1, 1, 0); }},
        {"SetAllPixels32", [&] { setPixels32(wrapper, colours, 0); }},
        {"GetPixels32", [&] { getPixels32(wrapper, 0); }},
        {"GetPixelBilinear", [&] { bilinear(wrapper, 0.5f, 0.5f, &sample); }},
        {"ReadPixels", [&] { readPixels(wrapper, &rect, 0, 0, false); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(ManagedExceptionRaisedBy(call),
                  "KovexException: Texture 'locked' is not readable, the texture memory can not be accessed from "
                  "scripts. You can make the texture readable in the Texture Import Settings.")
            << name;
    // This texture was never put in made, since TearDown would then destroy it a second time. The
    // wrapper outlives it, and that is the state the second loop needs.
    DestroySingleObject(texture);
    // rfind with position 0 matches only at the start of the text, so the wording after the
    // exception's type is left open.
    for (const auto& [name, call] : calls)
        EXPECT_EQ(ManagedExceptionRaisedBy(call).rfind("NullReferenceException", 0), 0u) << name;
}

TEST_F(TextureScriptCallsTest, RenderTextureCallsCreateActivateAndReadBack)
{
    // The managed object comes first and has no native texture until Internal_CreateRenderTexture
    // gives it one; only then can the wrapper be turned into a RenderTexture.
    ScriptingObjectPtr wrapper = zarvik_object_new(EngineClass("RenderTexture"));
    TextureCall<void (*)(ScriptingObjectPtr)>("KovexEngine.RenderTexture::Internal_CreateRenderTexture")(wrapper);
    auto* texture = dynamic_cast<RenderTexture*>(ScriptingWrapperToObjectChecked(wrapper));
    ASSERT_NE(texture, nullptr);
    made.push_back(texture);
    EXPECT_TRUE(texture->GetCreatedFromScript());
    TextureCall<void (*)(ScriptingObjectPtr, int)>("KovexEngine.RenderTexture::Internal_SetWidth")(wrapper, 8);
    TextureCall<void (*)(ScriptingObjectPtr, int)>("KovexEngine.RenderTexture::Internal_SetHeight")(wrapper, 4);
    EXPECT_EQ(TextureCall<int (*)(ScriptingObjectPtr)>("KovexEngine.RenderTexture::Internal_GetWidth")(wrapper), 8);
    EXPECT_EQ(TextureCall<int (*)(ScriptingObjectPtr)>("KovexEngine.RenderTexture::Internal_GetHeight")(wrapper), 4);
    auto setDepth = TextureCall<void (*)(ScriptingObjectPtr, int)>("KovexEngine.RenderTexture::set_depth");
    // Pairs of requested depth bits and the resulting depth format: zero and below give 0, 1 and
    // 16 both give 1, and 24 gives 2.
    const std::array<std::pair<int, int>, 5> depths = {{{-3, 0}, {0, 0}, {1, 1}, {16, 1}, {24, 2}}};
    for (auto [bits, format] : depths)
    {
        setDepth(wrapper, bits);
        EXPECT_EQ(texture->GetDepthFormat(), format) << bits;
    }
    TextureCall<void (*)(ScriptingObjectPtr, int)>("KovexEngine.RenderTexture::set_format")(wrapper, 0);
    EXPECT_EQ(texture->GetColorFormat(), 0);
    TextureCall<void (*)(ScriptingObjectPtr, bool)>("KovexEngine.RenderTexture::Internal_SetSRGBReadWrite")(wrapper,
                                                                                                            false);
    EXPECT_FALSE(texture->GetSRGBReadWrite());

    // Drawn into while active, then read into a script's texture.
    auto setActive = TextureCall<void (*)(ScriptingObjectPtr)>("KovexEngine.RenderTexture::set_active");
    setActive(wrapper);
    ASSERT_EQ(RenderTexture::GetActive(), texture);
    const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    gles->Clear(7, colour, 1.0f, 0);
    // The picture has the target's 8x4 size, so the read fills every one of its pixels and none
    // keeps an earlier value.
    Texture2D* picture = CreateTexture2DFromScript(8, 4, kTexFormatARGB32, false, false, 0);
    ASSERT_NE(picture, nullptr);
    made.push_back(picture);
    ScriptingObjectPtr pictureWrapper = GetOrCreateScriptingWrapper(picture);
    const Rectf rect(0, 0, 8, 4);
    // ReadPixels takes its pixels from the active render texture, so it must run before
    // set_active(null).
    readPixels(pictureWrapper, &rect, 0, 0, false);
    setActive(nullptr);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "null selects the screen";
    const std::vector<ColorRGBA32> pixels = Elements<ColorRGBA32>(getPixels32(pictureWrapper, 0));
    ASSERT_EQ(pixels.size(), 32u);
    // Red 0 beside green 255 also guards the channel order: the picture stores alpha first, and
    // reading its bytes unshifted would put the alpha of 255 into red.
    for (const ColorRGBA32& p : pixels)
    {
        EXPECT_EQ(p.r, 0);
        EXPECT_EQ(p.g, 255);
    }
}

TEST_F(TextureScriptCallsTest, TemporaryTexturesComeFromThePoolAndGoBack)
{
    auto getTemporary =
        TextureCall<ScriptingObjectPtr (*)(int, int, int, int, int, int)>("KovexEngine.RenderTexture::GetTemporary");
    auto releaseTemporary = TextureCall<void (*)(ScriptingObjectPtr)>("KovexEngine.RenderTexture::ReleaseTemporary");
    RenderBufferManager& pool = *GetRenderBufferManager();
    // The pool is shared, so the test compares with the count found at the start instead of
    // assuming zero.
    const size_t taken = pool.GetTakenCount();
    ScriptingObjectPtr first = getTemporary(16, 8, 24, 0, 0, 1);
    ASSERT_NE(first, nullptr);
    auto* texture = dynamic_cast<RenderTexture*>(ScriptingWrapperToObjectChecked(first));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDepthFormat(), 2) << "24 bits: depth with stencil";
    EXPECT_TRUE(texture->GetCreatedFromScript());
    EXPECT_EQ(pool.GetTakenCount(), taken + 1);
    releaseTemporary(first);
    EXPECT_EQ(pool.GetTakenCount(), taken);
    // Equal wrappers mean the very same texture came back. This works only because it was released
    // just before and all six arguments match; it is now taken again and needs the second release
    // below.
    EXPECT_EQ(getTemporary(16, 8, 24, 0, 0, 1), first) << "the same request takes the released texture";
    releaseTemporary(first);
    EXPECT_EQ(getTemporary(16, 8, 24, 0, 0, 3), nullptr) << "anti-aliasing 3";
    releaseTemporary(nullptr);
    // Pool textures are not in made, so TearDown does not destroy them. The pool is told to
    // collect here, while the device is still open.
    pool.GarbageCollect(0);
}
}
