// GI albedo and emission: the clean-up of a read-back image (dilation by
// neighbours, inside one system, and box halving), the Meta pass lookup,
// which slots draw in each mode and with which shader values, the read-back
// byte order and the refusal without a device; the debug views' values and
// sizes. Drawing runs on a recording device whose programs are their text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GI/Scene/GIAlbedoRendering.h"
#include "Runtime/GI/Scene/GIDebugViews.h"
#include "Runtime/GI/Scene/GIImage.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestSupport.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Four bytes with no padding, in the order r, g, b, a. Dilate casts whole vectors of these to raw
// byte pointers, so a reordered, wider or added member would shift the channels in each
// expectation.
struct Texel
{
    uint8_t r, g, b, a;
};

// Runs the clean-up on a copy, leaving the input as it was. The result has as many texels as the
// input even when halving yields fewer; the smaller image then sits packed at the front, so a 4 x
// 4 image halved once is read at out[0] to out[3]. Null ids put no limit on the neighbours.
std::vector<Texel> Dilate(const std::vector<Texel>& image, int width, int height, int passes,
                          const int32_t* ids = nullptr, int downsample = 0)
{
    std::vector<Texel> out(image.size());
    // The callee takes the halvings before the passes, the reverse of this helper's own
    // parameters. Both are plain ints, so swapping them would still compile.
    DilateAndDownsample(reinterpret_cast<const uint8_t*>(image.data()), width, height, downsample, passes,
                        reinterpret_cast<uint8_t*>(out.data()), ids);
    return out;
}

bool Same(const Texel& a, const Texel& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Keeps the source it was created from, which lets a test tell which pass was bound by reading the
// text back from the call log.
class TextProgram : public GpuProgram
{
public:
    explicit TextProgram(const char* source) : text(source) {}
    std::string text;
};

// Passes show as "Pass <fragment text>", draws as "Draw"; the read-back
// writes each texel as (A, R, G, B) = (4, 1, 2, 3) plus the texel's index.
class AlbedoTestDevice : public RecordingGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(int, const char* source, CreatedGpuProgramData&) override
    {
        return KOVEX_NEW(TextProgram, MemLabel::GfxDevice)(source);
    }
    // The cast holds because programs made on this device come from CreateGpuProgram above, which
    // returns a TextProgram. A binding without a fragment program is logged as "-".
    void SetShadersMainThread(const GpuProgramStageBinding stages[kShaderTypeCount], int) override
    {
        const GpuProgram* fragment = stages[kShaderFragment].program;
        Record("Pass %s", fragment != nullptr ? static_cast<const TextProgram*>(fragment)->text.c_str() : "-");
    }
    void DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override
    {
        // Logged ahead of the base class's own handling. Tests look for "Draw " with the trailing
        // space, which matches this line but no call whose name merely begins with Draw, such as
        // DrawBuffers.
        Record("Draw wire=%d", GetWireframe() ? 1 : 0);
        RecordingGfxDevice::DrawBuffers(indices, streams, streamCount, ranges, rangeCount, declaration, channels);
    }
    // Fills the whole target rather than the requested rectangle. The pixels are written even when
    // readbackSucceeds is false, so a caller has to go by the return value and not by the buffer's
    // contents.
    bool ReadbackImage(const GfxReadbackImage& target, int, int, int width, int height, int, int) override
    {
        Record("Readback %dx%d format=%d", width, height, target.format);
        for (int i = 0; i < target.width * target.height; ++i)
        {
            uint8_t* texel = target.pixels + i * 4;
            texel[0] = uint8_t(4 + i);
            texel[1] = uint8_t(1 + i);
            texel[2] = uint8_t(2 + i);
            texel[3] = uint8_t(3 + i);
        }
        return readbackSucceeds;
    }
    bool readbackSucceeds = true;
};

