// SpriteRenderer on the recording device: the single-sprite path, the
// batches and their limits, the vertex colour and the sprite's texture
// properties.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Base/DrawBatch.h"
#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Meshes/VectorKernels.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/Renderers/RendererTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// The fixture the sprite tests share. Tests make renderers here, fill a RenderNodeQueue from them
// and run the batched path, or call Render directly, then read what the device recorded.
// ExpectedDraws builds the same output independently from renderer state, and ExpectSameDraws
// compares the two.
class SpriteRendererTest : public RendererTest
{
protected:
    // The renderer gets one material slot with nothing assigned to it. A null sprite leaves the
    // sprite unset, which is how tests get a renderer that takes part in a run but draws nothing.
    SpriteRenderer* MakeRenderer(Sprite* sprite)
    {
        SpriteRenderer* renderer = Get<SpriteRenderer>(MakeGameObject({"SpriteRenderer"}));
        renderer->SetMaterialCount(1);
        if (sprite != nullptr)
            renderer->SetSprite(sprite->GetInstanceID());
        return renderer;
    }
    static Vector3f Position(const RecordedDraw& draw, uint32_t vertex)
    {
        // The recorded vertices are raw bytes, so the position is copied out of the start of the
        // vertex instead of being read through a cast pointer.
        Vector3f p;
        std::memcpy(&p, draw.vertices.data() + size_t(vertex) * draw.stride, sizeof(p));
        return p;
    }
    static uint32_t Colour(const RecordedDraw& draw, uint32_t vertex)
    {
        uint32_t c;
        // The colour is read 12 bytes in, right after the three position floats. The helper
        // therefore fits only vertex layouts that put nothing between position and colour.
        std::memcpy(&c, draw.vertices.data() + size_t(vertex) * draw.stride + 12, 4);
        return c;
    }
    // Nodes for the renderers, as culling would fill them.
    void Fill(RenderNodeQueue& queue, const std::vector<SpriteRenderer*>& renderers, std::vector<int>& indices)
    {
        // The argument indices.size() is evaluated before push_back grows the vector, so with an
        // empty vector the renderers are numbered 0, 1, 2 and so on. Afterwards indices[i] is the
        // node of renderers[i], which callers rely on when they pair the two lists.
        for (SpriteRenderer* renderer : renderers)
            indices.push_back(renderer->FillRenderNode(queue, 0, int(indices.size()), 0));
    }
    Kovex::Material* MakeMaterial()
    {
        auto* material = dynamic_cast<Kovex::Material*>(
            Object::Produce(kClassMaterial, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.insert(made.begin(), material);
        return material;
    }
    // The cast result is dereferenced as it is, so the renderer's game object must have a
    // Transform or a class derived from it.
    static Transform& TransformOf(SpriteRenderer* renderer)
    {
        return *dynamic_cast<Transform*>(renderer->GetGameObject().GetTransform());
    }
    // What the batched path must draw for renderers in this order, from
    // each renderer's own state: its matrix mirrored by its flips, its tint,
    // its sprite's quads; a new batch where the next sprite would reach the
    // vertex limit.
    std::vector<RecordedDraw> ExpectedDraws(const std::vector<SpriteRenderer*>& renderers, bool linear)
    {
        // The mask comes from the same channels the tests hand to RenderMultiple, so the expected
        // vertices have the layout of the recorded ones. It must not change between the draw and
        // this call.
        const uint32_t mask = SpriteRenderer::SpriteChannelMask(channels.sourceMap);
        const uint32_t stride = ComputeChannelOffsets(mask, DefaultChannelFormats, nullptr);
        std::vector<RecordedDraw> draws;
        // Starting at the limit makes the test below succeed for the first sprite whatever its
        // size, even with no vertices, so draws.back() has an element to return.
        uint32_t batchVertices = SpriteRenderer::kMaxBatchVertices;
        for (SpriteRenderer* renderer : renderers)
        {
            Sprite* sprite = renderer->GetSprite();
            // A renderer without a sprite adds nothing and does not close the batch, so its
            // neighbours on both sides can still share a draw.
            if (sprite == nullptr)
                continue;
            const SharedSpriteRenderData& data = sprite->GetRenderData().GetSharedData();
            const uint32_t vertices = uint32_t(data.vertices.size());
            // The comparison includes equality: a sprite that would bring the batch to exactly the
            // limit already opens a new one.
            if (batchVertices + vertices >= SpriteRenderer::kMaxBatchVertices)
            {
                draws.emplace_back();
                draws.back().stride = stride;
                draws.back().ranges.resize(1);
                batchVertices = 0;
            }
            RecordedDraw& draw = draws.back();
            // The world matrix is the first factor and the flip the second. Swapping them would
            // give a different matrix as soon as a renderer is moved or turned.
            Matrix4x4f flip = Matrix4x4f::identity, matrix;
            flip.Get(0, 0) = renderer->GetFlipX() ? -1.0f : 1.0f;
            flip.Get(1, 1) = renderer->GetFlipY() ? -1.0f : 1.0f;
            MultiplyMatrices4x4(&renderer->GetWorldMatrix(), &flip, &matrix);
            // Both write positions are taken before the buffers grow, and the data pointers are
            // fetched after it, since resize may move the storage.
            const size_t vertexAt = draw.vertices.size(), indexAt = draw.indices.size();
            draw.vertices.resize(vertexAt + size_t(stride) * vertices);
            draw.indices.resize(indexAt + data.indices.size());
            // The last argument is the number of vertices already in the batch. It is added to the
            // sprite's indices so that they point at its own vertices, which is why batchVertices
            // grows only after this call.
            WriteSpriteGeometry(draw.vertices.data() + vertexAt, draw.indices.data() + indexAt, mask, matrix, data,
                                SpriteRenderer::VertexColor(renderer->GetColor(), linear), batchVertices);
            batchVertices += vertices;
            // The range holds running totals, so after the last sprite of a batch it covers the
            // whole draw.
            draw.ranges[0].vertexCount = batchVertices;
            draw.ranges[0].indexCount = uint32_t(draw.indices.size());
        }
        return draws;
    }
    static void ExpectSameDraws(const std::vector<RecordedDraw>& actual, const std::vector<RecordedDraw>& expected)
    {
        // A failed ASSERT leaves this function but not the calling test. Callers can therefore
        // count on the lines after the call being reached, such as the one that resets the colour
        // space in DrawScene.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t d = 0; d < expected.size(); ++d)
        {
            SCOPED_TRACE(testing::Message() << "draw " << d);
            ASSERT_EQ(actual[d].ranges.size(), 1u);
            EXPECT_EQ(actual[d].stride, expected[d].stride);
            EXPECT_EQ(actual[d].ranges[0].vertexCount, expected[d].ranges[0].vertexCount);
            EXPECT_EQ(actual[d].ranges[0].indexCount, expected[d].ranges[0].indexCount);
            // The recorded buffers may be larger than what the draw uses, so just the expected
            // length is compared. The size is asserted first because memcmp and std::equal would
            // otherwise read past a shorter buffer.
            ASSERT_GE(actual[d].vertices.size(), expected[d].vertices.size());
            // The vertices are compared bit for bit, without a tolerance, so even 0.0 and -0.0
            // count as different. That works because the expected bytes come from
            // WriteSpriteGeometry with the same inputs, not from hand-written numbers.
            EXPECT_EQ(std::memcmp(actual[d].vertices.data(), expected[d].vertices.data(), expected[d].vertices.size()),
                      0);
            ASSERT_GE(actual[d].indices.size(), expected[d].indices.size());
            EXPECT_TRUE(std::equal(expected[d].indices.begin(), expected[d].indices.end(), actual[d].indices.begin()));
        }
    }
    // One set of channels serves both the draws under test and ExpectedDraws, which keeps their
    // vertex layouts alike.
    ChannelAssigns channels;
};

// Every field of two nodes, and their materials and subsets.
void ExpectSameNode(const RenderNodeQueue& a, int ia, const RenderNodeQueue& b, int ib)
{
    const RenderNode& x = a.nodes[size_t(ia)];
    const RenderNode& y = b.nodes[size_t(ib)];
    EXPECT_EQ(x.listIndex, y.listIndex);
    EXPECT_EQ(x.entryIndex, y.entryIndex);
    // Matrices and lightmap vectors are compared as bytes, so a field merely close to the other
    // node's value fails.
    EXPECT_EQ(std::memcmp(&x.worldMatrix, &y.worldMatrix, sizeof(Matrix4x4f)), 0);
    EXPECT_EQ(x.transformType, y.transformType);
    EXPECT_EQ(x.materialCount, y.materialCount);
    EXPECT_EQ(x.customPropertiesStamp, y.customPropertiesStamp);
    EXPECT_EQ(x.meshSortKey, y.meshSortKey);
    EXPECT_EQ(x.sharedRenderDataID, y.sharedRenderDataID);
    EXPECT_EQ(std::memcmp(&x.lightmapST, &y.lightmapST, sizeof(Vector4f)), 0);
    EXPECT_EQ(std::memcmp(&x.dynamicLightmapST, &y.dynamicLightmapST, sizeof(Vector4f)), 0);
    EXPECT_EQ(x.lightmapIndex, y.lightmapIndex);
    EXPECT_EQ(x.dynamicLightmapIndex, y.dynamicLightmapIndex);
    EXPECT_EQ(x.reflectionProbeUsage, y.reflectionProbeUsage);
    EXPECT_EQ(x.probeData, y.probeData);
    EXPECT_EQ(x.probeIndex, y.probeIndex);
    EXPECT_EQ(x.worldAABB, y.worldAABB);
    EXPECT_EQ(x.rendererDataOffset, y.rendererDataOffset);
    EXPECT_EQ(x.drawCallback, y.drawCallback);
    EXPECT_EQ(x.batchCallback, y.batchCallback);
    EXPECT_EQ(x.cleanupCallback, y.cleanupCallback);
    EXPECT_EQ(x.flags, y.flags);
    EXPECT_EQ(x.rendererType, y.rendererType);
    EXPECT_EQ(x.customRenderable, y.customRenderable);
    EXPECT_EQ(x.renderer, y.renderer);
    EXPECT_EQ(x.customProperties, y.customProperties);
    // The counts were checked with EXPECT, which does not stop the function, so the loop runs to
    // the smaller one and stays inside both nodes' material lists.
    for (int m = 0; m < std::min(x.materialCount, y.materialCount); ++m)
    {
        // This compares pointers: both nodes must refer to the same shared data, not to two equal
        // copies.
        EXPECT_EQ(a.GetMaterials(ia)[m].sharedData, b.GetMaterials(ib)[m].sharedData) << "material " << m;
        EXPECT_EQ(a.GetMaterials(ia)[m].tagValue, b.GetMaterials(ib)[m].tagValue) << "material " << m;
        EXPECT_EQ(a.GetSubsets(ia)[m], b.GetSubsets(ib)[m]) << "material " << m;
    }
}

TEST_F(SpriteRendererTest, SingleSpriteIsMirroredByItsMatrixWithoutAFaceFlip)
{
    // The quad runs from x = 0.25 to x = 1, off centre, so a mirrored quad cannot be mistaken for
    // the original. With the x flip, vertex 0 moves from 0.25 to -0.25 and vertex 1 from 1 to -1.
    SpriteRenderer* renderer = MakeRenderer(MakeSprite({{0.25f, 0, 1, 1}}));
    renderer->SetFlipX(true);
    renderer->SetColor(ColorRGBAf(1, 0, 0, 1));
    renderer->Render(0, channels);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
    // The position takes bytes 0 to 11 and the colour bytes 12 to 15, which leaves 8 of the 24
    // bytes for whatever else the vertex carries.
    EXPECT_EQ(draw.stride, 24u);
    EXPECT_FLOAT_EQ(Position(draw, 0).x, -0.25f);
    EXPECT_FLOAT_EQ(Position(draw, 1).x, -1.0f);
    EXPECT_EQ(Colour(draw, 2), ColorRGBA32(255, 0, 0, 255).GetUInt32());
    ASSERT_EQ(draw.ranges.size(), 1u);
    EXPECT_EQ(draw.ranges[0].indexCount, 6u);

    AABB bounds;
    renderer->GetWorldAABB(bounds);
    EXPECT_EQ(renderer->GetTransformType() & 7, 2);
}

TEST_F(SpriteRendererTest, NothingIsDrawnWithoutGeometryOrForAFurtherMaterial)
{
    SpriteRenderer* empty = MakeRenderer(nullptr);
    empty->Render(0, channels);
    // Unlike the renderer above, this one has a sprite, but the sprite has no quads. Both cases
    // must end without a draw, not with a draw of zero indices.
    SpriteRenderer* hollow = MakeRenderer(MakeSprite({}));
    hollow->Render(0, channels);
    EXPECT_TRUE(device.Draws().empty());

    SpriteRenderer* twoMaterials = MakeRenderer(MakeSprite({{0, 0, 1, 1}}));
    twoMaterials->SetMaterialCount(2);
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // Render is called once per material. The two calls must together give one draw and one
    // warning: the first material draws the quad, the further one only logs.
    for (int i = 0; i < twoMaterials->GetMaterialCount(); ++i)
        twoMaterials->Render(twoMaterials->GetSubsetIndex(i), channels);
    EXPECT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(log.Count("has more than 1 material attached to its SpriteRenderer"), 1u);
}

TEST_F(SpriteRendererTest, VertexColourInGammaAndLinearSpace)
{
    // Half of 255 is 127.5, which rounds up to 128 in all four channels.
    EXPECT_EQ(SpriteRenderer::VertexColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f)),
              ColorRGBA32(128, 128, 128, 128).GetUInt32());
    // The source is state outside the fixture, and returning 1 selects linear space. It is set
    // back to null at the end so that later tests do not inherit it; the checks in between are
    // EXPECTs, so a failure still reaches that line.
    SetActiveColorSpaceSource([]() -> int32_t { return 1; });
    // The colour channels go through the sRGB curve: 0.5 becomes about 0.214, and 0.214 times 255
    // rounds to 55. Alpha is not converted and stays 128.
    EXPECT_EQ(SpriteRenderer::VertexColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f)),
              ColorRGBA32(55, 55, 55, 128).GetUInt32());
    SetActiveColorSpaceSource(nullptr);
}

