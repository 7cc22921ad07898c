// The UI system's frame on a recording device: overlay canvases drawn per
// display in their order with nested canvases at their places, camera and
// world canvases handed to the cameras as intermediate renderers, and a
// canvas whose group alpha is zero keeping its records but no batches.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/PoolAllocator.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/CanvasBatchIntermediateRenderer.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/UIRegistration.h"
#include "Runtime/UI/UISystem.h"
#include "tests/Runtime/UI/UITestSupport.h"

namespace
{
// Gives the images of a test one shared material, so that they can batch together, and reads the
// recorded draws back by vertex position.
class UISystemTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        material = MakeUIMaterial("UI/Test");
    }
    void TearDown() override
    {
        // Renderers handed to the scene's shared list stay there until it is cleared. This happens
        // before the base teardown, while the device and the other objects a test made are still
        // in place, and also covers tests that stopped early.
        GetRendererScene().GetIntermediateRenderers().Clear(0);
        UITest::TearDown();
    }
    // The x of the first vertex of every recorded draw, in draw order.
    std::vector<float> DrawnXs() const
    {
        std::vector<float> xs;
        for (const RecordedDraw& draw : device.Draws())
        {
            // A draw's vertices may start further into the buffer, so the offset comes from its
            // first range; a draw without ranges is read from vertex 0.
            const uint32_t base = draw.ranges.empty() ? 0 : draw.ranges[0].baseVertex;
            float x = 0;
            // A UI vertex takes 60 bytes and begins with the x of its position. The check asks for
            // the whole vertex: with base 4 at least 300 bytes must be there, otherwise x stays 0
            // and the draw still has its entry in the result.
            if (draw.vertices.size() >= (size_t(base) + 1) * 60)
                std::memcpy(&x, draw.vertices.data() + size_t(base) * 60, sizeof(float));
            xs.push_back(x);
        }
        return xs;
    }

    Kovex::Material* material = nullptr;
};

// The hook's argument is the display index. The first canvas keeps its default display, which is
// 0, and the x of each image tells whose draw was recorded.
TEST_F(UISystemTest, OverlayCanvasesDrawOnTheirOwnDisplayOnly)
{
    UI::Canvas* main = MakeCanvas(UI::kScreenSpaceOverlay);
    MakeImage(TransformOf(*main), Rectf(0, 0, 10, 10), material);
    UI::Canvas* second = MakeCanvas(UI::kScreenSpaceOverlay);
    second->SetTargetDisplay(1);
    MakeImage(TransformOf(*second), Rectf(100, 0, 10, 10), material);
    Frame();
    // Clears whatever was recorded before, so that the list holds the draws of the next hook call
    // alone.
    device.ClearDraws();
    CallPlayerLoopHook(kUIDisplayHook, 0);
    EXPECT_EQ(DrawnXs(), (std::vector<float>{0}));
    device.ClearDraws();
    CallPlayerLoopHook(kUIDisplayHook, 1);
    // The vertices are in the canvas's own space, so the x read back is the 100 passed to
    // MakeImage, not a screen position.
    EXPECT_EQ(DrawnXs(), (std::vector<float>{100}));
}

TEST_F(UISystemTest, ANestedCanvasBetweenTwoSiblingsDrawsBetweenThem)
{
    UI::Canvas* root = MakeCanvas(UI::kScreenSpaceOverlay);
    MakeImage(TransformOf(*root), Rectf(0, 0, 10, 10), material);
    UI::Canvas* nested = MakeCanvas(UI::kWorldSpace, &TransformOf(*root));
    MakeImage(TransformOf(*nested), Rectf(20, 0, 10, 10), material);
    MakeImage(TransformOf(*root), Rectf(40, 0, 10, 10), material);
    Frame();
    // One group for the first image, one for the nested canvas and one for the last image. The two
    // images share a material but cannot merge, since the nested canvas has to be drawn between
    // them.
    ASSERT_EQ(root->GetBatchData().groups.size(), 3u);
    EXPECT_NE(root->GetBatchData().groups[1].isNestedCanvas, 0);
    device.ClearDraws();
    CallPlayerLoopHook(kUIDisplayHook, 0);
    EXPECT_EQ(DrawnXs(), (std::vector<float>{0, 20, 40}));
}

