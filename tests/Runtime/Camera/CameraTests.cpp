/*
 * Checks the camera's matrices, coordinate conversions, viewport, validity and stored form, and
 * the way the render manager lists, orders and renders cameras. A CameraObject builds a GameObject
 * with a transform and a camera; activating it brings the camera into the manager's lists, and its
 * destructor takes everything down again. The manager, the render buffer pool and the object
 * provider are shared by the whole program, so tests put back what they change there. Expected
 * sizes rest on the 1024 x 768 test screen.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CaptureProjectionOffsets.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/PersistentObjectProvider.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "tests/support/GfxDevice/RenderTextureCapsScope.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// The class ID and T have to name the same class: on a mismatch the cast gives null, and the Reset
// below would run on it. Reset fills in the default values that the tests start from.
template <class T>
T* Make(int classID)
{
    T* object = dynamic_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

// A camera on a GameObject of its own, not yet active.
struct CameraObject
{
    CameraObject()
    {
        gameObject = Make<Kovex::GameObject>(kClassGameObject);
        transform = Make<Transform>(kClassTransform);
        gameObject->AddComponentInternal(transform);
        camera = Make<Camera>(kClassCamera);
        gameObject->AddComponentInternal(camera);
        // Nothing loads this object from a file, so the step that follows a load is run by hand.
        camera->AwakeAfterLoad(0);
    }
    // Only the GameObject is destroyed here; the transform and the camera are its components and
    // go with it.
    ~CameraObject() { DestroyObjectImmediateChecked(gameObject, true); }

    Kovex::GameObject* gameObject;
    Transform* transform;
    Camera* camera;
};

TEST(Camera, DefaultsAndTheirMatrices)
{
    CameraObject object;
    Camera& camera = *object.camera;
    EXPECT_EQ(camera.GetClearFlags(), uint32_t(kClearSkybox));
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1024.0f / 768.0f);
    Matrix4x4f expected;
    // The defaults are a field of view of 60 degrees, a near plane at 0.3 and a far plane at 1000.
    // The aspect comes from the screen, 1024 / 768.
    expected.SetPerspective(60, 1024.0f / 768.0f, 0.3f, 1000);
    EXPECT_TRUE(CompareApproximately(camera.GetProjectionMatrix(), expected));

    // At (0, 0, -10) facing +z, the origin is 10 in front: camera space
    // looks down -z.
    object.transform->SetPosition(Vector3f(0, 0, -10));
    // Tells the camera that its transform moved, so that the matrices below are built from the new
    // position.
    camera.MarkTransformDirty();
    EXPECT_TRUE(CompareApproximately(camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(0, 0, 0)),
                                     Vector3f(0, 0, -10), 1e-5f));
    Vector3f screen;
    ASSERT_TRUE(camera.WorldToScreenPoint(Vector3f(0, 0, 0), screen));
    // The origin lies on the view axis and so lands in the middle of the screen, 1024 / 2 = 512
    // and 768 / 2 = 384. The third value is the distance in front of the camera, not a normalised
    // depth.
    EXPECT_TRUE(CompareApproximately(screen, Vector3f(512, 384, 10), 1e-3f));
    Vector3f world;
    // An off-centre point goes to the world and back, so a swapped or mirrored axis cannot hide as
    // it could at the centre.
    ASSERT_TRUE(camera.ScreenToWorldPoint(Vector3f(700, 100, 25), world));
    ASSERT_TRUE(camera.WorldToScreenPoint(world, screen));
    EXPECT_TRUE(CompareApproximately(screen, Vector3f(700, 100, 25), 1e-2f));
    Vector3f viewport;
    ASSERT_TRUE(camera.WorldToViewportPoint(Vector3f(0, 0, 0), viewport));
    EXPECT_TRUE(CompareApproximately(viewport, Vector3f(0.5f, 0.5f, 10), 1e-4f));
    ASSERT_TRUE(camera.ViewportToWorldPoint(Vector3f(0.5f, 0.5f, 10), world));
    EXPECT_TRUE(CompareApproximately(world, Vector3f(0, 0, 0), 1e-3f));

    const Ray centre = camera.ScreenPointToRay(512, 384);
    EXPECT_TRUE(CompareApproximately(centre.direction, Vector3f(0, 0, 1), 1e-4f));
    // Rays start on the near plane, not at the camera: -10 + 0.3 = -9.7.
    EXPECT_TRUE(CompareApproximately(centre.origin, Vector3f(0, 0, -9.7f), 1e-3f));
}

TEST(Camera, OrthographicRaysAreParallel)
{
    CameraObject object;
    Camera& camera = *object.camera;
    camera.SetOrthographic(true);
    // Only the first element names std::pair. The list type is deduced from it, and the other
    // braces convert to it.
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {512.0f, 384.0f}, {1000.0f, 20.0f}})
    {
        const Ray ray = camera.ScreenPointToRay(x, y);
        EXPECT_TRUE(CompareApproximately(ray.direction, Vector3f(0, 0, 1), 1e-5f)) << x;
    }
    // The top right corner shows the extent: the default orthographic size of 5 is half the
    // height, and half the width is 5 * 1024 / 768, about 6.67. The camera sits at the origin, so
    // a distance of 3 is also z = 3.
    Vector3f world;
    ASSERT_TRUE(camera.ScreenToWorldPoint(Vector3f(1024, 768, 3), world));
    EXPECT_TRUE(CompareApproximately(world, Vector3f(5 * 1024.0f / 768.0f, 5, 3), 1e-3f));
}

TEST(Camera, ViewportRectangles)
{
    struct Case
    {
        Rectf rect;
        Rectf pixels;
    };
    // Rectangles are cut to the screen. The second spans x from -0.5 to 0.5 and y from 0.5 to 1.5,
    // which leaves 0 to 0.5 and 0.5 to 1, or 512 x 384 pixels starting at (0, 384). The
    // zero-height case has to stay last, because the aspect check after the loop reads the
    // rectangle it leaves behind.
    const Case cases[] = {
        {Rectf(0.5f, 0, 0.5f, 1), Rectf(512, 0, 512, 768)},
        {Rectf(-0.5f, 0.5f, 1, 1), Rectf(0, 384, 512, 384)},
        {Rectf(0, 0, 1, 0), Rectf(0, 0, 1024, 0)},
    };
    CameraObject object;
    for (const Case& c : cases)
    {
        object.camera->SetNormalizedViewportRect(c.rect);
        EXPECT_EQ(object.camera->GetScreenViewportRect(), c.pixels);
    }
    // A zero-height rectangle gives aspect 1.
    EXPECT_EQ(object.camera->GetAspect(), 1.0f);

    struct Rounding
    {
        Rectf rect;
        RectInt expected;
    };
    // The edges are rounded, not the size. In the first case x runs from 0.4 to 10.6, giving 0 to
    // 11 and a width of 11, while y runs from 0.6 to 21.1, giving 1 to 21 and a height of 20.
    // Halves go up, also below zero: 10.5 becomes 11 and -0.5 becomes 0. Neighbouring rectangles
    // that share an edge therefore meet without a gap.
    const Rounding roundings[] = {
        {Rectf(0.4f, 0.6f, 10.2f, 20.5f), RectInt{0, 1, 11, 20}},
        {Rectf(10.5f, 0, 1, 1), RectInt{11, 0, 1, 1}},
        {Rectf(-0.5f, 0, 1, 1), RectInt{0, 0, 1, 1}},
    };
    for (const Rounding& r : roundings)
        EXPECT_EQ(RectfToRectInt(r.rect), r.expected) << r.rect.x;
}

TEST(Camera, ValidityAndConsistency)
{
    CameraObject object;
    Camera& camera = *object.camera;
    EXPECT_TRUE(camera.IsValidToRender());
    // Starting at 1.2, the rectangle lies wholly to the right of the screen, and nothing of it is
    // left to render.
    camera.SetNormalizedViewportRect(Rectf(1.2f, 0, 0.5f, 1));
    EXPECT_FALSE(camera.IsValidToRender());
    camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    // The setter takes the value as it is. The camera stays invalid until CheckConsistency lifts
    // the near plane to its minimum of 0.01.
    camera.SetNear(0);
    EXPECT_FALSE(camera.IsValidToRender());
    camera.CheckConsistency();
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.01f);
    EXPECT_TRUE(camera.IsValidToRender());
    // The far plane is now in front of the near plane at 0.01. CheckConsistency moves far and
    // leaves near alone, ending at 0.02.
    camera.SetFar(0.005f);
    EXPECT_FALSE(camera.IsValidToRender());
    camera.CheckConsistency();
    EXPECT_FLOAT_EQ(camera.GetFar(), 0.02f);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(0);
    EXPECT_FALSE(camera.IsValidToRender());
    camera.SetFov(0);
    camera.SetOrthographic(false);
    EXPECT_FALSE(camera.IsValidToRender());
}

TEST(Camera, CustomProjections)
{
    CameraObject object;
    Camera& camera = *object.camera;
    // Taken before a custom matrix is set, as the reference for what the camera falls back to.
    const Matrix4x4f implicitProjection = camera.GetNonObliqueProjectionMatrix();
    Matrix4x4f oblique;
    oblique.SetPerspective(50, 1, 2, 40);
    // One off-diagonal element is enough for the matrix to count as oblique. The camera then
    // answers with the projection built from its own fields, so near is 0.3 and not the matrix's
    // 2.
    oblique[2] = 0.25f;
    camera.SetProjectionMatrix(oblique);
    EXPECT_TRUE(CompareApproximately(camera.GetNonObliqueProjectionMatrix(), implicitProjection));
    EXPECT_FLOAT_EQ(camera.GetProjectionNear(), 0.3f) << "an off-diagonal element: the field";

    Matrix4x4f plain;
    plain.SetPerspective(50, 1, 2, 40);
    camera.SetProjectionMatrix(plain);
    EXPECT_TRUE(CompareApproximately(camera.GetNonObliqueProjectionMatrix(), plain));
    // For a plain perspective matrix the planes are worked out from the matrix itself, giving 2
    // and 40 instead of the fields' 0.3 and 1000. The wider tolerance for far allows for the
    // precision lost in that calculation.
    EXPECT_NEAR(camera.GetProjectionNear(), 2.0f, 1e-4f);
    EXPECT_NEAR(camera.GetProjectionFar(), 40.0f, 1e-2f);

    Camera::MatrixState saved;
    // The custom projection is in force when the state is saved, so the restore has to bring that
    // matrix back, not the implicit one.
    camera.SaveMatrixState(saved);
    camera.SetWorldToCameraMatrix(Matrix4x4f::identity);
    camera.RestoreMatrixState(saved);
    EXPECT_TRUE(CompareApproximately(camera.GetProjectionMatrix(), plain));
}

TEST(Camera, StoredFormRoundTrips)
{
    CameraObject object;
    Camera& camera = *object.camera;
    // The values written here differ from the defaults checked in the first camera test, so a
    // field that was skipped on reading would keep its default and be noticed.
    camera.SetClearFlags(kClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    camera.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.5f, 0.6f));
    camera.SetNear(0.5f);
    camera.SetFar(321);
    camera.SetFov(75);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(7);
    camera.SetDepth(-2);
    camera.SetCullingMask(0x00F0F0F0u);
    const dynamic_array<uint8_t> bytes = WriteStream(camera);

    CameraObject copy;
    ReadStream(*copy.camera, bytes);
    Camera& read = *copy.camera;
    EXPECT_EQ(read.GetClearFlags(), uint32_t(kClearSolidColor));
    EXPECT_EQ(read.GetBackgroundColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(read.GetNormalizedViewportRect(), Rectf(0.1f, 0.2f, 0.5f, 0.6f));
    EXPECT_EQ(read.GetNear(), 0.5f);
    EXPECT_EQ(read.GetFar(), 321.0f);
    EXPECT_EQ(read.GetFov(), 75.0f);
    EXPECT_TRUE(read.GetOrthographic());
    EXPECT_EQ(read.GetOrthographicSize(), 7.0f);
    EXPECT_EQ(read.GetDepth(), -2.0f);
    EXPECT_EQ(read.GetCullingMask(), 0x00F0F0F0u);
    // Writing the copy again compares the whole stream, which also covers stored fields that have
    // no check of their own above.
    EXPECT_EQ(ToVector(WriteStream(read)), ToVector(bytes));

    TypeTree tree;
    BuildTypeTree(camera, tree);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); child; child = child.Next())
        names.push_back(child.Name());
    // Pins the names and the order of the camera's top-level stored fields, so a field that is
    // added, renamed or moved fails here. The mixed spelling is part of the stored form.
    const std::vector<std::string> expected = {
        "m_GameObject",      "m_Enabled",      "m_ClearFlags",       "m_BackGroundColor",   "m_NormalizedViewPortRect",
        "near clip plane",   "far clip plane", "field of view",      "orthographic",        "orthographic size",
        "m_Depth",           "m_CullingMask",  "m_RenderingPath",    "m_TargetTexture",     "m_TargetDisplay",
        "m_TargetEye",       "m_HDR",          "m_OcclusionCulling", "m_StereoConvergence", "m_StereoSeparation",
        "m_StereoMirrorMode"};
    EXPECT_EQ(names, expected);
}

TEST(RenderManager, CamerasRenderInDepthOrderAndChangesWaitForTheLoop)
{
    CameraObject first, second, third;
    first.camera->SetDepth(0);
    second.camera->SetDepth(-1);
    third.camera->SetDepth(0);
    for (CameraObject* object : {&first, &second, &third})
        object->gameObject->Activate();
    RenderManager& manager = GetRenderManager();
    // Lower depth comes first, so the camera at -1 leads. The two at depth 0 keep the order in
    // which they were activated.
    const std::vector<int32_t> order = {second.camera->GetInstanceID(), first.camera->GetInstanceID(),
                                        third.camera->GetInstanceID()};
    EXPECT_EQ(manager.GetOnscreenCameras(), order);

    // Static because the lambdas below capture nothing and still have to reach these. Statics
    // outlive a run of the test, hence the explicit reset of both.
    static std::vector<Camera*> rendered;
    static Camera* toRemove;
    rendered.clear();
    toRemove = first.camera;
    CameraRenderFunctions functions;
    // toRemove is compared with the camera being culled, so the first camera switches itself off
    // during its own cull step. The cameras before and after it in the list must still be
    // rendered.
    functions.cullDefault = [](Camera& camera, CullResults&)
    {
        // A camera removes another from its culling callback.
        if (toRemove != nullptr && &camera == toRemove)
            toRemove->SetEnabled(false);
    };
    functions.renderCulled = [](Camera& camera, CullResults&, uint32_t) { rendered.push_back(&camera); };
    manager.SetCameraRenderFunctions(functions);
    manager.RenderCameras(0);
    // Disabled by its own pre-cull step: not rendered; the list changes after the loop.
    EXPECT_EQ(rendered, (std::vector<Camera*>{second.camera, third.camera}));
    EXPECT_EQ(manager.GetOnscreenCameras(),
              (std::vector<int32_t>{second.camera->GetInstanceID(), third.camera->GetInstanceID()}));

    rendered.clear();
    toRemove = nullptr;
    manager.RenderCameras(1);
    EXPECT_TRUE(rendered.empty()) << "no camera targets display 1";
    // The manager outlives this test, so the callbacks are taken out again before the cameras they
    // recorded are destroyed.
    manager.SetCameraRenderFunctions(CameraRenderFunctions());
}

// A super-sized capture moves each camera from the projection it had before
// the first tile: an orthographic one by its translation terms (minus), a
// perspective one by its off-centre terms (plus); the offsets of two tiles
// do not add up, and the restore gives back the implicit projection that
// follows later changes of the camera.
TEST(RenderManager, CaptureOffsetsMoveEveryCameraFromItsOwnProjection)
{
    // The player loop reaches the capture functions only through these two hooks, so they have to
    // be registered there.
    EXPECT_EQ(GetPlayerLoopSteps().offsetCameraProjections, &OffsetCameraProjectionsForCapture);
    EXPECT_EQ(GetPlayerLoopSteps().restoreCameraProjections, &RestoreCameraProjectionsAfterCapture);
    CameraObject perspective, orthographic;
    orthographic.camera->SetOrthographic(true);
    for (CameraObject* object : {&perspective, &orthographic})
        object->gameObject->Activate();
    GetRenderManager().RenderCameras(0); // takes the cameras in
    const Matrix4x4f perspectiveBefore = perspective.camera->GetProjectionMatrix();
    const Matrix4x4f orthographicBefore = orthographic.camera->GetProjectionMatrix();

    // The second call starts again from the saved projection. Were the offsets added up, x would
    // move by 0.25 + 0.5 = 0.75 and y by -0.125 + 0.0625 = -0.0625, instead of by 0.5 and 0.0625.
    OffsetCameraProjectionsForCapture(0.25f, -0.125f);
    OffsetCameraProjectionsForCapture(0.5f, 0.0625f);
    Matrix4x4f expected = perspectiveBefore;
    // In perspective, clip w is -z, so adding 0.5 * z to x becomes -0.5 after the divide. An
    // orthographic w is 1, so there 0.5 is subtracted from the translation directly. Both kinds of
    // camera thus shift the image the same way.
    expected.Get(0, 2) += 0.5f;
    expected.Get(1, 2) += 0.0625f;
    EXPECT_TRUE(CompareApproximately(perspective.camera->GetProjectionMatrix(), expected));
    expected = orthographicBefore;
    expected.Get(0, 3) -= 0.5f;
    expected.Get(1, 3) -= 0.0625f;
    EXPECT_TRUE(CompareApproximately(orthographic.camera->GetProjectionMatrix(), expected));

    RestoreCameraProjectionsAfterCapture();
    EXPECT_TRUE(CompareApproximately(perspective.camera->GetProjectionMatrix(), perspectiveBefore));
    EXPECT_TRUE(CompareApproximately(orthographic.camera->GetProjectionMatrix(), orthographicBefore));
    // A matrix that was merely set back to its old values would ignore the new size. Half the
    // height becomes 2.5 and half the width 2.5 times the aspect, about 3.33.
    orthographic.camera->SetOrthographicSize(2.5f);
    expected.SetOrtho(-2.5f * orthographic.camera->GetAspect(), 2.5f * orthographic.camera->GetAspect(), -2.5f, 2.5f,
                      orthographic.camera->GetNear(), orthographic.camera->GetFar());
    EXPECT_TRUE(CompareApproximately(orthographic.camera->GetProjectionMatrix(), expected))
        << "the projection is implicit again";
    RestoreCameraProjectionsAfterCapture(); // nothing saved: changes nothing
    EXPECT_TRUE(CompareApproximately(orthographic.camera->GetProjectionMatrix(), expected));
}

TEST(RenderManager, TargetTexturesMoveCamerasBetweenLists)
{
    CameraObject object;
    object.gameObject->Activate();
    RenderManager& manager = GetRenderManager();
    const int32_t id = object.camera->GetInstanceID();
    RenderTexture* texture = Make<RenderTexture>(RenderTexture::kClassID);
    texture->SetWidth(256);
    texture->SetHeight(128);

    object.camera->SetTargetTexture(texture);
    EXPECT_EQ(manager.GetOffscreenCameras(), std::vector<int32_t>{id});
    EXPECT_TRUE(manager.GetOnscreenCameras().empty());
    // With a target texture, its size replaces the screen's: 256 x 128 pixels, and so an aspect of
    // 2.
    EXPECT_EQ(object.camera->GetScreenViewportRect(), Rectf(0, 0, 256, 128));
    EXPECT_FLOAT_EQ(object.camera->GetAspect(), 2.0f);

    object.camera->SetTargetTexture(nullptr);
    EXPECT_EQ(manager.GetOnscreenCameras(), std::vector<int32_t>{id});
    EXPECT_TRUE(manager.GetOffscreenCameras().empty());
    // An exact comparison: it also shows that no camera of an earlier test is still registered.
    EXPECT_EQ(manager.GetAllCameras(), std::vector<Camera*>{object.camera});
    // The camera let go of the texture above, so destroying it here touches no camera's target.
    DestroyObjectImmediateChecked(texture, true);
}

TEST(RenderManager, CamerasHearOfReleasedTargetsAndSizeTemporaryTextures)
{
    RenderTextureCapsScope caps;
    CameraObject object;
    object.gameObject->Activate();
    RenderManager& manager = GetRenderManager();
    RenderBufferManager& pool = *GetRenderBufferManager();

    // Sizes below 1 follow the current camera (the whole 1024 x 768 screen).
    manager.SetCurrentCamera(nullptr);
    EXPECT_EQ(pool.GetTempBuffer(-2, -2, 0, 0, 0, 1, 1), nullptr) << "no current camera";
    manager.SetCurrentCamera(object.camera);
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // A size of -n asks for the camera's size divided by n, and 0 for the full size. One size
    // below 1 makes both follow the camera: with 512 x 0 the 512 is ignored and the result is 1024
    // x 768. For -3 x 100 the width is 1024 / 3, cut to 341, and the height is the full 768.
    const Case cases[] = {{-2, -2, 512, 384}, {0, 0, 1024, 768}, {512, 0, 1024, 768}, {-3, 100, 341, 768}};
    for (const Case& c : cases)
    {
        RenderTexture* temporary = pool.GetTempBuffer(c.width, c.height, 0, 0, 0, 1, 1);
        ASSERT_NE(temporary, nullptr) << c.width << " " << c.height;
        EXPECT_EQ(temporary->GetDataWidth(), c.expectedWidth) << c.width << " " << c.height;
        EXPECT_EQ(temporary->GetDataHeight(), c.expectedHeight) << c.width << " " << c.height;
        pool.ReleaseTempBuffer(temporary);
    }
    // The camera is still the current one here, so the null comes from the cube flag and not from
    // a missing camera.
    EXPECT_EQ(pool.GetTempBuffer(0, 0, 0, 0, kTempBufferCube, 1, 1), nullptr) << "a cube never follows the camera";
    // The manager must not keep this camera as current, since it is destroyed at the end of the
    // test.
    manager.SetCurrentCamera(nullptr);
    pool.Cleanup();

    // A target released under the camera sends it back to the screen with
    // an error; a target being destroyed is dropped silently.
    const int32_t id = object.camera->GetInstanceID();
    RenderTexture* texture = Make<RenderTexture>(RenderTexture::kClassID);
    texture->SetWidth(64);
    texture->SetHeight(32);
    ASSERT_TRUE(texture->Create());
    object.camera->SetTargetTexture(texture);
    {
        LogCapture log;
        // The camera hears of the release, drops its target and returns to the onscreen list, all
        // within this call.
        texture->Release();
        EXPECT_EQ(log.Count("Releasing render texture that is set as Camera.targetTexture!"), 1u);
    }
    EXPECT_EQ(object.camera->GetTargetTexture(), nullptr);
    EXPECT_EQ(manager.GetOnscreenCameras(), std::vector<int32_t>{id});

    // The release took away both the texture's surface and the camera's target, so both are set up
    // again for the destruction case.
    ASSERT_TRUE(texture->Create());
    object.camera->SetTargetTexture(texture);
    {
        LogCapture log;
        DestroyObjectImmediateChecked(texture, true);
        EXPECT_EQ(log.Count("Releasing render texture"), 0u);
    }
}

// Counts the loads asked of it and loads nothing.
class CountingProvider : public PersistentObjectProvider
{
public:
    // Returning null makes each load look like a failed one, so the caller gets no object and only
    // the count remains.
    Object* LoadObject(int32_t) override
    {
        ++loads;
        return nullptr;
    }
    Object* FindCompletedThreadedObject(int32_t) override { return nullptr; }
    Object* FindThreadedObject(int32_t) override { return nullptr; }
    // Answers yes, so that a caller which asks first still goes on to LoadObject and is counted.
    bool CanLoadObject(int32_t) override { return true; }
    void MakeObjectUnpersistent(int32_t, int) override {}
    int32_t GetInstanceIDFromPathAndLocalID(const char*, int64_t) override { return 0; }
    void LoadObjectsAndIntegrate(const int32_t*, int) override {}
    int LoadWholeFile(const char*) override { return 1; }
    void ReserveLowInstanceIDs() override {}
    void AwakeObjectGroup(const dynamic_array<Object*>&, int, bool) override {}

    int loads = 0;
};

// A render texture's destruction holds the object-creation lock, which comes
// after the persistent manager's locks: telling the cameras of its release
// must not load a camera's target (here one stored but not loaded), or the
// two locks are taken in both orders.
TEST(Camera, ARenderTextureDestroyedLoadsNoCamerasTarget)
{
    RenderTextureCapsScope caps;
    CameraObject object;
    object.gameObject->Activate();
    // Makes sure the manager knows the camera; otherwise the release would have no camera to tell
    // and the test would prove nothing.
    ASSERT_EQ(GetRenderManager().GetAllCameras(), std::vector<Camera*>{object.camera});
    // A persistent target, then unloaded: the camera keeps its instance ID.
    constexpr int32_t kStoredTargetID = 2000002;
    // Made without the helper above, which passes ID 0: this target needs a fixed ID of its own
    // that the camera can go on holding.
    auto* target = dynamic_cast<RenderTexture*>(
        Object::Produce(RenderTexture::kClassID, kStoredTargetID, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(target, nullptr);
    target->Reset();
    object.camera->SetTargetTexture(target);
    DestroySingleObject(target);
    // The object is gone, yet the camera still counts as having a target, because the answer goes
    // by the stored ID. This is the state in which looking up the target could start a load.
    ASSERT_TRUE(object.camera->HasTargetTexture());
    // No camera uses this second texture. Its destruction is still announced to the cameras, which
    // have to compare it with their targets without loading them.
    RenderTexture* other = Make<RenderTexture>(RenderTexture::kClassID);
    other->SetWidth(16);
    other->SetHeight(16);
    ASSERT_TRUE(other->Create());

    // From here on a load of the stored target reaches this provider.
    CountingProvider provider;
    PersistentObjectProvider* previous = GetPersistentObjectProvider();
    // Put in only for the destruction, so that loads made during the setup are not counted.
    SetPersistentObjectProvider(&provider);
    DestroyObjectImmediateChecked(other, true);
    EXPECT_EQ(provider.loads, 0) << "a camera's target was loaded while a render texture was destroyed";

    // The provider is a local, so the former one has to be back before it goes out of scope. The
    // camera object, declared earlier, is destroyed after that and again meets the usual provider.
    SetPersistentObjectProvider(previous);
}
}
