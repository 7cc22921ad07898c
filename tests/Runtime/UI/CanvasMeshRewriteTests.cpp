// Meshes changed in place: the frame that writes them over the last build
// must leave exactly what a build of the same elements leaves (vertex and
// index bytes, groups, batches, bounds), and any other change must build.
// The device scribbles over every range it hands out, so bytes a write
// leaves unwritten show.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/UI/CanvasBatch.h"
#include "tests/Runtime/UI/UITestSupport.h"

namespace
{
// What a canvas's draws read.
struct CanvasOutput
{
    std::vector<uint8_t> vertices, indices;
    std::vector<UI::CanvasBatchGroup> groups;
    std::vector<DrawBuffersRange> ranges;
    UI::CanvasBounds bounds;
};

void ExpectSameOutput(const CanvasOutput& got, const CanvasOutput& built, const std::string& what)
{
    EXPECT_EQ(got.vertices, built.vertices) << what << ": vertex bytes";
    EXPECT_EQ(got.indices, built.indices) << what << ": index bytes";
    ASSERT_EQ(got.groups.size(), built.groups.size()) << what;
    EXPECT_EQ(0, std::memcmp(got.groups.data(), built.groups.data(), got.groups.size() * sizeof(got.groups[0])))
        << what << ": groups";
    ASSERT_EQ(got.ranges.size(), built.ranges.size()) << what;
    EXPECT_EQ(0, std::memcmp(got.ranges.data(), built.ranges.data(), got.ranges.size() * sizeof(got.ranges[0])))
        << what << ": batch ranges";
    EXPECT_EQ(0, std::memcmp(&got.bounds, &built.bounds, sizeof(got.bounds))) << what << ": bounds";
}

enum class Path
{
    kNothing,
    kInPlace,
    kBuilt,
};

const char* NameOf(Path path)
{
    return path == Path::kNothing ? "nothing written" : path == Path::kInPlace ? "written in place" : "built";
}

class CanvasMeshRewriteTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        device.SetBufferWritesScribbled(true);
        material = MakeUIMaterial("UI/Test");
        other = MakeUIMaterial("UI/Other");
    }

    // Elements of two materials, overlapping ones, a clipped one, one with
    // a pop instruction over a child, a nested canvas of two elements and
    // one element after it; then the first frame, which builds.
    void MakeScene()
    {
        root = MakeCanvas(UI::kScreenSpaceOverlay);
        Transform& at = TransformOf(*root);
        images.clear();
        images.push_back(MakeImage(at, Rectf(-300, -200, 100, 100), material));
        images.push_back(MakeImage(at, Rectf(-150, -200, 100, 100), material, nullptr, ColorRGBAf(1, 0, 0, 1)));
        images.push_back(MakeImage(at, Rectf(0, -200, 100, 100), other));
        images.push_back(MakeImage(at, Rectf(-280, -180, 50, 50), material, nullptr, ColorRGBAf(0, 1, 0, 1)));
        UI::CanvasRenderer* clipped = MakeImage(at, Rectf(150, -200, 100, 100), material);
        clipped->EnableRectClipping(Rectf(160, -190, 50, 50));
        images.push_back(clipped);
        UI::CanvasRenderer* popped = MakeImage(at, Rectf(-300, 0, 100, 100), material, nullptr, ColorRGBAf(0, 0, 1, 1));
        popped->SetHasPopInstruction(true);
        popped->SetPopMaterialCount(1);
        popped->SetPopMaterial(other, 0);
        images.push_back(popped);
        images.push_back(MakeImage(TransformOf(*popped), Rectf(-290, 10, 20, 20), material));
        nested = MakeCanvas(UI::kScreenSpaceOverlay, &at);
        nestedImages.clear();
        nestedImages.push_back(MakeImage(TransformOf(*nested), Rectf(0, 0, 60, 60), material));
        nestedImages.push_back(MakeImage(TransformOf(*nested), Rectf(100, 0, 60, 60), other));
        images.push_back(MakeImage(at, Rectf(200, 100, 80, 80), material));
        Frame();
    }

    // The bytes and batches the canvas's draws read.
    CanvasOutput OutputOf(UI::Canvas& canvas)
    {
        const UI::CanvasBatchData& data = canvas.GetBatchData();
        const UI::CanvasRenderData& records = canvas.GetRenderData();
        CanvasOutput out;
        const std::vector<uint8_t>& vertices = RecordedBufferBytes(data.vertexBuffer);
        const std::vector<uint8_t>& indices = RecordedBufferBytes(data.indexBuffer);
        out.vertices.assign(vertices.begin(),
                            vertices.begin() + std::ptrdiff_t(records.vertexTotal * UI::kCanvasVertexStride));
        out.indices.assign(indices.begin(), indices.begin() + std::ptrdiff_t(records.indexTotal * 2));
        out.groups.assign(data.groups.begin(), data.groups.end());
        for (int b = 0; b < data.usedBatches; ++b)
            out.ranges.push_back(data.batches[size_t(b)].range);
        out.bounds = data.bounds;
        return out;
    }

    // How the last frame wrote the canvas's buffers: a build writes the
    // whole index buffer, a rewrite only the indices that differ.
    Path PathOf(UI::Canvas& canvas)
    {
        const UI::CanvasBatchData& data = canvas.GetBatchData();
        const size_t indexBytes = size_t(canvas.GetRenderData().indexTotal) * 2;
        Path path = Path::kNothing;
        for (const RecordingGfxDevice::BufferWrite& write : device.BufferWrites())
        {
            if (write.buffer == data.indexBuffer && write.offset == 0 && write.size == indexBytes)
                return Path::kBuilt;
            if (write.buffer == data.vertexBuffer)
                path = Path::kInPlace;
        }
        return path;
    }

    // A quad mesh over rect with its corners listed from `firstCorner` on,
    // its colour, and its two triangles in the given index order.
    Mesh* QuadMesh(const Rectf& r, const ColorRGBAf& colour, int firstCorner = 0,
                   const std::vector<uint32_t>& indices = {0, 1, 2, 0, 2, 3})
    {
        const Vector3f corners[4] = {
            {r.x, r.y, 0}, {r.x + r.width, r.y, 0}, {r.x + r.width, r.y + r.height, 0}, {r.x, r.y + r.height, 0}};
        std::vector<Vector3f> positions;
        for (int c = 0; c < 4; ++c)
            positions.push_back(corners[(firstCorner + c) % 4]);
        const std::vector<float> uvs{0, 0, 1, 0, 1, 1, 0, 1};
        Mesh* mesh = MakeMesh(positions, indices, nullptr, &uvs);
        const std::vector<ColorRGBA32> colours(4, colour.ToColorRGBA32());
        mesh->SetColors32(colours.data(), uint32_t(colours.size()));
        return mesh;
    }

    Kovex::Material* material = nullptr;
    Kovex::Material* other = nullptr;
    UI::Canvas* root = nullptr;
    UI::Canvas* nested = nullptr;
    std::vector<UI::CanvasRenderer*> images;
    std::vector<UI::CanvasRenderer*> nestedImages;
};