TEST_F(SpriteRendererTest, ChannelMaskKeepsWrittenAndDeclaredVerticesInStep)
{
    struct Case
    {
        // The shader's mask goes in and the written mask comes out. The bits of 0x0D are kept even
        // when the shader asks for nothing. With 0xFF, bits 4 to 6 are dropped and 0x8F remains.
        // Bit 7, the tangents, survives there because bit 1 is set too, while 0x80 alone falls
        // back to 0x0D.
        uint32_t shader, expected;
    };
    // Tangents are written only beside normals.
    const Case cases[] = {{0x00, 0x0D}, {0xFF, 0x8F}, {0x02, 0x0F}, {0x80, 0x0D}};
    for (const Case& c : cases)
        EXPECT_EQ(SpriteRenderer::SpriteChannelMask(c.shader), c.expected) << c.shader;
}

TEST_F(SpriteRendererTest, RunOfSpritesBecomesOneDrawOfTheirTransformedQuads)
{
    // 65 sprites: two job records, one batch.
    Sprite* sprite = MakeSprite({{0, 0, 1, 1}});
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 65; ++i)
    {
        SpriteRenderer* renderer = MakeRenderer(sprite);
        dynamic_cast<Transform*>(renderer->GetGameObject().GetTransform())->SetPosition(Vector3f(float(i), 0, 0));
        // Only the last sprite is flipped. It is the one that spills into the second job record,
        // so the checks below show that this record gets its own matrix, flip and index base.
        renderer->SetFlipY(i == 64);
        renderers.push_back(renderer);
    }
    RenderNodeQueue queue;
    std::vector<int> nodes;
    Fill(queue, renderers, nodes);
    SpriteRenderer::RenderMultiple(queue, nodes.data(), int(nodes.size()), channels);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
    ASSERT_EQ(draw.ranges.size(), 1u);
    EXPECT_EQ(draw.ranges[0].vertexCount, 65u * 4);
    EXPECT_EQ(draw.ranges[0].indexCount, 65u * 6);
    // Sprite 64 starts at vertex 256. Its vertex 1 lies at x = 1 in the quad and the transform
    // adds 64, giving 65. Vertex 2 has y = 1, which the flip turns into -1.
    EXPECT_FLOAT_EQ(Position(draw, 64 * 4 + 1).x, 65.0f);
    EXPECT_FLOAT_EQ(Position(draw, 64 * 4 + 2).y, -1.0f);
    ASSERT_GE(draw.indices.size(), 65u * 6);
    // The last of the 390 indices refers to vertex 3 of its own quad, so it must read 256 + 3 =
    // 259. Without the base added it would read 3 and draw the first sprite's corner.
    EXPECT_EQ(draw.indices[64 * 6 + 5], 64 * 4 + 3);
}

