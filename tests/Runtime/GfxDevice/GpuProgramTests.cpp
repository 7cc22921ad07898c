// Program creation rules, parameter layouts and the bytes of parameter buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Covers which program types can be created, the tables GpuProgramParameters builds, and the byte
// stream made from them. The Add calls collect parameters; WriteProgramValues and
// WriteProgramSheetValues look up values and write index and value words up to a -1, then a
// texture count with its bindings, then buffer pairs up to another -1. ApplyTextureBlock reads the
// texture part back. Expected streams are put together by hand with ExpectedBytes. Capabilities,
// program factories and the current device are global, so tests that change them must restore
// them.
class ProgramCaps
{
public:
    // The copy is made in the initialiser list, before the body overwrites the level. It holds the
    // whole gles block, so other gles fields a test changes later are restored as well.
    explicit ProgramCaps(int level) : saved(GetGraphicsCaps().gles) { GetGraphicsCaps().gles.glLevel = level; }
    ~ProgramCaps() { GetGraphicsCaps().gles = saved; }

private:
    GraphicsCapsGL saved;
};

// Ignores its arguments, so a non-null result shows only that the renderer, level and type checks
// let the request through.
GpuProgram* MakeTestProgram(int, const char*, CreatedGpuProgramData&)
{
    return new GpuProgram();
}

// Little-endian writer of the expected buffers, independent of the code under test.
struct ExpectedBytes
{
    std::vector<uint8_t> bytes;
    // Shifts the unsigned form, so negative values have a defined byte pattern: -1 gives four 0xFF
    // bytes and 77 gives 4D 00 00 00.
    void Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    void Float(float f)
    {
        int32_t v;
        // Copies the bit pattern; a cast would turn 0.75 into 0.
        memcpy(&v, &f, 4);
        Int(v);
    }
};

// Converts to a std::vector so that both sides of a comparison have the same type and googletest
// can print them.
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& buffer)
{
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}
}

TEST(GpuProgramCreation, TypesAreUsableByRendererLevelAndFlags)
{
    GetGpuProgramFactories().createGLES = MakeTestProgram;
    // Type 2 shows the two ways in: at level 2 it needs the ES 3.1 flag, at level 4 it does not.
    // Type 7 on the core renderer is accepted at level 9 and refused at 8.
    const struct
    {
        int renderer;
        int level;
        bool es31Flag;
        int type;
        bool created;
    } cases[] = {
        {kGfxRendererOpenGLES3x, 2, false, 5, true},   {kGfxRendererOpenGLES3x, 2, false, 4, true},
        {kGfxRendererOpenGLES3x, 2, false, 2, false},  {kGfxRendererOpenGLES3x, 2, true, 2, true},
        {kGfxRendererOpenGLES3x, 2, false, 3, false},  {kGfxRendererOpenGLES3x, 4, false, 2, true},
        {kGfxRendererOpenGLCore, 9, false, 7, true},   {kGfxRendererOpenGLCore, 8, false, 7, false},
        {kGfxRendererOpenGLES3x, 2, false, 1, false},  {kGfxRendererOpenGLES3x, 2, false, 12, false},
        {kGfxRendererOpenGLES3x, 2, false, 23, false}, {kGfxRendererMetal, 0, false, 5, false},
    };
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    for (const auto& c : cases)
    {
        // Must come before the flag is set, since its copy is what brings the flag back at the end
        // of each pass.
        ProgramCaps caps(c.level);
        GetGraphicsCaps().gles.supportsES31Programs = c.es31Flag;
        CreatedGpuProgramData output;
        GpuProgram* program = CreateGpuProgram(c.renderer, c.type, "", output);
        EXPECT_EQ(program != nullptr, c.created) << "type " << c.type << " level " << c.level;
        delete program;
    }
    // Types known but not usable here are refused silently; only a number outside the known types,
    // such as 25 below, logs an error.
    EXPECT_EQ(log.Count("shader program type is unrecognised"), 0u);
    CreatedGpuProgramData output;
    EXPECT_EQ(CreateGpuProgram(kGfxRendererOpenGLES3x, 25, "", output), nullptr);
    EXPECT_EQ(log.Count("GpuProgram creation error: shader program type is unrecognised. You might have a "
                        "precompiled shader asset from an old Kovex version."),
              1u);
    // The factories are global, so the test function is removed again for later tests.
    GetGpuProgramFactories() = GpuProgramFactories();
}