TEST_F(CanvasMeshRewriteTest, AChangeWrittenInPlaceLeavesWhatABuildLeavesAndAnyOtherChangeBuilds)
{
    struct Case
    {
        const char* what;
        std::function<void()> change;
        Path root, nested;
    };
    const Rectf second(-150, -200, 100, 100);
    const Case cases[] = {
        {"vertex colours changed", [&] { images[1]->SetMesh(QuadMesh(second, ColorRGBAf(0.2f, 0.4f, 0.6f, 1))); },
         Path::kInPlace, Path::kNothing},
        {"positions moved inside the same bounds",
         [&] { images[1]->SetMesh(QuadMesh(second, ColorRGBAf(1, 0, 0, 1), 1)); }, Path::kInPlace, Path::kNothing},
        {"indices of the same count changed",
         [&] {
             images[1]->SetMesh(QuadMesh(second, ColorRGBAf(1, 0, 0, 1), 0, {0, 2, 1, 0, 3, 2}));
         },
         Path::kInPlace, Path::kNothing},
        {"the first and an overlapping element's colours",
         [&]
         {
             images[0]->SetMesh(QuadMesh(Rectf(-300, -200, 100, 100), ColorRGBAf(0.5f, 0.5f, 0.5f, 1)));
             images[3]->SetMesh(QuadMesh(Rectf(-280, -180, 50, 50), ColorRGBAf(1, 1, 0, 1)));
         },
         Path::kInPlace, Path::kNothing},
        {"a clipped element's colours",
         [&] { images[4]->SetMesh(QuadMesh(Rectf(150, -200, 100, 100), ColorRGBAf(0, 1, 1, 1))); }, Path::kInPlace,
         Path::kNothing},
        {"an element with a pop instruction",
         [&] { images[5]->SetMesh(QuadMesh(Rectf(-300, 0, 100, 100), ColorRGBAf(1, 0, 1, 1), 2)); }, Path::kInPlace,
         Path::kNothing},
        {"an element of the nested canvas",
         [&] { nestedImages[1]->SetMesh(QuadMesh(Rectf(100, 0, 60, 60), ColorRGBAf(0, 0, 0, 1))); }, Path::kNothing,
         Path::kInPlace},
        {"the vertex count changed",
         [&]
         {
             // A fifth vertex, inside the quad, in place of a corner.
             const std::vector<Vector3f> positions{
                 {-150, -200, 0}, {-50, -200, 0}, {-50, -100, 0}, {-150, -100, 0}, {-100, -150, 0}};
             images[1]->SetMesh(MakeMesh(positions, {0, 1, 2, 0, 2, 4}));
         },
         Path::kBuilt, Path::kNothing},
        {"the rectangle changed",
         [&] { images[1]->SetMesh(QuadMesh(Rectf(-150, -200, 120, 100), ColorRGBAf(1, 0, 0, 1))); }, Path::kBuilt,
         Path::kNothing},
        {"the nested element's rectangle changed",
         [&] { nestedImages[0]->SetMesh(QuadMesh(Rectf(0, 0, 70, 60), ColorRGBAf(1, 1, 1, 1))); }, Path::kNothing,
         Path::kBuilt},
        {"the material changed", [&] { images[1]->SetMaterial(other, 0); }, Path::kBuilt, Path::kNothing},
        {"the renderer's colour changed", [&] { images[1]->SetColor(ColorRGBAf(1, 1, 1, 0.5f)); }, Path::kBuilt,
         Path::kNothing},
        {"a new mesh beside a material change",
         [&]
         {
             images[1]->SetMesh(QuadMesh(second, ColorRGBAf(0, 0, 1, 1)));
             images[2]->SetMaterial(material, 0);
         },
         Path::kBuilt, Path::kNothing},
        // What an element does when it is disabled.
        {"an element cleared", [&] { images[1]->Clear(); }, Path::kBuilt, Path::kNothing},
        {"an element reordered", [&] { TransformOf(*images[1]).SetSiblingIndex(0, true); }, Path::kBuilt,
         Path::kNothing},
    };
    for (const Case& c : cases)
    {
        MakeScene();
        device.ClearCalls();
        c.change();
        Frame();
        EXPECT_EQ(NameOf(PathOf(*root)), std::string(NameOf(c.root))) << c.what << ": the root canvas";
        EXPECT_EQ(NameOf(PathOf(*nested)), std::string(NameOf(c.nested))) << c.what << ": the nested canvas";
        const CanvasOutput rootAfter = OutputOf(*root), nestedAfter = OutputOf(*nested);
        root->GetRenderData().SetFlags(UI::kCanvasRebuildBatches);
        nested->GetRenderData().SetFlags(UI::kCanvasRebuildBatches);
        Frame();
        ExpectSameOutput(rootAfter, OutputOf(*root), std::string(c.what) + ", the root canvas");
        ExpectSameOutput(nestedAfter, OutputOf(*nested), std::string(c.what) + ", the nested canvas");
        root->GetGameObject().SetActive(false);
    }
}

