// Warming up a shader variant collection on the OpenGL ES device: each
// listed variant whose pass exists is drawn once with a degenerate triangle
// (its programs linked and bound, the driver's work done) before anything
// draws with it, and the target is left as it was; only once per
// collection. A collection read back from its stored form names the same
// variants and warms them up; the graphics settings' preloaded collections
// warm up when the graphics start.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/ShaderVariantCollection.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopGLESTest.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace
{
constexpr int kWarmUpSize = 16;
constexpr int kForwardBase = 4; // the pass type of a "ForwardBase" pass

class ShaderWarmUpGLESTest : public RenderLoopGLESTest
{
protected:
    // A fatal failure in SetUp makes gtest leave out the test body, so no test reaches gles while
    // it is still null because the scene did not open. TearDown runs all the same.
    void SetUp() override { ASSERT_TRUE(OpenScene({.targetSize = kWarmUpSize})); }

    Shader* SolidShader(const char* name)
    {
        // Built at the first call and then shared by each shader made here. Being a function
        // static, the builder outlives the shaders that are handed its compressed programs.
        static const ShaderAssetBuilder solid = BuildTestPrograms({{kSolidColourProgramES3, {"_Color"}, {}}});
        return MakeShader(TestShaderText(name, "Geometry", "_Color (\"Colour\", Color) = (1, 0, 0, 1)\n",
                                         TestPassText(0, "ForwardBase", "")),
                          &solid);
    }
    ShaderVariantCollection* MakeCollection()
    {
        auto* collection = static_cast<ShaderVariantCollection*>(
            Object::Produce(ShaderVariantCollection::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        // Being in made hands the destruction to the fixture. TearDown walks that list backwards
        // and MakeShader inserts at the front, so a collection at the back goes before the shaders
        // it lists.
        made.push_back(collection);
        return collection;
    }
    // The GL program of the shader's pass's vertex stage, 0 while none was
    // made.
    static GLuint LinkedProgram(Shader& shader)
    {
        // Looks at pass 0 alone, which is enough because SolidShader gives its shaders a single
        // pass.
        const Prismel::Pass& pass = *shader.GetRuntimeShader()->GetActiveSubShader().GetPass(0);
        const Prismel::SubProgram* vertex = pass.state.programs[Prismel::kGpuProgramVertex]->GetSubProgram(0);
        // The cast gives null both when there is no GPU program yet and when it is of another
        // class, so both cases are answered with 0.
        const auto* program = dynamic_cast<const GlslGpuProgramGLES*>(vertex->GetGpuProgram());
        return program != nullptr ? program->Program() : 0;
    }
};

TEST_F(ShaderWarmUpGLESTest, AListedVariantIsLinkedBeforeItsFirstDraw)
{
    Shader* listed = SolidShader("Test/Listed");

    auto* collection = static_cast<ShaderVariantCollection*>(
        Object::Produce(ShaderVariantCollection::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(collection, nullptr);
    made.push_back(collection);
    collection->Add(*listed, kForwardBase, ShaderKeywordSet());
    // A pass type the shader has no pass of warms nothing and fails nothing.
    collection->Add(*listed, 0, ShaderKeywordSet());

    // The pixels and the draw count are read after the shader and the collection are made, so that
    // the warm-up is the one thing between these readings and the checks.
    const std::vector<uint8_t> before = scene.ReadTargets();
    const uint32_t drawsBefore = gles->GetFrameStats().counters.drawCalls.calls;
    collection->WarmUp();
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_NE(LinkedProgram(*listed), 0u);
    EXPECT_EQ(gles->GetFrameStats().counters.drawCalls.calls, drawsBefore + 1) << "one draw for the one pass found";
    // Compared as a whole and not as a difference like the draw count: it holds because nothing
    // else has drawn vertices in the counted frame.
    EXPECT_EQ(gles->GetFrameStats().counters.drawCalls.vertices, 3u);
    collection->WarmUp();
    // Still one more than at the start: the collection remembers that it was warmed up, and a
    // second round would have made this drawsBefore + 2.
    EXPECT_EQ(gles->GetFrameStats().counters.drawCalls.calls, drawsBefore + 1) << "a second warm-up does nothing";
    EXPECT_EQ(CountDifferingPixels(scene.ReadTargets(), before, 0), 0) << "the degenerate triangle draws nothing";
    EXPECT_FALSE(gles->IsInsideFrame()) << "the frame it began is ended";
}
TEST_F(ShaderWarmUpGLESTest, AStoredCollectionNamesItsVariantsAndWarmsThemUp)
{
    Shader* stored = SolidShader("Test/Stored");
    Shader* other = SolidShader("Test/Other");
    ShaderVariantCollection* source = MakeCollection();
    // A set that is not empty lets the checks below tell a read that lost the keywords from one
    // that kept them.
    const ShaderKeywordSet keywords = ParseKeywordSet("KOVEX_TEST_B KOVEX_TEST_A");
    source->Add(*stored, kForwardBase, keywords);
    source->Add(*stored, 0, ShaderKeywordSet());
    source->Add(*other, kForwardBase, ShaderKeywordSet());
    TypeTree tree;
    // The tree describes the layout in which the source is written. SafeRead takes it beside the
    // bytes, while ReadStream is given the bytes alone.
    BuildTypeTree(*source, tree);
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe);
        // A fresh collection for each way of reading, so variants left from the first read cannot
        // satisfy the checks of the second.
        ShaderVariantCollection* read = MakeCollection();
        if (safe)
            SafeRead(*read, tree, WriteStream(*source));
        else
            ReadStream(*read, WriteStream(*source));
        EXPECT_TRUE(read->Contains(*stored, kForwardBase, keywords));
        EXPECT_TRUE(read->Contains(*stored, 0, ShaderKeywordSet()));
        EXPECT_TRUE(read->Contains(*other, kForwardBase, ShaderKeywordSet()));
        // The keywords were listed for one shader and pass type only. A read that paired a set
        // with the wrong shader, or added the empty set to the wrong entry, shows up in these two.
        EXPECT_FALSE(read->Contains(*other, kForwardBase, keywords));
        EXPECT_FALSE(read->Contains(*stored, kForwardBase, ShaderKeywordSet()));
    }
    ShaderVariantCollection* read = MakeCollection();
    ReadStream(*read, WriteStream(*source));
    const uint32_t drawsBefore = gles->GetFrameStats().counters.drawCalls.calls;
    // Three variants were read, but pass type 0 has no pass in the shader, so two are left to
    // draw.
    read->WarmUp();
    EXPECT_EQ(gles->GetFrameStats().counters.drawCalls.calls, drawsBefore + 2)
        << "one draw for each read variant whose pass exists";
    EXPECT_NE(LinkedProgram(*stored), 0u);
    EXPECT_NE(LinkedProgram(*other), 0u);
}
TEST_F(ShaderWarmUpGLESTest, TheGraphicsStartWarmsThePreloadedCollections)
{
    Shader* preloaded = SolidShader("Test/Preloaded");
    ShaderVariantCollection* collection = MakeCollection();
    collection->Add(*preloaded, kForwardBase, ShaderKeywordSet());
    auto* settings = static_cast<GraphicsSettings*>(
        Object::Produce(GraphicsSettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(settings, nullptr);
    made.push_back(settings);
    settings->m_PreloadedShaders.push_back(PPtr<ShaderVariantCollection>(collection));
    // A reference to the table's entry, so that the assignments below change the table itself; the
    // old pointer is kept to be put back.
    GameManager*& slot = GetGlobalManagerContext().managers[kGraphicsSettings];
    GameManager* const before = slot;
    slot = settings;
    const uint32_t drawsBefore = gles->GetFrameStats().counters.drawCalls.calls;
    GetGlobalCallbacks().graphicsInitialized.Invoke();
    // Put back before the test ends, because settings is in made and TearDown destroys it: the
    // table would be left pointing at a dead object.
    slot = before;
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_EQ(gles->GetFrameStats().counters.drawCalls.calls, drawsBefore + 1);
    EXPECT_NE(LinkedProgram(*preloaded), 0u);
}
} // namespace
