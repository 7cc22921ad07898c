/*
 * Feeds shader texts, some read from the corpus and some written inline, to ParseShaderText and
 * checks the tree it returns and the messages it logs. The fixture holds one shader and one error
 * list. Parse frees the former shader and clears the messages before filling both again, so a
 * reference taken from an earlier parse ends there. Tests reach the settings of a pass through
 * NormalPass, by subshader and pass index, and print Messages when a check fails. The last tests
 * use large generated texts to bound nesting depth, copies of inherited state and memory.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Shaders/Prismel/ParseShaderText.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/Prismel/ShaderErrors.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
using namespace Prismel;

// Parses on an OpenGL ES 2.0 device, whose platform list holds "gles ".
class PrismelParserTest : public ::testing::Test
{
protected:
    // The variant name keeps its trailing space because the platform filter searches for it with
    // that space. The count must be set with it, as it tells how many entries of the list are in
    // use.
    void SetUp() override
    {
        GetGraphicsCaps().shaderVariantNames[0] = "gles ";
        GetGraphicsCaps().shaderVariantNameCount = 1;
    }
    // The graphics caps are global, so they go back to their defaults here; otherwise the "gles "
    // entry would still be set for tests that run later in the same process.
    void TearDown() override
    {
        DestroyParserShader(shader);
        GetGraphicsCaps() = GraphicsCaps();
    }
    // Returns the shader, or null when the text is refused. The fixture keeps ownership, so
    // callers must not free the result. The platform argument lets a test parse for another
    // renderer without changing the caps.
    ParserShader* Parse(const std::string& text, int platform = kGfxRendererOpenGLES20)
    {
        DestroyParserShader(shader);
        errors.Clear();
        shader = ParseShaderText(text.data(), text.size(), platform, errors);
        return shader;
    }
    // An empty read is reported under the file's name and the parse still runs, so a missing
    // corpus file shows up as such and not just as a syntax error.
    ParserShader* ParseCorpus(const char* name)
    {
        const std::string text = ReadShaderCorpus(name);
        EXPECT_FALSE(text.empty()) << name;
        return Parse(text);
    }
    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value; after
    // a wrong kind the cast still goes ahead. Neither the shader pointer nor the two indices are
    // checked, so callers first assert that the parse succeeded.
    const ParserPass& NormalPass(int subShader, int pass)
    {
        const ParserBasePass* base = shader->subShaders[subShader]->passes[pass];
        EXPECT_EQ(base->GetKind(), kParserPassNormal);
        return *static_cast<const ParserPass*>(base);
    }
    // Gives one "line:message" row per entry, such as "4:Parse error: syntax error". Tests both
    // search this text and print it on failure.
    std::string Messages() const
    {
        std::string all;
        for (const ShaderErrorEntry& entry : errors.GetEntries())
            all += std::to_string(entry.line) + ":" + entry.message.c_str() + "\n";
        return all;
    }
    // Owned by the fixture: Parse frees it before each new parse and TearDown frees the last one.
    ParserShader* shader = nullptr;
    ShaderErrors errors;
};

TEST_F(PrismelParserTest, EveryCorpusTextParses)
{
    const char* const names[] = {"unlit_color.shader",      "properties_all.shader", "blend_states.shader",
                                 "fixed_function.shader",   "stencil_mask.shader",   "categories.shader",
                                 "passes_kinds.shader",     "programs_gles.shader",  "line_directives.shader",
                                 "texture_combiners.shader"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        // Both checks are needed. Some errors still leave a shader, so a non-null result alone
        // does not show that a text parsed without them. Warnings do not count:
        // properties_all.shader logs one about TexGen and must still pass HasErrors.
        EXPECT_NE(ParseCorpus(name), nullptr) << Messages();
        EXPECT_FALSE(errors.HasErrors()) << Messages();
    }
}

TEST_F(PrismelParserTest, PropertiesAndTheirDefaults)
{
    ASSERT_NE(ParseCorpus("properties_all.shader"), nullptr) << Messages();
    const auto& p = shader->properties;
    // The size is asserted before the indexing below, since a shorter list would be read past its
    // end.
    ASSERT_EQ(p.size(), 13u);
    EXPECT_EQ(p[0].name, "_Tint");
    EXPECT_EQ(p[0].kind, kParserPropColor);
    EXPECT_EQ(p[0].flags, kPropFlagHideInInspector | kPropFlagHDR);
    EXPECT_EQ(p[1].kind, kParserPropRange);
    // A range keeps its starting value first and its two limits after it: 0.5 within 0.03 to 1.
    EXPECT_FLOAT_EQ(p[1].defaults[0], 0.5f);
    EXPECT_FLOAT_EQ(p[1].defaults[1], 0.03f);
    EXPECT_FLOAT_EQ(p[1].defaults[2], 1.0f);
    ASSERT_EQ(p[1].attributes.size(), 1u);
    // Header stays as text together with its argument, whereas HideInInspector and HDR on the
    // first property become bits in flags.
    EXPECT_EQ(p[1].attributes[0], "Header(Lighting)");
    EXPECT_EQ(p[2].kind, kParserPropFloat);
    EXPECT_EQ(p[3].kind, kParserPropVector);
    EXPECT_FLOAT_EQ(p[3].defaults[3], 4);
    EXPECT_FLOAT_EQ(p[4].defaults[3], 1);
    EXPECT_EQ(p[5].flags, kPropFlagNoScaleOffset | kPropFlagNormal);
    EXPECT_EQ(p[5].textureDefault, "bump");
    EXPECT_EQ(p[5].textureDimension, 2);
    EXPECT_EQ(p[6].flags, kPropFlagPerRendererData | kPropFlagGamma);
    EXPECT_EQ(p[7].textureDimension, 4);
    EXPECT_EQ(p[8].textureDimension, 3);
    EXPECT_EQ(p[9].textureDimension, 2);
    EXPECT_EQ(p[10].textureDimension, 5);
    // The sign belongs to the number, so a negative default is stored as -3.
    EXPECT_FLOAT_EQ(p[11].defaults[0], -3);
    EXPECT_FLOAT_EQ(p[12].defaults[0], 0.5f);
    EXPECT_EQ(p[12].flags, kPropFlagGamma);
    // TexGen inside a texture's options only warns.
    EXPECT_NE(Messages().find("Fixed function TexGen used; it doesn't do anything now"), std::string::npos);
}

TEST_F(PrismelParserTest, RenderStatesOfPasses)
{
    ASSERT_NE(ParseCorpus("blend_states.shader"), nullptr) << Messages();
    const ParserShaderState& a = NormalPass(0, 0).State();
    EXPECT_EQ(a.srcBlend.val, 5);
    EXPECT_EQ(a.destBlend.val, 10);
    // Blend factors for colour and alpha are stored apart. In this pass both pairs are 5 and 10;
    // in the next one the colour source is a property while the alpha pair is 1 and 0.
    EXPECT_EQ(a.srcBlendAlpha.val, 5);
    EXPECT_EQ(a.destBlendAlpha.val, 10);
    EXPECT_EQ(a.colorMask.val, 14);
    EXPECT_EQ(a.alphaTest, 5);
    EXPECT_FLOAT_EQ(a.alphaTestRef.val, 0.5f);
    EXPECT_EQ(a.offsetFactor.val, -1);
    EXPECT_EQ(a.zTest.val, 4);
    const ParserShaderState& b = NormalPass(0, 1).State();
    // A state value is either a number in val or a reference to a material property in name.
    // IsProperty tells which, so val is compared just where a literal is expected.
    EXPECT_TRUE(b.srcBlend.IsProperty());
    EXPECT_STREQ(b.srcBlend.name.GetName(), "_SrcBlend");
    EXPECT_EQ(b.srcBlendAlpha.val, 1);
    EXPECT_EQ(b.destBlendAlpha.val, 0);
    EXPECT_EQ(b.blendOp.val, 2);
    EXPECT_EQ(b.blendOpAlpha.val, 4);
    EXPECT_EQ(b.colorMask.val, 0);
    EXPECT_EQ(b.zTest.val, 0);
    EXPECT_EQ(b.cull.val, 0);
    EXPECT_EQ(b.alphaToMask.val, 1);
    const ParserShaderState& c = NormalPass(0, 2).State();
    EXPECT_EQ(c.srcBlend.val, 1);
    EXPECT_EQ(c.destBlend.val, 0);
    EXPECT_EQ(c.colorMask.val, 0);
    EXPECT_STREQ(c.zTest.name.GetName(), "_ZTestMode");
    EXPECT_EQ(c.lighting, 1);
    EXPECT_EQ(c.alphaTest, 4);
    EXPECT_FLOAT_EQ(c.alphaTestRef.val, 0.25f);
    // Untouched values keep the root state's.
    EXPECT_EQ(c.zWrite.val, 1);
    EXPECT_FLOAT_EQ(c.fixedColor.w.val, 1.1f);
    // The root state is not made of numbers alone: fogStart begins as a property reference, which
    // matters when a pass sets a literal over it.
    EXPECT_STREQ(c.fogStart.name.GetName(), "kovex_FogStart");
    // Here -1 means that nothing was set; the corpus passes that do set these two expect 1 for
    // fogMode and 12 for gpuProgramID.
    EXPECT_EQ(c.fogMode, -1);
    EXPECT_EQ(c.gpuProgramID, -1);
}

TEST_F(PrismelParserTest, FixedFunctionBlocksAndCombiners)
{
    ASSERT_NE(ParseCorpus("fixed_function.shader"), nullptr) << Messages();
    const ParserPass& pass = NormalPass(0, 0);
    EXPECT_STREQ(pass.State().matDiffuse.name.GetName(), "_Color");
    EXPECT_FLOAT_EQ(pass.State().matAmbient.x.val, 0.2f);
    EXPECT_FLOAT_EQ(pass.State().matSpecular.w.val, 1);
    EXPECT_FLOAT_EQ(pass.State().shininess.val, 0.7f);
    EXPECT_EQ(pass.State().colorMaterial, 2);
    EXPECT_EQ(pass.State().separateSpecular, 1);
    EXPECT_EQ(pass.State().fogMode, 1);
    EXPECT_FLOAT_EQ(pass.State().fogStart.val, 10);
    // Storing the literal 10 must also end the reference to kovex_FogStart that the root state
    // holds, or the number would be ignored in favour of the property.
    EXPECT_FALSE(pass.State().fogStart.IsProperty());
    EXPECT_FLOAT_EQ(pass.State().fogEnd.val, 100);
    EXPECT_FLOAT_EQ(pass.State().fogDensity.val, 0.1f);
    ASSERT_EQ(pass.TextureStages().size(), 4u);
    // Combiners are compared as whole 32-bit words, colour and alpha separately, so a change in
    // any part of the encoding fails here.
    EXPECT_EQ(pass.TextureStages()[0].colorCombiner, 0x01010103u);
    EXPECT_EQ(pass.TextureStages()[0].alphaCombiner, 0x01050004u);
    EXPECT_EQ(pass.TextureStages()[1].colorCombiner, 0x02008201u);
    EXPECT_EQ(pass.TextureStages()[1].constantColorSet, 1);
    EXPECT_EQ(pass.TextureStages()[2].colorCombiner, 0x04090200u);
    EXPECT_EQ(pass.TextureStages()[3].colorCombiner, 0x0100A102u);
    EXPECT_EQ(pass.TextureStages()[3].lightmapMatrix, 1);
    EXPECT_STREQ(pass.TextureStages()[3].texture.GetName(), "_MainTex");

    ASSERT_NE(ParseCorpus("texture_combiners.shader"), nullptr) << Messages();
    // The parse above freed the first shader, so pass is dangling from here on and the stages are
    // read through a new reference.
    const ParserPass& combiners = NormalPass(0, 0);
    ASSERT_EQ(combiners.TextureStages().size(), 5u);
    EXPECT_EQ(combiners.TextureStages()[0].colorCombiner, 0x01010000u);
    EXPECT_EQ(combiners.TextureStages()[1].colorCombiner, 0x01010200u);
    EXPECT_EQ(combiners.TextureStages()[1].alphaCombiner, 0x01040004u);
    EXPECT_EQ(combiners.TextureStages()[2].colorCombiner, 0x01000401u);
    EXPECT_EQ(combiners.TextureStages()[3].colorCombiner, 0x02010107u);
    EXPECT_EQ(combiners.TextureStages()[4].colorCombiner, 0x01010000u);
}

TEST_F(PrismelParserTest, StencilBlock)
{
    ASSERT_NE(ParseCorpus("stencil_mask.shader"), nullptr) << Messages();
    const ParserShaderState& s = NormalPass(0, 0).State();
    EXPECT_EQ(s.stencilRef.val, 2);
    EXPECT_STREQ(s.stencilWriteMask.name.GetName(), "_StencilWrite");
    // The plain, front and back groups are separate fields with their own values: comp is 8, 3 and
    // 6 in turn. A value written to the wrong group therefore shows up.
    EXPECT_EQ(s.stencil.comp.val, 8);
    EXPECT_EQ(s.stencil.pass.val, 2);
    EXPECT_EQ(s.stencil.zFail.val, 1);
    EXPECT_EQ(s.stencilFront.comp.val, 3);
    EXPECT_EQ(s.stencilFront.pass.val, 6);
    EXPECT_EQ(s.stencilBack.comp.val, 6);
    EXPECT_EQ(s.stencilBack.zFail.val, 4);
    EXPECT_EQ(s.stencilBack.pass.val, 0);
}

TEST_F(PrismelParserTest, CategoriesTagsFallbackAndDependencies)
{
    ASSERT_NE(ParseCorpus("categories.shader"), nullptr) << Messages();
    ASSERT_EQ(shader->subShaders.size(), 2u);
    const ParserSubShader& inner = *shader->subShaders[0];
    EXPECT_EQ(inner.lod, 200);
    // Tag names and tag values are both held as ids, so a value is compared with the id of its
    // text and not with a string.
    EXPECT_EQ(inner.tags.at(kShaderTagQueue), GetShaderTagID("transparent"));
    EXPECT_EQ(inner.tags.at(GetShaderTagID("previewtype")), GetShaderTagID("Plane"));
    EXPECT_EQ(inner.tags.at(kShaderTagIgnoreProjector), kShaderTagTrue);
    const ParserShaderState& state = NormalPass(0, 0).State();
    EXPECT_EQ(state.zWrite.val, 0);
    EXPECT_EQ(state.srcBlend.val, 5);
    EXPECT_EQ(state.destBlend.val, 1);
    EXPECT_EQ(state.cull.val, 0);
    EXPECT_EQ(shader->subShaders[1]->lod, 100);
    // Depth writing is 0 in the first subshader's pass and 1 here, which shows that state set for
    // one subshader does not carry over to the next.
    EXPECT_EQ(NormalPass(1, 0).State().zWrite.val, 1);
    EXPECT_EQ(shader->fallback, "Test/Unlit Color");
    EXPECT_EQ(shader->customEditor, "TestShaderGUI");
    ASSERT_EQ(shader->dependencies.size(), 1u);
    EXPECT_EQ(shader->dependencies[0].name, "BaseMapShader");
    EXPECT_EQ(shader->dependencies[0].shaderName, "Test/Unlit Color");

    ASSERT_NE(ParseCorpus("unlit_color.shader"), nullptr);
    // This parse replaced the shader, so inner and state above are no longer valid. Switching the
    // fallback off is a flag of its own, apart from the fallback name checked earlier.
    EXPECT_EQ(shader->fallbackOff, 1);
    EXPECT_EQ(shader->name, "Test/Unlit Color");
    EXPECT_EQ(NormalPass(0, 0).State().name, "BASE");
    EXPECT_STREQ(NormalPass(0, 0).State().fixedColor.name.GetName(), "_Color");
}

TEST_F(PrismelParserTest, GrabUseAndBoundPasses)
{
    ASSERT_NE(ParseCorpus("passes_kinds.shader"), nullptr) << Messages();
    const auto& passes = shader->subShaders[0]->passes;
    ASSERT_EQ(passes.size(), 4u);
    const auto* grab = static_cast<const ParserGrabPass*>(passes[1]);
    // Asserted, not expected, so that the grab fields below are never read from a pass of another
    // kind.
    ASSERT_EQ(grab->GetKind(), kParserPassGrab);
    EXPECT_EQ(grab->name, "GRABBED");
    EXPECT_EQ(grab->textureName, "_GrabTexture");
    EXPECT_EQ(grab->tags.at(kShaderTagLightMode), GetShaderTagID("Always"));
    ASSERT_EQ(passes[2]->GetKind(), kParserPassUse);
    // Parsing keeps the reference as text: a shader name followed by a pass name. It matches the
    // shader "Test/Unlit Color" and its pass "BASE" in unlit_color.shader, which is not loaded
    // here.
    EXPECT_EQ(static_cast<const ParserUsePass*>(passes[2])->reference, "Test/Unlit Color/BASE");
    const ParserShaderState& state = NormalPass(0, 3).State();
    EXPECT_EQ(state.name, "FORWARD");
    EXPECT_EQ(state.gpuProgramID, 12);
    EXPECT_EQ(state.channels.channels[0], 0);
    EXPECT_EQ(state.channels.channels[2], 1);
    EXPECT_EQ(state.channels.channels[4], 3);
    EXPECT_EQ(state.channels.channels[12], 7);
    EXPECT_EQ(state.channels.channels[1], 2);
    // The map has one bit for each index of channels that was bound, here 0, 1, 2, 4 and 12, which
    // gives 0x1017. The bits follow the index and not the stored value: the 7 held at index 12
    // sets bit 12, not bit 7.
    EXPECT_EQ(state.channels.targetMap, (1u << 0) | (1u << 1) | (1u << 2) | (1u << 4) | (1u << 12));
}

TEST_F(PrismelParserTest, ProgramBlocksKeepTheMatchingPlatforms)
{
    ASSERT_NE(ParseCorpus("programs_gles.shader"), nullptr) << Messages();
    const ParserPass& pass = NormalPass(0, 0);
    ASSERT_NE(pass.Program(kGpuProgramVertex), nullptr);
    ASSERT_NE(pass.Program(kGpuProgramFragment), nullptr);
    // A stage with no Program block in the text gives null, not an empty program.
    EXPECT_EQ(pass.Program(kGpuProgramGeometry), nullptr);
    // "gles " and the block without a platform; "gles3 " and "metal " are not this device's.
    const auto& vertex = pass.Program(kGpuProgramVertex)->subPrograms;
    ASSERT_EQ(vertex.size(), 2u);
    const ParserSubProgram& gles = *vertex[0];
    EXPECT_TRUE(gles.keywords.IsEnabled(1));
    EXPECT_TRUE(gles.keywords.IsEnabled(5));
    EXPECT_TRUE(gles.keywords.IsEnabled(ShaderKeywordMap::Create("TEST_CUSTOM_KEYWORD")));
    // The count rules out extras: the three keywords checked above are all that is enabled.
    EXPECT_EQ(gles.keywords.Count(), 3);
    EXPECT_EQ(gles.channels.channels[0], 0);
    EXPECT_EQ(gles.channels.channels[4], 3);
    ASSERT_EQ(gles.matrixParams.size(), 1u);
    EXPECT_EQ(gles.matrixParams[0].rows, 4);
    ASSERT_EQ(gles.vectorParams.size(), 3u);
    EXPECT_EQ(gles.vectorParams[0].dimension, 4);
    EXPECT_EQ(gles.vectorParams[1].dimension, 1);
    EXPECT_EQ(gles.vectorParams[2].type, 1);
    EXPECT_EQ(gles.vectorParams[2].dimension, 2);
    const std::string source(gles.source.begin(), gles.source.end());
    // Searching backwards from position 0 can match at the very start only, so this is a "starts
    // with" test.
    EXPECT_EQ(source.rfind("#ifdef VERTEX\n", 0), 0u);
    EXPECT_EQ(vertex[1]->gpuProgramIndex, 7);

    // On the Metal renderer every block is kept.
    ASSERT_NE(Parse(ReadShaderCorpus("programs_gles.shader"), kGfxRendererMetal), nullptr);
    // The shader was replaced again, so pass, vertex and gles must not be used below this point.
    const auto& all = NormalPass(0, 0).Program(kGpuProgramVertex)->subPrograms;
    ASSERT_EQ(all.size(), 4u);
    const ParserSubProgram& metal = *all[2];
    ASSERT_EQ(metal.constantBuffers.size(), 1u);
    EXPECT_EQ(metal.constantBuffers[0].size, 96);
    EXPECT_EQ(metal.constantBuffers[0].matrixParams.size(), 1u);
    EXPECT_EQ(metal.constantBuffers[0].vectorParams[0].dimension, 3);
    // Vectors declared inside a constant buffer belong to that buffer and are not listed a second
    // time among the loose ones.
    EXPECT_TRUE(metal.vectorParams.empty());
    ASSERT_EQ(metal.textureParams.size(), 2u);
    // The sampler index is kept apart from the texture index, so two textures can share a sampler:
    // both entries here use sampler 1.
    EXPECT_EQ(metal.textureParams[0].samplerIndex, 1);
    EXPECT_EQ(metal.textureParams[1].index, 1);
    EXPECT_EQ(metal.textureParams[1].samplerIndex, 1);
    EXPECT_EQ(metal.constantBufferBindings[0].name, "$Globals");
    EXPECT_EQ(metal.bufferParams[0].name, "_Particles");
}

// The device's name is looked for inside the block's platform names. "gles " is found in "gles
// d3d9 " but not in "gles", which lacks the space, and the same space keeps "gles " from matching
// "gles3 ". The Metal renderer keeps a block whatever its name, as the "gles" case shows.
TEST_F(PrismelParserTest, PlatformFilterSearchesNamesWithTheirSpace)
{
    struct Case
    {
        int platform;
        const char* name;
        bool skipped;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLES20, "gles ", false},
        {kGfxRendererOpenGLES20, "gles d3d9 ", false},
        {kGfxRendererOpenGLES20, "gles", true},
        {kGfxRendererOpenGLES20, "metal ", true},
        {kGfxRendererMetal, "gles", false},
        {1, "d3d9 ", false},
        {1, "d3d11 ", true},
        {0, "opengl gles ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSubProgramPlatformSkipped(c.platform, c.name), c.skipped) << c.platform << " " << c.name;
    // A null name stands for a block that gives no platform, and such a block is kept.
    EXPECT_FALSE(IsSubProgramPlatformSkipped(kGfxRendererOpenGLES20, nullptr));
}

TEST_F(PrismelParserTest, ErrorsCarryTheirLineNumbers)
{
    // With parses false the whole text is refused; with parses true the problem is logged and a
    // shader still comes back.
    struct Case
    {
        const char* text;
        bool parses;
        const char* message;
        int line;
    };
    const Case cases[] = {
        {"Shader \"a\" {\nSubShader {\n Pass {\n  ZWrite Maybe\n }\n}\n}", false, "Parse error: syntax error", 4},
        {"Shader \"a\" {\nSubShader { }\n}", false, "Parse error: syntax error", 2},
        {"Shader \"a\" { SubShader { Pass { SetTexture [_T] Lighting On } } }", false, "Parse error: syntax error", 1},
        {"Shader \"a\" { SubShader { Pass { } Tags { } } }", false, "Parse error: syntax error", 1},
        {"Shader \"a\" { } trailing", false, "Parse error: syntax error", 1},
        {"Shader \"a\" {\n#line 100\nSubShader {\n Pass {\n  #warning look\n }\n}\n}", true, "look", 102},
        {"Shader \"a\" {\n#line 100\nSubShader {\n Pass {\n  ZTest Sometimes\n }\n}\n}", false,
         "Parse error: syntax error", 102},
        {"Shader \"a\" {\n/* open", false, "Parse error: Block comment not closed (EOF in comment)", 2},
        {"\xEF\xBB\xBF", false, "Parse error: syntax error", 1},
        {"Shader \"a\" {\nProperties {\n_T (\"t\", 2D) = \"white\"\n_C (\"c\", Color) = (1,1,1,1)\n}\n}", false,
         "Parse error: syntax error", 4},
        {"Shader \"a\" { SubShader { Pass {\nProgram \"xp\" { }\n} } }", true, "Shader program had errors", 2},
        {"Shader \"a\" { SubShader { Pass {\nProgram \"vp\" { }\nProgram \"vp\" { SubProgram { } }\n} } }", true,
         "Shader program of type 'vp' already exists", 3},
        {"Shader \"a\" { SubShader { Pass { BindChannels {\nBind \"normal\", color } } } }", true,
         "Invalid channel binding (1 to 1)", 0},
        {"Shader \"a\" { SubShader { Pass { SetTexture [_T] {\n combine texture dot3 previous } } } }", true,
         "Support for SetTexture combiner dot3 has been removed", 2},
        {"Shader \"a\" { SubShader { Pass { SetTexture [_T] { Matrix [_M] } } } }", true,
         "Fixed function texture matrix '_M' used; they don't do anything now", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parse(c.text) != nullptr, c.parses) << Messages();
        bool found = false;
        // Text and line must match in the same entry. Further messages are allowed, so a case does
        // not break when one mistake logs more than one.
        for (const ShaderErrorEntry& entry : errors.GetEntries())
            found = found || (entry.message == c.message && entry.line == c.line);
        EXPECT_TRUE(found) << Messages();
    }
    // The duplicate program keeps the second block.
    ASSERT_NE(Parse("Shader \"a\" { SubShader { Pass { Program \"vp\" { } Program \"vp\" { SubProgram { } } } } }"),
              nullptr);
    // The first block is empty and the second holds one subprogram, so a count of 1 can come from
    // the second alone.
    EXPECT_EQ(NormalPass(0, 0).Program(kGpuProgramVertex)->subPrograms.size(), 1u);
}

TEST_F(PrismelParserTest, ByteOrderMarkAndEdgeStatements)
{
    ASSERT_NE(Parse("\xEF\xBB\xBFShader \"bom\" { SubShader { Pass { ZTest On AlphaTest On 0.5 } } }"), nullptr);
    EXPECT_EQ(shader->name, "bom");
    // On and Off are accepted where a comparison is expected: On gives 4 for both the depth and
    // the alpha test, and Off gives 0 for the depth test below.
    EXPECT_EQ(NormalPass(0, 0).State().zTest.val, 4);
    EXPECT_EQ(NormalPass(0, 0).State().alphaTest, 4);
    ASSERT_NE(Parse("Shader \"w\" { SubShader { Pass { ColorMask Off ZTest Off } } }"), nullptr);
    EXPECT_EQ(NormalPass(0, 0).State().colorMask.val, 0);
    EXPECT_EQ(NormalPass(0, 0).State().zTest.val, 0);
    // A Program outside any pass is dropped by the next pass start.
    ASSERT_NE(Parse("Shader \"p\" { SubShader { Program \"vp\" { SubProgram { } } Pass { } } }"), nullptr);
    EXPECT_EQ(NormalPass(0, 0).Program(kGpuProgramVertex), nullptr);
    // Two of the three bytes of the mark do not make one, and nothing else is there to parse, so
    // the text is refused.
    EXPECT_EQ(Parse("\xEF\xBB"), nullptr);
}

// The long text never closes its braces, yet the message is about memory and not syntax: the depth
// limit must stop the parser before it gets to the end. The second text, 100 levels deep and
// properly closed, shows that the limit leaves room for ordinary nesting.
TEST_F(PrismelParserTest, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    std::string text = "Shader \"deep\" {";
    for (int i = 0; i < 100000; ++i)
        text += "Category{";
    EXPECT_EQ(Parse(text), nullptr);
    EXPECT_NE(Messages().find("Parse error: memory exhausted"), std::string::npos) << Messages();

    std::string fine = "Shader \"ok\" {";
    for (int i = 0; i < 100; ++i)
        fine += "Category{";
    fine += "SubShader{Pass{}}";
    for (int i = 0; i < 100; ++i)
        fine += "}";
    fine += "}";
    EXPECT_NE(Parse(fine), nullptr) << Messages();
}

TEST_F(PrismelParserTest, InheritedStateCopiesAreBoundedByTheText)
{
    // Many tags inherited by many passes would copy tags times passes entries.
    std::string text = "Shader \"t\" { Category { Tags {";
    // The tag names are all different, from k0 to k3999, so none replaces another and each adds an
    // entry to what a pass inherits.
    for (int i = 0; i < 4000; ++i)
        text += " \"k" + std::to_string(i) + "\"=\"v\"";
    text += " } SubShader {";
    // Both texts share the same prefix and number of passes, so the body of the pass is the sole
    // difference between refusal and success.
    std::string own = text, empty = text;
    for (int i = 0; i < 20000; ++i)
    {
        // Setting a state gives the pass its own copy with all 4000 tags. Over 20000 passes that
        // would be 80 million entries from a text of well under a megabyte.
        own += " Pass{ZWrite Off}";
        empty += " Pass{}";
    }
    own += " } } }";
    empty += " } } }";
    EXPECT_EQ(Parse(own), nullptr);
    EXPECT_NE(Messages().find("Parse error: memory exhausted"), std::string::npos);
    // Passes that set nothing share one copy, so those parse.
    ASSERT_NE(Parse(empty), nullptr) << Messages();
    EXPECT_EQ(shader->subShaders[0]->inheritedStates.size(), 1u);
    // The last pass still sees all the tags through the shared copy, so sharing loses nothing.
    EXPECT_EQ(NormalPass(0, 19999).State().tags.size(), 4000u);
}

TEST_F(PrismelParserTest, EmptyPassesShareTheStateTheyInherit)
{
    ASSERT_NE(Parse("Shader \"s\" { SubShader { ZWrite Off Pass { } Pass { } ZTest Less Pass { } "
                    "Pass { Cull Off } Pass { } } }"),
              nullptr)
        << Messages();
    const ParserSubShader& subShader = *shader->subShaders[0];
    ASSERT_EQ(subShader.passes.size(), 5u);
    // The first two share; a state command between passes starts a new copy.
    EXPECT_EQ(&NormalPass(0, 0).State(), &NormalPass(0, 1).State());
    // ZTest Less comes after the first two passes, so it must go into a fresh copy; changing the
    // shared one would alter passes that were already read.
    EXPECT_NE(&NormalPass(0, 2).State(), &NormalPass(0, 1).State());
    // The pass with Cull Off in between took its own copy and left the inherited state as it was,
    // so the last pass can share with the third.
    EXPECT_EQ(&NormalPass(0, 4).State(), &NormalPass(0, 2).State());
    // Just two copies are listed: one before ZTest Less and one after it. The state of the pass
    // that sets Cull is not among them.
    EXPECT_EQ(subShader.inheritedStates.size(), 2u);
    EXPECT_EQ(NormalPass(0, 1).State().zWrite.val, 0);
    EXPECT_EQ(NormalPass(0, 2).State().zTest.val, NormalPass(0, 3).State().zTest.val);
    EXPECT_NE(NormalPass(0, 2).State().zTest.val, NormalPass(0, 1).State().zTest.val);
    // A pass of its own keeps what it inherited and what it set.
    EXPECT_EQ(NormalPass(0, 3).State().cull.val, 0);
    EXPECT_EQ(NormalPass(0, 3).State().zWrite.val, 0);
    // Cull Off was set inside the fourth pass, so it must not reach the pass after it.
    EXPECT_NE(NormalPass(0, 4).State().cull.val, 0);
}

TEST_F(PrismelParserTest, EmptyPassesCostASmallMultipleOfTheirText)
{
    std::string text = "Shader \"m\" { SubShader {";
    // Each " Pass { }" is 9 characters, so 1 MiB of text holds about 116,500 passes, which is why
    // the count at the end must be above 100000.
    while (text.size() < (1u << 20))
        text += " Pass { }";
    text += " } }";
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(MemLabel::Shader);
    ASSERT_NE(allocator, nullptr);
    // No shader has been parsed yet in this test, so Parse frees none between the two readings.
    // Freeing one would make the unsigned difference too small or wrap it round.
    const size_t before = allocator->GetAllocatedMemorySize();
    ASSERT_NE(Parse(text), nullptr) << Messages();
    const size_t used = allocator->GetAllocatedMemorySize() - before;
    // The limit works out at about 90 bytes for each pass, which leaves no room for a full state
    // copy in every one.
    EXPECT_LT(used, 10 * text.size()) << used << " bytes for " << text.size();
    EXPECT_GT(shader->subShaders[0]->passes.size(), 100000u);
}
}