// Builds one SubShader with a pass for each pair, in list order, so a pair's position is its pass
// index. The fragment text becomes the program source, which is what later shows up in the log as
// "Pass <text>".
std::string ShaderWithPasses(const char* name, std::initializer_list<std::pair<const char*, const char*>> passes)
{
    std::string text = std::string("Shader \"") + name + "\" {\nSubShader {\n";
    for (const auto& [lightMode, fragment] : passes)
        text += std::string(" Pass {\n  Tags { \"LightMode\" = \"") + lightMode +
                "\" }\n  Program \"vp\" { SubProgram { \"VS\" } }\n  Program \"fp\" { SubProgram { \"" + fragment +
                "\" } }\n }\n";
    return text + "}\n}\n";
}

class GIAlbedoTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        // Saved before the overrides below, since the caps are global and would otherwise leak
        // into later tests. TearDown puts this copy back.
        savedCaps = GetGraphicsCaps();
        GetGraphicsCaps().gles.glLevel = kGfxLevelES3;
        GetGraphicsCaps().hasRenderToTexture = true;
        for (bool& supported : GetGraphicsCaps().supportsRenderTextureFormat)
            supported = true;
        // Both device pointers lead to the same recorder, so calls made through either one end up
        // in one log in the order they were made.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        // The base fixture is torn down while the recording device and the changed caps are still
        // in place; only then are the device pointers cleared and the caps restored. The other
        // order would leave the base clean-up running with no device.
        RenderLoopTest::TearDown();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = savedCaps;
    }
    // Returns the logged calls beginning with the prefix, in call order. Comparing the returned
    // vector therefore checks the number and the sequence of calls as well as their text.
    std::vector<std::string> CallsOf(const char* prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : device.Calls())
            if (call.compare(0, std::strlen(prefix), prefix) == 0)
                out.push_back(call);
        return out;
    }
    // Searches just the index range of the given property kind in the default pass context's
    // sheet, so a name stored under another kind is not found. Returns -1 when there is no match.
    static int FindGlobal(const char* name, int kind)
    {
        const ShaderPropertySheet& global = GetDefaultPassContext().properties;
        const int id = FastPropertyName::GetID(name);
        for (int i = global.GetKindBegin(kind); i < global.GetKindEnd(kind); ++i)
            if (global.GetNameAt(i).index == id)
                return i;
        return -1;
    }
    // A property that was not set comes back as -9 in each component, a value no test expects. A
    // missing property thus fails the comparison instead of passing as zero.
    static Vector4f GlobalVector(const char* name)
    {
        const int index = FindGlobal(name, kShaderPropVector);
        return index >= 0 ? GetDefaultPassContext().properties.GetVectorAt(index) : Vector4f(-9, -9, -9, -9);
    }
    static float GlobalFloat(const char* name)
    {
        // The sentinel matters most for kovex_UseLinearSpace, whose expected value is 0: a
        // property that was not set reads as -9 and cannot be mistaken for it.
        const int index = FindGlobal(name, kShaderPropFloat);
        return index >= 0 ? GetDefaultPassContext().properties.GetFloatAt(index) : -9.0f;
    }
    // Makes a quad renderer whose Meta pass sits between two others. If the wrong pass were drawn
    // the log would show LIT or CASTER instead of the given text. That text also names the shader,
    // so each renderer in a test can be told apart.
    MeshRenderer* MetaRenderer(uint32_t materialFlags, const char* fragment)
    {
        Kovex::Material* material = MakeMaterial(*MakeShader(
            ShaderWithPasses(fragment, {{"ForwardBase", "LIT"}, {"Meta", fragment}, {"ShadowCaster", "CASTER"}})));
        material->SetLightmapFlags(materialFlags);
        return MakeMeshRenderer(*MakeQuad(), *material, Vector3f(0, 0, 0));
    }

    // Lives in the fixture, so the global pointers to it must be cleared in TearDown, before this
    // member is destroyed.
    AlbedoTestDevice device;
    GraphicsCaps savedCaps;
};
} // namespace

