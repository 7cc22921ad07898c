// The canvas batch build: which records become instructions, the depth
// order that lets elements share draws, the batches and their sheets, and
// the vertices and indices written into the canvas buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/CanvasBatch.h"
#include "tests/Runtime/UI/UITestSupport.h"

namespace
{
// Runs the batch stages directly on hand-made records. The fixture holds the mesh references that
// Add takes and the batch data the stages fill, so one test can build several times over the same
// data.
class CanvasBatchTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        material = MakeUIMaterial("UI/Test");
        other = MakeUIMaterial("UI/Other");
    }
    void TearDown() override
    {
        // Each record holds a reference to shared mesh data taken in Add. These and the batch data
        // are let go before the base fixture tears down what they were made from.
        for (UI::CanvasElementRecord& record : records)
            record.ReleaseMesh();
        UI::CanvasBatchBuilder::Release(data);
        UITest::TearDown();
    }

    // An element record of a quad over rect at depth z, with its own mesh of
    // vertexCount vertices (the quad's four first).
    UI::CanvasElementRecord& Add(const Rectf& rect, Kovex::Material* m, TextureID texture, float z = 0,
                                 int vertexCount = 4)
    {
        Mesh* mesh = MakeQuadMesh(rect, ColorRGBAf(1, 1, 1, 1));
        if (vertexCount > 4)
        {
            // The extra vertices all sit on one corner, and the single triangle uses the first,
            // second and last of them. The mesh therefore counts vertexCount vertices but just 3
            // indices, enough to test the vertex limit.
            std::vector<Vector3f> positions(size_t(vertexCount), Vector3f(rect.x, rect.y, 0));
            mesh = MakeMesh(positions, {0, 1, uint32_t(vertexCount - 1)});
        }
        UI::CanvasElementRecord record;
        record.meshData = mesh->AcquireSharedMeshData();
        record.subMeshes[0] = mesh->GetSubMesh(0);
        record.drawCount = 1;
        record.materials[0] = m->GetInstanceID();
        record.texture = texture;
        // The bounds come from the arguments and not from the mesh, so a depth z can take an
        // element off the canvas plane while its vertices stay as they are. UpdateCanvasBounds has
        // to follow, as it derives the canvas bounds from these.
        record.localBounds.min = Vector3f(rect.x, rect.y, z);
        record.localBounds.max = Vector3f(rect.x + rect.width, rect.y + rect.height, z);
        record.UpdateCanvasBounds();
        records.push_back(record);
        // The reference points into the vector and may dangle after the next Add, so a test must
        // finish changing a record before adding another.
        return records.back();
    }

    // The three stages on the records, as one build runs them.
    void Batch(bool screenSpace = true)
    {
        std::vector<UI::RenderInstruction> instructions;
        for (const UI::CanvasElementRecord& record : records)
        {
            UI::RenderInstruction instruction;
            if (UI::BuildInstruction(record, 0, screenSpace, instruction))
            {
                // Numbers the accepted instructions without gaps. Records that BuildInstruction
                // turns down get no index, so this is not always the record's position.
                instruction.index = int(instructions.size());
                instructions.push_back(instruction);
            }
        }
        // SortInstructions writes through a bare pointer, so the output must already have room for
        // every instruction.
        sorted.assign(instructions.size(), UI::RenderInstruction());
        UI::SortInstructions(instructions.data(), int(instructions.size()), sorted.data());
        // Items left from an earlier Batch call still hold mesh references; clearing the array
        // without releasing them would leak the mesh data.
        for (UI::GeometryItem& item : items)
            if (item.meshData != nullptr)
                item.meshData->Release(MemLabel::VertexData);
        items.clear();
        bounds = UI::GenerateGeometry(data, sorted.data(), int(sorted.size()), ColorRGBAf(1, 1, 1, 1), false, items);
    }
    // The textures of the batches, in draw order.
    std::vector<TextureID> BatchTextures() const
    {
        std::vector<TextureID> textures;
        // Counts up to usedBatches, not the size of the array, because pooled batches from a
        // larger build may lie beyond it.
        for (int b = 0; b < data.usedBatches; ++b)
        {
            const ShaderPropertySheet& sheet = *data.batches[size_t(b)].sheet;
            const int offset = sheet.FindTextureProperty(FastPropertyName(FastPropertyName::GetID("_MainTex")));
            // A sheet without the property gives -1, which differs from the 0 of an element that
            // has no texture.
            textures.push_back(offset >= 0 ? sheet.GetTextureRecordAt(offset).texture : -1);
        }
        return textures;
    }
    Vector4f SheetVector(int batch, const char* name) const
    {
        const ShaderPropertySheet& sheet = *data.batches[size_t(batch)].sheet;
        const int offset = sheet.FindVectorOffset(FastPropertyName(FastPropertyName::GetID(name)));
        Vector4f value;
        if (offset >= 0)
            std::memcpy(&value.x, sheet.GetValueBuffer() + offset, sizeof(float) * 4);
        return value;
    }

    Kovex::Material* material = nullptr;
    Kovex::Material* other = nullptr;
    std::vector<UI::CanvasElementRecord> records;
    std::vector<UI::RenderInstruction> sorted;
    dynamic_array<UI::GeometryItem> items{MemLabel::TempAlloc};
    UI::CanvasBatchData data;
    UI::CanvasBounds bounds;
};