TEST_F(UISystemTest, AWorldCanvasGoesToEveryCameraAsAnIntermediateRenderer)
{
    UI::Canvas* canvas = MakeCanvas(UI::kWorldSpace);
    MakeImage(TransformOf(*canvas), Rectf(0, 0, 10, 10), material);
    MakeImage(TransformOf(*canvas), Rectf(50, 0, 10, 10), material);
    Frame();
    // Frame does not run this slot, so nothing has been handed to the scene until here.
    CallPlayerLoopHook(kUIBeforeRenderHook);
    IntermediateRenderers& shared = GetRendererScene().GetIntermediateRenderers();
    ASSERT_EQ(shared.GetCount(), 1u);
    auto* renderer = dynamic_cast<UI::CanvasBatchIntermediateRenderer*>(shared.nodes[0].renderer);
    ASSERT_NE(renderer, nullptr);
    // The two quads share a material and do not overlap, so they become one draw of one renderer.
    EXPECT_EQ(renderer->GetDrawCount(), 1);
    EXPECT_EQ(renderer->GetMaterialID(0), material->GetInstanceID());
    EXPECT_EQ(renderer->GetSortingKey(), 0x80008000u); // layer 0, order 0
    EXPECT_EQ(renderer->GetSecondaryOrder(), 1);
    // Its bounds are the canvas's batched bounds.
    EXPECT_FLOAT_EQ(renderer->GetLocalAABB().GetMin().x, 0);
    // The bounds enclose both quads: from the first one's left edge at 0 to the second one's right
    // edge at 50 + 10 = 60.
    EXPECT_FLOAT_EQ(renderer->GetLocalAABB().GetMax().x, 60);
}