TEST(GIAlbedoCleanUp, AnEmptyTexelTakesTheAlphaWeightedMeanOfItsFilledNeighbours)
{
    // A 3 x 3 image with red and blue in opposite corners. The centre, index 4, has both as
    // diagonal neighbours: 255 / 2 = 127.5 is cut to 127, and the alpha stays 255 because the six
    // empty neighbours do not count in the mean.
    std::vector<Texel> image(9, Texel{0, 0, 0, 0});
    image[0] = Texel{255, 0, 0, 255};
    image[8] = Texel{0, 0, 255, 255};
    const std::vector<Texel> out = Dilate(image, 3, 3, 1);
    EXPECT_TRUE(Same(out[4], Texel{127, 0, 127, 255}));
    // Filled texels are copied; a corner sees only three neighbours.
    EXPECT_TRUE(Same(out[0], image[0]));
    EXPECT_TRUE(Same(out[8], image[8]));
    EXPECT_TRUE(Same(out[2], Texel{0, 0, 0, 0})); // neighbours 1, 4, 5: all empty
    // Of this texel's five neighbours only index 0 is filled, so its colour and alpha are taken
    // over undiluted.
    EXPECT_TRUE(Same(out[1], Texel{255, 0, 0, 255}));

    // Half-transparent neighbours weigh half and lower the alpha.
    std::vector<Texel> faint(3, Texel{0, 0, 0, 0});
    faint[0] = Texel{200, 100, 0, 255};
    faint[2] = Texel{0, 50, 200, 102};
    // In a 3 x 1 row the middle texel has just these two neighbours. Colour is divided by the
    // summed weight, 1.4, but alpha by the number of filled neighbours, 2.
    const Texel middle = Dilate(faint, 3, 1, 1)[1];
    // Weights 1 and 0.4: 200 / 1.4 = 142.9; (100 + 20) / 1.4 = 85.7;
    // 80 / 1.4 = 57.1; alpha 1.4 / 2 * 255 = 178.5.
    EXPECT_TRUE(Same(middle, Texel{142, 85, 57, 178}))
        << int(middle.r) << " " << int(middle.g) << " " << int(middle.b) << " " << int(middle.a);
}

TEST(GIAlbedoCleanUp, DilationStaysInsideTheTexelsSystem)
{
    std::vector<Texel> image(9, Texel{90, 90, 90, 255});
    image[4] = Texel{0, 0, 0, 0};
    // The empty centre is the only texel of system 1 at first, so none of its eight filled
    // neighbours may feed it and it stays empty.
    std::vector<int32_t> ids(9, 2);
    ids[4] = 1;
    EXPECT_TRUE(Same(Dilate(image, 3, 3, 1, ids.data())[4], Texel{0, 0, 0, 0}));
    // Texel 7, directly beside the centre in the next row, joins system 1. It is now the sole
    // source, so its colour arrives unmixed.
    ids[7] = 1;
    image[7] = Texel{10, 20, 30, 255};
    EXPECT_TRUE(Same(Dilate(image, 3, 3, 1, ids.data())[4], Texel{10, 20, 30, 255}));
    // Without IDs every neighbour counts.
    EXPECT_TRUE(Same(Dilate(image, 3, 3, 1)[4], Texel{80, 81, 82, 255}));
}

