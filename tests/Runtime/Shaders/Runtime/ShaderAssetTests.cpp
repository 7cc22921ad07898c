/*
 * Builds small shaders from text, sometimes paired with hand-made compiled program records, and
 * checks how the runtime parses, selects, draws, serializes and drops them. A typical test passes
 * text to Make, reads the RuntimeShader behind the Shader it gets back, and compares it, the calls
 * recorded by the test device or the captured log and console with literal expectations. Some
 * state outlives a single shader: the global maximum LOD, the graphics caps, the scheduled
 * removals, the scripted pass cache and the default runtime shader. Tests that touch these
 * therefore depend on the order of their calls. Shaders named by a fallback or UsePass are
 * registered before the shader that refers to them is made.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Shaders/Runtime/BuildRuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptedPassCache.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/Runtime/Shaders/Runtime/ShaderRuntimeTestSupport.h"

namespace
{
// Makes one compiled record whose code is just a recognisable word, so that a later SetShaders
// call shows which record was bound. Each record also declares _Color in its first parameter
// block, the one property the compiled text below lists.
SubProgramRecordBuilder GlslRecord(const char* code, std::vector<const char*> keywords = {})
{
    SubProgramRecordBuilder record;
    record.programType = 4;
    record.Code(code);
    for (const char* keyword : keywords)
        record.keywords.push_back(EngineString(keyword));
    record.blocks[0].parameters.push_back({EngineString("_Color"), 0, 1, 4, 0, 0});
    return record;
}

// The GpuProgramIndex numbers are positions in the record list made by CompiledPrograms, so the
// two must change together. The sub-shaders differ in LOD, 300 against 100, and only the second
// has a queue tag and a FANCY_ON vertex variant; several tests rely on exactly these differences.
const char* const kCompiledText = R"(Shader "Test/Compiled" {
Properties { _Color ("Color", Color) = (1, 0, 0, 1) }
SubShader {
 LOD 300
 Pass { Name "HIGH"
  Program "vp" { SubProgram { GpuProgramIndex 0 } }
  Program "fp" { SubProgram { GpuProgramIndex 1 } } }
}
SubShader {
 LOD 100
 Tags { "Queue" = "Transparent+1" }
 Pass { Name "LOW"
  Program "vp" { SubProgram { Keywords { "FANCY_ON" } GpuProgramIndex 2 } SubProgram { GpuProgramIndex 0 } }
  Program "fp" { SubProgram { GpuProgramIndex 1 } } }
}
Fallback Off
})";

// The order of the Add calls sets the index: 0 is the plain vertex program, 1 the fragment
// program, 2 the FANCY_ON vertex program. Inserting a record anywhere but at the end would shift
// what the text above refers to.
ShaderAssetBuilder CompiledPrograms()
{
    ShaderAssetBuilder builder;
    builder.Add(GlslRecord("VS_PLAIN")).Add(GlslRecord("FS_PLAIN")).Add(GlslRecord("VS_FANCY", {"FANCY_ON"}));
    return builder;
}

// Swaps the last closing brace for a Fallback line and a new brace, which puts the line inside the
// outer Shader block. The text must contain a brace, since replace throws when rfind finds none.
// The text is taken by value, so the caller's string stays as it was.
std::string WithFallback(std::string text, const char* fallback)
{
    text.replace(text.rfind('}'), 1, std::string("Fallback \"") + fallback + "\"\n}");
    return text;
}

}

// Adds nothing of its own; it gives these tests their own suite name while Make, Register, device
// and errorShader come from the base fixture.
class ShaderAssetTest : public ShaderRuntimeTest
{
};

TEST_F(ShaderAssetTest, CompiledProgramsLoadByIndexAndTheLevelOfDetailPicksTheSubShader)
{
    const ShaderAssetBuilder programs = CompiledPrograms();
    Shader* shader = Make(kCompiledText, &programs);
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_STREQ(shader->GetName(), "Test/Compiled");
    Prismel::RuntimeShader& runtime = *shader->GetRuntimeShader();
    ASSERT_EQ(runtime.GetSubShaderCount(), 2);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
    // The first sub-shader has no Queue tag, so it gets the same number as the name Geometry.
    EXPECT_EQ(runtime.queue, 2000);
    // The first variant of each program is created at once, from its record.
    EXPECT_EQ(device.CallsNamed("CreateGpuProgram").size(), 4u);
    EXPECT_TRUE(shader->GetDecodedBlob().empty()) << "the decoded block is consumed by the parse";

    // The limit is written straight into the field, so PostLoadRuntimeShader is called to choose
    // the sub-shader again. With 200 the LOD 300 sub-shader is ruled out and the LOD 100 one is
    // taken; its tag Transparent+1 then gives 3000 + 1 = 3001.
    runtime.maximumLOD = 200;
    shader->PostLoadRuntimeShader();
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);
    EXPECT_EQ(runtime.queue, 3001);

    // A limit of -1 takes the shader's own restriction away, so the global level alone decides
    // below. Setting the global level is enough for the choice to change, with no further call on
    // the shader.
    runtime.maximumLOD = -1;
    Shader::SetGlobalMaximumLOD(50);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0) << "nothing eligible: the first";
    // The comparison includes the limit itself: a level of 100 admits the LOD 100 sub-shader,
    // while 50 admits neither.
    Shader::SetGlobalMaximumLOD(100);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);
}

// The level of detail starts unlimited once the shader system starts; a
// level set before the first shader is made is the one that shader meets.
TEST_F(ShaderAssetTest, ALevelOfDetailSetBeforeTheFirstShaderIsKept)
{
    const ShaderAssetBuilder programs = CompiledPrograms();
    // The class is stopped before the level is set, so that the next Make is what starts it again.
    // The level of 200 must survive that start instead of being replaced by the unlimited default.
    Shader::CleanupClass();
    Shader::SetGlobalMaximumLOD(200);
    Shader* shader = Make(kCompiledText, &programs);
    EXPECT_EQ(Shader::GetGlobalMaximumLOD(), 200);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);

    // Setting the level it already has keeps it too.
    Shader::CleanupClass();
    // The level is already 200 here, so this call changes no value, yet it must still count as a
    // level that was set. If only a changed value were remembered, the restart would go back to
    // unlimited.
    Shader::SetGlobalMaximumLOD(200);
    shader = Make(kCompiledText, &programs);
    EXPECT_EQ(Shader::GetGlobalMaximumLOD(), 200);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);

    // With nothing set after the shader system stopped, it starts unlimited.
    Shader::CleanupClass();
    shader = Make(kCompiledText, &programs);
    // Unlimited is the largest signed 32-bit value, so the LOD 300 sub-shader is eligible again
    // and index 0 is chosen.
    EXPECT_EQ(Shader::GetGlobalMaximumLOD(), 0x7FFFFFFF);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
}

TEST_F(ShaderAssetTest, TheBestVariantIsDrawnAndABrokenOneIsRetiredToTheErrorShader)
{
    ShaderAssetBuilder programs = CompiledPrograms();
    // Index 0 is the plain vertex variant that both sub-shaders use, so one replacement breaks
    // both. The builder holds records in written form, hence the call to Write.
    programs.records[0] = GlslRecord("VS_PLAIN_BROKEN").Write();
    Shader* shader = Make(kCompiledText, &programs);
    // A broken variant does not make the shader unsupported when it is loaded; that only follows
    // from the draw and the trim further down.
    ASSERT_TRUE(shader->IsSupported());
    // Selects the LOD 100 sub-shader, the only one that offers a FANCY_ON variant beside the plain
    // one. The pass is fetched after this, because GetActiveSubShader depends on the level.
    Shader::SetGlobalMaximumLOD(100);
    Prismel::Pass& pass = *shader->GetRuntimeShader()->GetActiveSubShader().GetPass(0);
    ShaderPassContext context;

    context.keywords.Enable(ShaderKeywordMap::Create("FANCY_ON"));
    // The recorded calls are cleared before each draw, so the single SetShaders counted afterwards
    // belongs to that draw and not to loading.
    device.ClearCalls();
    pass.ApplyPass(0, &shader->GetRuntimeShader()->GetDefaultProperties(), context, shader, 0);
    ASSERT_EQ(device.CallsNamed("SetShaders").size(), 1u);
    EXPECT_EQ(device.CallsNamed("SetShaders")[0], "SetShaders vs=VS_FANCY fs=FS_PLAIN");

    // Without the keyword only the broken plain variant fits: it is retired
    // and this draw uses the error shader's programs.
    context.keywords.Reset();
    device.ClearCalls();
    pass.ApplyPass(0, &shader->GetRuntimeShader()->GetDefaultProperties(), context, shader, 0);
    ASSERT_EQ(device.CallsNamed("SetShaders").size(), 1u);
    EXPECT_EQ(device.CallsNamed("SetShaders")[0], "SetShaders vs=ERROR_VS fs=ERROR_FS");
    // Two vertex variants were loaded and the plain one was removed by the draw, which leaves only
    // the FANCY_ON variant.
    EXPECT_EQ(pass.state.programs[Prismel::kGpuProgramVertex]->GetSubProgramCount(), 1);
    // The broken set ({}) is retired from every stage of the pass, which
    // leaves the fragment stage without variants: the shader is trimmed at
    // the next safe point and, with no sub-shader left, falls back.
    EXPECT_TRUE(shader->IsSupported());
    // Retiring a variant only queues the trim. The shader is still supported before this call and
    // loses its support when the queue is processed, so the checks on either side cannot be
    // swapped.
    Shader::ProcessScheduled();
    EXPECT_FALSE(shader->IsSupported());
}

TEST_F(ShaderAssetTest, AShaderWhoseProgramsCannotRunPointsAtTheErrorShader)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* console;
    };
    const Case cases[] = {
        {"text that does not parse", "Shader \"Test/Bad\" { SubShader { Pass { ZTest Sideways } } }",
         "Unsupported: 'Test/Bad' - Setting to default shader."},
        {"a pass without fragment program",
         "Shader \"Test/NoFragment\" { SubShader { Pass { Program \"vp\" { SubProgram { \"VS\" } } } } }",
         "Pass '' has no fragment shader"},
    };
    for (const Case& c : cases)
    {
        // The capture is made anew for each case, before its shader, so a message printed for one
        // case cannot satisfy the next.
        ConsoleCapture console;
        Shader* shader = Make(c.text);
        EXPECT_FALSE(shader->IsSupported()) << c.what;
        // The pointers themselves are compared: an unsupported shader shares the one default
        // runtime shader and gets no copy of its own.
        EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetDefaultRuntimeShader()) << c.what;
        EXPECT_NE(console.Text().find(c.console), std::string::npos) << c.what << ": " << console.Text();
    }
    EXPECT_FALSE(Shader::GetErrorShader()->IsSupported()) << "the error shader is the default itself";
}

// A pass whose blend state needs what the device cannot blend is not
// supported, so the shader falls back; each blend feature has its flag in
// the capability record.
TEST_F(ShaderAssetTest, APassIsSupportedOnlyWhenTheDeviceOffersWhatItsBlendNeeds)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are global and are changed in place through the reference, so this copy is put back
    // at the end. The checks in the loop use EXPECT, which carries on after a failure; a failing
    // ASSERT would return early and leave the changed caps to later tests.
    const GraphicsCaps saved = caps;
    bool GraphicsCaps::*const flags[] = {
        &GraphicsCaps::hasBlendOwnColorFactors, &GraphicsCaps::hasSeparateAlphaBlend, &GraphicsCaps::hasBlendSubtract,
        &GraphicsCaps::hasBlendMinMax,          &GraphicsCaps::hasBlendLogicOps,      &GraphicsCaps::hasAdvancedBlend,
    };
    struct Case
    {
        const char* blend;
        bool GraphicsCaps::*needs; // null: needs nothing
    };
    // A factor needs hasBlendOwnColorFactors when a side is scaled by its own colour: SrcColor in
    // the source place or DstColor in the destination place. DstColor in the source place is the
    // usual crosswise use and needs no flag.
    const Case cases[] = {
        {"Blend SrcAlpha OneMinusSrcAlpha", nullptr},
        {"Blend SrcColor Zero", &GraphicsCaps::hasBlendOwnColorFactors},
        {"Blend OneMinusSrcColor Zero", &GraphicsCaps::hasBlendOwnColorFactors},
        {"Blend One DstColor", &GraphicsCaps::hasBlendOwnColorFactors},
        {"Blend One OneMinusDstColor", &GraphicsCaps::hasBlendOwnColorFactors},
        {"Blend DstColor Zero", nullptr},
        {"Blend SrcAlpha OneMinusSrcAlpha, One One", &GraphicsCaps::hasSeparateAlphaBlend},
        {"Blend One One\n  BlendOp Sub", &GraphicsCaps::hasBlendSubtract},
        {"Blend One One\n  BlendOp RevSub", &GraphicsCaps::hasBlendSubtract},
        {"Blend One One\n  BlendOp Min", &GraphicsCaps::hasBlendMinMax},
        {"Blend One One\n  BlendOp Max", &GraphicsCaps::hasBlendMinMax},
        {"Blend One One\n  BlendOp LogicalXor", &GraphicsCaps::hasBlendLogicOps},
        {"Blend One One\n  BlendOp LogicalOrInverted", &GraphicsCaps::hasBlendLogicOps},
        {"Blend One One\n  BlendOp Multiply", &GraphicsCaps::hasAdvancedBlend},
        {"Blend One One\n  BlendOp HSLLuminosity", &GraphicsCaps::hasAdvancedBlend},
    };
    int made = 0;
    // Each case runs twice, first with its flag off and then with it on, while the other five
    // flags stay on, so a refusal can only come from the flag under test. Where needs is null no
    // flag matches it, and all six are on in both rounds.
    for (const Case& c : cases)
        for (bool granted : {false, true})
        {
            // Everything but the one flag the case is about.
            for (bool GraphicsCaps::*flag : flags)
                caps.*flag = flag != c.needs || granted;
            // The counter gives each shader its own name: 15 cases in two rounds make Test/Blend0
            // to Test/Blend29.
            const std::string name = "Test/Blend" + std::to_string(made++);
            Shader* shader =
                Make(OnePassShader(name.c_str(), "VS", "FS", (std::string("  ") + c.blend + "\n").c_str()));
            EXPECT_EQ(shader->IsSupported(), c.needs == nullptr || granted) << c.blend << " granted " << granted;
        }
    caps = saved;
}

// A shader that cannot be used says so in two console prints, the second
// naming what its text declared before it failed, and keeps that name.
TEST_F(ShaderAssetTest, AnUnusableShaderPrintsTwoWarningLinesAndKeepsItsDeclaredName)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* name;
    };
    // The three cases fail at different depths. The first parses but has nothing to draw with, the
    // second fails after its name was read, and the third fails before any name, so its message
    // has empty quotes.
    const Case cases[] = {
        {"no sub-shader and no fall-back", "Shader \"Test/Empty\" { Fallback Off }", "Test/Empty"},
        {"a parse error after the name", "Shader \"Test/Broken\" { SubShader { Pass { ZTest Sideways } } }",
         "Test/Broken"},
        {"no shader header", "Nonsense", ""},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        ConsoleCapture console;
        Shader* shader = Make(c.text);
        EXPECT_FALSE(shader->IsSupported()) << c.what;
        EXPECT_STREQ(shader->GetName(), c.name) << c.what;
        // The prints are kept as separate strings here, because the test is about two successive
        // prints and not only about their joined text.
        const std::vector<std::string> prints = console.Texts();
        const auto header = std::find(prints.begin(), prints.end(), "WARNING: Shader ");
        // Both the header and a print after it must exist before header[1], the element following
        // the match, is read. ASSERT leaves the test here, where EXPECT would go on to read past
        // the end.
        ASSERT_TRUE(header != prints.end() && header + 1 != prints.end()) << c.what << ": " << console.Text();
        EXPECT_EQ(header[1], std::string("Unsupported: '") + c.name + "' - Setting to default shader.\n") << c.what;
    }
}

// What renderers ask a shader: whether batching is off for an LOD-fade
// value, which sub-shader carries a tag value, and which pass casts shadows.
TEST_F(ShaderAssetTest, BatchingTagValuesAndShadowCasterPassesAreAnsweredPerSubShader)
{
    // Gives the pass both a vertex and a fragment program, since a pass without a fragment program
    // would be trimmed and the pass and sub-shader indices checked below would shift.
    auto Pass = [](const char* lightMode)
    {
        return std::string(" Pass { Tags { \"LightMode\" = \"") + lightMode +
               "\" }\n  Program \"vp\" { SubProgram { \"VS\" } }\n  Program \"fp\" { SubProgram { \"FS\" } } }\n";
    };
    auto Batching = [&](const char* tags)
    { return std::string("Shader \"Test/Batching\" {\nSubShader {\n") + tags + Pass("Always") + "}\n}\n"; };
    struct Case
    {
        const char* tags;
        bool atZero, atHalf;
    };
    // LODFading is the only value that depends on the argument: batching stays on at fade 0 and is
    // disabled at 0.5. A missing tag gives the same answers as False.
    const Case cases[] = {
        {"Tags { \"DisableBatching\" = \"True\" }\n", true, true},
        {"Tags { \"DisableBatching\" = \"LODFading\" }\n", false, true},
        {"Tags { \"DisableBatching\" = \"False\" }\n", false, false},
        {"", false, false},
    };
    for (const Case& c : cases)
    {
        Shader* shader = Make(Batching(c.tags));
        EXPECT_EQ(shader->IsBatchingDisabled(0.0f), c.atZero) << c.tags;
        EXPECT_EQ(shader->IsBatchingDisabled(0.5f), c.atHalf) << c.tags;
    }

    // The first sub-shader has its caster at pass 1, the second has none, and the third has one
    // but forbids casting through its tag. The third shows that the tag wins over a caster that is
    // present.
    Shader* shader = Make("Shader \"Test/Casters\" {\n"
                          "SubShader { Tags { \"RenderType\" = \"Opaque\" }\n" +
                          Pass("Always") + Pass("shadowcaster") +
                          "}\n"
                          "SubShader { Tags { \"RenderType\" = \"Transparent\" }\n" +
                          Pass("Always") +
                          "}\n"
                          "SubShader { Tags { \"ForceNoShadowCasting\" = \"True\" }\n" +
                          Pass("ShadowCaster") + "}\n}\n");
    ASSERT_EQ(shader->GetRuntimeShader()->GetSubShaderCount(), 3);
    const int32_t renderType = GetShaderTagID("RenderType");
    EXPECT_EQ(shader->GetSubShaderWithTagValue(renderType, GetShaderTagID("Opaque")), 0);
    EXPECT_EQ(shader->GetSubShaderWithTagValue(renderType, GetShaderTagID("Transparent")), 1);
    EXPECT_EQ(shader->GetSubShaderWithTagValue(renderType, GetShaderTagID("TransparentCutout")), -1);
    // The index is an output, reset to -1 before each call so that a value left from an earlier
    // call cannot pass for a new one. It is written even when no pass is returned: the last call
    // gives null and index 0.
    int index = -1;
    Prismel::Pass* first = shader->GetShadowCasterPass(0, index);
    EXPECT_EQ(index, 1) << "its own caster, the light mode read whatever its case";
    EXPECT_EQ(first, shader->GetRuntimeShader()->GetSubShader(0).GetPass(1));
    index = -1;
    EXPECT_EQ(shader->GetShadowCasterPass(1, index), first) << "a sub-shader without one takes the first in any";
    EXPECT_EQ(index, 1);
    index = -1;
    EXPECT_EQ(shader->GetShadowCasterPass(2, index), nullptr) << "a sub-shader that casts no shadows";
    EXPECT_EQ(index, 0);
}

TEST_F(ShaderAssetTest, FallbacksAppendTheirSubShadersInChainOrder)
{
    // The chain is registered from its end: C has to be found by name when B is made, and B when A
    // is made. A then holds its own sub-shader first, followed by those of B and C.
    Register(Make(OnePassShader("Test/C", "VS_C", "FS_C")));
    Register(Make(WithFallback(OnePassShader("Test/B", "VS_B", "FS_B"), "Test/C")));
    Shader* shader = Make(WithFallback(OnePassShader("Test/A", "VS_A", "FS_A"), "Test/B"));
    Prismel::RuntimeShader& runtime = *shader->GetRuntimeShader();
    ASSERT_EQ(runtime.GetSubShaderCount(), 3);
    const char* expected[] = {"VS_A", "VS_B", "VS_C"};
    for (int i = 0; i < 3; ++i)
    {
        Prismel::Program* vertex = runtime.GetSubShader(i).GetPass(0)->state.programs[Prismel::kGpuProgramVertex];
        EXPECT_EQ(ShaderTestDevice::Text(vertex->GetSubProgram(0)->GetGpuProgram()), std::string(expected[i]));
    }
    // Only one dependency is listed, although the chain brought in sub-shaders from two other
    // shaders.
    ASSERT_EQ(shader->GetDependencies().size(), 1u);

    ConsoleCapture console;
    // A fallback name that cannot be found is reported, but it does not cost the shader its
    // support: its own sub-shader stays.
    Shader* alone = Make(WithFallback(OnePassShader("Test/D", "VS_D", "FS_D"), "Test/Nowhere"));
    EXPECT_EQ(alone->GetRuntimeShader()->GetSubShaderCount(), 1);
    EXPECT_NE(console.Text().find("Shader 'Test/D': fallback shader 'Test/Nowhere' not found"), std::string::npos);
}

TEST_F(ShaderAssetTest, UsePassTakesTheNamedPassesOfAnotherShader)
{
    Register(Make(OnePassShader("Test/Base", "VS_BASE", "FS_BASE", "  Name \"Base\"\n")));
    struct Case
    {
        const char* reference;
        int subShaders;
    };
    const std::string longName(300, 'x');
    const Case cases[] = {
        {"Test/Base/BASE", 1}, // pass names are stored upper-cased
        {"Test/Base/Base", 0}, // and compared exactly
        {"Test/Nowhere/BASE", 0},
        {"NoSlash", 0},
    };
    for (const Case& c : cases)
    {
        Shader* shader =
            Make(std::string("Shader \"Test/User\" { SubShader { UsePass \"") + c.reference + "\" } Fallback Off }");
        // An unsupported shader points at the default runtime shader, whose sub-shader count says
        // nothing about the reference. Such a shader is therefore counted as 0.
        const int count = shader->IsSupported() ? shader->GetRuntimeShader()->GetSubShaderCount() : 0;
        EXPECT_EQ(count, c.subShaders) << c.reference;
        if (c.subShaders == 1)
        {
            Prismel::Pass* pass = shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
            EXPECT_EQ(pass->GetRefCount(), 2) << "shared with the shader it came from";
        }
    }
    // A shader name longer than the UsePass name buffer is refused, not copied.
    Register(Make(OnePassShader(longName.c_str(), "VS_LONG", "FS_LONG", "  Name \"P\"\n")));
    // The reference is 302 characters long. The other shader is registered and its pass name is
    // already in upper case, so neither a missing shader nor the exact comparison explains the
    // refusal, only the length.
    Shader* shader = Make("Shader \"Test/LongUser\" { SubShader { UsePass \"" + longName + "/P\" } Fallback Off }");
    EXPECT_FALSE(shader->IsSupported());
}

TEST_F(ShaderAssetTest, StateBlocksClampTheirValuesAndFollowMaterialProperties)
{
    Shader* shader =
        Make(OnePassShader("Test/States", "VS", "FS", "  Blend [_Src] [_Dst]\n  ZTest [_Undeclared]\n  Cull Front\n"));
    Prismel::Pass& pass = *shader->GetRuntimeShader()->GetActiveSubShader().GetPass(0);
    ShaderPassContext context;
    ShaderPropertySheet sheet(MemLabel::Shader);
    FastPropertyName src, dst, undeclared;
    src.Init("_Src");
    dst.Init("_Dst");
    undeclared.Init("_Undeclared");
    struct Case
    {
        float src, dst, ztest;
        const char* blend;
        const char* depth;
    };
    // The second row lies outside each range: a source factor of 11.7 becomes 10, a destination
    // factor of -3 becomes 0 and a depth function of 9 becomes 8. The first row is in range and
    // passes through unchanged.
    const Case cases[] = {
        {5, 10, 4, "SetBlendState src=5 dst=10 mask=15 op=0", "SetDepthState write=1 func=4"},
        {11.7f, -3, 9, "SetBlendState src=10 dst=0 mask=15 op=0", "SetDepthState write=1 func=8"},
    };
    for (const Case& c : cases)
    {
        sheet.SetFloat(src, c.src, false);
        sheet.SetFloat(dst, c.dst, false);
        sheet.SetFloat(undeclared, c.ztest, false);
        device.ClearCalls();
        // A state naming an undeclared property recomputes its key on every draw.
        pass.ApplyPass(0, &sheet, context, shader, 0);
        EXPECT_EQ(device.CallsNamed("SetBlendState")[0], c.blend);
        EXPECT_EQ(device.CallsNamed("SetDepthState")[0], c.depth);
        EXPECT_EQ(device.CallsNamed("SetRasterState")[0], "SetRasterState cull=1");
    }
    EXPECT_TRUE(pass.state.usesUndeclaredProperties);
    // The two rows are two distinct value sets, so two blocks join the one made at build time.
    // Recomputing the key on each draw does not mean adding a block each time, only when the
    // values are new.
    EXPECT_EQ(pass.state.stateBlocks.size(), 3u) << "the build's block and one per distinct value set";
}

TEST_F(ShaderAssetTest, StencilFacesFollowTheCullMode)
{
    Shader* shader =
        Make(OnePassShader("Test/Stencil", "VS", "FS", "  Cull Off\n  Stencil { Ref 3 Comp Equal Pass Replace }\n"));
    Prismel::PassState& state = shader->GetRuntimeShader()->GetActiveSubShader().GetPass(0)->state;
    ASSERT_FALSE(state.stateBlocks.empty());
    // No draw has happened yet, so this is the block made when the shader was built. The check for
    // an empty list must stop the test before the element is taken.
    const GfxStencilState& stencil = state.stateBlocks[0].stencil->sourceState;
    EXPECT_TRUE(stencil.stencilEnable);
    EXPECT_EQ(stencil.stencilFuncFront, 3);
    EXPECT_EQ(stencil.stencilFuncBack, 3) << "cull off: both faces use the both-faces group";

    // The stencil text is the same as in the first shader, so any difference between the faces
    // comes from the cull mode alone.
    Shader* culled =
        Make(OnePassShader("Test/Stencil2", "VS", "FS", "  Cull Back\n  Stencil { Ref 3 Comp Equal Pass Replace }\n"));
    const GfxStencilState& back =
        culled->GetRuntimeShader()->GetActiveSubShader().GetPass(0)->state.stateBlocks[0].stencil->sourceState;
    EXPECT_EQ(back.stencilFuncFront, 3);
    EXPECT_EQ(back.stencilFuncBack, 8) << "cull back: the back face keeps the unset back group";
}

TEST(QueueNames, NamesWithOffsets)
{
    struct Case
    {
        const char* text;
        bool parses;
        int queue;
    };
    // A name is matched whatever its case and may be followed by a signed offset: geometry-1 gives
    // 2000 - 1 = 1999. Letters after the digits are ignored, but a sign without digits fails, and
    // so does a number with no name before it.
    const Case cases[] = {
        {"Geometry", true, 2000},       {"geometry-1", true, 1999}, {"Geometry+1abc", true, 2001},
        {"Transparent-10", true, 2990}, {"Overlay", true, 4000},    {"3000", false, 0},
        {"Geometry+", false, 0},        {"5000", false, 0},
    };
    for (const Case& c : cases)
    {
        int queue = 0;
        EXPECT_EQ(ParseQueueName(c.text, queue), c.parses) << c.text;
        // The output is compared only after a successful parse; what it holds after a refusal is
        // not part of this check.
        if (c.parses)
        {
            EXPECT_EQ(queue, c.queue) << c.text;
        }
    }
}

TEST_F(ShaderAssetTest, CompiledBlockLookupsStayInsideTheBlock)
{
    ShaderAssetBuilder programs = CompiledPrograms();
    // A shader made from empty text serves as a bare holder, so that the block can be set and read
    // without a parse consuming it.
    Shader* shader = Make("");
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(shader->GetSubProgramData(0, data, size)) << "an empty block finds nothing";

    shader->SetCompiledBlob(programs.Compressed(), programs.DecodedSize());
    // Three records give the indices 0 to 2, so 2 is the last that can be found and 3 is the first
    // past the end.
    EXPECT_TRUE(shader->GetSubProgramData(2, data, size));
    EXPECT_EQ(size, programs.records[2].size());
    EXPECT_FALSE(shader->GetSubProgramData(3, data, size));

    struct Case
    {
        const char* what;
        std::vector<uint32_t> words;
    };
    // The words are a record count, then an offset and a size for each record. A count of 1000
    // needs a table of about 8000 bytes in a block of 5. In the second row offset 400 lies outside
    // a block of 13 bytes, and in the third the offset is good but the size reaches far past the
    // end.
    const Case bad[] = {
        {"a count whose table runs past the block", {1000}},
        {"a record offset past the end", {1, 400, 4}},
        {"a record size past the end", {1, 12, 0xFFFFFFF0u}},
    };
    for (const Case& c : bad)
    {
        dynamic_array<uint8_t> decoded;
        const uint8_t* head = reinterpret_cast<const uint8_t*>(c.words.data());
        decoded.assign(head, head + c.words.size() * 4);
        // The extra byte makes the one-record blocks 13 bytes long, so offset 12 in the third case
        // points at a real byte and only the size is out of range.
        decoded.push_back(0);
        // The block is compressed again with its true decoded size, so decoding succeeds and the
        // lookup itself has to refuse the bad table.
        shader->SetCompiledBlob(ShaderAssetBuilder::Compress(decoded), static_cast<uint32_t>(decoded.size()));
        EXPECT_FALSE(shader->GetSubProgramData(0, data, size)) << c.what;
    }
}

TEST_F(ShaderAssetTest, ABlockThatDoesNotDecodeToItsSizeIsNotUsed)
{
    const ShaderAssetBuilder programs = CompiledPrograms();
    Shader* shader = Make("");
    LogCapture log;
    struct Case
    {
        const char* what;
        dynamic_array<uint8_t> compressed;
        uint32_t size;
    };
    // Half of the compressed data is kept while the full decoded size is still stated, so the
    // decoder runs out of input before reaching that size.
    dynamic_array<uint8_t> corrupt = programs.Compressed();
    corrupt.resize_uninitialized(corrupt.size() / 2);
    const Case cases[] = {
        {"cut short", corrupt, programs.DecodedSize()},
        {"a stated size larger than the data", programs.Compressed(), programs.DecodedSize() + 100},
    };
    for (const Case& c : cases)
    {
        shader->SetCompiledBlob(c.compressed, c.size);
        EXPECT_TRUE(shader->GetDecodedBlob().empty()) << c.what;
    }
    EXPECT_EQ(log.Count("compiled programs could not be decoded"), 2u);

    // A stated size no block of that length can decode to is refused before
    // anything is allocated for it.
    BaseAllocator* arrays = GetMemoryManager().GetAllocator(MemLabel::DynamicArray);
    // The peak is measured and not the current use, because a large buffer that was allocated and
    // freed again would show only in the peak.
    const size_t peakBefore = arrays->GetPeakAllocatedMemorySize();
    shader->SetCompiledBlob(programs.Compressed(), 0xF0000000u);
    EXPECT_TRUE(shader->GetDecodedBlob().empty());
    // The stated size is 3.75 GiB, so allocating it would push the peak well beyond the 1 GiB of
    // room allowed here, while small ordinary allocations pass.
    EXPECT_LT(arrays->GetPeakAllocatedMemorySize(), peakBefore + (size_t(1) << 30));
    EXPECT_EQ(log.Count("compiled programs could not be decoded"), 3u);
}

// A written shader is baked: its dependency list, rebuilt by its parse, is
// what a reader uses as it stands.
TEST_F(ShaderAssetTest, WritingAndReadingAShaderKeepsItsCompiledProgramsAndMarksItBaked)
{
    const ShaderAssetBuilder programs = CompiledPrograms();
    Shader* shader = Make(kCompiledText, &programs);
    // The flag is cleared first, so the copy can only be baked because of what the writing put in
    // the stream, not because the source object already was.
    shader->SetBaked(false);
    const dynamic_array<uint8_t> bytes = WriteObjectStream(*shader);
    EXPECT_FALSE(shader->IsBaked()) << "writing leaves the object as it was";

    Shader* copy = Make("");
    ReadObjectStream(*copy, bytes);
    EXPECT_EQ(copy->GetScript(), shader->GetScript());
    EXPECT_TRUE(copy->IsBaked());
    // The decoded block is still present because reading alone does not parse. It has to be
    // checked before SetScript, whose parse consumes it.
    ASSERT_EQ(copy->GetDecodedBlob().size(), programs.DecodedSize());
    copy->SetScript(copy->GetScript().c_str());
    EXPECT_TRUE(copy->IsSupported());
    // This second write comes after the parse has used up the decoded block, so equal bytes show
    // that the compiled programs can still be written in full afterwards.
    EXPECT_TRUE(SameBytes(WriteObjectStream(*copy), bytes)) << "a second write is identical";
}

// A script's pass lives in its shader's runtime objects: each way the
// shader destroys them empties the cache when it holds that shader's pass,
// and leaves another shader's pass alone.
TEST_F(ShaderAssetTest, AScriptsPassIsDroppedWheneverItsShaderDestroysItsRuntimeObjects)
{
    // Only the address matters here: it stands in for channel data and is compared, not read
    // through, in this test. Being static, it stays valid for as long as the cache might hold it.
    static const int marker = 0;
    const ChannelAssigns* channels = reinterpret_cast<const ChannelAssigns*>(&marker);
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing. The
        // destroys flag tells the loop whether the drop has already ended the shader's life, so
        // that it is not destroyed twice.
        void (*drop)(Shader&);
        bool destroys;
    };
    const Case cases[] = {
        {"a re-parse", [](Shader& shader) { shader.SetScript(shader.GetScript().c_str()); }, false},
        {"a trim",
         [](Shader& shader)
         {
             // Scheduling only queues the shader; its runtime objects are touched when
             // ProcessScheduled runs. Both calls must be inside the drop, or the cache would be
             // checked too early.
             Shader::ScheduleUnsupportedRemoval(&shader);
             Shader::ProcessScheduled();
         },
         false},
        {"a fall-back",
         [](Shader& shader)
         {
             Shader::ScheduleDefaultFallback(&shader);
             Shader::ProcessScheduled();
         },
         false},
        {"a destruction", [](Shader& shader) { DestroySingleObject(&shader); }, true},
    };
    Shader* other = Make(OnePassShader("Test/Other", "VS", "FS"));
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        LogCapture log;
        // Two shaders are needed because each drop uses one up. The first is dropped while the
        // cache holds another shader's pass, the second while it holds its own. The test ends
        // their lives itself, either through the drop or at the end of the round.
        Shader* first = MakeShader(OnePassShader("Test/First", "VS", "FS").c_str());
        Shader* second = MakeShader(OnePassShader("Test/Second", "VS", "FS").c_str());
        ASSERT_TRUE(first->IsSupported() && second->IsSupported()) << c.what;
        ScriptedPassCache::Set(other->GetInstanceID(), channels);
        c.drop(*first);
        EXPECT_EQ(ScriptedPassCache::GetChannels(), channels) << c.what << " of another shader";
        ScriptedPassCache::Set(second->GetInstanceID(), channels);
        c.drop(*second);
        EXPECT_EQ(ScriptedPassCache::GetChannels(), nullptr) << c.what;
        if (!c.destroys)
        {
            DestroySingleObject(first);
            DestroySingleObject(second);
        }
    }
    // Releasing the default runtime shader drops a pass of the shader that
    // stands on it.
    ScriptedPassCache::Set(errorShader->GetInstanceID(), channels);
    Shader::ReleaseDefaultShader();
    EXPECT_EQ(ScriptedPassCache::GetChannels(), nullptr);
}

// Every shader standing on the default runtime shader lets go of it when it
// is released: none keeps the freed pointer, and each can be destroyed or
// parsed again afterwards.
TEST_F(ShaderAssetTest, ReleasingTheDefaultShaderDetachesEveryShaderOnIt)
{
    ConsoleCapture console;
    Shader* unsupported = Make("Shader \"Test/Bad\" { SubShader { Pass { ZTest Sideways } } }");
    Shader* fallenBack = Make(OnePassShader("Test/FallenBack", "VS", "FS"));
    // This shader could run by itself, so the fall-back is asked for explicitly. It gives a second
    // way of coming to stand on the default, beside the shader whose text does not parse.
    Shader::ScheduleDefaultFallback(fallenBack);
    Shader::ProcessScheduled();
    Shader* supported = Make(OnePassShader("Test/Kept", "VS", "FS"));
    // The pointer is taken before the release, and the assertions below confirm that both shaders
    // really share it. Otherwise the null checks after the release would prove nothing.
    const Prismel::RuntimeShader* released = Shader::GetDefaultRuntimeShader();
    ASSERT_NE(released, nullptr);
    ASSERT_EQ(unsupported->GetRuntimeShader(), released);
    ASSERT_EQ(fallenBack->GetRuntimeShader(), released);
    const Prismel::RuntimeShader* own = supported->GetRuntimeShader();

    Shader::ReleaseDefaultShader();
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), nullptr);
    for (Shader* shader : {unsupported, fallenBack, errorShader})
        EXPECT_EQ(shader->GetRuntimeShader(), nullptr) << shader->GetDeclaredName();
    EXPECT_EQ(supported->GetRuntimeShader(), own) << "a shader's own runtime shader is kept";

    // The default runtime shader is gone at this point, so this parse has to build the shader's
    // own runtime objects without it.
    fallenBack->SetScript(fallenBack->GetScript().c_str());
    EXPECT_TRUE(fallenBack->IsSupported());
    // The fixture destroys the three: none frees the released one again.
}

TEST_F(ShaderAssetTest, UnsupportedPassesTakeTheirRenderPathOrTheWholeSubShader)
{
    // "-" marks a pass without fragment program, which the device cannot run.
    auto PassText = [](const char* lightMode, bool runs)
    {
        std::string pass = std::string(" Pass { Tags { \"LightMode\" = \"") + lightMode +
                           "\" }\n"
                           "  Program \"vp\" { SubProgram { \"VS\" } }\n";
        if (runs)
            pass += "  Program \"fp\" { SubProgram { \"FS\" } }\n";
        return pass + " }\n";
    };
    struct Case
    {
        const char* what;
        std::string passes;
        int subShaders;
        int passesLeft;
    };
    // In the first case the forward-add pass fails and the forward base pass goes with it, which
    // leaves one of three passes and both sub-shaders. In the second the working shadow caster is
    // lost with its sub-shader, so index 0 is then the other sub-shader with its single pass.
    const Case cases[] = {
        {"an unsupported forward-add pass takes the forward base pass along",
         PassText("ForwardBase", true) + PassText("ForwardAdd", false) + PassText("ShadowCaster", true), 2, 1},
        {"an unsupported vertex-lit pass takes the whole sub-shader",
         PassText("Vertex", false) + PassText("ShadowCaster", true), 1, 1},
    };
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        // The second sub-shader can run in both cases, so the shader stays supported and what is
        // left can be inspected.
        Shader* shader = Make("Shader \"Test/Paths\" {\nSubShader {\n" + c.passes + "}\nSubShader {\n" +
                              PassText("Always", true) + "}\n}\n");
        ASSERT_TRUE(shader->IsSupported()) << c.what;
        Prismel::RuntimeShader& runtime = *shader->GetRuntimeShader();
        ASSERT_EQ(runtime.GetSubShaderCount(), c.subShaders) << c.what;
        EXPECT_EQ(runtime.GetSubShader(0).GetPassCount(), c.passesLeft) << c.what;
        EXPECT_NE(console.Text().find("has no fragment shader"), std::string::npos) << c.what;
    }
    // A sub-shader of passes without light mode serves vertex-lit and forward.
    Shader* always = Make(OnePassShader("Test/Always", "VS", "FS"));
    // 5 is 4 + 1, one bit for each of the two render paths.
    EXPECT_EQ(always->GetRuntimeShader()->GetSubShader(0).renderPathMask, 5u);
    EXPECT_FALSE(always->GetRuntimeShader()->hasLitPasses);
}

// Constant buffer sizes come from the shader's data: the device is told
// only sizes a uniform block can have, and an invalid one is reported.
TEST_F(ShaderAssetTest, ConstantBuffersOfInvalidSizesAreKeptEmpty)
{
    LogCapture log;
    // The sizes cover each outcome: 20 is rounded up to 32, the next multiple of 16, and 65536 is
    // accepted as it is, while 2000000000 and -16 become 0 and are logged.
    Shader* shader = Make(R"(Shader "Test/Buffers" {
SubShader { Pass {
 Program "vp" { SubProgram { ConstBuffer "Fine" 20 Vector 0 [_Color]
  ConstBuffer "Huge" 2000000000 ConstBuffer "Negative" -16 ConstBuffer "Largest" 65536 "VS" } }
 Program "fp" { SubProgram { "FS" } } } } })");
    ASSERT_TRUE(shader->IsSupported());
    // The whole list is compared, so each buffer must be announced exactly once and in the order
    // of the text, including the two whose size was refused.
    const std::vector<std::string> infos = device.CallsNamed("SetConstantBufferInfo");
    EXPECT_EQ(infos, (std::vector<std::string>{
                         "SetConstantBufferInfo Fine size=32", "SetConstantBufferInfo Huge size=0",
                         "SetConstantBufferInfo Negative size=0", "SetConstantBufferInfo Largest size=65536"}));
    EXPECT_EQ(log.Count("has the invalid size"), 2u);
    EXPECT_EQ(log.Count("Constant buffer 'Huge' in '"), 1u);
    EXPECT_EQ(log.Count("' has the invalid size 2000000000."), 1u);
    EXPECT_EQ(log.Count("' has the invalid size -16."), 1u);
}

// A constant buffer takes the bind index of the binding that names it, the
// last one when several do, and none (-1) when no binding names it.
TEST_F(ShaderAssetTest, ConstantBuffersTakeTheBindIndexOfTheLastBindingNamingThem)
{
    // Lights is bound at 1 and then at 3, so 3 is kept. Other is bound without being declared and
    // adds no entry, which is why two buffers are expected and not three.
    Shader* shader = Make(R"(Shader "Test/Bindings" {
SubShader { Pass {
 Program "vp" { SubProgram { ConstBuffer "Lights" 20 Vector 0 [_Color] ConstBuffer "Unbound" 16
  BindCB "Lights" 1 BindCB "Other" 5 BindCB "Lights" 3 "VS" } }
 Program "fp" { SubProgram { "FS" } } } } })");
    ASSERT_TRUE(shader->IsSupported());
    // The vertex stage is given as the literal 1 here, where other tests use kGpuProgramVertex, so
    // the number must follow if that enumeration changes.
    Prismel::Program* vertex = shader->GetRuntimeShader()->GetSubShader(0).GetPass(0)->state.programs[1];
    ASSERT_NE(vertex, nullptr);
    ASSERT_EQ(vertex->GetSubProgramCount(), 1);
    const GpuProgramParameters& params = vertex->GetSubProgram(0)->GetParameters();
    ASSERT_EQ(params.constantBuffers.size(), 2u);
    EXPECT_EQ(params.constantBuffers[0].nameID, FastPropertyName::GetID("Lights"));
    EXPECT_EQ(params.constantBuffers[0].size, 32);
    EXPECT_EQ(params.constantBuffers[0].bindIndex, 3);
    EXPECT_EQ(params.constantBuffers[1].bindIndex, -1);
}

TEST_F(ShaderAssetTest, APassLightModeIsReadWhateverItsCaseAndAnUnknownOneIsReported)
{
    // Makes a new shader for each tag and puts the tag in its name, so no two calls share one.
    auto LightModeOf = [this](const std::string& tag)
    {
        const std::string tags = "  Tags { \"LightMode\" = \"" + tag + "\" }\n";
        Shader* shader = Make(OnePassShader(("Test/LightMode" + tag).c_str(), "VS", "FS", tags.c_str()));
        return shader->GetRuntimeShader()->GetActiveSubShader().GetPass(0)->lightMode;
    };
    LogCapture log;
    EXPECT_EQ(LightModeOf("forwardbase"), 4);
    // The same capture covers both calls, so the count of zero has to be checked before the
    // unknown mode is tried. That mode is read as 0 and logged once, and the pass stays usable.
    EXPECT_EQ(log.Count("Invalid lightMode"), 0u);
    EXPECT_EQ(LightModeOf("NoSuchMode"), 0);
    EXPECT_EQ(log.Count("Invalid lightMode: NoSuchMode"), 1u);
}

TEST_F(ShaderAssetTest, AShadowCastersUnitOffsetIsDroppedAndAFallbackToItselfIsRefused)
{
    struct Case
    {
        const char* name;
        const char* state;
        float factor, units;
    };
    // The offset is dropped only when the pass is a shadow caster and both numbers are 1. A caster
    // with 1, 2 keeps its values, and so does an ordinary pass with 1, 1.
    const Case cases[] = {
        {"Test/CasterUnit", "  Tags { \"LightMode\" = \"ShadowCaster\" }\n  Offset 1, 1\n", 0, 0},
        {"Test/CasterOther", "  Tags { \"LightMode\" = \"ShadowCaster\" }\n  Offset 1, 2\n", 1, 2},
        {"Test/PlainUnit", "  Offset 1, 1\n", 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Shader* shader = Make(OnePassShader(c.name, "VS", "FS", c.state));
        const Prismel::PassState& state = shader->GetRuntimeShader()->GetActiveSubShader().GetPass(0)->state;
        EXPECT_EQ(state.offsetFactor.val, c.factor);
        EXPECT_EQ(state.offsetUnits.val, c.units);
    }
    Shader* self = Make(WithFallback(OnePassShader("Test/Self", "VS", "FS"), "Test/Self"));
    // The name is cleared from the runtime shader, so nothing is left that would lead the shader
    // back to itself.
    EXPECT_TRUE(self->GetRuntimeShader()->fallbackName.empty());
}