TEST_F(SpriteRendererTest, AMixedRunWritesEachRenderersOwnSpriteAndBalancesItsReferences)
{
    // Neighbours with the same sprite, a change of sprite, one without a
    // sprite between them: every renderer's bytes are the vertex writer's
    // for its own sprite, tint and matrix, and the run keeps no reference.
    Sprite* one = MakeSprite({{0, 0, 1, 1}});
    Sprite* two = MakeSprite({{0, 0, 2, 1}, {3, 0, 1, 2}});
    Sprite* const order[] = {one, one, two, nullptr, two, one};
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 6; ++i)
    {
        SpriteRenderer* renderer = MakeRenderer(order[i]);
        dynamic_cast<Transform*>(renderer->GetGameObject().GetTransform())->SetPosition(Vector3f(float(i), 1, 0));
        // The tint changes with the renderer's place in the run, so a colour taken from a
        // neighbour with the same sprite shows up in the bytes.
        renderer->SetColor(ColorRGBAf(0.1f * float(i), 0.5f, 1, 1));
        renderer->SetFlipX(i == 4);
        renderers.push_back(renderer);
    }
    SharedSpriteRenderData& dataOne = one->GetRenderData().GetSharedData();
    SharedSpriteRenderData& dataTwo = two->GetRenderData().GetSharedData();
    // The counts are taken once the renderers have their sprites and before the queue is filled.
    // They are compared while the queue still holds its nodes, so the run must give back its
    // references itself, not leave them to a later Clear.
    const int refsOne = dataOne.GetRefCount(), refsTwo = dataTwo.GetRefCount();
    RenderNodeQueue queue;
    std::vector<int> nodes;
    Fill(queue, renderers, nodes);
    SpriteRenderer::RenderMultiple(queue, nodes.data(), int(nodes.size()), channels);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];

    const uint32_t mask = SpriteRenderer::SpriteChannelMask(channels.sourceMap);
    // The run holds 1 + 1 + 2 + 2 + 1 = 7 quads, the renderer without a sprite adding none: 28
    // vertices and 42 indices.
    std::vector<uint8_t> expected(size_t(draw.stride) * 4 * 7);
    std::vector<uint16_t> indices(6 * 7);
    uint8_t* out = expected.data();
    uint32_t base = 0;
    for (int i = 0; i < 6; ++i)
    {
        if (order[i] == nullptr)
            continue;
        const SharedSpriteRenderData& data = order[i]->GetRenderData().GetSharedData();
        Matrix4x4f flip = Matrix4x4f::identity, matrix;
        flip.Get(0, 0) = i == 4 ? -1.0f : 1.0f;
        // The matrix is read from the queue's node, not from the renderer. nodes also has an entry
        // for the renderer without a sprite, so i stays the right index after the gap.
        MultiplyMatrices4x4(&queue.nodes[size_t(nodes[size_t(i)])].worldMatrix, &flip, &matrix);
        // WriteSpriteGeometry returns the end of what it wrote, where the next sprite's vertices
        // begin. The index position follows from the vertices so far at 6 indices for 4 vertices:
        // at i = 4, base is 16 and the indices start at 24.
        out = WriteSpriteGeometry(out, indices.data() + base / 4 * 6, mask, matrix, data,
                                  SpriteRenderer::VertexColor(renderers[size_t(i)]->GetColor()), base);
        base += uint32_t(data.vertices.size());
    }
    ASSERT_EQ(draw.ranges[0].vertexCount, 28u);
    ASSERT_GE(draw.vertices.size(), expected.size());
    EXPECT_EQ(std::memcmp(draw.vertices.data(), expected.data(), expected.size()), 0);
    ASSERT_GE(draw.indices.size(), indices.size());
    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), draw.indices.begin()));
    EXPECT_EQ(dataOne.GetRefCount(), refsOne);
    EXPECT_EQ(dataTwo.GetRefCount(), refsTwo);
}