TEST(GpuProgramCreation, SupportCheckFollowsTheRealDevice)
{
    ProgramCaps caps(2);
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    SetGfxDevice(&device);
    // The result is 1 for a type the current device refuses and 0 otherwise; 0 is also the answer
    // for the numbers 0 and 30.
    EXPECT_EQ(CheckGpuProgramSupport(5), 0);
    EXPECT_EQ(CheckGpuProgramSupport(2), 1);
    EXPECT_EQ(CheckGpuProgramSupport(23), 1);
    EXPECT_EQ(CheckGpuProgramSupport(0), 0);
    EXPECT_EQ(CheckGpuProgramSupport(30), 0);
    // The device is a local, so the global pointer has to be cleared before it goes out of scope.
    SetGfxDevice(nullptr);
    EXPECT_EQ(CheckGpuProgramSupport(2), 0); // no device: the null renderer takes everything
}

TEST(GpuProgramParameters, BuiltinMatricesGoToTheirTableAndNameSetsSkipBuiltins)
{
    GpuProgramParameters params;
    PropertyNameSet names;
    params.AddMatrixParam(3, 0, "glstate_matrix_mvp", 4, 4, -1, &names);
    params.AddMatrixParam(5, 0, "_Object2World", 4, 4, -1, &names);
    // The same built-in added again replaces its table entry: index 9 and three columns win over
    // index 5 and four.
    params.AddMatrixParam(9, 0, "_Object2World", 4, 3, -1, &names);
    EXPECT_TRUE(params.valueParams.empty());
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(params.builtinMatrices[kBuiltinInstanceMatrixMVP].index, 3);
    EXPECT_EQ(params.builtinMatrices[kBuiltinInstanceMatrixObjectToWorld].index, 9);
    EXPECT_EQ(params.builtinMatrices[kBuiltinInstanceMatrixObjectToWorld].cols, 3);
    // A built-in that was not added keeps index -1.
    EXPECT_EQ(params.builtinMatrices[kBuiltinInstanceMatrixMV].index, -1);

    params.AddVectorParam(1, 0, 4, "_Time", -1, &names); // built-in vector
    params.AddVectorParam(2, 0, 4, "_NameSetB", -1, &names);
    params.AddVectorParam(4, 0, 4, "_NameSetA", -1, &names);
    // A repeated name is still a parameter of its own but enters the name set once.
    params.AddVectorParam(6, 0, 4, "_NameSetB", -1, &names);
    // The set is ordered by ID, and IDs need not follow the alphabet, so the expected list is
    // sorted too.
    std::vector<int32_t> expected = {FastPropertyName::GetID("_NameSetA"), FastPropertyName::GetID("_NameSetB")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(params.status, GpuProgramParameters::kStatusModified);
}

TEST(GpuProgramParameters, BufferParamsSitAtTheirBindingOnOpenGL)
{
    GpuProgramParameters gl;
    gl.SetRenderer(kGfxRendererOpenGLES3x);
    gl.AddBufferParam(3, "_Particles", nullptr, 7, 8);
    // Binding 3 is also the position in the table, so it grows to four entries and the three
    // before it are filled with unused ones.
    ASSERT_EQ(gl.bufferParams.size(), 4u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(gl.bufferParams[i].nameID, -1);
        // The index of an unused entry is 0, not -1; the name ID of -1 is what tells it from a
        // real buffer at binding 0.
        EXPECT_EQ(gl.bufferParams[i].index, 0);
        EXPECT_EQ(gl.bufferParams[i].valueA, -1);
        EXPECT_EQ(gl.bufferParams[i].valueB, -1);
    }
    EXPECT_EQ(gl.bufferParams[3].index, 3);
    EXPECT_EQ(gl.bufferParams[3].valueA, 7);

    // A binding no context has is refused before the table grows for it.
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    gl.AddBufferParam(1 << 30, "_Huge", nullptr, 0, 0);
    EXPECT_EQ(gl.bufferParams.size(), 4u);
    EXPECT_EQ(log.Count("Buffer binding 1073741824 of _Huge is out of range"), 1u);

    GpuProgramParameters metal;
    metal.SetRenderer(kGfxRendererMetal);
    metal.AddBufferParam(3, "_Particles", nullptr, 7, 8);
    // On Metal the entry is appended, so binding 3 does not pad the table.
    EXPECT_EQ(metal.bufferParams.size(), 1u);
}

TEST(GpuProgramParameters, FinalizeIndexesEveryBlockByName)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, 0, 4, "_FinalB", -1, nullptr);
    params.AddVectorParam(1, 0, 4, "_FinalA", -1, nullptr);
    // The first constant buffer, so its block number is 0; passing -1 instead puts a parameter in
    // the global block.
    const int cb = params.AddConstantBuffer("_FinalBuffer", 64);
    params.AddVectorParam(16, 0, 4, "_FinalC", cb, nullptr);
    params.Finalize();
    EXPECT_EQ(params.status, GpuProgramParameters::kStatusFinalized);
    // One index serves the global block and the constant buffer together.
    ASSERT_EQ(params.nameIndex.size(), 3u);
    for (size_t i = 1; i < params.nameIndex.size(); ++i)
        EXPECT_LT(static_cast<int32_t>(params.nameIndex[i - 1]), static_cast<int32_t>(params.nameIndex[i]));
    for (uint64_t key : params.nameIndex)
    {
        // The low 32 bits of a key are the name ID, and the 16 bits above them the block. _FinalC
        // gives block 0, the two global parameters 0xFFFF.
        const int32_t name = static_cast<int32_t>(key);
        const uint32_t block = static_cast<uint32_t>(key >> 32) & 0xFFFF;
        EXPECT_EQ(block, name == FastPropertyName::GetID("_FinalC") ? 0u : 0xFFFFu);
    }
}