// The system's value map guides the dilation: at the albedo size each value
// covers a 2 x 2 block of the rendered image, at the rendered size one texel;
// a map of any other size guides nothing and is never read.
TEST(GIAlbedoCleanUp, TheValueMapKeepsDilationInsideItsCharts)
{
    GIImage* map = CreateGIImage(2, 1);
    map->texels[0] = 7;
    map->texels[1] = 9;
    EXPECT_EQ(GIDilationGuide(map, 4, 2), (std::vector<int32_t>{7, 7, 9, 9, 7, 7, 9, 9}));
    EXPECT_EQ(GIDilationGuide(map, 2, 1), (std::vector<int32_t>{7, 9}));
    EXPECT_TRUE(GIDilationGuide(map, 3, 2).empty());
    // The width is twice the map's but the height is four times, so both dimensions have to agree
    // on the same factor before the map is used.
    EXPECT_TRUE(GIDilationGuide(map, 4, 4).empty());
    EXPECT_TRUE(GIDilationGuide(nullptr, 4, 2).empty());

    // Chart 7 (left two columns) has an empty texel beside chart 9's colour.
    std::vector<Texel> image(8, Texel{200, 0, 0, 255});
    for (int i : {2, 3, 6, 7})
        image[size_t(i)] = Texel{0, 0, 200, 255};
    image[1] = Texel{0, 0, 0, 0};
    const std::vector<int32_t> guide = GIDilationGuide(map, 4, 2);
    // Texel 1 borders texels 0, 2, 4, 5 and 6. The guide drops 2 and 6, which belong to chart 9,
    // leaving three equal reds.
    EXPECT_TRUE(Same(Dilate(image, 4, 2, 1, guide.data())[1], Texel{200, 0, 0, 255}));
    // Without the guide the two blue neighbours count too, giving a red of 600 / 5 = 120 and a
    // blue of 400 / 5 = 80.
    EXPECT_FALSE(Same(Dilate(image, 4, 2, 1)[1], Texel{200, 0, 0, 255}));
    DestroyGIImage(map);
}

TEST(GIAlbedoCleanUp, PassesFillGapsOneTexelAtATimeAndHalvingTakesTruncatedMeans)
{
    std::vector<Texel> row(3, Texel{0, 0, 0, 0});
    row[0] = Texel{40, 50, 60, 255};
    // A pass reads the image as the previous pass left it. If it read texels it had just filled,
    // the colour would run from texel 0 through 1 to 2 in a single pass.
    EXPECT_TRUE(Same(Dilate(row, 3, 1, 1)[2], Texel{0, 0, 0, 0}));
    const std::vector<Texel> twice = Dilate(row, 3, 1, 2);
    EXPECT_TRUE(Same(twice[1], row[0]));
    EXPECT_TRUE(Same(twice[2], row[0]));

    // Blocks of means 10, 11, 11 and 11: the 1 x 1 result is 43 / 4 = 10,
    // the truncated mean of all sixteen (172 / 16 = 10.75).
    const uint8_t values[16] = {8, 12, 10, 12, 10, 10, 12, 10, 11, 11, 10, 12, 11, 11, 12, 10};
    std::vector<Texel> image(16);
    for (int i = 0; i < 16; ++i)
        image[size_t(i)] = Texel{values[i], uint8_t(2 * values[i]), 3, 255};
    // No dilation passes and one halving: 4 x 4 becomes 2 x 2, stored in the first four texels of
    // the result.
    const std::vector<Texel> half = Dilate(image, 4, 4, 0, nullptr, 1);
    EXPECT_TRUE(Same(half[0], Texel{10, 20, 3, 255}));
    EXPECT_TRUE(Same(half[1], Texel{11, 22, 3, 255}));
    const Texel one = Dilate(image, 4, 4, 0, nullptr, 2)[0];
    // Green holds twice the red values, so its block means are 20, 22, 22 and 22 and the last
    // halving gives 86 / 4 = 21.5, cut to 21. Rounding to nearest would give 11 for red and 22 for
    // green.
    EXPECT_TRUE(Same(one, Texel{10, 21, 3, 255})) << int(one.r) << " " << int(one.g);
}

TEST(GIAlbedoCleanUp, LargeImagesUseHeapWorkBuffers)
{
    // 32 x 32 texels are 4096 bytes: above the stack buffers.
    std::vector<Texel> image(32 * 32, Texel{0, 0, 0, 0});
    image[0] = Texel{9, 8, 7, 255};
    const std::vector<Texel> out = Dilate(image, 32, 32, 2);
    // Diagonal neighbours count, so each pass moves the colour one step along the diagonal: two
    // passes reach (2, 2) but not (3, 3).
    EXPECT_TRUE(Same(out[2 * 32 + 2], Texel{9, 8, 7, 255}));
    EXPECT_TRUE(Same(out[3 * 32 + 3], Texel{0, 0, 0, 0}));
}