// None of the three overlap, so they share one depth and are ordered by material and then texture.
// That brings the two with texture 1 together, and the element between them in the hierarchy draws
// last.
TEST_F(CanvasBatchTest, NonOverlappingImagesShareOneBatchAcrossADifferentTextureBetweenThem)
{
    Add(Rectf(0, 0, 10, 10), material, 1);
    Add(Rectf(20, 0, 10, 10), material, 2);
    Add(Rectf(40, 0, 10, 10), material, 1);
    Batch();
    ASSERT_EQ(data.groups.size(), 1u);
    EXPECT_EQ(data.groups[0].batchCount, 2);
    EXPECT_EQ(BatchTextures(), (std::vector<TextureID>{1, 2}));
    // Two quads make 2 x 4 = 8 vertices and 2 x 6 = 12 indices, and the second batch starts right
    // where the first ends in both buffers.
    EXPECT_EQ(data.batches[0].range.vertexCount, 8u);
    EXPECT_EQ(data.batches[0].range.indexCount, 12u);
    EXPECT_EQ(data.batches[1].range.baseVertex, 8u);
    EXPECT_EQ(data.batches[1].range.firstIndex, 12u);
    EXPECT_FLOAT_EQ(bounds.min.x, 0);
    EXPECT_FLOAT_EQ(bounds.max.x, 50);
}

// The second element covers the first and has another texture, so it goes one deeper; the third
// covers the second and goes deeper again. Depth is sorted before texture, which keeps the two
// with texture 1 apart.
TEST_F(CanvasBatchTest, OverlappingImagesKeepTheirHierarchyOrder)
{
    Add(Rectf(0, 0, 10, 10), material, 1);
    Add(Rectf(5, 5, 10, 10), material, 2);
    Add(Rectf(8, 8, 4, 4), material, 1);
    Batch();
    EXPECT_EQ(BatchTextures(), (std::vector<TextureID>{1, 2, 1}));
}

// The overlap alone would push the second quad one deeper. With the same material and texture the
// two can be drawn together in hierarchy order, so the depth is shared and one batch holds both.
TEST_F(CanvasBatchTest, AnOverlappingImageThatCanShareADrawSharesItsDepth)
{
    Add(Rectf(0, 0, 10, 10), material, 1);
    Add(Rectf(5, 5, 10, 10), material, 1);
    Add(Rectf(200, 200, 10, 10), other, 3);
    Batch();
    ASSERT_EQ(data.usedBatches, 2);
    ASSERT_EQ(data.groups.size(), 2u);
    // Groups follow the material order; the shared one holds both quads.
    const UI::CanvasBatchGroup& shared =
        data.groups[0].material == material->GetInstanceID() ? data.groups[0] : data.groups[1];
    ASSERT_EQ(shared.batchCount, 1);
    EXPECT_EQ(data.batches[size_t(shared.firstBatch)].range.vertexCount, 8u);
}

// An element off the canvas plane gets a depth of its own and the flat ones after it start above
// that. Depths come out as 0, 1 and 2, so the third cannot join the first although they match and
// do not touch.
TEST_F(CanvasBatchTest, ARotatedElementAndWhatFollowsDrawInHierarchyOrder)
{
    Add(Rectf(0, 0, 10, 10), material, 1);
    Add(Rectf(500, 500, 10, 10), material, 2, 5.0f); // not flat
    Add(Rectf(300, 0, 10, 10), material, 1);
    Batch();
    // The flat one after the rotated one draws above it, in its own batch.
    EXPECT_EQ(BatchTextures(), (std::vector<TextureID>{1, 2, 1}));
}

// Indices are 16 bits wide. Two meshes of 30000 vertices fit in a batch, while a third would bring
// it to 90000, so it opens a new batch.
TEST_F(CanvasBatchTest, ABatchNeverHoldsMoreThan65535Vertices)
{
    for (int i = 0; i < 3; ++i)
        Add(Rectf(float(i) * 20, 0, 10, 10), material, 1, 0, 30000);
    Batch();
    ASSERT_EQ(data.usedBatches, 2);
    EXPECT_EQ(data.batches[0].range.vertexCount, 60000u);
    EXPECT_EQ(data.batches[1].range.vertexCount, 30000u);
    EXPECT_EQ(data.batches[1].range.baseVertex, 60000u);
    EXPECT_EQ(BatchTextures(), (std::vector<TextureID>{1, 1}));
}

TEST_F(CanvasBatchTest, ClipRectsSplitBatchesBeyondTheirTolerance)
{
    struct Case
    {
        float offset;
        int batches;
    };
    // The offsets lie on either side of the tolerance: 2e-6 splits the elements, 5e-7 still counts
    // as the same rectangle. A merged batch carries the clip rectangle of its first element.
    for (const Case c : {Case{2e-6f, 2}, Case{5e-7f, 1}, Case{0.0f, 1}})
    {
        // Each case starts with no records, and their mesh references must be released before the
        // records go.
        for (UI::CanvasElementRecord& record : records)
            record.ReleaseMesh();
        records.clear();
        for (int i = 0; i < 2; ++i)
        {
            UI::CanvasElementRecord& record = Add(Rectf(float(i) * 20, 0, 10, 10), material, 1);
            record.clipEnabled = 1;
            record.clipRect = Rectf(i == 1 ? c.offset : 0.0f, 0, 50, 50);
        }
        Batch();
        EXPECT_EQ(data.usedBatches, c.batches) << c.offset;
        EXPECT_EQ(SheetVector(0, "_ClipRect"), Vector4f(0, 0, 50, 50));
    }
}

TEST_F(CanvasBatchTest, TheSheetCarriesTextureAlphaOnlyAndNoClipping)
{
    Add(Rectf(0, 0, 10, 10), material, 7).textureIsAlphaOnly = 1;
    Batch();
    ASSERT_EQ(data.usedBatches, 1);
    // The vector is added to the texture sample, so (1, 1, 1, 0) lifts the colour to white and
    // leaves the alpha that the texture supplies.
    EXPECT_EQ(SheetVector(0, "_TextureSampleAdd"), Vector4f(1, 1, 1, 0));
    const float inf = std::numeric_limits<float>::infinity();
    // An element without clipping gets a rectangle without limits, so a shader can test against it
    // in the same way with no position falling outside.
    EXPECT_EQ(SheetVector(0, "_ClipRect"), Vector4f(-inf, -inf, inf, inf));
}