// A sprite scene: renderers as culling meets them, each with its sprite,
// material, sorting order, flips, tint and place.
struct SpriteSpec
{
    int sprite;   // 0 one quad, 1 two quads, 2 three thousand quads, -1 none
    int material; // 0 or 1, -1 for none (the default material stands in)
    int16_t order;
    bool flipX, flipY;
    ColorRGBAf colour;
    Vector3f position;
    float angle; // about z, in radians
};
// The sprites are listed in the order culling meets them, not the order they are drawn in;
// DrawScene sorts them. With linear set, the scene is drawn with the linear colour space active.
struct SpriteScene
{
    const char* name;
    bool linear;
    std::vector<SpriteSpec> sprites;
};

// Adds a whole-scene check to the fixture. The sprite and material arrays belong to the test and
// are reused from scene to scene, so DrawScene measures reference counts before and after its own
// work.
class SpriteSceneTest : public SpriteRendererTest
{
protected:
    // Makes the scene's renderers, sorts them by their sorting order as the
    // render loops do, and draws them as one run: the draws must be the
    // quads made from every renderer's own state, the nodes' materials the
    // renderers' materials, and every reference taken must be given back.
    void DrawScene(const SpriteScene& c, Sprite* const* sprites, Kovex::Material* const* materials)
    {
        device.ClearDraws();
        std::vector<SpriteRenderer*> renderers;
        for (const SpriteSpec& spec : c.sprites)
        {
            SpriteRenderer* renderer = MakeRenderer(spec.sprite >= 0 ? sprites[spec.sprite] : nullptr);
            // Without a material the slot keeps the ID 0, which the check further down takes as a
            // request for the default material.
            if (spec.material >= 0)
                renderer->SetMaterial(materials[spec.material]->GetInstanceID(), 0);
            renderer->SetSortingOrder(spec.order);
            renderer->SetFlipX(spec.flipX);
            renderer->SetFlipY(spec.flipY);
            renderer->SetColor(spec.colour);
            TransformOf(renderer).SetPosition(spec.position);
            // A turn by an angle about z is the quaternion (0, 0, sin(angle/2), cos(angle/2)). For
            // 1.5707964, a quarter turn, both parts are about 0.7071.
            TransformOf(renderer).SetRotation(Quaternionf(0, 0, std::sin(spec.angle / 2), std::cos(spec.angle / 2)));
            renderers.push_back(renderer);
        }
        // The sort must be stable so that equal orders keep their place. In the "sorting orders"
        // scene, 5, -3, 2, -3, 0 becomes second, fourth, fifth, third, first. ExpectedDraws
        // receives this same sorted list, so the comparison covers the drawing order as well.
        std::stable_sort(renderers.begin(), renderers.end(),
                         [](SpriteRenderer* a, SpriteRenderer* b)
                         { return a->GetSortingOrder() < b->GetSortingOrder(); });
        // Counted after the renderers have their materials and before the queue is filled, so that
        // the only references in question are those taken by filling and drawing.
        int materialRefs[2] = {materials[0]->GetSharedMaterialData().GetRefCount(),
                               materials[1]->GetSharedMaterialData().GetRefCount()};
        int spriteRefs[3];
        for (int i = 0; i < 3; ++i)
            spriteRefs[i] = sprites[i]->GetRenderData().GetSharedData().GetRefCount();
        if (c.linear)
            SetActiveColorSpaceSource([]() -> int32_t { return 1; });

        RenderNodeQueue queue;
        std::vector<int> nodes;
        Fill(queue, renderers, nodes);
        SpriteRenderer::RenderMultiple(queue, nodes.data(), int(nodes.size()), channels);
        ExpectSameDraws(device.Draws(), ExpectedDraws(renderers, c.linear));
        // Reset straight after the comparison, so that the next scene starts in gamma space.
        // ExpectedDraws does not depend on this state, as it is told the colour space by argument.
        SetActiveColorSpaceSource(nullptr);

        Kovex::Material* fallback = Kovex::Material::GetDefaultMaterial();
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            const int32_t id = renderers[i]->GetMaterialID(0);
            // Any other ID than 0 or that of materials[0] is taken to be materials[1], so scenes
            // can use just these two. If there is no default material, the node's shared data must
            // be null.
            const SharedMaterialData* expected =
                id != 0 ? &(id == materials[0]->GetInstanceID() ? materials[0] : materials[1])->GetSharedMaterialData()
                : fallback != nullptr ? &fallback->GetSharedMaterialData()
                                      : nullptr;
            EXPECT_EQ(queue.GetMaterials(nodes[i])[0].sharedData, expected) << "renderer " << i;
        }
        // The nodes hold references to material data until the queue is cleared, so the counts can
        // match the earlier ones only after this.
        queue.Clear();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(materials[i]->GetSharedMaterialData().GetRefCount(), materialRefs[i]) << "material " << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sprites[i]->GetRenderData().GetSharedData().GetRefCount(), spriteRefs[i]) << "sprite " << i;
    }
};