// Canvas batches come from their own named pool, take the shadow modes of
// the word they are created with, go to the camera's lists or, without a
// camera, to the scene's, and give their blocks back when the lists clear.
TEST_F(UISystemTest, CanvasBatchRenderersComeFromTheirPoolWithTheirShadowSettings)
{
    const PoolAllocator* pool = UI::GetCanvasBatchRendererPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(pool->GetName(), "CanvasBatchIntermediateRenderer");
    EXPECT_EQ(pool->GetMemLabel(), MemLabel::PoolAlloc);
    // A block may be larger than the object, but its size must be a multiple of 16, so that
    // neighbouring blocks keep a 16-byte alignment.
    EXPECT_GE(pool->GetBlockSize(), sizeof(UI::CanvasBatchIntermediateRenderer));
    EXPECT_EQ(pool->GetBlockSize() % 16, 0u);

    Camera* camera = Get<Camera>(MakeGameObject({"Camera"}));
    IntermediateRenderers& shared = GetRendererScene().GetIntermediateRenderers();
    // Later counts are compared with this one, so renderers that are already alive do not disturb
    // the test.
    const size_t live = UI::GetLiveCanvasBatchRendererCount();
    const AABB bounds(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Null buffers are enough because neither renderer is ever rendered; only its list, settings
    // and lifetime are looked at.
    UI::CanvasBatchIntermediateRenderer* toScene =
        UI::CanvasBatchIntermediateRenderer::Create(nullptr, nullptr, 60, nullptr, Matrix4x4f::identity, 3, bounds, 0,
                                                    2, MakeIntermediateShadowSettings(2, true), nullptr);
    UI::CanvasBatchIntermediateRenderer* toCamera =
        UI::CanvasBatchIntermediateRenderer::Create(nullptr, nullptr, 60, nullptr, Matrix4x4f::identity, 4, bounds, 0,
                                                    40, MakeIntermediateShadowSettings(1, false), camera);
    ASSERT_NE(toScene, nullptr);
    ASSERT_NE(toCamera, nullptr);
    EXPECT_EQ(UI::GetLiveCanvasBatchRendererCount(), live + 2);
    ASSERT_EQ(shared.GetCount(), 1u);
    EXPECT_EQ(shared.nodes[0].renderer, toScene);
    EXPECT_EQ(shared.nodes[0].layer, 2);
    ASSERT_EQ(camera->GetIntermediateRenderers().GetCount(), 1u);
    EXPECT_EQ(camera->GetIntermediateRenderers().nodes[0].renderer, toCamera);
    // The 40 passed as the layer is stored as 0, while the 2 of the scene's renderer was kept.
    EXPECT_EQ(camera->GetIntermediateRenderers().nodes[0].layer, 0);
    EXPECT_EQ(toScene->GetCastShadows(), 2);
    EXPECT_TRUE(toScene->GetReceiveShadows());
    EXPECT_EQ(toCamera->GetCastShadows(), 1);
    EXPECT_FALSE(toCamera->GetReceiveShadows());
    EXPECT_EQ(toScene->GetSecondaryOrder(), 3);

    // Clearing the camera's list gives back only its own renderer, so the count drops from live +
    // 2 to live + 1; the scene's goes with the next clear.
    camera->GetIntermediateRenderers().Clear(0);
    EXPECT_EQ(UI::GetLiveCanvasBatchRendererCount(), live + 1);
    shared.Clear(0);
    EXPECT_EQ(UI::GetLiveCanvasBatchRendererCount(), live);
}

// Three draws are three device draws of their own ranges, in order; the
// renderer holds a reference on each draw's sheet until it lets go of its
// draw data.
TEST_F(UISystemTest, CanvasBatchDrawsEachRangeAndReleasesItsSheets)
{
    VertexBuffer* vertices = device.CreateVertexBuffer();
    IndexBuffer* indices = device.CreateIndexBuffer();
    // Room for three quads: 4 vertices of 60 bytes and 6 indices for each draw. The contents can
    // be zero, as the test looks only at the ranges.
    const std::vector<uint8_t> vertexBytes(60 * 12, 0);
    const std::vector<uint16_t> indexValues(18, 0);
    device.UpdateBuffer(vertices, 0, 0, vertexBytes.size(), vertexBytes.data(), 0);
    device.UpdateBuffer(indices, 0, 0, indexValues.size() * sizeof(uint16_t), indexValues.data(), 0);
    UI::CanvasBatchIntermediateRenderer* renderer = UI::CanvasBatchIntermediateRenderer::Create(
        vertices, nullptr, 60, indices, Matrix4x4f::identity, 1, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0, 0,
        MakeIntermediateShadowSettings(0, false), nullptr);
    ASSERT_NE(renderer, nullptr);
    // The new sheet starts with one reference, which belongs to the test and is given back by the
    // Release further down.
    ShaderPropertySheet* sheet = KOVEX_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
    for (uint32_t d = 0; d < 3; ++d)
    {
        DrawBuffersRange range;
        range.firstIndex = 6 * d;
        range.indexCount = 6;
        range.vertexCount = 4;
        // The middle draw has no sheet, which shows that a null one is accepted and takes no
        // reference.
        renderer->AddDraw(range, d == 1 ? nullptr : sheet);
    }
    // The test's own reference plus one each for draws 0 and 2.
    EXPECT_EQ(sheet->GetRefCount(), 3);
    device.ClearDraws();
    renderer->Render(0, ChannelAssigns());
    ASSERT_EQ(device.Draws().size(), 3u);
    for (uint32_t d = 0; d < 3; ++d)
    {
        ASSERT_EQ(device.Draws()[d].ranges.size(), 1u);
        EXPECT_EQ(device.Draws()[d].ranges[0].firstIndex, 6 * d);
    }
    // Gives back the two references of the draws but leaves the renderer itself in the scene's
    // list.
    renderer->ReleaseDrawData();
    EXPECT_EQ(renderer->GetDrawCount(), 0);
    EXPECT_EQ(sheet->GetRefCount(), 1);
    sheet->Release(MemLabel::Shader);
    // The renderer was created with these two buffers, so it goes before they are deleted.
    GetRendererScene().GetIntermediateRenderers().Clear(0);
    device.DeleteBuffer(vertices);
    device.DeleteBuffer(indices);
}

TEST_F(UISystemTest, ACameraCanvasOfADisabledCameraIsEmittedOnlyByThatCamerasOwnRender)
{
    Camera* camera = Get<Camera>(MakeGameObject({"Camera"}));
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceCamera);
    canvas->SetCamera(camera);
    MakeImage(TransformOf(*canvas), Rectf(0, 0, 10, 10), material);
    Frame();
    // Disabled only after Frame, so the canvas has its batches ready; what is missing afterwards
    // is the hand-over to the camera.
    camera->SetEnabled(false);
    CallPlayerLoopHook(kUIBeforeRenderJobsHook);
    EXPECT_EQ(camera->GetIntermediateRenderers().GetCount(), 0u);
    // A render started by hand announces its camera through this callback, and that is where the
    // canvas of a disabled camera is emitted.
    GetGlobalCallbacks().beforeStandaloneRender.Invoke(*camera);
    EXPECT_EQ(camera->GetIntermediateRenderers().GetCount(), 1u);
    // The fixture's teardown clears only the scene's list, so the camera's own has to be cleared
    // here.
    camera->GetIntermediateRenderers().Clear(0);
}