// An element enabled again gives its renderer a mesh, material and
// texture again after it was cleared.
TEST_F(CanvasMeshRewriteTest, AnElementGivenItsMeshAgainAfterItWasClearedBuilds)
{
    MakeScene();
    const CanvasOutput before = OutputOf(*root);
    images[1]->Clear();
    Frame();
    device.ClearCalls();
    images[1]->SetMesh(QuadMesh(Rectf(-150, -200, 100, 100), ColorRGBAf(1, 0, 0, 1)));
    images[1]->SetMaterialCount(1);
    images[1]->SetMaterial(material, 0);
    Frame();
    EXPECT_EQ(NameOf(PathOf(*root)), std::string(NameOf(Path::kBuilt)));
    const CanvasOutput after = OutputOf(*root);
    root->GetRenderData().SetFlags(UI::kCanvasRebuildBatches);
    Frame();
    ExpectSameOutput(after, OutputOf(*root), "given its mesh again");
    ExpectSameOutput(after, before, "given its mesh again, as it was first");
}

// A build that could not map its buffers wrote nothing to write over.
TEST_F(CanvasMeshRewriteTest, AChangeAfterABuildThatWroteNothingBuilds)
{
    device.SetBufferMappingRefused(true);
    MakeScene();
    device.SetBufferMappingRefused(false);
    device.ClearCalls();
    images[1]->SetMesh(QuadMesh(Rectf(-150, -200, 100, 100), ColorRGBAf(0, 1, 0, 1)));
    Frame();
    EXPECT_EQ(NameOf(PathOf(*root)), std::string(NameOf(Path::kBuilt)));
}