TEST_F(SpriteSceneTest, ScenesDrawEachRenderersOwnQuadsInSortingOrder)
{
    const ColorRGBAf red(1, 0, 0, 1), half(0.5f, 0.25f, 0.75f, 0.5f), dim(0.2f, 0.4f, 0.6f, 1);
    // Materials do not split a batch in ExpectedDraws, so the mixed scene must come out as one
    // draw of 28 vertices. The last scene does split: its three large sprites have 12000 vertices
    // each, 36000 in all, more than the 32768 that already fit no batch in
    // BatchesCloseBeforeTheVertexLimit.
    const SpriteScene cases[] = {
        {"one material, no flips",
         false,
         {{0, 0, 0, false, false, red, {0, 0, 0}, 0},
          {0, 0, 0, false, false, half, {1, 0, 0}, 0},
          {1, 0, 0, false, false, dim, {2, 1, 0}, 0}}},
        {"mixed materials and none",
         false,
         {{0, 0, 0, false, false, red, {0, 0, 0}, 0},
          {1, 1, 0, false, false, half, {1, 2, 0}, 0},
          {0, -1, 0, false, false, dim, {3, 0, 1}, 0},
          {0, 1, 0, false, false, red, {-1, 0, 0}, 0},
          {1, 0, 0, false, false, half, {0, -2, 0}, 0}}},
        {"sorting orders",
         false,
         {{0, 0, 5, false, false, red, {0, 0, 0}, 0},
          {1, 1, -3, false, false, half, {1, 0, 0}, 0},
          {0, 0, 2, false, false, dim, {2, 0, 0}, 0},
          {1, 1, -3, false, false, red, {3, 0, 0}, 0},
          {0, 0, 0, false, false, half, {4, 0, 0}, 0}}},
        {"flips and turns",
         false,
         {{0, 0, 0, true, false, red, {0, 0, 0}, 0},
          {1, 0, 0, false, true, half, {1, 0, 0}, 1.5707964f},
          {0, 0, 0, true, true, dim, {0, 0, 0}, -1.5707964f},
          {1, 0, 0, false, false, red, {0, 3, 0}, 3.1415927f}}},
        {"colours in linear space",
         true,
         {{0, 0, 0, false, false, red, {0, 0, 0}, 0},
          {1, 1, 0, true, false, half, {1, 0, 0}, 0},
          {0, 0, 0, false, false, dim, {2, 0, 0}, 0.5f}}},
        {"gaps and a split batch",
         false,
         {{2, 0, 0, false, false, red, {0, 0, 0}, 0},
          {-1, 0, 0, false, false, half, {0, 0, 0}, 0},
          {0, 0, 0, true, false, half, {1, 0, 0}, 0},
          {2, 1, 0, false, true, dim, {0, 1, 0}, 0},
          {2, 0, 0, false, false, red, {0, 2, 0}, 0.25f},
          {1, 0, 0, false, false, half, {2, 2, 0}, 0}}},
    };
    // The 3000 quads lie on a grid 50 wide and 60 high, each half a unit in size; quad 51 runs
    // from (1, 1) to (1.5, 1.5). No two are alike, so a quad written to the wrong place changes
    // the bytes.
    std::vector<Vector4f> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back(Vector4f(float(i % 50), float(i / 50), float(i % 50) + 0.5f, float(i / 50) + 0.5f));
    // The order must match the numbers used in SpriteSpec::sprite, and DrawScene reads exactly
    // three sprites and two materials.
    Sprite* const sprites[] = {MakeSprite({{0, 0, 1, 1}}), MakeSprite({{0, 0, 2, 1}, {3, 0, 1, 2}}), MakeSprite(many)};
    Kovex::Material* const materials[] = {MakeMaterial(), MakeMaterial()};
    // Inline, then with the geometry jobs on the job system's workers, as
    // the player runs them.
    for (const bool workers : {false, true})
        for (const SpriteScene& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << (workers ? ", on the workers" : ", inline"));
            // The job queue is created just before the scene and destroyed right after it, so one
            // scene's workers do not carry over into the next.
            if (workers)
                CreateJobQueue("Kovex Job System", "Worker Thread");
            DrawScene(c, sprites, materials);
            DestroyJobQueue();
        }
}