TEST_F(UISystemTest, ACanvasWithZeroGroupAlphaKeepsItsRecordsButDrawsNothing)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    auto* group = static_cast<UI::CanvasGroup*>(
        AddComponent(canvas->GetGameObject(), UI::CanvasGroup::kClassID, nullptr, nullptr));
    group->SetAlpha(0);
    UI::CanvasRenderer* image = MakeImage(TransformOf(*canvas), Rectf(0, 0, 10, 10), material);
    Frame();
    EXPECT_EQ(canvas->GetRenderData().records.size(), 1u);
    EXPECT_TRUE(canvas->GetBatchData().groups.empty());
    // Records follow their renderers even while the canvas is hidden, so the new colour arrives
    // although no batch is built.
    image->SetColor(ColorRGBAf(0, 1, 0, 1));
    Frame();
    EXPECT_EQ(canvas->GetRenderData().records[0].color, ColorRGBAf(0, 1, 0, 1));
    EXPECT_TRUE(canvas->GetBatchData().groups.empty());
    group->SetAlpha(1);
    // The rebuild is asked for directly, so the last check does not depend on the group's setter
    // raising the flag.
    canvas->GetRenderData().SetFlags(UI::kCanvasRebuildBatches);
    Frame();
    EXPECT_EQ(canvas->GetBatchData().groups.size(), 1u);
}
// 2,100 elements make three instruction ranges once there are workers;
// every seventh is invisible, so the ranges leave gaps. The ranges'
// instructions are packed in order: the draws and their vertices are those
// of the build that ran inline.
TEST_F(UISystemTest, ABuildOverSeveralRangesOnWorkersDrawsWhatTheInlineBuildDraws)
{
    Kovex::Material* second = MakeUIMaterial("UI/Second");
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    std::vector<UI::CanvasRenderer*> images;
    // A grid of 70 columns and 30 rows with a pitch of 6 and quads of 5, so no two touch: image 71
    // sits at (6, 6). The material changes every 500 images, and as nothing overlaps, the separate
    // stretches of one material can still be joined.
    for (int i = 0; i < 2100; ++i)
        images.push_back(MakeImage(TransformOf(*canvas), Rectf(float(6 * (i % 70)), float(6 * (i / 70)), 5, 5),
                                   (i / 500) % 2 == 0 ? material : second));
    const auto draw = [&]
    {
        // Both passes set the same colours, so both builds start from equal input. Images 0, 7, 14
        // and so on get alpha 0, which makes 300 of the 2,100 invisible.
        for (size_t i = 0; i < images.size(); ++i)
            images[i]->SetColor(ColorRGBAf(float(i % 5) / 4, 1, 1, i % 7 == 0 ? 0.0f : 1.0f));
        Frame();
        device.ClearDraws();
        CallPlayerLoopHook(kUIDisplayHook, 0);
        // Returned as a copy, because the next pass clears the device's list.
        return device.Draws();
    };
    // Has to run before the job queue is created, as this is the inline result the workers are
    // compared with.
    const std::vector<RecordedDraw> inline_ = draw();
    // Two workers on any machine, one processor included.
    CreateJobQueue("UI test jobs", "UI test worker", 2);
    ASSERT_EQ(GetJobQueueThreadCount(), 2u);
    const std::vector<RecordedDraw> workers = draw();
    // The queue is gone before the results are checked, so a failing ASSERT below does not leave
    // it running for the next tests.
    DestroyJobQueue();
    ASSERT_EQ(inline_.size(), 2u); // none overlap: one draw per material
    ASSERT_EQ(workers.size(), inline_.size());
    for (size_t d = 0; d < inline_.size(); ++d)
    {
        ASSERT_EQ(workers[d].ranges.size(), 1u);
        EXPECT_EQ(workers[d].ranges[0].baseVertex, inline_[d].ranges[0].baseVertex) << d;
        EXPECT_EQ(workers[d].ranges[0].indexCount, inline_[d].ranges[0].indexCount) << d;
        // Two empty captures would also compare equal, so the inline one must hold data.
        EXPECT_FALSE(inline_[d].vertices.empty()) << d;
        // Compared inside EXPECT_TRUE so that a mismatch does not print thousands of bytes.
        EXPECT_TRUE(workers[d].vertices == inline_[d].vertices) << d;
        EXPECT_TRUE(workers[d].indices == inline_[d].indices) << d;
    }
}
} // namespace

namespace
{
// Looks through the first count entries only and compares function addresses; an empty array gives
// false.
bool Holds(const CallbackArray& array, void (*callback)())
{
    for (uint32_t i = 0; i < array.count; ++i)
        if (array.callbacks[i] == callback)
            return true;
    return false;
}

TEST(UIModule, TakesPartInEveryModuleStageWithAnEmptyCallback)
{
    // Starts empty, so the counts below are those of the UI module alone, and the ASSERTs on them
    // make reading entry 0 further down valid.
    ModuleLifecycleCallbacks own{};
    RegisterUIModuleCallbacks(own);
    ASSERT_EQ(own.create.count, 1u);
    ASSERT_EQ(own.setup.count, 1u);
    ASSERT_EQ(own.cleanup.count, 1u);
    own.create.Invoke();
    own.setup.Invoke();
    own.cleanup.Invoke();

    // Entered in the engine's module list: the block the test environment
    // initialised holds them.
    const ModuleLifecycleCallbacks& engine = GetModuleLifecycleCallbacks();
    ASSERT_TRUE(engine.initialized);
    EXPECT_TRUE(Holds(engine.create, own.create.callbacks[0]));
    EXPECT_TRUE(Holds(engine.setup, own.setup.callbacks[0]));
    EXPECT_TRUE(Holds(engine.cleanup, own.cleanup.callbacks[0]));
}
} // namespace
