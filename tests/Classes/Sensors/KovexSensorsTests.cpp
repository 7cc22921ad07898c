/*
 * Feeds simulated motion, location and game controller data into the input code and checks the
 * accelerations, readings, headings, keys and axes it stores. A typical test sets the simulated
 * device, starts the sensors or polls the controllers, then reads the result back. The state
 * involved is global and outlives a single test, so the fixture resets it before and after. The
 * content orientation reaches the sensor code through a callback, which lets a test turn the
 * screen between two reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Classes/KovexSensors.h"
#include "Classes/KovexStartup.h"
#include "Runtime/Input/SensorStore.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Platform/iOS/ShellInputInterface.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/sensors/CMMotionManager.h"
#include "platform/sensors/GCController.h"
#include "tests/Runtime/Input/InputTestSupport.h"

namespace
{
// Holds the orientation, 1 to 4 in these tests, that TestOrientation hands to the sensor code. The
// callback reads it afresh on each call, so a test may change it after the sensors have started.
int g_Orientation = 1;
int TestOrientation()
{
    return g_Orientation;
}

class SensorTest : public InputFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first here and torn down last below, so the sensor set-up and
        // clean-up both happen inside its lifetime.
        InputFixture::SetUp();
        SimulatedMotionDevice::reset();
        GCController::disconnectAll();
        SetGCFrameworkAvailable(true);
        ResetGameControllers();
        g_Orientation = 1;
        SetSensorContentOrientationSource(&TestOrientation);
    }
    void TearDown() override
    {
        StopMotionSensors();
        GCController::disconnectAll();
        SetSensorContentOrientationSource(nullptr);
        if (settings != nullptr)
        {
            // The global manager slot is emptied before the object is destroyed; in the other
            // order the slot would hold a dangling pointer for a moment.
            SetGlobalManager(kPlayerSettings, nullptr);
            DestroySingleObject(settings);
        }
        gyroscopeEnabled = true;
        InputFixture::TearDown();
    }

    // Call this before StartMotionSensors, and once per test: TearDown destroys just the one
    // object that settings points to at the end. A failed ASSERT_NE returns from this helper
    // alone, and the test body goes on.
    void UseAccelerometerFrequency(int frequency)
    {
        settings = dynamic_cast<PlayerSettings*>(
            Object::Produce(kClassPlayerSettings, 0, MemLabel::BaseObject, kCreateObjectDefault));
        ASSERT_NE(settings, nullptr);
        settings->accelerometerFrequency = frequency;
        SetGlobalManager(kPlayerSettings, settings);
    }

    bool Key(const std::string& name) { return input->GetKey(KovexStringToKey(name.c_str())); }
    bool KeyDown(const std::string& name) { return input->GetKeyDown(KovexStringToKey(name.c_str())); }

    PlayerSettings* settings = nullptr;
    VirtualClock clock;
};

TEST_F(SensorTest, AccelerometerSamplesArriveAtTheSettingsRateTurnedByOrientation)
{
    UseAccelerometerFrequency(60);
    StartMotionSensors();
    ASSERT_NE(GetMotionManager(), nullptr);
    // The interval is the inverse of the frequency: 60 a second gives 1/60 s. The cast brings the
    // double down to the float precision of the expected value.
    EXPECT_FLOAT_EQ(static_cast<float>(GetMotionManager()->accelerometerUpdateInterval()), 1.0f / 60.0f);

    struct Case
    {
        int orientation;
        float x, y;
    };
    // The device acceleration (1, 0, 0.5) stays as it is in orientation 1, is turned by half a
    // turn in 2 to (-1, 0), and by a quarter turn either way in 3 and 4 to (0, 1) and (0, -1). The
    // turn is about z, so z remains 0.5.
    for (const Case& c : {Case{1, 1, 0}, Case{2, -1, 0}, Case{3, 0, 1}, Case{4, 0, -1}})
    {
        g_Orientation = c.orientation;
        DeliverTouchesForFrame(); // a new interval: the history starts again
        SimulatedMotionDevice::setAcceleration({1.0, 0.0, 0.5});
        clock.advance(0.1);
        SimulatedMotionDevice::deliverSamples();
        FlushAccelerometerQueue();
        const Vector3f last = GetLastAcceleration();
        EXPECT_FLOAT_EQ(last.x, c.x) << c.orientation;
        EXPECT_FLOAT_EQ(last.y, c.y) << c.orientation;
        EXPECT_FLOAT_EQ(last.z, 0.5f) << c.orientation;
        // Six samples in a tenth of a second at 60 a second.
        const size_t samples = GetAccelerationHistory().size();
        // A seventh sample is accepted as well, so the test does not depend on how a sample at the
        // edge of the interval is counted.
        EXPECT_GE(samples, 6u);
        EXPECT_LE(samples, 7u);
    }

    // A second start keeps the running accelerometer as it is.
    GetMotionManager()->setAccelerometerUpdateInterval(0.5);
    // The interval of 0.5 differs from the 1/60 in the settings, so a start that configured the
    // accelerometer again would show up as a changed value.
    StartMotionSensors();
    EXPECT_EQ(GetMotionManager()->accelerometerUpdateInterval(), 0.5);
}

TEST_F(SensorTest, FrequencyZeroOrAMissingSensorStartsNoAccelerometer)
{
    UseAccelerometerFrequency(0);
    StartMotionSensors();
    EXPECT_FALSE(GetMotionManager()->isAccelerometerActive());
    // The sensors are stopped before the second half, so that the next start is a fresh one under
    // the new settings.
    StopMotionSensors();

    // With a frequency of 30 the settings no longer prevent the start, which leaves the missing
    // sensor as the reason for the accelerometer staying off.
    settings->accelerometerFrequency = 30;
    SimulatedMotionDevice::setAvailable(false, true, true);
    StartMotionSensors();
    EXPECT_FALSE(GetMotionManager()->isAccelerometerActive());
}

TEST_F(SensorTest, MotionReportWithoutGyroscopeGivesZeroesAndTheOrientedIdentity)
{
    gyroscopeEnabled = false;
    // The simulated rates are not zero, so zeroes in the report prove that the gyroscope was not
    // read.
    SimulatedMotionDevice::setGyroData({{1.0, 2.0, 3.0}});
    StartMotionSensors();
    EXPECT_FALSE(GetMotionManager()->isGyroActive());
    ReportMotionSensorData();
    // This is a reference, not a copy: the checks after the second report see the new values
    // through it.
    const MotionReadings& readings = GetMotionReadings();
    EXPECT_EQ(readings.rotationRate.x, 0.0f);
    EXPECT_EQ(readings.gravity.z, 0.0f);
    EXPECT_EQ(readings.attitude[3], 1.0f);

    g_Orientation = 3;
    ReportMotionSensorData();
    // The quaternion is stored as x, y, z, w, so the identity ends in 1. Here z = 0.7071 and w =
    // -0.7071 give a half angle of 135 degrees, a turn of 270 degrees about z, which is the same
    // as a quarter turn backwards.
    EXPECT_FLOAT_EQ(readings.attitude[0], 0.0f);
    EXPECT_FLOAT_EQ(readings.attitude[2], 0.70710677f);
    EXPECT_FLOAT_EQ(readings.attitude[3], -0.70710677f);
}

TEST_F(SensorTest, GyroscopeAndDeviceMotionAreReportedTurned)
{
    gyroscopeEnabled = true;
    SetGyroscopeUpdateInterval(0.02f);
    SimulatedMotionDevice::setGyroData({{1.0, 2.0, 3.0}});
    CMDeviceMotion motion;
    motion.gravity = {0.0, -1.0, 0.0};
    motion.quaternion = {0.0, 0.0, 0.0, 1.0};
    SimulatedMotionDevice::setDeviceMotion(motion);
    StartMotionSensors();
    EXPECT_FLOAT_EQ(static_cast<float>(GetMotionManager()->gyroUpdateInterval()), 0.02f);
    // Orientation 4 maps (x, y) to (y, -x) and keeps z. The rate (1, 2, 3) becomes (2, -1, 3), and
    // gravity (0, -1, 0) becomes (-1, 0, 0).
    g_Orientation = 4;
    ReportMotionSensorData();
    const MotionReadings& readings = GetMotionReadings();
    EXPECT_EQ(readings.rotationRate.x, 2.0f);
    EXPECT_EQ(readings.rotationRate.y, -1.0f);
    EXPECT_EQ(readings.rotationRate.z, 3.0f);
    EXPECT_EQ(readings.gravity.x, -1.0f);
    EXPECT_FLOAT_EQ(readings.attitude[2], -0.70710677f);
}

TEST_F(SensorTest, HeadingIsTurnedByTheContentOrientation)
{
    LocationServiceDelegate delegate;
    struct Case
    {
        int orientation;
        double heading;
        float reported;
    };
    // Orientations 1 to 4 add 0, 180, 90 and -90 degrees, and the sum wraps into one full circle:
    // 350 + 90 = 440 is reported as 80. The first case is the one that needs the wrap.
    for (const Case& c : {Case{3, 350, 80}, Case{2, 10, 190}, Case{4, 100, 10}, Case{1, 45, 45}})
    {
        g_Orientation = c.orientation;
        CLHeading heading;
        heading.magneticHeading = c.heading;
        heading.trueHeading = c.heading;
        heading.x = 1.0;
        heading.timestamp = 1.5e9;
        delegate.locationManagerDidUpdateHeading(heading);
        EXPECT_FLOAT_EQ(GetLastHeading().magneticHeading, c.reported) << c.orientation;
        EXPECT_FLOAT_EQ(GetLastHeading().trueHeading, c.reported) << c.orientation;
    }
    EXPECT_EQ(GetLocationServiceState().headingStatus, 2);
    EXPECT_FALSE(delegate.locationManagerShouldDisplayHeadingCalibration());
}

TEST_F(SensorTest, LocationTakesTheLastUpdateAndErrorsMarkBothFailed)
{
    LocationServiceDelegate delegate;
    CLLocation first, last;
    first.coordinate = {1.0, 2.0};
    last.coordinate = {31.25, 121.5};
    last.altitude = 12.0;
    last.horizontalAccuracy = 5.0;
    last.timestamp = 1.7e9;
    // The two locations differ, so the checks can tell the last entry of the batch from the first.
    delegate.locationManagerDidUpdateLocations({first, last});
    EXPECT_EQ(GetLocationServiceState().locationStatus, 2);
    EXPECT_FLOAT_EQ(GetLastLocation().latitude, 31.25f);
    EXPECT_FLOAT_EQ(GetLastLocation().longitude, 121.5f);
    EXPECT_EQ(GetLastLocation().timestamp, 1.7e9);
    delegate.locationManagerDidFailWithError();
    EXPECT_EQ(GetLocationServiceState().locationStatus, 3);
    EXPECT_EQ(GetLocationServiceState().headingStatus, 3);
    // A failure changes the two statuses but leaves the last known location readable.
    EXPECT_FLOAT_EQ(GetLastLocation().latitude, 31.25f);
}

TEST_F(SensorTest, ControllersReportButtonsAxesAndTheCombinedKeys)
{
    auto first = GCController::connect(true, false);
    auto second = GCController::connect(true, false);
    first->extendedGamepad()->buttonA.set(true);
    second->extendedGamepad()->buttonA.set(true);
    first->extendedGamepad()->leftThumbstick.yAxis.value = 0.5f;
    // The trigger is pressed with a value of 0.25, yet axis 11 is expected to read 1: it follows
    // the pressed state, not the analogue value. The thumbstick does pass its value on, with the
    // sign of y flipped, so 0.5 reads as -0.5.
    first->extendedGamepad()->rightTrigger.set(true, 0.25f);
    PollGameControllers();
    EXPECT_TRUE(Key("joystick 1 button 14"));
    EXPECT_TRUE(Key("joystick 2 button 14"));
    EXPECT_TRUE(Key("joystick button 14"));
    EXPECT_EQ(input->GetJoystickPosition(1, 1), -0.5f);
    EXPECT_EQ(input->GetJoystickPosition(1, 11), 1.0f);
    EXPECT_TRUE(Key("joystick 1 button 11"));

    // The combined key stays down while at least one controller holds the button, so it survives
    // this release and goes up with the first controller's.
    second->extendedGamepad()->buttonA.set(false);
    input->ClearFrameState();
    PollGameControllers();
    EXPECT_FALSE(Key("joystick 2 button 14"));
    EXPECT_TRUE(Key("joystick button 14"));
    first->extendedGamepad()->buttonA.set(false);
    input->ClearFrameState();
    PollGameControllers();
    EXPECT_FALSE(Key("joystick button 14"));
}

TEST_F(SensorTest, BasicGamepadHasNoThumbsticksOrTriggersAndMotionComesAfterButtons)
{
    auto basic = GCController::connect(false, true);
    basic->gamepad()->dpad.xAxis.value = -1.0f;
    basic->gamepad()->buttonX.set(true);
    basic->motion()->gravity = {0.0, -9.8, 0.0};
    // These axes are filled with 0.75 beforehand, so that a poll writing even a zero to them would
    // be noticed.
    for (int axis : {2, 3, 10, 11})
        input->SetJoystickPosition(1, axis, 0.75f);
    PollGameControllers();
    EXPECT_EQ(input->GetJoystickPosition(1, 0), -1.0f);
    for (int axis : {2, 3, 10, 11})
        EXPECT_EQ(input->GetJoystickPosition(1, axis), 0.75f) << axis;
    EXPECT_TRUE(Key("joystick 1 button 15"));
    // Axis 15 ends the frame holding gravity x, not button X.
    EXPECT_EQ(input->GetJoystickPosition(1, 15), 0.0f);
    EXPECT_FLOAT_EQ(input->GetJoystickPosition(1, 16), -9.8f);
    EXPECT_EQ(input->GetJoystickPosition(1, 27), 1.0f);
}

TEST_F(SensorTest, PauseReadsAsButtonZeroForOneFrame)
{
    auto controller = GCController::connect(true, false);
    PollGameControllers(); // installs the pause handler
    controller->pressPause();
    PollGameControllers();
    EXPECT_TRUE(KeyDown("joystick 1 button 0"));
    EXPECT_TRUE(Key("joystick button 0"));
    input->ClearFrameState();
    PollGameControllers();
    EXPECT_FALSE(Key("joystick 1 button 0"));

    // Two presses between polls read as no press at all, unlike the single press above.
    controller->pressPause();
    controller->pressPause();
    PollGameControllers();
    EXPECT_FALSE(Key("joystick 1 button 0"));
}

TEST_F(SensorTest, WithoutTheFrameworkTheCombinedKeysAreStillReleased)
{
    SetGCFrameworkAvailable(false);
    auto controller = GCController::connect(true, false);
    controller->extendedGamepad()->buttonA.set(true);
    // The combined key is put down by hand, as if left over from an earlier frame; the poll has to
    // release it although it reads no controller.
    input->SetKeyState(KovexStringToKey("joystick button 14"), true);
    input->ClearFrameState();
    PollGameControllers();
    EXPECT_FALSE(Key("joystick 1 button 14"));
    EXPECT_FALSE(Key("joystick button 14"));
    // Not asked again once found missing.
    SetGCFrameworkAvailable(true);
    PollGameControllers();
    EXPECT_FALSE(Key("joystick 1 button 14"));
}

TEST_F(SensorTest, ButtonNumbersOutsideTheTableAreRefusedBeforeTheTable)
{
    PollGameControllers();
    // Valid numbers run from 0 to 16, so 17 and -1 are the nearest ones outside on either side.
    // The loop below then checks that no entry within the table was pressed instead.
    ReportAggregatedJoystickButton(1, 17, 1);
    ReportAggregatedJoystickButton(1, -1, 1);
    PollGameControllers();
    for (int n = 0; n < 17; ++n)
        EXPECT_FALSE(Key("joystick button " + std::to_string(n))) << n;
}

TEST_F(SensorTest, TheInputUpdateSkipsWhilePaused)
{
    int reports = 0;
    // A static can be used in the lambda without a capture. It is pointed at the local count on
    // the next line rather than in its initialiser, which would run just once however often the
    // test is repeated.
    static int* counter = nullptr;
    counter = &reports;
    KovexSetMotionSensorReporter([] { ++*counter; });
    const uint32_t frame = GetTouchFrameCounter();
    KovexUpdateInput();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(GetTouchFrameCounter(), frame + 1);
    // Both non-zero pause states must stop the whole update, the motion report as well as the
    // touch frame counter.
    for (int state : {1, 2})
    {
        GetPlayerState().pause = state;
        KovexUpdateInput();
    }
    GetPlayerState().pause = 0;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(GetTouchFrameCounter(), frame + 1);
    // The reporter is removed before reports goes out of scope, since a later call would write
    // through a dangling pointer. The checks above are EXPECTs, so a failure still reaches this
    // line.
    KovexSetMotionSensorReporter(nullptr);
}
}