TEST(GIMaterialFlags, BlackEmissionCancelsBothKinds)
{
    // The flags are bits: 1 is realtime, 2 is baked and 4 marks black emission. So 5 is realtime
    // cancelled by black (1 + 4) and 6 is baked cancelled by black (2 + 4).
    EXPECT_TRUE(IsRealtimeEmissive(1));
    EXPECT_FALSE(IsRealtimeEmissive(5));
    EXPECT_FALSE(IsRealtimeEmissive(2));
    EXPECT_TRUE(IsBakedEmissive(2));
    EXPECT_FALSE(IsBakedEmissive(6));
    EXPECT_FALSE(IsBakedEmissive(1));
}

TEST_F(GIAlbedoTest, TheMetaPassIsFoundFromTheLastPass)
{
    Kovex::Material* two = MakeMaterial(
        *MakeShader(ShaderWithPasses("Test/TwoMeta", {{"Meta", "FIRST"}, {"ForwardBase", "LIT"}, {"Meta", "SECOND"}})));
    // Passes 0 and 2 both carry the Meta tag; the later one wins.
    EXPECT_EQ(FindMetaPass(two), 2);
    Kovex::Material* none = MakeMaterial(*MakeShader(ShaderWithPasses("Test/NoMeta", {{"ForwardBase", "LIT"}})));
    EXPECT_EQ(FindMetaPass(none), -1);
    EXPECT_EQ(FindMetaPass(nullptr), -1);
}