TEST_F(CanvasBatchTest, InvisibleElementsMakeNoInstruction)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(UI::CanvasElementRecord&);
        bool screenSpace;
        bool valid;
    };
    // Each row changes one thing from a visible element. Zero width hides an element on the screen
    // but not in the world, where the canvas can be seen at an angle. The two material rows
    // differ: one id is set but finds no object, the other is 0, meaning none.
    const Case cases[] = {
        {"plain", [](UI::CanvasElementRecord&) {}, true, true},
        {"zero width on the screen", [](UI::CanvasElementRecord& r) { r.canvasBounds.max.x = r.canvasBounds.min.x; },
         true, false},
        {"zero width in the world", [](UI::CanvasElementRecord& r) { r.canvasBounds.max.x = r.canvasBounds.min.x; },
         false, true},
        {"zero alpha", [](UI::CanvasElementRecord& r) { r.color.a = 0; }, true, false},
        {"zero group alpha", [](UI::CanvasElementRecord& r) { r.groupAlpha = 0; }, true, false},
        {"culled", [](UI::CanvasElementRecord& r) { r.cull = 1; }, true, false},
        {"material not loaded", [](UI::CanvasElementRecord& r) { r.materials[0] = 0x7ffffff0; }, true, false},
        {"no material", [](UI::CanvasElementRecord& r) { r.materials[0] = 0; }, true, false},
    };
    for (const Case& c : cases)
    {
        // Works on a copy, so the record in the fixture keeps its own values and its mesh
        // reference for TearDown to release.
        UI::CanvasElementRecord record = Add(Rectf(0, 0, 10, 10), material, 1);
        c.change(record);
        UI::RenderInstruction instruction;
        EXPECT_EQ(UI::BuildInstruction(record, 0, c.screenSpace, instruction), c.valid) << c.what;
        // An instruction that was built holds a mesh reference of its own. No geometry stage
        // follows to take it over here, so the test gives it back.
        if (instruction.meshData != nullptr)
            instruction.meshData->Release(MemLabel::VertexData);
    }
}

TEST_F(CanvasBatchTest, ACanvasWithoutIndicesBuildsNothing)
{
    Add(Rectf(0, 0, 10, 10), material, 1);
    // The record is valid, but the totals passed in say 4 vertices and 0 indices; that alone is
    // enough for an empty result with empty bounds.
    UI::CanvasBatchBuilder::Build(data, records.data(), int(records.size()), 4, 0, true, 1.0f);
    UI::CanvasBatchBuilder::Wait(data);
    EXPECT_TRUE(data.groups.empty());
    EXPECT_TRUE(data.bounds.IsEmpty());
}

TEST_F(CanvasBatchTest, TheBuildWritesCanvasVerticesAndRebasedIndices)
{
    Add(Rectf(0, 0, 10, 10), material, 1);
    UI::CanvasElementRecord& moved = Add(Rectf(0, 0, 10, 10), material, 1);
    moved.matrix.SetTranslate(Vector3f(100, 50, 0));
    // The canvas bounds depend on the matrix, so they have to be worked out again after the move.
    moved.UpdateCanvasBounds();
    moved.color = ColorRGBAf(1, 0.5f, 0, 1);
    // The totals cover both quads, 2 x 4 vertices and 2 x 6 indices. The last argument is the
    // canvas alpha, which multiplies into every vertex colour.
    UI::CanvasBatchBuilder::Build(data, records.data(), int(records.size()), 8, 12, true, 0.5f);
    // Groups, batches and buffers may be read once Wait has returned, not before.
    UI::CanvasBatchBuilder::Wait(data);
    ASSERT_EQ(data.usedBatches, 1);
    ASSERT_NE(data.vertexBuffer, nullptr);
    const std::vector<uint8_t>& bytes = RecordedBufferBytes(data.vertexBuffer);
    // A canvas vertex takes 60 bytes. The buffer may be larger than needed, so just the lower
    // limit is checked before copying from it.
    ASSERT_GE(bytes.size(), 8u * 60u);
    UI::CanvasVertex v[8];
    std::memcpy(v, bytes.data(), sizeof(v));
    // Vertex 4 is the first corner of the moved quad and vertex 6 the opposite one: (10, 10) plus
    // (100, 50) is (110, 60).
    EXPECT_EQ(v[4].position, Vector3f(100, 50, 0));
    EXPECT_EQ(v[6].position, Vector3f(110, 60, 0));
    // The meshes have no normals or tangents, so the writer supplies its defaults.
    EXPECT_EQ(v[0].normal, Vector3f(0, 0, -1));
    EXPECT_EQ(v[0].tangent, Vector4f(1, 0, 0, -1));
    // Canvas alpha 0.5 becomes 128/255; red x 1, green x 0.5.
    EXPECT_EQ(v[0].color, ColorRGBA32(255, 255, 255, 128));
    EXPECT_EQ(v[4].color, ColorRGBA32(255, 128, 0, 128));
    EXPECT_EQ(v[2].uv0[0], 1.0f);
    const std::vector<uint8_t>& indexBytes = RecordedBufferBytes(data.indexBuffer);
    ASSERT_GE(indexBytes.size(), 24u);
    uint16_t indices[12];
    std::memcpy(indices, indexBytes.data(), sizeof(indices));
    // The second quad's own indices run from 0 to 3 as well; adding its base vertex 4 gives the
    // last six.
    const uint16_t expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;
}