TEST_F(SpriteRendererTest, AQueueClearedAndFilledAgainGivesWhatAFreshQueueGives)
{
    // Frame after frame one queue is cleared and filled again, with fewer,
    // more and changed renderers: its nodes and draws are a fresh queue's,
    // and it holds a material's data once for a run of nodes that share it.
    Sprite* const sprites[] = {MakeSprite({{0, 0, 1, 1}}), MakeSprite({{0, 0, 2, 1}, {3, 0, 1, 2}})};
    Kovex::Material* const materials[] = {MakeMaterial(), MakeMaterial()};
    std::vector<SpriteRenderer*> pool;
    for (int i = 0; i < 8; ++i)
    {
        // Renderers 2 and 5 get the two-quad sprite and the rest the single quad. Renderers 0 to 3
        // start with the first material and 4 to 7 with the second.
        SpriteRenderer* renderer = MakeRenderer(sprites[i % 3 == 2 ? 1 : 0]);
        renderer->SetMaterial(materials[i < 4 ? 0 : 1]->GetInstanceID(), 0);
        renderer->SetColor(ColorRGBAf(0.1f * float(i), 0.5f, 1, 1));
        TransformOf(renderer).SetPosition(Vector3f(float(i), 0, 0));
        pool.push_back(renderer);
    }
    struct Frame
    {
        const char* name;
        std::vector<int> renderers;
        int change; // a renderer changed before the frame, -1 for none
        // How many stretches of neighbouring nodes use the first material, which is also how many
        // references the queue should hold to it. In "changed", renderer 5 has moved to that
        // material, so the order 7 to 0 gives two runs: 5 alone, then 3 to 0. The change lasts, so
        // "interleaved" has 0 alone, then 1, 5, 2.
        int runsOfFirstMaterial;
    };
    const Frame frames[] = {
        {"five", {0, 1, 2, 3, 4}, -1, 1},          {"fewer", {1, 3}, -1, 1},
        {"more", {0, 1, 2, 3, 4, 5, 6, 7}, -1, 1}, {"changed", {7, 6, 5, 4, 3, 2, 1, 0}, 5, 2},
        {"interleaved", {0, 4, 1, 5, 2}, -1, 2},
    };
    const int refs = materials[0]->GetSharedMaterialData().GetRefCount();
    RenderNodeQueue reused;
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frame.name);
        if (frame.change >= 0)
        {
            SpriteRenderer* changed = pool[size_t(frame.change)];
            changed->SetMaterial(materials[0]->GetInstanceID(), 0);
            changed->SetSprite(sprites[1]->GetInstanceID());
            changed->SetFlipX(true);
            changed->SetColor(ColorRGBAf(1, 1, 0, 0.5f));
            // Lightmap indices do not appear in the drawn vertices; setting them gives
            // ExpectSameNode something to find in those fields if a reused node keeps old values.
            changed->SetLightmapIndices(2, 3);
            TransformOf(changed).SetPosition(Vector3f(-4, 2, 1));
        }
        std::vector<SpriteRenderer*> renderers;
        for (int i : frame.renderers)
            renderers.push_back(pool[size_t(i)]);

        reused.Clear();
        std::vector<int> reusedNodes, freshNodes;
        Fill(reused, renderers, reusedNodes);
        device.ClearDraws();
        SpriteRenderer::RenderMultiple(reused, reusedNodes.data(), int(reusedNodes.size()), channels);
        // The draws are copied because the device is cleared before the fresh queue is drawn.
        const std::vector<RecordedDraw> reusedDraws = device.Draws();
        // This has to come before the fresh queue is filled, since that queue takes references to
        // the same material.
        EXPECT_EQ(materials[0]->GetSharedMaterialData().GetRefCount(), refs + frame.runsOfFirstMaterial);

        // Declared inside the loop, so the queue and its references are gone before the next frame
        // counts again.
        RenderNodeQueue fresh;
        Fill(fresh, renderers, freshNodes);
        device.ClearDraws();
        SpriteRenderer::RenderMultiple(fresh, freshNodes.data(), int(freshNodes.size()), channels);
        ExpectSameDraws(reusedDraws, device.Draws());
        // Comparing the two queues alone would miss a mistake they share, so the draws are also
        // held against the ones built from the renderers.
        ExpectSameDraws(reusedDraws, ExpectedDraws(renderers, false));
        ASSERT_EQ(reused.nodes.size(), fresh.nodes.size());
        for (size_t i = 0; i < renderers.size(); ++i)
            ExpectSameNode(reused, reusedNodes[i], fresh, freshNodes[i]);
    }
    reused.Clear();
    EXPECT_TRUE(reused.nodes.empty());
    EXPECT_EQ(materials[0]->GetSharedMaterialData().GetRefCount(), refs);
}