TEST(ParameterBuffer, EmptyParametersWriteTheTerminators)
{
    GpuProgramParameters params;
    dynamic_array<uint8_t> out;
    WriteProgramValues(params, nullptr, nullptr, out, 0, nullptr, nullptr);
    ExpectedBytes expected;
    // The smallest stream: end of values, no textures, end of buffers.
    expected.Int(-1);
    expected.Int(0);
    expected.Int(-1);
    EXPECT_EQ(Bytes(out), expected.bytes);
}

TEST(ParameterBuffer, ValuesComeFromMaterialGlobalBuiltinOrDefaultAndGlobalsArePatched)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    device.GetBuiltinParamValues().vectors[70] = Vector4f(1, 2, 3, 4); // _Time

    ShaderPropertySheet material(MemLabel::Default);
    ShaderPropertySheet global(MemLabel::Default);
    // Only the colour is in the material. The other values sit in the global sheet or the built-in
    // table, or nowhere, which decides further down what gets a patch record.
    material.SetVector(FastPropertyName(FastPropertyName::GetID("_BufColor")), Vector4f(0.5f, 0.25f, 0, 1), false);
    global.SetFloat(FastPropertyName(FastPropertyName::GetID("_BufGloss")), 0.75f, false);
    // Sixteen different elements, so a transposed or shifted matrix would not compare equal.
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i);
    global.SetMatrix(FastPropertyName(FastPropertyName::GetID("_BufMatrix")), m);
    global.SetTextureID(FastPropertyName(FastPropertyName::GetID("_BufTex")), 77, 2);

    GpuProgramParameters params;
    params.SetRenderer(kGfxRendererOpenGLES3x);
    params.AddVectorParam(10, 0, 4, "_BufColor", -1, nullptr);
    // A one-component parameter still takes four floats in the stream: 0.75, 0, 0, 0.
    params.AddVectorParam(20, 0, 1, "_BufGloss", -1, nullptr);
    params.AddMatrixParam(30, 0, "_BufMatrix", 4, 4, -1, nullptr);
    params.AddVectorParam(40, 0, 4, "_Time", -1, nullptr);
    params.AddVectorParam(50, 0, 4, "_BufMissing", -1, nullptr);
    params.AddTextureParam(0, 1, "_BufTex", 2, nullptr);
    // Binding 1 forces an unused entry at 0, which is written out as well.
    params.AddBufferParam(1, "_BufData", nullptr, 0, 0);

    dynamic_array<uint8_t> out;
    GpuProgramPatchInfo patches;
    bool missing = false;
    // The 1000 is a base added to the recorded offsets, as if this buffer followed 1000 bytes of
    // other data. It has to be subtracted before an offset is used on out.
    WriteProgramValues(params, &material, &global, out, 1000, &patches, &missing);

    // The global block in name order.
    struct Value
    {
        int32_t name;
        int32_t index;
        std::vector<float> floats;
    };
    std::vector<Value> values = {
        {FastPropertyName::GetID("_BufColor"), 10, {0.5f, 0.25f, 0, 1}},
        {FastPropertyName::GetID("_BufGloss"), 20, {0.75f, 0, 0, 0}},
        {FastPropertyName::GetID("_BufMatrix"), 30, std::vector<float>(m.GetPtr(), m.GetPtr() + 16)},
        {FastPropertyName::GetID("_Time"), 40, {1, 2, 3, 4}},
        {FastPropertyName::GetID("_BufMissing"), 50, {0, 0, 0, 0}},
    };
    // Name IDs depend on the order in which names were registered, so the expected order is worked
    // out at run time.
    std::stable_sort(values.begin(), values.end(), [](const Value& a, const Value& b) { return a.name < b.name; });
    ExpectedBytes expected;
    for (const Value& v : values)
    {
        expected.Int(v.index);
        for (float f : v.floats)
            expected.Float(f);
    }
    expected.Int(-1);
    expected.Int(1); // one texture
    // Each texture binding is three words: unit 0, sampler unit 1, texture 77.
    expected.Int(0);
    expected.Int(1);
    expected.Int(77);
    expected.Int(0); // buffer 0: unused entry
    expected.Int(0);
    expected.Int(1); // buffer 1: not in either sheet
    expected.Int(0);
    expected.Int(-1);
    EXPECT_EQ(Bytes(out), expected.bytes);
    // The flag is about textures: the absent vector and buffer do not raise it.
    EXPECT_FALSE(missing);

    // Material values are not patched; the rest are, at their place in the buffer.
    EXPECT_EQ(patches.records[GpuProgramPatchInfo::kVector].size(), 2u); // _Time and the missing one
    EXPECT_EQ(patches.records[GpuProgramPatchInfo::kFloat].size(), 1u);
    EXPECT_EQ(patches.records[GpuProgramPatchInfo::kMatrix].size(), 1u);
    EXPECT_EQ(patches.records[GpuProgramPatchInfo::kTexture].size(), 1u);
    // Both buffer entries are recorded, the unused one included.
    EXPECT_EQ(patches.records[GpuProgramPatchInfo::kBuffer].size(), 2u);
    // The two records are told apart by name, so their order does not matter. _Time points at
    // built-in vector 70; the parameter found nowhere has no source offset and holds the default
    // zero.
    for (const GpuProgramPatchRecord& r : patches.records[GpuProgramPatchInfo::kVector])
    {
        float first;
        memcpy(&first, out.data() + (r.bufferOffset - 1000), 4);
        if (r.nameID == FastPropertyName::GetID("_Time"))
        {
            EXPECT_EQ(r.sheetOffset, 70);
            EXPECT_EQ(first, 1.0f);
        }
        else
        {
            EXPECT_EQ(r.sheetOffset, -1);
            EXPECT_EQ(first, 0.0f);
        }
    }
    const GpuProgramPatchRecord& texture = patches.records[GpuProgramPatchInfo::kTexture][0];
    // The patch covers the whole binding: unit, sampler unit, texture.
    int32_t patchedBinding[3];
    memcpy(patchedBinding, out.data() + (texture.bufferOffset - 1000), sizeof(patchedBinding));
    EXPECT_EQ(patchedBinding[0], 0);
    EXPECT_EQ(patchedBinding[1], 1);
    EXPECT_EQ(patchedBinding[2], 77);
    EXPECT_EQ(texture.samplerIndex, 1);
    SetGfxDevice(nullptr);
}