// The writer on its own: colour bytes under a white multiplier in gamma
// space (every byte value), and normals and tangents, given or default,
// turned by each element's rotation with the scale taken out: two elements
// that share a rotation, then one that does not.
TEST_F(CanvasBatchTest, TheWriterKeepsColourBytesAndTurnsNormalsAndTangents)
{
    // With 256 vertices each channel takes every byte value once: j and 255 - j plainly, j * 7
    // because 7 is odd, and j ^ 0x5a because an exclusive or can be undone. A conversion that is
    // off by one for a single value would show.
    const uint32_t count = 256;
    std::vector<Vector3f> positions(count), normals(count, Vector3f(1, 0, 0));
    std::vector<ColorRGBA32> colours(count);
    const std::vector<Vector4f> tangents(count, Vector4f(1, 0, 0, 1));
    for (uint32_t j = 0; j < count; ++j)
    {
        positions[j] = Vector3f(float(j), 1, 0);
        colours[j] = ColorRGBA32(uint8_t(j), uint8_t(255 - j), uint8_t(j * 7), uint8_t(j ^ 0x5a));
    }
    Mesh* given = MakeMesh(positions, {0, 1, 2}, &normals);
    given->SetTangents(tangents.data(), count);
    given->SetColors32(colours.data(), count);
    Mesh* bare = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});

    // A quarter turn about z, scaled by 2.
    Matrix4x4f turned;
    // SetScale fills the diagonal and the four assignments then replace the x and y part. The x
    // axis goes to (0, 2) and the y axis to (-2, 0), so the point (3, 1, 0) lands on (-2, 6, 0),
    // as checked further down.
    turned.SetScale(Vector3f(2, 2, 2));
    turned.Get(0, 0) = 0;
    turned.Get(1, 0) = 2;
    turned.Get(0, 1) = -2;
    turned.Get(1, 1) = 0;
    struct Element
    {
        Mesh* mesh;
        Matrix4x4f matrix;
        Vector3f normal;
        Vector4f tangent;
    };
    // The turn sends x to y, but the factor 2 must not show in normals or tangents, which stay one
    // unit long. The fourth tangent component passes through as it was: 1 from the mesh, -1 from
    // the default. The third element changes the rotation after two that share it.
    const Element elements[] = {
        {given, turned, Vector3f(0, 1, 0), Vector4f(0, 1, 0, 1)},
        {bare, turned, Vector3f(0, 0, -1), Vector4f(0, 1, 0, -1)},
        {bare, Matrix4x4f::identity, Vector3f(0, 0, -1), Vector4f(1, 0, 0, -1)},
    };
    std::vector<UI::GeometryItem> geometry;
    uint32_t vertexTotal = 0;
    for (const Element& element : elements)
    {
        UI::GeometryItem& item = geometry.emplace_back();
        item.meshData = element.mesh->AcquireSharedMeshData();
        item.vertexCount = int32_t(element.mesh->GetVertexCount());
        item.indexCount = 3;
        item.matrix = element.matrix;
        item.colorMultiplier = ColorRGBAf(1, 1, 1, 1);
        // A running total places each element after the previous ones: 0, 256 and 259.
        item.baseVertex = int32_t(vertexTotal);
        item.hasGeometry = 1;
        vertexTotal += uint32_t(item.vertexCount);
    }
    std::vector<UI::CanvasVertex> vertices(vertexTotal);
    std::vector<uint16_t> indices(9);
    // Both buffer sizes are passed in bytes, so the nine 16-bit indices count as 18.
    const bool written = UI::WriteGeometry(geometry.data(), int(geometry.size()), false, vertices.data(),
                                           uint32_t(vertices.size() * sizeof(UI::CanvasVertex)), indices.data(),
                                           uint32_t(indices.size() * 2));
    // The references are released before the first ASSERT, since a failing one returns from the
    // test at once.
    for (UI::GeometryItem& item : geometry)
        item.meshData->Release(MemLabel::VertexData);
    ASSERT_TRUE(written);
    for (uint32_t j = 0; j < count; ++j)
        ASSERT_EQ(vertices[j].color, colours[j]) << j;
    // The first vertex of the mesh without colours: a missing colour is written as opaque white.
    EXPECT_EQ(vertices[count].color, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(vertices[3].position, Vector3f(-2, 6, 0));
    uint32_t first = 0;
    for (const Element& element : elements)
    {
        for (uint32_t j = first; j < first + element.mesh->GetVertexCount(); ++j)
        {
            ASSERT_EQ(vertices[j].normal, element.normal) << j;
            ASSERT_EQ(vertices[j].tangent, element.tangent) << j;
        }
        first += element.mesh->GetVertexCount();
    }
}

