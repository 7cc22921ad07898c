// SpriteRenderer on the recording device: the single-sprite path, the
// batches and their limits, the vertex colour and the sprite's texture
// properties.
#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Base/DrawBatch.h"
#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Meshes/VectorKernels.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/Renderers/RendererTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
class SpriteRendererTest : public RendererTest
{
protected:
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
        Vector3f p;
        std::memcpy(&p, draw.vertices.data() + size_t(vertex) * draw.stride, sizeof(p));
        return p;
    }
    static uint32_t Colour(const RecordedDraw& draw, uint32_t vertex)
    {
        uint32_t c;
        std::memcpy(&c, draw.vertices.data() + size_t(vertex) * draw.stride + 12, 4);
        return c;
    }
    // Nodes for the renderers, as culling would fill them.
    void Fill(RenderNodeQueue& queue, const std::vector<SpriteRenderer*>& renderers, std::vector<int>& indices)
    {
        for (SpriteRenderer* renderer : renderers)
            indices.push_back(renderer->FillRenderNode(queue, 0, int(indices.size()), 0));
    }
    ChannelAssigns channels;
};

TEST_F(SpriteRendererTest, SingleSpriteIsMirroredByItsMatrixWithoutAFaceFlip)
{
    SpriteRenderer* renderer = MakeRenderer(MakeSprite({{0.25f, 0, 1, 1}}));
    renderer->SetFlipX(true);
    renderer->SetColor(ColorRGBAf(1, 0, 0, 1));
    renderer->Render(0, channels);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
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
    SpriteRenderer* hollow = MakeRenderer(MakeSprite({}));
    hollow->Render(0, channels);
    EXPECT_TRUE(device.Draws().empty());

    SpriteRenderer* twoMaterials = MakeRenderer(MakeSprite({{0, 0, 1, 1}}));
    twoMaterials->SetMaterialCount(2);
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    for (int i = 0; i < twoMaterials->GetMaterialCount(); ++i)
        twoMaterials->Render(twoMaterials->GetSubsetIndex(i), channels);
    EXPECT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(log.Count("has more than 1 material attached to its SpriteRenderer"), 1u);
}

TEST_F(SpriteRendererTest, VertexColourInGammaAndLinearSpace)
{
    EXPECT_EQ(SpriteRenderer::VertexColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f)),
              ColorRGBA32(128, 128, 128, 128).GetUInt32());
    SetActiveColorSpaceSource([]() -> int32_t { return 1; });
    EXPECT_EQ(SpriteRenderer::VertexColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f)),
              ColorRGBA32(55, 55, 55, 128).GetUInt32());
    SetActiveColorSpaceSource(nullptr);
}

TEST_F(SpriteRendererTest, ChannelMaskKeepsWrittenAndDeclaredVerticesInStep)
{
    struct Case
    {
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
    EXPECT_FLOAT_EQ(Position(draw, 64 * 4 + 1).x, 65.0f);
    EXPECT_FLOAT_EQ(Position(draw, 64 * 4 + 2).y, -1.0f);
    ASSERT_GE(draw.indices.size(), 65u * 6);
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
        renderer->SetColor(ColorRGBAf(0.1f * float(i), 0.5f, 1, 1));
        renderer->SetFlipX(i == 4);
        renderers.push_back(renderer);
    }
    SharedSpriteRenderData& dataOne = one->GetRenderData().GetSharedData();
    SharedSpriteRenderData& dataTwo = two->GetRenderData().GetSharedData();
    const int refsOne = dataOne.GetRefCount(), refsTwo = dataTwo.GetRefCount();
    RenderNodeQueue queue;
    std::vector<int> nodes;
    Fill(queue, renderers, nodes);
    SpriteRenderer::RenderMultiple(queue, nodes.data(), int(nodes.size()), channels);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];

    const uint32_t mask = SpriteRenderer::SpriteChannelMask(channels.sourceMap);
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
        MultiplyMatrices4x4(&queue.nodes[size_t(nodes[size_t(i)])].worldMatrix, &flip, &matrix);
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

TEST_F(SpriteRendererTest, AQueuedBatchIsOneDrawAndAFurtherMaterialOnlyWarns)
{
    // As the render loops' batcher hands it over: a world matrix per draw.
    Sprite* sprite = MakeSprite({{0, 0, 1, 1}});
    SpriteRenderer* first = MakeRenderer(sprite);
    SpriteRenderer* second = MakeRenderer(sprite);
    Matrix4x4f left = Matrix4x4f::identity, right = Matrix4x4f::identity;
    left.SetTranslate(Vector3f(-5, 0, 0));
    right.SetTranslate(Vector3f(5, 0, 0));
    const QueuedDraw draws[] = {{left, first, -1, 0, 0}, {right, second, -1, 1, 0}, {right, second, -1, 0, 0}};
    LogCapture log;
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
    std::vector<SpriteRenderer*> renderers = {MakeRenderer(MakeSprite(big)), MakeRenderer(MakeSprite(huge)),
                                              MakeRenderer(MakeSprite(medium))};
    RenderNodeQueue queue;
    std::vector<int> nodes;
    Fill(queue, renderers, nodes);
    SpriteRenderer::RenderMultiple(queue, nodes.data(), int(nodes.size()), channels);
    ASSERT_EQ(device.Draws().size(), 3u);
    EXPECT_EQ(device.Draws()[0].ranges[0].vertexCount, 20000u);
    EXPECT_EQ(device.Draws()[1].vertices.size(), size_t(32768) * device.Draws()[1].stride);
    EXPECT_EQ(device.Draws()[2].ranges[0].vertexCount, 15000u);
}

TEST_F(SpriteRendererTest, SpriteTexturePropertiesReachTheSheet)
{
    Texture2D* texture = MakeTexture(64, 32);
    SpriteRenderer* renderer = MakeRenderer(MakeSprite({{0, 0, 1, 1}}, texture));
    const ShaderPropertySheet* sheet = renderer->GetCustomProperties();
    ASSERT_NE(sheet, nullptr);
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
    sprite->SetRect(Rectf(0, 0, 256, 128));
    sprite->SetPixelsToUnits(100);
    sprite->SetOffset(Vector2f(64, 32));
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> classes;
        Sprite* sprite;
        Vector2f sizeDelta;
        Vector2f pivot;
    };
    const Case cases[] = {
        {"sprite", {"RectTransform", "SpriteRenderer"}, sprite, Vector2f(2.56f, 1.28f), Vector2f(0.75f, 0.75f)},
        {"no sprite", {"RectTransform", "SpriteRenderer"}, nullptr, Vector2f(1, 1), Vector2f(0.5f, 0.5f)},
        {"no renderer", {"RectTransform"}, nullptr, Vector2f(100, 100), Vector2f(0.5f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kovex::GameObject* gameObject = MakeGameObject(c.classes);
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