TEST_F(SpriteRendererTest, AQueuedBatchIsOneDrawAndAFurtherMaterialOnlyWarns)
{
    // As the render loops' batcher hands it over: a world matrix per draw.
    Sprite* sprite = MakeSprite({{0, 0, 1, 1}});
    SpriteRenderer* first = MakeRenderer(sprite);
    SpriteRenderer* second = MakeRenderer(sprite);
    Matrix4x4f left = Matrix4x4f::identity, right = Matrix4x4f::identity;
    left.SetTranslate(Vector3f(-5, 0, 0));
    right.SetTranslate(Vector3f(5, 0, 0));
    // Neither renderer is moved, so the x positions -5 and 5 can come only from these matrices.
    // The middle entry differs from the last in its 1, which stands for the further material: it
    // must warn and add no quad. The other two give 4 + 4 = 8 vertices in one draw, with the
    // second quad starting at vertex 4.
    const QueuedDraw draws[] = {{left, first, -1, 0, 0}, {right, second, -1, 1, 0}, {right, second, -1, 0, 0}};
    LogCapture log;
    // The call goes to one renderer but draws the whole batch, including the entries that belong
    // to the other.
    first->RenderBatch(DrawBatch{draws, 3, 0}, channels);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
    EXPECT_EQ(draw.ranges[0].vertexCount, 8u);
    EXPECT_FLOAT_EQ(Position(draw, 0).x, -5.0f);
    EXPECT_FLOAT_EQ(Position(draw, 4).x, 5.0f);
    EXPECT_EQ(log.Count("has more than 1 material attached to its SpriteRenderer"), 1u);
}

