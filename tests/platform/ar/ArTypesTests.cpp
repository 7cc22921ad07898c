// The kit's shared geometry against numbers worked by hand: intrinsics
// from a field of view, projection into frame pixels, pose matrices, the
// target's corners, and the change from OpenCV's axes to the kit's.
#include "platform/ar/ArTypes.h"
#include "platform/ar/OpenCVPose.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ArTypesTest, IntrinsicsFromAFieldOfView) {
    // 90 degrees across 640 pixels: the focal length is half the width.
    const ar::CameraIntrinsics camera = ar::CameraIntrinsics::fromHorizontalFieldOfView(640, 480, 90);
    EXPECT_NEAR(camera.fx, 320, 1e-9);
    EXPECT_NEAR(camera.fy, 320, 1e-9);
    EXPECT_EQ(camera.cx, 320);
    EXPECT_EQ(camera.cy, 240);
    // 2 atan(240 / 320) = 73.7398 degrees.
    EXPECT_NEAR(camera.verticalFieldOfViewDegrees(), 73.7398, 1e-4);
    // 60 degrees: 320 / tan 30 = 554.256.
    EXPECT_NEAR(ar::CameraIntrinsics::fromHorizontalFieldOfView(640, 480, 60).fx, 554.256, 1e-3);
    EXPECT_EQ(ar::CameraIntrinsics().verticalFieldOfViewDegrees(), 0);
}

TEST(ArTypesTest, ProjectsWithRowsGrowingDownwards) {
    const ar::CameraIntrinsics camera = ar::CameraIntrinsics::fromHorizontalFieldOfView(640, 480, 90);
    ar::Point2 pixel;
    ASSERT_TRUE(ar::projectToFrame(camera, {0.1f, 0.2f, 1}, pixel));
    EXPECT_NEAR(pixel.x, 352, 1e-4);  // 320 + 320 x 0.1
    EXPECT_NEAR(pixel.y, 176, 1e-4);  // 240 - 320 x 0.2: up in the camera is up in the frame
    ASSERT_TRUE(ar::projectToFrame(camera, {-1, -1, 2}, pixel));
    EXPECT_NEAR(pixel.x, 160, 1e-4);
    EXPECT_NEAR(pixel.y, 400, 1e-4);
    EXPECT_FALSE(ar::projectToFrame(camera, {0, 0, 0}, pixel));
    EXPECT_FALSE(ar::projectToFrame(camera, {0, 0, -1}, pixel));
    EXPECT_FALSE(ar::projectToFrame(camera, {0, 0, std::nanf("")}, pixel));
}

TEST(ArTypesTest, PoseMatrixIsColumnMajorCameraFromTarget) {
    // A quarter turn about y, as the engine turns: x goes to -z, z to x.
    ar::Pose pose;
    const float half = std::sqrt(0.5f);
    pose.rotation = {0, half, 0, half};
    pose.position = {1, 2, 3};
    const std::array<float, 16> m = pose.matrix();
    const float expected[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[size_t(i)], expected[i], 1e-6) << i;
    const ar::Vector3 moved = pose.apply({1, 0, 0});
    EXPECT_NEAR(moved.x, 1, 1e-6);
    EXPECT_NEAR(moved.y, 2, 1e-6);
    EXPECT_NEAR(moved.z, 2, 1e-6);
}

TEST(ArTypesTest, TargetCornersRunClockwiseFromTheTopLeftOfThePicture) {
    const std::array<ar::Vector3, 4> corners = ar::targetCorners(0.2f, 0.75f);
    const float expected[4][3] = {{-0.1f, 0, 0.075f}, {0.1f, 0, 0.075f}, {0.1f, 0, -0.075f}, {-0.1f, 0, -0.075f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(corners[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(corners[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(corners[i].z, expected[i][2]);
    }
}

TEST(ArTypesTest, APictureSquareOnToOpenCVsCameraFacesTheKitsCamera) {
    // OpenCV's identity: the picture upright, its face towards the camera, 1 away.
    const ar::Pose pose = ar::poseFromOpenCV(cv::Matx33d::eye(), cv::Vec3d(0.5, 0.25, 1));
    // OpenCV's y down becomes the kit's y up.
    EXPECT_FLOAT_EQ(pose.position.x, 0.5f);
    EXPECT_FLOAT_EQ(pose.position.y, -0.25f);
    EXPECT_FLOAT_EQ(pose.position.z, 1);
    auto expectNear = [](ar::Vector3 a, ar::Vector3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-6);
        EXPECT_NEAR(a.y, b.y, 1e-6);
        EXPECT_NEAR(a.z, b.z, 1e-6);
    };
    // The face's normal points back at the camera, the picture's top up, its right to the right.
    expectNear(pose.apply({0, 1, 0}), {0.5f, -0.25f, 0});
    expectNear(pose.apply({0, 0, 1}), {0.5f, 0.75f, 1});
    expectNear(pose.apply({1, 0, 0}), {1.5f, -0.25f, 1});
}

TEST(ArTypesTest, OpenCVsTurnsBecomeTheSameTurnsOfTheKitsAxes) {
    // A picture turned 30 degrees about OpenCV's vertical (y down) axis:
    // its right edge comes towards the camera. The kit sees the same.
    const double angle = 30 * 3.14159265358979 / 180;
    const cv::Matx33d turn(std::cos(angle), 0, std::sin(angle), 0, 1, 0, -std::sin(angle), 0, std::cos(angle));
    const ar::Pose pose = ar::poseFromOpenCV(turn, cv::Vec3d(0, 0, 2));
    const ar::Vector3 right = pose.apply({1, 0, 0});
    EXPECT_NEAR(right.x, std::cos(angle), 1e-6);
    EXPECT_NEAR(right.y, 0, 1e-6);
    EXPECT_NEAR(right.z, 2 - std::sin(angle), 1e-6);
    float norm = 0;
    for (float c : pose.rotation) norm += c * c;
    EXPECT_NEAR(norm, 1, 1e-6);
}

}