// The ranges are linear up to a small threshold, the 2.4 power curve below 1, exactly 1 at 1, and
// a plain 2.2 power above, so colours brighter than white go on growing instead of being clamped.
TEST_F(CanvasBatchTest, GammaToLinearFollowsTheFourRanges)
{
    EXPECT_FLOAT_EQ(UI::GammaToLinearChannel(0.04f), 0.04f / 12.92f);
    EXPECT_FLOAT_EQ(UI::GammaToLinearChannel(0.5f), std::pow((0.5f + 0.055f) / 1.055f, 2.4f));
    EXPECT_EQ(UI::GammaToLinearChannel(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(UI::GammaToLinearChannel(2.0f), std::pow(2.0f, 2.2f));
}

// The first and last elements match and could share a batch. The placeholder between them has to
// stay in its place in the drawing order, so it splits them into groups before and after the
// nested canvas.
TEST_F(CanvasBatchTest, ANestedCanvasPlaceholderMakesAGroupOfItsOwn)
{
    Add(Rectf(0, 0, 10, 10), material, 1);
    UI::CanvasElementRecord placeholder;
    placeholder.isNestedCanvas = 1;
    placeholder.localBounds.min = Vector3f(0, 0, 0);
    placeholder.localBounds.max = Vector3f(5, 5, 0);
    placeholder.UpdateCanvasBounds();
    records.push_back(placeholder);
    Add(Rectf(2, 2, 10, 10), material, 1);
    Batch();
    ASSERT_EQ(data.groups.size(), 3u);
    EXPECT_EQ(data.groups[0].isNestedCanvas, 0);
    EXPECT_EQ(data.groups[1].isNestedCanvas, 1);
    EXPECT_EQ(data.groups[2].isNestedCanvas, 0);
}

// The depth rule written out plainly, cell by cell and entry by entry:
// what the sort's grid must give, however it gets there.
std::vector<int> PlainDrawOrder(const std::vector<UI::RenderInstruction>& instructions)
{
    // This depth is counted from depthBase, that is from the last time the grid was cleared; the
    // depth in Key is the final one that the sort uses.
    struct Entry
    {
        int index, depth;
    };
    struct Key
    {
        int index, depth, material;
        uint32_t texture;
    };
    const auto overlaps = [](const UI::RenderInstruction& a, const UI::RenderInstruction& b)
    {
        const UI::CanvasBounds &p = a.canvasBounds, &q = b.canvasBounds;
        // The comparisons are strict, so elements that just touch do not overlap: one ending at x
        // = 10 and one starting there can share a depth.
        return p.max.x > q.min.x && p.max.y > q.min.y && p.min.x < q.max.x && p.min.y < q.max.y;
    };
    std::map<std::pair<int, int>, std::vector<Entry>> grid;
    std::vector<Key> keys;
    const int count = int(instructions.size());
    int depthBase = 0, maxDepth = 0;
    for (int i = 0; i < count;)
    {
        const UI::RenderInstruction& ins = instructions[size_t(i)];
        if (ins.isFlat && !ins.isNestedCanvas)
        {
            const UI::CanvasBounds& b = ins.canvasBounds;
            std::vector<std::pair<int, int>> cells;
            // Cells are 120 units wide and the upper edge is exclusive: bounds from 0 to 120 cover
            // cell 0 alone, bounds from 100 to 130 cover cells 0 and 1, and bounds of zero width
            // that lie on a cell border cover none.
            for (int x = int(std::floor(b.min.x / 120)); x <= int(std::ceil(b.max.x / 120)) - 1; ++x)
                for (int y = int(std::floor(b.min.y / 120)); y <= int(std::ceil(b.max.y / 120)) - 1; ++y)
                    cells.push_back({x, y});
            int local = 0;
            for (const auto& cell : cells)
            {
                const Entry* top = nullptr;
                // Picks the deepest entry of the cell that the element overlaps, the earliest one
                // when depths are equal. Whether the depth can be shared is asked of that entry
                // alone, so the choice affects the result.
                for (const Entry& entry : grid[cell])
                    if (overlaps(ins, instructions[size_t(entry.index)]) &&
                        (top == nullptr || entry.depth > top->depth))
                        top = &entry;
                if (top != nullptr)
                    local = std::max(local, UI::CanShareDepth(instructions[size_t(top->index)], ins) ? top->depth
                                                                                                     : top->depth + 1);
            }
            // The element is entered after every cell has been searched, so it cannot meet itself,
            // and with its final depth, which may come from another cell.
            for (const auto& cell : cells)
                grid[cell].push_back(Entry{i, local});
            maxDepth = std::max(maxDepth, local + depthBase);
            keys.push_back(Key{i, local + depthBase, ins.material, uint32_t(ins.texture)});
            ++i;
            continue;
        }
        // Elements off the plane and nested canvases go one above everything so far, each at its
        // own depth, so nothing in the run can share a draw.
        int depth = maxDepth;
        for (; i < count && !(instructions[size_t(i)].isFlat && !instructions[size_t(i)].isNestedCanvas); ++i)
            keys.push_back(
                Key{i, ++depth, instructions[size_t(i)].material, uint32_t(instructions[size_t(i)].texture)});
        maxDepth = depth;
        // The next flat element starts over on an empty grid above the run. With flat elements at
        // depth 0 and one rotated element at 1, the base becomes 2.
        if (i < count)
        {
            grid.clear();
            depthBase = depth + 1;
        }
    }
    // Elements with equal keys must stay in hierarchy order, which needs the stable sort. Textures
    // compare as unsigned numbers, so a negative id would sort last.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b)
                     {
                         if (a.depth != b.depth)
                             return a.depth < b.depth;
                         if (a.material != b.material)
                             return a.material < b.material;
                         return a.texture < b.texture;
                     });
    std::vector<int> order;
    for (const Key& key : keys)
        order.push_back(key.index);
    return order;
}

// An element over (x, y, w, h) as the records give its bounds.
UI::RenderInstruction ElementOver(float x, float y, float w, float h, int material, int texture, bool flat, int index)
{
    // The bounds pass through a record so that canvasBounds, rectMin4 and rectMax4 agree with each
    // other exactly as they do in a real build.
    UI::CanvasElementRecord record;
    record.localBounds.min = Vector3f(x, y, 0);
    record.localBounds.max = Vector3f(x + w, y + h, 0);
    record.UpdateCanvasBounds();
    UI::RenderInstruction ins;
    ins.canvasBounds = record.canvasBounds;
    ins.rectMin4 = record.rectMin4;
    ins.rectMax4 = record.rectMax4;
    ins.material = material;
    ins.texture = TextureID(texture);
    ins.isFlat = flat ? 1 : 0;
    ins.index = index;
    return ins;
}

// The elements' indices in the order the sort draws them.
std::vector<int> SortedOrder(const std::vector<UI::RenderInstruction>& instructions)
{
    // Sized to the input before the call, since the sort fills it through a pointer.
    std::vector<UI::RenderInstruction> sorted(instructions.size());
    UI::SortInstructions(instructions.data(), int(instructions.size()), sorted.data());
    std::vector<int> order;
    for (const UI::RenderInstruction& ins : sorted)
        order.push_back(ins.index);
    return order;
}

// Rectangles on whole units (many touching, many overlapping, some over
// several cells), two materials and two textures, now and then a rotated
// element; several sorts in a row, so that the grid kept between them
// starts empty each time.
TEST(CanvasDepthOrder, TheGridGivesThePlainRulesOrder)
{
    // The seed is fixed, so a failing round can be run again with the same elements.
    std::mt19937 random(105);
    for (int round = 0; round < 6; ++round)
    {
        // The rounds grow from 50 to 535 elements. A grid not emptied after one sort would bring
        // entries of that round into the next.
        const int count = 50 + 97 * round;
        std::vector<UI::RenderInstruction> instructions;
        for (int i = 0; i < count; ++i)
        {
            const float x = float(int(random() % 600) - 300), y = float(int(random() % 600) - 300);
            // Even rounds stay at 40 units or less, so an element crosses at most one cell border
            // across; odd rounds reach 260 and can span several 120-unit cells.
            const float w = float(1 + random() % (round % 2 == 0 ? 40 : 260)), h = float(1 + random() % 60);
            const int material = 1 + int(random() % 2), texture = int(random() % 2);
            instructions.push_back(ElementOver(x, y, w, h, material, texture, random() % 40 != 0, i));
        }
        EXPECT_EQ(SortedOrder(instructions), PlainDrawOrder(instructions)) << "round " << round;
    }
}

// Many elements in reading order, as a list or a grid of a real canvas
// lays them out: hundreds to a cell, where the grid skips whole runs of a
// cell's entries. Every fifth element is wider and overlaps its
// neighbours, some share a draw with what they cover, a few are rotated.
TEST(CanvasDepthOrder, TheGridGivesThePlainRulesOrderForCrowdedCells)
{
    std::mt19937 random(2000);
    for (int round = 0; round < 3; ++round)
    {
        // The rounds have 700, 1350 and 2000 elements.
        const int count = 700 + 650 * round, columns = 40;
        std::vector<UI::RenderInstruction> instructions;
        for (int i = 0; i < count; ++i)
        {
            // Steps of 5 units put up to 24 x 24 = 576 elements in a 120-unit cell. The ordinary
            // ones are 4 wide and leave a gap, while the wide ones are at least 6 and so reach
            // over the next.
            const float x = float(5 * (i % columns) - 100), y = float(5 * (i / columns) - 100);
            const bool wide = i % 5 == 0;
            const float w = wide ? float(6 + random() % 30) : 4, h = wide ? float(6 + random() % 12) : 4;
            // About one in four takes the second material and one in eight the second texture, so
            // most overlapping pairs can share a depth and some cannot.
            const int material = 1 + int(random() % 4 == 0), texture = int(random() % 8 == 0);
            instructions.push_back(ElementOver(x, y, w, h, material, texture, random() % 300 != 0, i));
        }
        EXPECT_EQ(SortedOrder(instructions), PlainDrawOrder(instructions)) << "round " << round;
    }
}

// Pooled build memory: a build of fewer records after a larger one gives
// just its own batches and vertices.
TEST_F(CanvasBatchTest, ASmallerBuildAfterALargerOneUsesOnlyItsOwnRecords)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    std::vector<UI::CanvasRenderer*> images;
    for (int i = 0; i < 6; ++i)
        images.push_back(MakeImage(TransformOf(*canvas), Rectf(float(20 * i), 0, 10, 10), material));
    Frame();
    EXPECT_EQ(canvas->GetBatchData().usedBatches, 1);
    EXPECT_EQ(canvas->GetBatchData().batches[0].range.vertexCount, 24u);
    // Five of the six images lose their mesh. The batch left must count one quad, 4 vertices and 6
    // indices; anything carried over from the build of 24 vertices would show in these ranges.
    for (int i = 1; i < 6; ++i)
        images[size_t(i)]->SetMesh(nullptr);
    Frame();
    ASSERT_EQ(canvas->GetBatchData().usedBatches, 1);
    EXPECT_EQ(canvas->GetBatchData().batches[0].range.vertexCount, 4u);
    EXPECT_EQ(canvas->GetBatchData().batches[0].range.indexCount, 6u);
}