// A mesh set again every frame, as a regenerating element does, keeps
// being written in place and keeps matching a build.
TEST_F(CanvasMeshRewriteTest, MeshesChangedFrameAfterFrameStayInPlace)
{
    MakeScene();
    for (int frame = 0; frame < 4; ++frame)
    {
        device.ClearCalls();
        const float shade = 0.2f * float(frame + 1);
        for (size_t i : {size_t(1), size_t(6)})
        {
            const Rectf rect = i == 1 ? Rectf(-150, -200, 100, 100) : Rectf(-290, 10, 20, 20);
            images[i]->SetMesh(QuadMesh(rect, ColorRGBAf(shade, 1 - shade, shade, 1), frame % 4));
        }
        Frame();
        ASSERT_EQ(NameOf(PathOf(*root)), std::string(NameOf(Path::kInPlace))) << "frame " << frame;
    }
    const CanvasOutput after = OutputOf(*root);
    root->GetRenderData().SetFlags(UI::kCanvasRebuildBatches);
    Frame();
    ExpectSameOutput(after, OutputOf(*root), "four frames in place");
}
} // namespace

namespace
{
// A canvas large enough to be built on the job system's workers leaves
// what it wrote (and the copy of its indices) for the main thread to write
// over.
TEST_F(CanvasMeshRewriteTest, ABuildOnWorkersIsWrittenOverInPlace)
{
    // Two workers on any machine, one processor included.
    CreateJobQueue("UI test jobs", "UI test worker", 2);
    ASSERT_EQ(GetJobQueueThreadCount(), 2u);
    root = MakeCanvas(UI::kScreenSpaceOverlay);
    const auto rectOf = [](int i) { return Rectf(float(6 * (i % 80) - 480), float(6 * (i / 80) - 360), 5, 5); };
    images.clear();
    for (int i = 0; i < UI::kMinimumCanvasRecordsForWorkers + 100; ++i)
        images.push_back(MakeImage(TransformOf(*root), rectOf(i), i % 3 == 0 ? other : material));
    Frame();
    device.ClearCalls();
    for (int i : {5, 2000, 4100})
        images[size_t(i)]->SetMesh(QuadMesh(rectOf(i), ColorRGBAf(0.3f, 0.6f, 0.9f, 1), 1, {0, 2, 1, 0, 3, 2}));
    Frame();
    const Path path = PathOf(*root);
    const CanvasOutput after = OutputOf(*root);
    root->GetRenderData().SetFlags(UI::kCanvasRebuildBatches);
    Frame();
    const CanvasOutput built = OutputOf(*root);
    DestroyJobQueue();
    EXPECT_EQ(NameOf(path), std::string(NameOf(Path::kInPlace)));
    ExpectSameOutput(after, built, "over a build on workers");
}
} // namespace
