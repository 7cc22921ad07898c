/*
 * Checks how a program picks among its keyword variants. The first test scores bare keyword sets;
 * the others build a program from source texts and look variants up on a recording device, where
 * an unsupported variant is retired and later requests fall to the next best. FindVariant returns
 * the variant and also writes the keyword set it settled on and a status.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "tests/Runtime/Shaders/Runtime/ShaderRuntimeTestSupport.h"

namespace
{
ShaderKeywordSet Keywords(std::initializer_list<int> indices)
{
    ShaderKeywordSet set;
    for (int index : indices)
        set.Enable(index);
    return set;
}

dynamic_array<ShaderKeywordSet> Sets(std::initializer_list<ShaderKeywordSet> sets)
{
    dynamic_array<ShaderKeywordSet> out;
    for (const ShaderKeywordSet& set : sets)
        out.push_back(set);
    return out;
}

// A program of text variants, one per keyword set.
Prismel::Program* TextProgram(std::initializer_list<std::pair<const char*, ShaderKeywordSet>> variants)
{
    // The caller ends the program with Release, as each test does.
    Prismel::Program* program = KOVEX_NEW(Prismel::Program, MemLabel::Shader)(0, Prismel::kGpuProgramVertex);
    for (const auto& variant : variants)
    {
        const uint8_t* text = reinterpret_cast<const uint8_t*>(variant.first);
        Prismel::SubProgram* sub =
            KOVEX_NEW(Prismel::SubProgram, MemLabel::Shader)(0, text, strlen(variant.first), nullptr);
        sub->SetKeywords(variant.second);
        program->AddSubProgram(sub);
    }
    return program;
}
}

TEST(VariantScore, MatchedKeywordsCountAndExtraOnesCostSixteen)
{
    const int A = 40, B = 41, C = 42;
    struct Case
    {
        const char* what;
        ShaderKeywordSet requested;
        dynamic_array<ShaderKeywordSet> candidates;
        dynamic_array<ShaderKeywordSet> excluded;
        int best;
    };
    // For a request of A, the candidates none, A and A+B score 0, 1 and 1 - 16 = -15, so index 1
    // wins. An empty request scores A at -16 and B+C at -32: index 0 is still taken, so a negative
    // score must not count as no match. An empty list gives -1.
    const Case cases[] = {
        {"exact beats none and superset", Keywords({A}), Sets({Keywords({}), Keywords({A}), Keywords({A, B})}),
         Sets({}), 1},
        {"equal scores: the first wins", Keywords({A, B}), Sets({Keywords({A}), Keywords({B})}), Sets({}), 0},
        {"something is always chosen", Keywords({}), Sets({Keywords({A}), Keywords({B, C})}), Sets({}), 0},
        {"excluded sets are skipped", Keywords({A}), Sets({Keywords({A}), Keywords({})}), Sets({Keywords({A})}), 1},
        {"high keywords count too", Keywords({100}), Sets({Keywords({}), Keywords({100})}), Sets({}), 1},
        {"no candidate", Keywords({A}), Sets({}), Sets({}), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Prismel::Program::FindBestVariant(c.requested, c.candidates, c.excluded), c.best) << c.what;
}

class VariantLookupTest : public ShaderRuntimeTest
{
};

// The first lookup finds BROKEN_A unsupported, notes its keyword set and reports it as retired
// without caching an answer; the second skips that set and settles on PLAIN.
TEST_F(VariantLookupTest, AnUnusableVariantIsRetiredAndTheNextBestServes)
{
    const int A = 40;
    Prismel::Program* program = TextProgram({{"PLAIN", Keywords({})}, {"BROKEN_A", Keywords({A})}});
    ShaderKeywordSet actual;
    int status = -1;
    Prismel::SubProgram* chosen = program->FindVariant(Keywords({A}), actual, status);
    EXPECT_EQ(status, Prismel::kFindVariantRetired);
    EXPECT_NE(chosen, nullptr);
    ASSERT_EQ(program->GetBrokenKeywordSets().size(), 1u); // requested and actual are the same set
    EXPECT_EQ(program->GetCacheSize(), 0u);

    chosen = program->FindVariant(Keywords({A}), actual, status);
    EXPECT_EQ(status, Prismel::kFindVariantOK);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(ShaderTestDevice::Text(chosen->GetGpuProgram()), std::string("PLAIN"));
    EXPECT_EQ(actual, Keywords({}));
    // The choice is cached: the same request creates nothing more.
    device.ClearCalls();
    EXPECT_EQ(program->FindVariant(Keywords({A}), actual, status), chosen);
    EXPECT_TRUE(device.CallsNamed("CreateGpuProgram").empty());

    // Drops the retired variant, leaving one of the two; the program stays valid because PLAIN
    // remains.
    program->RemoveVariants(program->GetBrokenKeywordSets());
    EXPECT_EQ(program->GetSubProgramCount(), 1);
    EXPECT_TRUE(program->IsValid());
    program->Release();
}

TEST_F(VariantLookupTest, TheNullRendererKeepsAFailingVariant)
{
    RecordingGfxDevice nullDevice(kGfxRendererNull);
    SetGfxDevice(&nullDevice);
    Prismel::Program* program = TextProgram({{"BROKEN", Keywords({})}});
    ShaderKeywordSet actual;
    int status = -1;
    EXPECT_NE(program->FindVariant(Keywords({}), actual, status), nullptr);
    EXPECT_EQ(status, Prismel::kFindVariantOK);
    EXPECT_TRUE(program->GetBrokenKeywordSets().empty());
    // The program is released and the fixture's device put back while nullDevice still exists,
    // because nullDevice ends with this function.
    program->Release();
    SetGfxDevice(&device);
}

TEST_F(VariantLookupTest, TheReservedHashKeyIsAnOrdinaryRequest)
{
    // Keywords 0-63 all on is the hash table's marker of empty slots.
    ShaderKeywordSet all;
    // Every bit of the first word is set, so SPOT scores 1 for keyword 0 against 0 for PLAIN.
    // Asking twice shows that the answer is found again under this key.
    all.words[0] = ~uint64_t(0);
    Prismel::Program* program = TextProgram({{"PLAIN", Keywords({})}, {"SPOT", Keywords({0})}});
    ShaderKeywordSet actual;
    int status = -1;
    Prismel::SubProgram* first = program->FindVariant(all, actual, status);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(program->FindVariant(all, actual, status), first);
    EXPECT_EQ(actual, Keywords({0}));
    program->Release();
}