// FNV-1a over bytes, carried from one call to the next.
void HashBytes(uint64_t& hash, const void* bytes, size_t size)
{
    const auto* at = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ at[i]) * 1099511628211ull;
}
template <class T>
void HashValue(uint64_t& hash, const T& value)
{
    // Takes the bytes as they lie in memory, so the type matters as well as the value: a 1 stored
    // as an int hashes differently from a 1 stored in one byte.
    HashBytes(hash, &value, sizeof(value));
}

// A canvas of several hundred elements as screens have them: rows of small
// images and larger panels over them, two materials, three textures (one
// alpha-only) and none, vertex colours and element colours, clipped
// groups, elements turned about z and a few about y (off the canvas
// plane), meshes with normals, tangents and a second texture coordinate,
// and a nested canvas. Each frame its output (groups, batches and their
// sheets, bounds, and the vertex and index bytes) is hashed: every way the
// build gets there must keep the bytes the plain build gave.
class CanvasOutputTest : public CanvasBatchTest
{
protected:
    // Keeps what RegenerateMeshes needs to make the same geometry again: the rectangle, the vertex
    // colour and whether the mesh had the additional channels.
    struct Element
    {
        UI::CanvasRenderer* renderer;
        Rectf rect;
        ColorRGBAf vertexColour;
        bool full;
    };