TEST_F(SpriteRendererTest, BatchesCloseBeforeTheVertexLimit)
{
    // 5000 quads (20000 vertices), then 3750 quads (15000): two batches;
    // a sprite of 8192 quads (32768 vertices) between them fits none and is
    // drawn by itself, in its place in the run.
    std::vector<Vector4f> big(5000, Vector4f(0, 0, 1, 1)), medium(3750, Vector4f(0, 0, 1, 1)),
        huge(8192, Vector4f(0, 0, 1, 1));
    // The first and the last sprite would not fit together even without the one between them, as
    // 20000 + 15000 = 35000 vertices is over the limit.
    std::vector<SpriteRenderer*> renderers = {MakeRenderer(MakeSprite(big)), MakeRenderer(MakeSprite(huge)),
                                              MakeRenderer(MakeSprite(medium))};
    RenderNodeQueue queue;
    std::vector<int> nodes;
    Fill(queue, renderers, nodes);
    SpriteRenderer::RenderMultiple(queue, nodes.data(), int(nodes.size()), channels);
    ASSERT_EQ(device.Draws().size(), 3u);
    EXPECT_EQ(device.Draws()[0].ranges[0].vertexCount, 20000u);
    // The sprite drawn by itself is checked by its exact buffer size, which shows that no
    // neighbour's vertices were written along with it.
    EXPECT_EQ(device.Draws()[1].vertices.size(), size_t(32768) * device.Draws()[1].stride);
    EXPECT_EQ(device.Draws()[2].ranges[0].vertexCount, 15000u);
}

TEST_F(SpriteRendererTest, SpriteTexturePropertiesReachTheSheet)
{
    Texture2D* texture = MakeTexture(64, 32);
    SpriteRenderer* renderer = MakeRenderer(MakeSprite({{0, 0, 1, 1}}, texture));
    const ShaderPropertySheet* sheet = renderer->GetCustomProperties();
    ASSERT_NE(sheet, nullptr);
    // Looks for the name only within the sheet's range for that kind, so a property stored under
    // another kind counts as missing. It returns -1 then, which is why the callers assert the
    // index before reading a value with it.
    auto find = [&](const char* name, int kind)
    {
        const int id = FastPropertyName::GetID(name);
        for (int i = sheet->GetKindBegin(kind); i < sheet->GetKindEnd(kind); ++i)
            if (sheet->GetNameAt(i).index == id)
                return i;
        return -1;
    };
    const int texel = find("_MainTex_TexelSize", kShaderPropVector);
    ASSERT_GE(texel, 0);
    const Vector4f size = sheet->GetVectorAt(texel);
    EXPECT_FLOAT_EQ(size.x, 1.0f / 64);
    EXPECT_FLOAT_EQ(size.z, 64);
    EXPECT_FLOAT_EQ(size.w, 32);
    const int split = find("_AlphaSplitEnabled", kShaderPropFloat);
    ASSERT_GE(split, 0);
    // The property must be present with the value 0, not merely absent, which the assertion before
    // it makes sure of.
    EXPECT_EQ(sheet->GetFloatAt(split), 0.0f);
    EXPECT_GE(find("_MainTex", kShaderPropTexture), 0);
}
} // namespace

TEST_F(SpriteRendererTest, ARectTransformResetOnASpriteTakesTheSpritesSizeAndPivot)
{
    // 256 x 128 pixels at 100 pixels per unit, drawn 64 and 32 pixels left
    // and down of its centre: bounds from (-1.92, -0.96), so the pivot sits
    // at three quarters of each side.
    Sprite* sprite = MakeSprite({{0, 0, 1, 1}});
    // The expected size follows from these three settings, not from the sprite's geometry: the
    // quad is 1 by 1, while the rect gives 256 / 100 = 2.56 by 1.28. The pivot is the distance
    // from the lower edge over the size, 1.92 / 2.56 = 0.75 and 0.96 / 1.28 = 0.75.
    sprite->SetRect(Rectf(0, 0, 256, 128));
    sprite->SetPixelsToUnits(100);
    sprite->SetOffset(Vector2f(64, 32));
    struct Case
    {
        const char* name;
        // An initializer_list does not own its elements. The arrays behind these lists live as
        // long as cases does, so a Case must not be copied to something that outlives it.
        std::initializer_list<const char*> classes;
        Sprite* sprite;
        Vector2f sizeDelta;
        Vector2f pivot;
    };
    // The fallbacks differ: a SpriteRenderer without a sprite still gives a unit size, while a
    // bare RectTransform gets 100 by 100. Both put the pivot in the centre.
    const Case cases[] = {
        {"sprite", {"RectTransform", "SpriteRenderer"}, sprite, Vector2f(2.56f, 1.28f), Vector2f(0.75f, 0.75f)},
        {"no sprite", {"RectTransform", "SpriteRenderer"}, nullptr, Vector2f(1, 1), Vector2f(0.5f, 0.5f)},
        {"no renderer", {"RectTransform"}, nullptr, Vector2f(100, 100), Vector2f(0.5f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kovex::GameObject* gameObject = MakeGameObject(c.classes);
        // The renderer is fetched only when there is a sprite to set, as the last case has none.
        // The sprite has to be in place before the reset, which is when its size and pivot are
        // taken over.
        if (c.sprite != nullptr)
            Get<SpriteRenderer>(gameObject)->SetSprite(c.sprite->GetInstanceID());
        auto* rect = Get<UI::RectTransform>(gameObject);
        ASSERT_NE(rect, nullptr);
        rect->ResetToContextDefaults();
        EXPECT_FLOAT_EQ(rect->m_SizeDelta.x, c.sizeDelta.x);
        EXPECT_FLOAT_EQ(rect->m_SizeDelta.y, c.sizeDelta.y);
        EXPECT_FLOAT_EQ(rect->m_Pivot.x, c.pivot.x);
        EXPECT_FLOAT_EQ(rect->m_Pivot.y, c.pivot.y);
    }
}