TEST(ParameterBuffer, MissingTexturesAreReportedAndSheetValuesWriteOnlyWhatTheSheetHas)
{
    ShaderPropertySheet sheet(MemLabel::Default);
    sheet.SetVector(FastPropertyName(FastPropertyName::GetID("_SheetColor")), Vector4f(1, 2, 3, 4), false);
    // Stored with dimension 4 while the parameter below expects 2, so the lookup finds a texture
    // that must not be bound.
    sheet.SetTextureID(FastPropertyName(FastPropertyName::GetID("_SheetCube")), 9, 4);

    GpuProgramParameters params;
    params.AddVectorParam(3, 0, 4, "_SheetColor", -1, nullptr);
    params.AddVectorParam(5, 0, 4, "_SheetOther", -1, nullptr);
    params.AddTextureParam(2, 2, "_SheetCube", 2, nullptr); // dimension does not match
    params.AddTextureParam(4, 4, "_SheetNothing", 2, nullptr);

    dynamic_array<uint8_t> out;
    GpuProgramPatchInfo patches;
    bool missing = false;
    WriteProgramValues(params, &sheet, nullptr, out, 0, &patches, &missing);
    EXPECT_TRUE(missing);
    // A replay has nothing to refresh a missing texture from: it keeps the
    // binding as written, so neither missing texture gets a patch record.
    EXPECT_TRUE(patches.records[GpuProgramPatchInfo::kTexture].empty());

    // Emptied so that the comparison covers only what the second writer produces.
    out.clear();
    // Unlike WriteProgramValues, this leaves out what the sheet lacks: _SheetOther gets no default
    // entry, and the mismatched cube is not counted as a texture.
    WriteProgramSheetValues(params, sheet, out);
    ExpectedBytes expected;
    expected.Int(3);
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f})
        expected.Float(f);
    expected.Int(-1);
    expected.Int(0); // the cube does not fit the 2D parameter
    expected.Int(-1);
    EXPECT_EQ(Bytes(out), expected.bytes);
}