    void MakeScene()
    {
        // The expected hashes depend on every number drawn from here, so adding, removing or
        // moving a draw changes the scene and with it the hashes.
        std::mt19937 random(134);
        root = MakeCanvas(UI::kScreenSpaceOverlay);
        const ColorRGBAf texel(1, 1, 1, 1);
        // The first entry is empty, so an element can come out with no texture; OutputHash matches
        // that entry as texture id 0.
        textures = {nullptr, MakePointTexture(1, 1, &texel), MakePointTexture(1, 1, &texel), MakeAlphaTexture()};
        for (int i = 0; i < 360; ++i)
        {
            const bool panel = i % 9 == 0;
            // Small images stand 12 units apart and are 10 wide, so they do not touch each other.
            // Every ninth element is a panel at a random place, which covers many of them and
            // makes the depths interesting.
            const Rectf rect = panel ? Rectf(float(int(random() % 700) - 350), float(int(random() % 500) - 250),
                                             float(40 + random() % 200), float(30 + random() % 120))
                                     : Rectf(float(12 * (i % 40) - 240), float(12 * (i / 40) - 60), 10, 10);
            AddElement(TransformOf(*root), rect, random);
        }
        UI::Canvas* inner = MakeCanvas(UI::kScreenSpaceOverlay, &TransformOf(*root));
        for (int i = 0; i < 20; ++i)
            AddElement(TransformOf(*inner), Rectf(float(15 * i - 150), 200, 12, 12), random);
        // Builds the canvas once, so OutputHash has output to read as soon as this returns.
        Frame();
    }

    void AddElement(Transform& parent, const Rectf& rect, std::mt19937& random)
    {
        // One number decides all the traits through remainders by different primes, so they
        // combine freely: a kind of 35 gives the other material and a full mesh together.
        const uint32_t kind = random();
        const ColorRGBAf colour(float(random() % 256) / 255, float(random() % 256) / 255, 1, 1);
        Kovex::Material* chosen = kind % 5 == 0 ? other : material;
        Texture* texture = textures[size_t(kind / 5 % textures.size())];
        UI::CanvasRenderer* renderer = MakeImage(parent, rect, chosen, texture, colour);
        Element element{renderer, rect, colour, kind % 7 == 0};
        if (element.full)
            renderer->SetMesh(MakeFullMesh(rect, colour));
        if (kind % 11 == 0)
            renderer->SetColor(ColorRGBAf(0.5f, 1, 0.25f, 0.75f));
        // The width is 300, 301 or 302, which gives three distinct clip rectangles and so batches
        // that must split.
        if (kind % 13 == 0)
            renderer->EnableRectClipping(Rectf(-100, -100, 300 + float(kind % 3), 200));
        if (UI::RectTransform* rectTransform = AsRectTransform(&TransformOf(*renderer)))
        {
            if (kind % 17 == 0)
                rectTransform->SetLocalRotation(AxisAngleZ(float(kind % 90)));
            // Replaces the turn about z when both apply. The quaternion has unit length, 0.0784 +
            // 0.9216 = 1, and its turn about y takes the element off the canvas plane.
            if (kind % 61 == 0)
                rectTransform->SetLocalRotation(Quaternionf(0, 0.28f, 0, 0.96f));
        }
        elements.push_back(element);
    }

    // The quad with normals, tangents and a second texture coordinate.
    Mesh* MakeFullMesh(const Rectf& rect, const ColorRGBAf& colour)
    {
        Mesh* mesh = MakeQuadMesh(rect, colour);
        // Normals and tangents are tilted unit vectors, so they differ from the writer's defaults
        // and their z part is tested as well.
        const std::vector<Vector3f> normals(4, Vector3f(0, 0.6f, -0.8f));
        const std::vector<Vector4f> tangents(4, Vector4f(0.8f, 0, 0.6f, 1));
        const float uv1[8] = {0.5f, 0, 1, 0.25f, 0.75f, 1, 0, 0.5f};
        mesh->SetNormals(normals.data(), 4);
        mesh->SetTangents(tangents.data(), 4);
        mesh->SetUv(1, uv1, 2, 4);
        return mesh;
    }

