/*
 * Checks how a renderer writes itself into a RenderNodeQueue, what the queue holds and gives back,
 * and how a list of intermediate renderers treats layers, bounds and ownership. The queue has two
 * stores: an array of nodes, and a byte block whose contents are reached by offset. FillRenderNode
 * appends a node and returns its index; Clear and Cleanup give back the references the nodes took,
 * which the tests follow through the reference count of one shared property sheet.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/Base/IntermediateRenderer.h"
#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "tests/Runtime/Camera/TestRenderer.h"

#include <vector>

namespace
{
TEST(RenderNode, FillCopiesTheRendererAndHoldsItsProperties)
{
    TestRenderer renderer(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)));
    renderer.materialCount = 2;
    renderer.SetShadowModes(2, true);
    renderer.SetLightmapIndices(3, 0xFFFE);
    ShaderPropertySheet* sheet = KOVEX_NEW(ShaderPropertySheet, MemLabel::Renderer)(MemLabel::Renderer);
    renderer.SetCustomProperties(sheet);

    RenderNodeQueue queue;
    // A second node makes the byte block grow under the first.
    EXPECT_EQ(renderer.FillRenderNode(queue, 1, 7, -1), 0);
    EXPECT_EQ(renderer.FillRenderNode(queue, 1, 8, -1), 1);
    // The second fill finds the transform already up to date, so two fills cost one update.
    EXPECT_EQ(renderer.transformUpdates, 1);
    // One reference from creation, one held by the renderer and one for each of the two nodes: 1 +
    // 1 + 2 = 4.
    EXPECT_EQ(sheet->GetRefCount(), 4);

    const RenderNode& node = queue.nodes[0];
    EXPECT_EQ(node.listIndex, 1);
    EXPECT_EQ(node.entryIndex, 7);
    EXPECT_EQ(node.worldAABB, AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)));
    EXPECT_EQ(node.materialCount, 2);
    EXPECT_EQ(node.lightmapIndex, 3);
    EXPECT_EQ(node.dynamicLightmapIndex, 0xFFFE);
    EXPECT_EQ(node.flags, kRenderNodeTwoSidedShadows | kRenderNodeReceiveShadows);
    EXPECT_EQ(node.rendererType, uint32_t(kRendererMesh));
    EXPECT_EQ(node.renderer, &renderer);
    EXPECT_EQ(node.rendererDataOffset, -1);
    EXPECT_EQ(node.probeIndex, -1);
    EXPECT_EQ(node.customProperties, sheet);
    // Node 0 is read only now, after node 1 was added. Its materials and subsets have to survive a
    // move of the byte block, which is why they are looked up through the queue by node index and
    // not through pointers taken earlier.
    for (int n = 0; n < 2; ++n)
    {
        const RenderNodeMaterial* materials = queue.GetMaterials(n);
        const int32_t* subsets = queue.GetSubsets(n);
        for (int i = 0; i < 2; ++i)
        {
            // No material object: no default material either in this test, and no tag.
            EXPECT_EQ(materials[i].tagValue, -1);
            EXPECT_EQ(subsets[i], 10 + i);
        }
    }

    queue.Cleanup();
    EXPECT_TRUE(queue.nodes.empty());
    // Only the nodes' two references are gone. The renderer's is dropped by the null assignment
    // below, and the one from creation by the final Release.
    EXPECT_EQ(sheet->GetRefCount(), 2);
    renderer.SetCustomProperties(nullptr);
    sheet->Release(MemLabel::Renderer);
}

TEST(RenderNode, AClearedQueueKeepsItsMemoryAndReleasesWhatItsNodesHeld)
{
    TestRenderer renderer;
    renderer.materialCount = 1;
    ShaderPropertySheet* sheet = KOVEX_NEW(ShaderPropertySheet, MemLabel::Renderer)(MemLabel::Renderer);
    renderer.SetCustomProperties(sheet);
    RenderNodeQueue queue;
    // Later rounds fill a queue that was cleared and not freed, so they also show that a reused
    // queue numbers its nodes from 0 again.
    for (int frame = 0; frame < 3; ++frame)
    {
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(renderer.FillRenderNode(queue, 0, i, -1), i);
        // 40 nodes, the renderer and the creating reference: 40 + 1 + 1 = 42. After Clear the last
        // two remain.
        EXPECT_EQ(sheet->GetRefCount(), 42);
        const size_t nodeCapacity = queue.nodes.capacity(), byteCapacity = queue.bytes.capacity();
        queue.Clear();
        EXPECT_TRUE(queue.nodes.empty());
        EXPECT_TRUE(queue.bytes.empty());
        EXPECT_EQ(queue.nodes.capacity(), nodeCapacity);
        EXPECT_EQ(queue.bytes.capacity(), byteCapacity);
        EXPECT_EQ(sheet->GetRefCount(), 2);
    }
    // Unlike Clear, Cleanup also gives up the memory, so the capacity falls to 0.
    queue.Cleanup();
    EXPECT_EQ(queue.nodes.capacity(), 0u);
    renderer.SetCustomProperties(nullptr);
    sheet->Release(MemLabel::Renderer);
}

// Shared by the tests below and raised by each destructor, so a test zeroes it right before the
// part it counts.
int g_Destroyed = 0;
class CountedIntermediateRenderer : public IntermediateRenderer
{
public:
    ~CountedIntermediateRenderer() override { ++g_Destroyed; }
    void Render(int, const ChannelAssigns&) override {}
    void ReleaseDrawData() override {}
};

TEST(IntermediateRenderers, LayerIsClampedAndClearingFromAnIndexDestroysOnlyTheRest)
{
    IntermediateRenderers lists;
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(10, 0, 0));
    for (int i = 0; i < 4; ++i)
    {
        auto* renderer = KOVEX_NEW(CountedIntermediateRenderer, MemLabel::Renderer)();
        // Layer 40 does not fit a 32-bit layer mask and is stored as 0; the other three keep their
        // index as layer. The local box at the origin is moved by the matrix, so its centre lands
        // at (10, 0, 0).
        renderer->Initialize(translate, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0, i == 0 ? 40 : i, 1, true);
        EXPECT_EQ(lists.Add(renderer), i);
    }
    EXPECT_EQ(lists.nodes[0].layer, 0);
    EXPECT_EQ(lists.nodes[3].layer, 3);
    EXPECT_EQ(lists.bounds[1], AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)));

    g_Destroyed = 0;
    // The argument is the number of renderers to keep: indices 2 and 3 are destroyed, 0 and 1
    // stay. The list owns what was added, so the test deletes nothing itself.
    lists.Clear(2);
    EXPECT_EQ(g_Destroyed, 2);
    EXPECT_EQ(lists.GetCount(), 2u);
    lists.Clear(0);
    EXPECT_EQ(g_Destroyed, 4);
}

// The layer mask follows the stored layer (40 became 0), the source-asset
// query answers 0, and the shadow word carries the cast mode in its low
// byte and receiving in bit 8 through to the renderer and its node.
TEST(IntermediateRenderers, LayerMaskSourceQueryAndShadowWord)
{
    struct Case
    {
        int layer;
        uint32_t mask;
        uint8_t cast;
        bool receive;
        uint32_t word;
        uint8_t nodeFlags;
    };
    // Layer 5 gives 1 << 5 = 0x20, and layer 31 takes the top bit. Cast mode 2 with receiving
    // gives 0x100 + 2 = 0x102. Mode 1 adds no node flag of its own; mode 2 adds the two-sided one.
    const Case cases[] = {
        {5, 0x20u, 0, false, 0x000u, 0},
        {31, 0x80000000u, 1, true, 0x101u, kRenderNodeReceiveShadows},
        {40, 0x1u, 2, false, 0x002u, kRenderNodeTwoSidedShadows},
        {0, 0x1u, 2, true, 0x102u, kRenderNodeTwoSidedShadows | kRenderNodeReceiveShadows},
    };
    for (const Case& c : cases)
    {
        const uint32_t word = MakeIntermediateShadowSettings(c.cast, c.receive);
        EXPECT_EQ(word, c.word);
        CountedIntermediateRenderer renderer;
        renderer.Initialize(Matrix4x4f::identity, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0, c.layer,
                            GetIntermediateCastShadows(word), GetIntermediateReceiveShadows(word));
        EXPECT_EQ(renderer.GetLayerMask(), c.mask) << "layer " << c.layer;
        EXPECT_EQ(renderer.GetSourceAssetID(), 0);
        EXPECT_EQ(renderer.GetCastShadows(), c.cast);
        EXPECT_EQ(renderer.GetReceiveShadows(), c.receive);
        RenderNodeQueue queue;
        renderer.FillRenderNode(queue, 2, 0, -1);
        EXPECT_EQ(queue.nodes[0].flags, c.nodeFlags) << "word " << word;
        queue.Cleanup();
    }
    g_Destroyed = 0;
}
}

TEST(RenderNodeQueue, TakenBytesAreAlignedKeptAndGrowByDoubling)
{
    RenderNodeQueue queue;
    std::vector<uint32_t> offsets;
    // At most 16 bytes for each of 10000 takes is 160000 bytes, which about 14 doublings from 16
    // reach. The limit of 40 leaves room for that, yet fails if the block grows by small fixed
    // steps.
    int growths = 0;
    size_t capacity = 0;
    for (uint32_t i = 0; i < 10000; ++i)
    {
        // Sizes run from 4 to 16, and only 16 is a multiple of the alignment, so the offsets stay
        // aligned only if the queue pads between takes.
        const uint32_t offset = queue.TakeBytes(4 + i % 13);
        ASSERT_NE(offset, RenderNodeQueue::kNoBytes);
        EXPECT_EQ(offset % 16, 0u);
        *queue.At<uint32_t>(offset) = i;
        offsets.push_back(offset);
        growths += queue.bytes.capacity() != capacity;
        capacity = queue.bytes.capacity();
    }
    // Read back after the last growth, so a value lost in a move or overwritten by a neighbour
    // shows up here.
    for (uint32_t i = 0; i < offsets.size(); ++i)
        ASSERT_EQ(*queue.At<uint32_t>(offsets[i]), i);
    // The block grows by doubling, not once per take.
    EXPECT_LT(growths, 40);
}