TEST_F(GIAlbedoTest, EmissionDrawsOnlyMaterialsEmissiveOfTheAskedKind)
{
    // Flags 5 have the realtime bit set along with the black bit, so this renderer shows that the
    // black bit is honoured while drawing and not just in the flag helpers.
    MeshRenderer* black = MetaRenderer(5, "BLACK");
    MeshRenderer* realtime = MetaRenderer(1, "REALTIME");
    MeshRenderer* baked = MetaRenderer(2, "BAKED");
    const GIAlbedoRequest entries[3] = {{black->GetInstanceID(), Vector4f(0.5f, 0.5f, 0, 0), Vector4f()},
                                        {realtime->GetInstanceID(), Vector4f(0.5f, 0.5f, 0.5f, 0), Vector4f()},
                                        {baked->GetInstanceID(), Vector4f(0.5f, 0.5f, 0, 0.5f), Vector4f()}};
    device.ClearCalls();
    RenderAlbedoAndEmission(kGIRenderRealtimeEmission, entries, 3, kGIRenderModeEmission);
    EXPECT_EQ(CallsOf("Pass"), std::vector<std::string>{"Pass REALTIME"});
    // RenderAlbedoAndEmission draws a slot once. The second, wireframe draw seen in the read-back
    // test comes from the function that wraps it.
    EXPECT_EQ(CallsOf("Draw ").size(), 1u);
    device.ClearCalls();
    RenderAlbedoAndEmission(kGIRenderBakedEmission, entries, 3, kGIRenderModeEmission);
    EXPECT_EQ(CallsOf("Pass"), std::vector<std::string>{"Pass BAKED"});
    // Albedo draws every slot whatever its emission.
    device.ClearCalls();
    RenderAlbedoAndEmission(kGIRenderAlbedo | kGIRenderUseBakedUVs, entries, 3, kGIRenderModeAlbedo);
    EXPECT_EQ(CallsOf("Pass"), (std::vector<std::string>{"Pass BLACK", "Pass REALTIME", "Pass BAKED"}));
    // The albedo request with baked UVs puts the 1 in x of both control vectors. The realtime
    // emission request at the end of this test, which has no baked UV flag, moves it to y in both.
    EXPECT_EQ(GlobalVector("kovex_MetaVertexControl"), Vector4f(1, 0, 0, 0));
    EXPECT_EQ(GlobalVector("kovex_MetaFragmentControl"), Vector4f(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(GlobalFloat("kovex_MaxOutputValue"), 0.97f);
    EXPECT_FLOAT_EQ(GlobalFloat("kovex_OneOverOutputBoost"), 1.0f);
    EXPECT_FLOAT_EQ(GlobalFloat("kovex_UseLinearSpace"), 0.0f);
    RenderAlbedoAndEmission(kGIRenderRealtimeEmission, entries, 3, kGIRenderModeEmission);
    EXPECT_EQ(GlobalVector("kovex_MetaVertexControl"), Vector4f(0, 1, 0, 0));
    EXPECT_EQ(GlobalVector("kovex_MetaFragmentControl"), Vector4f(0, 1, 0, 0));
}

TEST_F(GIAlbedoTest, OnlyLiveMeshRenderersWithAMeshAndSlotsContribute)
{
    MeshRenderer* drawn = MetaRenderer(1, "DRAWN");
    MeshRenderer* empty = MetaRenderer(1, "NOSLOTS");
    // No material slots are left, so there is nothing to draw although the mesh is still set. The
    // next renderer is the opposite case: it keeps its material but loses its mesh.
    empty->SetMaterialCount(0);
    MeshRenderer* meshless = MetaRenderer(1, "NOMESH");
    meshless->SetSharedMesh(0);
    // The last entry holds the ID of a Transform, a live object that is not a renderer, so looking
    // up the ID is not enough and the object's type has to be checked as well.
    const GIAlbedoRequest entries[4] = {
        {drawn->GetInstanceID(), Vector4f(1, 1, 0, 0), Vector4f()},
        {empty->GetInstanceID(), Vector4f(1, 1, 0, 0), Vector4f()},
        {meshless->GetInstanceID(), Vector4f(1, 1, 0, 0), Vector4f()},
        {drawn->GetGameObject().GetTransform()->GetInstanceID(), Vector4f(), Vector4f()}};
    device.ClearCalls();
    RenderAlbedoAndEmission(kGIRenderAlbedo, entries, 4, kGIRenderModeAlbedo);
    EXPECT_EQ(CallsOf("Pass"), std::vector<std::string>{"Pass DRAWN"});
}

TEST_F(GIAlbedoTest, ASlotWithoutMetaPassAndNoDefaultIsReportedAndSkipped)
{
    Kovex::Material* plain = MakeMaterial(*MakeShader(ShaderWithPasses("Test/Plain", {{"ForwardBase", "LIT"}})));
    MeshRenderer* renderer = MakeMeshRenderer(*MakeQuad(), *plain, Vector3f(0, 0, 0));
    const GIAlbedoRequest entry{renderer->GetInstanceID(), Vector4f(1, 1, 0, 0), Vector4f()};
    // Guards the test's premise. With a Meta pass in the default material the slot would have a
    // fallback, and the expectations below would be testing something else.
    ASSERT_LT(FindMetaPass(Kovex::Material::GetDefaultMaterial()), 0)
        << "the fixture's default material has no Meta pass, so the slot has nothing to fall back to";
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    device.ClearCalls();
    RenderAlbedoAndEmission(kGIRenderAlbedo, &entry, 1, kGIRenderModeAlbedo);
    EXPECT_TRUE(CallsOf("Draw ").empty());
    EXPECT_TRUE(log.Contains("GI: material does not have Meta pass, and could not find default material. Object will "
                             "not be affecting GI."));
}

TEST_F(GIAlbedoTest, TheReadBackIsDrawnSolidThenAsLinesAndReorderedToRGBA)
{
    MeshRenderer* renderer = MetaRenderer(1, "GLOW");
    const GIAlbedoRequest entry{renderer->GetInstanceID(), Vector4f(1, 1, 0, 0), Vector4f()};
    // Room for 4 x 2 texels of four bytes. The 0xee fill makes bytes that were not written
    // recognisable.
    std::vector<uint8_t> out(4 * 2 * 4, 0xee);
    device.ClearCalls();
    ASSERT_TRUE(RenderGIEmission(4, 2, &entry, 1, out.data(), 0, 0, kGIRenderRealtimeEmission, false, nullptr));
    // The same slot is drawn twice into one target, with a single clear, so the lines add to the
    // solid image. Lines can mark texels whose centres no triangle covers, such as those along
    // thin charts.
    EXPECT_EQ(CallsOf("Draw "), (std::vector<std::string>{"Draw wire=0", "Draw wire=1"}));
    EXPECT_EQ(CallsOf("Readback"), std::vector<std::string>{"Readback 4x2 format=5"});
    EXPECT_EQ(CallsOf("Clear"), std::vector<std::string>{"Clear flags=7 color=0,0,0,0 depth=1 stencil=0"});
    // Wireframe is device state, so it has to be switched off again or whatever is drawn next
    // would come out as lines.
    EXPECT_FALSE(device.GetWireframe());
    // The device wrote A, R, G, B as 4 + i, 1 + i, 2 + i, 3 + i. In RGBA order the alpha moves
    // from the first byte to the last and the colours each move one byte forward.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(out[size_t(i) * 4 + 0], uint8_t(1 + i));
        EXPECT_EQ(out[size_t(i) * 4 + 1], uint8_t(2 + i));
        EXPECT_EQ(out[size_t(i) * 4 + 2], uint8_t(3 + i));
        EXPECT_EQ(out[size_t(i) * 4 + 3], uint8_t(4 + i));
    }
    // Post-processing halves it once into 2 x 1.
    std::fill(out.begin(), out.end(), 0xee);
    ASSERT_TRUE(RenderGIAlbedo(4, 2, &entry, 1, out.data(), 1, 1, kGIRenderAlbedo, true, nullptr));
    // The first 2 x 2 block is texels 0, 1, 4 and 5, whose reds are 1, 2, 5 and 6: 14 / 4 = 3
    // after truncation. Each texel has a nonzero alpha, so dilation has no gaps to fill here.
    EXPECT_EQ(out[0], uint8_t((1 + 2 + 5 + 6) / 4));
    // The 2 x 1 result takes eight bytes, so the ninth must still hold the fill value.
    EXPECT_EQ(out[8], 0xee);
    // A failed read-back fails the request.
    device.readbackSucceeds = false;
    EXPECT_FALSE(RenderGIAlbedo(4, 2, &entry, 1, out.data(), 0, 0, kGIRenderAlbedo, true, nullptr));
    // The temporary target has to go back to the pool on the failure path too; a count above zero
    // would mean it is still taken.
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
    // So does a target that cannot be made.
    device.readbackSucceeds = true;
    // Drops the targets pooled by the earlier requests. Otherwise a target of the same size could
    // be reused, no surface would be created and failColorSurfaces would have no effect.
    GetRenderBufferManager()->Cleanup();
    device.failColorSurfaces = true;
    device.ClearCalls();
    LogCapture log;
    EXPECT_FALSE(RenderGIEmission(4, 2, &entry, 1, out.data(), 0, 0, kGIRenderRealtimeEmission, false, nullptr));
    // The request ends before the read-back, so no pixels are fetched from a target that does not
    // exist.
    EXPECT_TRUE(CallsOf("Readback").empty());
    EXPECT_TRUE(log.Contains("RenderTexture.Create failed"));
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
}

TEST(GIAlbedoDevice, AlbedoNeedsARealDevice)
{
    NullGfxDevice null;
    SetGfxDevice(&null);
    LogCapture log;
    std::vector<uint8_t> out(16, 0);
    EXPECT_FALSE(RenderGIAlbedo(2, 2, nullptr, 0, out.data(), 0, 0, kGIRenderAlbedo, true, nullptr));
    EXPECT_TRUE(log.Contains("Error: Global Illumination requires a graphics device to render albedo."));
    // The null device is a local of this test, so the global pointer must be cleared before it
    // goes out of scope.
    SetGfxDevice(nullptr);
}

TEST(GIDebugViews, TextureKindsSetTheirDecodeValues)
{
    const GIDebugTextureValues irradiance = GetGIDebugTextureValues(kGIDebugIrradiance, false);
    EXPECT_EQ(irradiance.decodeHDR, Vector4f(97, 1, 0, 0));
    EXPECT_EQ(irradiance.convertToLinearSpace, 1.0f);
    EXPECT_EQ(irradiance.staticUV1, 0.0f);
    // The second argument turns the conversion to linear off for irradiance; with false, as above,
    // it is on.
    EXPECT_EQ(GetGIDebugTextureValues(kGIDebugIrradiance, true).convertToLinearSpace, 0.0f);
    EXPECT_EQ(GetGIDebugTextureValues(kGIDebugDirectionality, false).decodeHDR, Vector4f(5, 1, 0, 0));
    const GIDebugTextureValues baked = GetGIDebugTextureValues(kGIDebugBakedLightmap, false);
    EXPECT_EQ(baked.decodeHDR, Vector4f(5, 1, 0, 0));
    EXPECT_EQ(baked.convertToLinearSpace, 0.0f);
    for (int kind : {int(kGIDebugAlbedo), int(kGIDebugEmission)})
    {
        EXPECT_EQ(GetGIDebugTextureValues(kind, false).decodeHDR, Vector4f(-1, 1, 0, 0));
        EXPECT_EQ(GetGIDebugTextureValues(kind, false).staticUV1, 1.0f);
    }
    // Kinds 6 and 9 get the same values as charting: the decode of albedo and emission, but
    // without the static UV1 set and without the conversion to linear.
    for (int kind : {int(kGIDebugCharting), 6, 9})
    {
        EXPECT_EQ(GetGIDebugTextureValues(kind, false).decodeHDR, Vector4f(-1, 1, 0, 0));
        EXPECT_EQ(GetGIDebugTextureValues(kind, false).staticUV1, 0.0f);
        EXPECT_EQ(GetGIDebugTextureValues(kind, false).convertToLinearSpace, 0.0f);
    }
}

TEST(GIDebugViews, TheTextureIsFittedIntoTheScreenKeepingItsAspect)
{
    int width = 0, height = 0;
    // 800 x 600 screen, a 64 x 32 texture at scale 0.5: h = min(295, 395 / 2)
    // = 197, w = 394.
    GetGIDebugTextureSize(64, 32, 800, 600, 0.5f, width, height);
    // The limits are the screen less 10 pixels each way, times the scale: (600 - 10) * 0.5 = 295
    // and (800 - 10) * 0.5 = 395. The width limit is divided by the aspect, 2, to compare it as a
    // height; 197.5 is cut to 197 and the width follows as 197 * 2.
    EXPECT_EQ(height, 197);
    EXPECT_EQ(width, 394);
    // A tall texture is bounded by the screen's height.
    GetGIDebugTextureSize(32, 64, 800, 600, 1.0f, width, height);
    // The aspect is 0.5, so the width would allow a height of 790 / 0.5 = 1580. The height limit
    // of 590 is smaller and decides, giving a width of 295.
    EXPECT_EQ(height, 590);
    EXPECT_EQ(width, 295);
    // A scale of 0 means no fitting: the texture's own size comes back unchanged.
    GetGIDebugTextureSize(64, 32, 800, 600, 0.0f, width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
}

TEST_F(GIAlbedoTest, DebugViewsWithoutTheirShadersDrawNothing)
{
    // This fixture supplies no debug view shaders, so both lookups yield null, and drawing the
    // bounds has to cope with that by issuing no draw.
    EXPECT_EQ(RenderGIDebugColor(kGIDebugLayoutColor), nullptr);
    EXPECT_EQ(RenderGIDebugTextureUV(nullptr, kGIDebugAlbedo, Vector4f(1, 1, 0, 0)), nullptr);
    device.ClearCalls();
    DrawGIDebugBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_TRUE(CallsOf("Draw ").empty());
}