TEST(ParameterBuffer, TextureBlocksReachTheDevice)
{
    RecordingGfxDevice device;
    ExpectedBytes block;
    // Two bindings of three words each: unit, sampler unit, texture.
    block.Int(2);
    for (int v : {0, 1, 55, 3, 3, 66})
        block.Int(v);
    block.Int(-1);
    const uint8_t* after = ApplyTextureBlock(block.bytes.data(), device, kShaderFragment);
    // The count and six words are 7 * 4 = 28 bytes. The returned pointer stops at the -1, which is
    // left for the caller to read.
    EXPECT_EQ(after, block.bytes.data() + 28);
    EXPECT_EQ(device.CallsNamed("SetTextures"), (std::vector<std::string>{"SetTextures stage=2 0:1:55 3:3:66"}));

    ExpectedBytes empty;
    empty.Int(0);
    // A count of zero makes no device call, so the total stays at one.
    ApplyTextureBlock(empty.bytes.data(), device, kShaderFragment);
    EXPECT_EQ(device.CallsNamed("SetTextures").size(), 1u);
}

TEST(GpuProgramParameters, UniformArrayNames)
{
    // A trailing [0] marks an array even at size 1, but only with a name in front of it. Without
    // the suffix the size decides: 4 is an array, 1 is not.
    const struct
    {
        const char* name;
        int arraySize;
        bool result;
        bool endsWithIndex;
    } cases[] = {{"_Lights[0]", 1, true, true},
                 {"[0]", 1, false, false},
                 {"a[0]", 1, true, true},
                 {"_Lights", 4, true, false},
                 {"_Light", 1, false, false}};
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected value, so a function that leaves the output
        // untouched fails the check.
        bool endsWithIndex = !c.endsWithIndex;
        EXPECT_EQ(IsUniformArrayName(c.name, strlen(c.name), c.arraySize, &endsWithIndex), c.result) << c.name;
        EXPECT_EQ(endsWithIndex, c.endsWithIndex) << c.name;
    }
}