    Texture2D* MakeAlphaTexture()
    {
        auto* texture = dynamic_cast<Texture2D*>(
            Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.insert(made.begin(), texture);
        EXPECT_TRUE(texture->InitTexture(1, 1, kTexFormatAlpha8, 0));
        texture->Apply(false, false);
        return texture;
    }

    static Quaternionf AxisAngleZ(float degrees)
    {
        // A quaternion takes half the angle, in radians: degrees x pi / 360.
        const float half = degrees * 3.14159265f / 360.0f;
        return Quaternionf(0, 0, std::sin(half), std::cos(half));
    }

    // Every element given a fresh mesh of the same geometry.
    void RegenerateMeshes()
    {
        // Just the mesh is replaced; colour, clipping, rotation and material set on the renderer
        // stay, so the output should not change.
        for (Element& element : elements)
            element.renderer->SetMesh(element.full ? MakeFullMesh(element.rect, element.vertexColour)
                                                   : MakeQuadMesh(element.rect, element.vertexColour));
    }

    // The output of the canvas and its nested canvases, materials and
    // textures by their place among the scene's own (identifiers differ
    // from one run of the tests to another).
    uint64_t OutputHash()
    {
        uint64_t hash = 14695981039346656037ull;
        HashCanvas(hash, *root);
        return hash;
    }
    void HashCanvas(uint64_t& hash, UI::Canvas& canvas)
    {
        const UI::CanvasBatchData& out = canvas.GetBatchData();
        uint32_t vertices = 0, indices = 0;
        for (const UI::CanvasBatchGroup& group : out.groups)
        {
            HashValue(hash, group.isNestedCanvas);
            // Hashes 1, 0 or 2 for the first material, none or another one, because instance ids
            // vary between runs.
            HashValue(hash, group.material == material->GetInstanceID() ? 1 : group.material == 0 ? 0 : 2);
            HashValue(hash, group.firstBatch);
            HashValue(hash, group.batchCount);
        }
        for (int b = 0; b < out.usedBatches; ++b)
        {
            const UI::CanvasBatch& batch = out.batches[size_t(b)];
            HashValue(hash, batch.range);
            // Tracks the end of the ranges in use. Bytes past it are not part of the output and
            // must stay out of the hash.
            vertices = std::max(vertices, batch.range.baseVertex + batch.range.vertexCount);
            indices = std::max(indices, batch.range.firstIndex + batch.range.indexCount);
            const ShaderPropertySheet& sheet = *batch.sheet;
            const int offset = sheet.FindTextureProperty(FastPropertyName(FastPropertyName::GetID("_MainTex")));
            const TextureID texture = offset >= 0 ? sheet.GetTextureRecordAt(offset).texture : -1;
            int place = -1;
            // Texture ids are turned into the position in the scene's list, with null matched as
            // id 0. A texture from elsewhere leaves -1.
            for (size_t t = 0; t < textures.size(); ++t)
                if (texture == (textures[t] != nullptr ? textures[t]->GetTextureID() : 0))
                    place = int(t);
            HashValue(hash, place);
            HashValue(hash, SheetVectorOf(sheet, "_TextureSampleAdd"));
            HashValue(hash, SheetVectorOf(sheet, "_ClipRect"));
        }
        HashValue(hash, out.bounds);
        if (vertices > 0)
        {
            const std::vector<uint8_t>& vertexBytes = RecordedBufferBytes(out.vertexBuffer);
            const std::vector<uint8_t>& indexBytes = RecordedBufferBytes(out.indexBuffer);
            // These checks do not stop the test, so the std::min below keeps the hash within the
            // buffer even when one of them fails.
            EXPECT_GE(vertexBytes.size(), size_t(vertices) * 60);
            EXPECT_GE(indexBytes.size(), size_t(indices) * 2);
            HashBytes(hash, vertexBytes.data(), std::min(vertexBytes.size(), size_t(vertices) * 60));
            HashBytes(hash, indexBytes.data(), std::min(indexBytes.size(), size_t(indices) * 2));
        }
        // Nested canvases go into the same running hash after their parent, so their order counts
        // too.
        for (UI::Canvas* nested : canvas.GetNestedCanvases())
            HashCanvas(hash, *nested);
    }
    static Vector4f SheetVectorOf(const ShaderPropertySheet& sheet, const char* name)
    {
        // A missing vector hashes as zeros and not as whatever the memory held.
        Vector4f value(0, 0, 0, 0);
        const int offset = sheet.FindVectorOffset(FastPropertyName(FastPropertyName::GetID(name)));
        if (offset >= 0)
            std::memcpy(&value.x, sheet.GetValueBuffer() + offset, sizeof(float) * 4);
        return value;
    }

    UI::Canvas* root = nullptr;
    std::vector<Texture*> textures;
    std::vector<Element> elements;
};

// A first build; every mesh new, nothing else (the order as it was); the
// same again; some elements moved and recoloured; others culled, faded out
// or given the other material; every mesh new once more.
TEST_F(CanvasOutputTest, EveryFrameKeepsThePlainBuildsBytes)
{
    MakeScene();
    std::vector<uint64_t> hashes{OutputHash()};
    // New meshes of the same geometry leave the order as it was, so the first three hashes are
    // expected to be equal, whichever way the build takes.
    RegenerateMeshes();
    Frame();
    hashes.push_back(OutputHash());
    RegenerateMeshes();
    Frame();
    hashes.push_back(OutputHash());
    // Every 29th element moves, which can change overlaps and depths, and the one after it changes
    // colour, which affects the vertices.
    for (size_t i = 3; i < elements.size(); i += 29)
    {
        if (UI::RectTransform* rect = AsRectTransform(&TransformOf(*elements[i].renderer)))
            rect->SetAnchoredPosition(Vector2f(float(i % 7) * 3, -float(i % 5) * 4));
        elements[i + 1].renderer->SetColor(ColorRGBAf(1, 0.25f, 0.5f, 1));
    }
    Frame();
    hashes.push_back(OutputHash());
    // The scene has 360 + 20 = 380 elements. The last i is 377, so i + 2 reaches 379, the final
    // one; with another count or step this has to be worked out again to stay in range.
    for (size_t i = 5; i < elements.size(); i += 31)
    {
        // Three ways to change what is drawn: culling and zero alpha take an element out of the
        // build, and the material change moves one to another group.
        elements[i].renderer->SetCull(true);
        elements[i + 1].renderer->SetColor(ColorRGBAf(1, 1, 1, 0));
        elements[i + 2].renderer->SetMaterial(elements[i + 2].renderer->GetMaterialCount() > 0 ? other : material, 0);
    }
    Frame();
    hashes.push_back(OutputHash());
    // With new meshes and nothing else changed, the last hash must repeat the one before it, this
    // time with elements culled and faded out.
    RegenerateMeshes();
    Frame();
    hashes.push_back(OutputHash());
    // As the build gave them with a fresh sort and the per-vertex writer.
    const std::vector<uint64_t> expected{0x0fa0de7ecac91a97ull, 0x0fa0de7ecac91a97ull, 0x0fa0de7ecac91a97ull,
                                         0x296cc5c5cd71997full, 0xf4187cf1ce5dd97bull, 0xf4187cf1ce5dd97bull};
    EXPECT_EQ(hashes, expected);
}
} // namespace
