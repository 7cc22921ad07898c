/*
 * Feeds the engine's input with device sensors and game controllers. StartMotionSensors() creates
 * the motion manager, after which accelerometer samples are pushed through a queue while
 * ReportMotionSensorData() pulls the other motion readings when called. Device vectors pass
 * through Remap(), which turns them by the current content orientation. PollGameControllers() sets
 * itself up on first use, reports each controller under its own joystick number and then writes
 * the combined state of all controllers. The motion and controller halves share one SensorUnit;
 * location updates keep a state object of their own.
 */
#include "Classes/KovexSensors.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Classes/KovexStartup.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Input/SensorStore.h"
#include "Runtime/Platform/iOS/ShellInputInterface.h"
#include "Runtime/Platform/iOS/ShellSettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/sensors/CMMotionManager.h"
#include "platform/sensors/GCController.h"

namespace
{
constexpr int BTN_COUNT = 17;
constexpr float kHalfRoot2 = 0.70710677f;

// One button number across all controllers: pressed becomes 1 when at least one of them holds the
// button. InitGameControllers() fills in keyCode.
struct AggregatedJoystickButton
{
    int32_t keyCode = 0;
    uint8_t pressed = 0;
};

struct SensorUnit
{
    std::shared_ptr<CMMotionManager> motionManager;
    dispatch_queue_t accelerometerQueue;
    float gyroscopeUpdateInterval = 0.0f;
    bool controllersInitialised = false;
    bool controllerFramework = false;
    uint8_t pauseFlags[4] = {0, 0, 0, 0};
    AggregatedJoystickButton buttons[BTN_COUNT];
    int (*orientationSource)() = nullptr;
};

SensorUnit& Unit()
{
    static SensorUnit unit;
    return unit;
}

struct Quaternion4
{
    float x, y, z, w;
};

// The rotation of each content orientation, as (x, y, z, w).
Quaternion4 OrientationRotation(int orientation)
{
    switch (orientation)
    {
    case 2:
        return {0.0f, 0.0f, 1.0f, 0.0f};
    case 3:
        // A quarter turn about z: half of 90 degrees has sine and cosine 0.7071. Negating all four
        // parts of a quaternion leaves the rotation the same, so (0, 0, h, -h) equals (0, 0, -h,
        // h).
        return {0.0f, 0.0f, kHalfRoot2, -kHalfRoot2};
    case 4:
        return {0.0f, 0.0f, -kHalfRoot2, -kHalfRoot2};
    default:
        return {0.0f, 0.0f, 0.0f, 1.0f};
    }
}

// Turns a device vector in the screen plane, in place. For orientation 3 the vector (1, 0) becomes
// (0, 1), for 4 it becomes (0, -1) and for 2 (-1, 0). Other values leave it alone.
void Remap(float& x, float& y)
{
    const float ox = x, oy = y;
    switch (KovexSensorContentOrientation())
    {
    case 2:
        x = -ox;
        y = -oy;
        break;
    case 3:
        x = -oy;
        y = ox;
        break;
    case 4:
        x = oy;
        y = -ox;
        break;
    default:
        break;
    }
}

// Runs on the accelerometer queue, not the main thread, and through Remap() also asks for the
// content orientation there. An installed orientation source must therefore cope with calls from
// both.
void HandleAccelerometerData(const CMAccelerometerData& data)
{
    float x = static_cast<float>(data.acceleration.x);
    float y = static_cast<float>(data.acceleration.y);
    Remap(x, y);
    KovexSetAcceleration(x, y, static_cast<float>(data.acceleration.z), data.timestamp);
}

// The z axis points out of the screen and is the same in every orientation, so only x and y are
// turned.
template <class Vector>
void ReportVector(void (*report)(int, float, float, float), const Vector& v)
{
    float x = static_cast<float>(v.x), y = static_cast<float>(v.y);
    Remap(x, y);
    report(0, x, y, static_cast<float>(v.z));
}

// Run by the first PollGameControllers() and again after ResetGameControllers(). The key codes of
// "joystick button 0" to "joystick button 16" are looked up here, so later polls need no name
// lookup for the combined buttons.
void InitGameControllers()
{
    SensorUnit& unit = Unit();
    // A missing framework is not asked again.
    unit.controllerFramework = GCFrameworkAvailable();
    for (int n = 0; n < BTN_COUNT; ++n)
    {
        const std::string name = "joystick button " + std::to_string(n);
        unit.buttons[n].keyCode = KovexStringToKey(name.c_str());
        unit.buttons[n].pressed = 0;
    }
    unit.controllersInitialised = true;
}

std::vector<std::shared_ptr<GCController>> GetGameControllers()
{
    if (!Unit().controllerFramework)
        return {};
    return GCController::controllers();
}

// A button is reported twice: as a key and as an axis of the same number. The axis is 1 for any
// nonzero value, so a trigger pulled to 0.2 reads 1, whatever isPressed() says.
void ReportControllerButton(int joystick, int button, const GCControllerButtonInput& input)
{
    ReportAggregatedJoystickButton(joystick, button, input.isPressed() ? 1 : 0);
    KovexSetJoystickAxis(joystick, button, input.value != 0.0f ? 1.0f : 0.0f);
}

void ReportGamepadButtons(int joystick, const GCGamepad& pad)
{
    ReportControllerButton(joystick, 4, pad.dpad.up);
    ReportControllerButton(joystick, 5, pad.dpad.right);
    ReportControllerButton(joystick, 6, pad.dpad.down);
    ReportControllerButton(joystick, 7, pad.dpad.left);
    ReportControllerButton(joystick, 14, pad.buttonA);
    ReportControllerButton(joystick, 13, pad.buttonB);
    ReportControllerButton(joystick, 12, pad.buttonY);
    ReportControllerButton(joystick, 15, pad.buttonX);
    ReportControllerButton(joystick, 8, pad.leftShoulder);
    ReportControllerButton(joystick, 9, pad.rightShoulder);
}

// Handler for a controller's pause button. Flags belong to list positions, so the controller is
// looked up by address in the current list; from the fifth on there is no flag.
// PollGameControllers() reads and clears it.
void FlipPauseFlag(GCController& controller)
{
    const auto& list = GetGameControllers();
    for (size_t i = 0; i < list.size() && i < 4; ++i)
        if (list[i].get() == &controller)
            Unit().pauseFlags[i] ^= 1;
}
}

void SetSensorContentOrientationSource(int (*source)())
{
    Unit().orientationSource = source;
}

int KovexSensorContentOrientation()
{
    if (Unit().orientationSource != nullptr)
        return Unit().orientationSource();
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetScreenOrientation() : 1;
}

// Only stored: the motion manager takes it over at the next StartMotionSensors().
void SetGyroscopeUpdateInterval(float seconds)
{
    Unit().gyroscopeUpdateInterval = seconds;
}

std::shared_ptr<CMMotionManager> GetMotionManager()
{
    return Unit().motionManager;
}

void FlushAccelerometerQueue()
{
    // The queue is serial, so an empty block handed over synchronously returns only after the
    // blocks before it. Calling this from the queue itself would deadlock.
    if (Unit().accelerometerQueue != nullptr)
        dispatch_sync(Unit().accelerometerQueue, [] {});
}

// Can be called again while the sensors run: the queue and the manager are kept, the gyroscope
// part is repeated with the current interval, and the accelerometer, started only with a new
// manager, is left as it is.
void StartMotionSensors()
{
    SensorUnit& unit = Unit();
    if (unit.accelerometerQueue == nullptr)
        unit.accelerometerQueue = dispatch_queue_create("com.kovex.accelerometer", nullptr);
    const bool created = unit.motionManager == nullptr;
    if (created)
        unit.motionManager = CMMotionManager::create();
    CMMotionManager& motion = *unit.motionManager;
    if (gyroscopeEnabled)
    {
        if (motion.isGyroAvailable())
        {
            motion.startGyroUpdates();
            motion.setGyroUpdateInterval(unit.gyroscopeUpdateInterval);
        }
        if (gyroscopeEnabled && motion.isDeviceMotionAvailable())
        {
            motion.startDeviceMotionUpdates();
            motion.setDeviceMotionUpdateInterval(unit.gyroscopeUpdateInterval);
        }
    }
    if (!created || !motion.isAccelerometerAvailable())
        return;
    // Samples per second. Below 1 the accelerometer stays off, which also keeps the division below
    // from a zero; 50 gives an interval of 0.02 seconds.
    const int32_t frequency = KovexAccelerometerFrequency();
    if (frequency < 1)
        return;
    motion.startAccelerometerUpdatesToQueue(unit.accelerometerQueue, &HandleAccelerometerData);
    motion.setAccelerometerUpdateInterval(1.0f / static_cast<float>(frequency));
}

// The order matters: updates stop first, then the flush waits for samples already queued, and only
// then is the queue let go. A later StartMotionSensors() builds both anew.
void StopMotionSensors()
{
    SensorUnit& unit = Unit();
    if (unit.motionManager != nullptr)
    {
        unit.motionManager->stopGyroUpdates();
        unit.motionManager->stopDeviceMotionUpdates();
        unit.motionManager->stopAccelerometerUpdates();
    }
    unit.motionManager.reset();
    FlushAccelerometerQueue();
    unit.accelerometerQueue.reset();
}

// With no manager, or no reading yet, default-constructed values are reported, so the engine gets
// a full set on each call.
void ReportMotionSensorData()
{
    const SensorUnit& unit = Unit();
    CMGyroData gyro;
    CMDeviceMotion motion;
    if (unit.motionManager != nullptr)
    {
        if (auto data = unit.motionManager->gyroData())
            gyro = *data;
        if (auto data = unit.motionManager->deviceMotion())
            motion = *data;
    }
    ReportVector(&KovexSetGyroRotationRate, gyro.rotationRate);
    ReportVector(&KovexSetGyroRotationRateUnbiased, motion.rotationRate);
    ReportVector(&KovexSetUserAcceleration, motion.userAcceleration);
    ReportVector(&KovexSetGravity, motion.gravity);
    const float x = static_cast<float>(motion.quaternion.x), y = static_cast<float>(motion.quaternion.y);
    const float z = static_cast<float>(motion.quaternion.z), w = static_cast<float>(motion.quaternion.w);
    const int orientation = KovexSensorContentOrientation();
    if (orientation >= 2 && orientation <= 4)
    {
        // The attitude is multiplied on the right by the orientation's rotation. An attitude of
        // (0, 0, 0, 1) in orientation 2 gives (0, 0, 1, 0), the rotation itself.
        const Quaternion4 c = OrientationRotation(orientation);
        KovexSetAttitude(0, w * c.x + x * c.w + y * c.z - z * c.y, w * c.y + y * c.w + z * c.x - x * c.z,
                         w * c.z + z * c.w + x * c.y - y * c.x, w * c.w - x * c.x - y * c.y - z * c.z);
    }
    else
        KovexSetAttitude(0, x, y, z, w);
}

// Sets the key of one joystick's button, such as "joystick 1 button 14", and marks the combined
// button. A release never clears the mark: if joystick 1 holds button 14 and joystick 2 does not,
// the combined button stays pressed.
void ReportAggregatedJoystickButton(int joystick, int buttonNum, int pressed)
{
    char name[48];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, buttonNum);
    KovexSetKeyState(KovexStringToKey(name), pressed != 0 ? 1 : 0);
    // Checked before the table is written, not after.
    if (buttonNum < 0 || buttonNum >= BTN_COUNT)
    {
        KOVEX_REPORT("buttonNum < BTN_COUNT", kLogModeAssert, 0);
        return;
    }
    if (pressed != 0)
        Unit().buttons[buttonNum].pressed = 1;
}

void PollGameControllers()
{
    SensorUnit& unit = Unit();
    if (!unit.controllersInitialised)
        InitGameControllers();
    const std::vector<std::shared_ptr<GCController>> list = GetGameControllers();
    // Starts the combined state afresh. The reports in the loop below only set marks, and the keys
    // are written once all controllers have been read.
    for (AggregatedJoystickButton& button : unit.buttons)
        button.pressed = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        GCController& controller = *list[i];
        const int joystick = static_cast<int>(i) + 1;
        if (!controller.controllerPausedHandler())
            controller.setControllerPausedHandler(&FlipPauseFlag);
        // The extended profile is tried first, so a controller that has both is read once, with
        // its thumbsticks.
        if (const GCExtendedGamepad* pad = controller.extendedGamepad())
        {
            KovexSetJoystickAxis(joystick, 0, pad->leftThumbstick.xAxis.value);
            KovexSetJoystickAxis(joystick, 1, -pad->leftThumbstick.yAxis.value);
            KovexSetJoystickAxis(joystick, 2, pad->rightThumbstick.xAxis.value);
            KovexSetJoystickAxis(joystick, 3, -pad->rightThumbstick.yAxis.value);
            ReportGamepadButtons(joystick, *pad);
            ReportControllerButton(joystick, 10, pad->leftTrigger);
            ReportControllerButton(joystick, 11, pad->rightTrigger);
        }
        else if (const GCGamepad* basic = controller.gamepad())
        {
            KovexSetJoystickAxis(joystick, 0, basic->dpad.xAxis.value);
            KovexSetJoystickAxis(joystick, 1, -basic->dpad.yAxis.value);
            ReportGamepadButtons(joystick, *basic);
        }
        if (const GCMotion* motion = controller.motion())
        {
            const double values[] = {motion->gravity.x,          motion->gravity.y,          motion->gravity.z,
                                     motion->userAcceleration.x, motion->userAcceleration.y, motion->userAcceleration.z,
                                     motion->rotationRate.x,     motion->rotationRate.y,     motion->rotationRate.z,
                                     motion->attitude[0],        motion->attitude[1],        motion->attitude[2],
                                     motion->attitude[3]};
            for (int k = 0; k < 13; ++k)
                KovexSetJoystickAxis(joystick, 15 + k, static_cast<float>(values[k]));
        }
        // One pause press reads as button 0 held for exactly one frame.
        const int paused = i < 4 ? unit.pauseFlags[i] : 0;
        ReportAggregatedJoystickButton(joystick, 0, paused);
        if (i < 4)
            unit.pauseFlags[i] = 0;
    }
    for (const AggregatedJoystickButton& button : unit.buttons)
        KovexSetKeyState(button.keyCode, button.pressed);
}

void ResetGameControllers()
{
    SensorUnit& unit = Unit();
    unit.controllersInitialised = false;
    unit.controllerFramework = false;
    for (uint8_t& flag : unit.pauseFlags)
        flag = 0;
}

LocationServiceState& GetLocationServiceState()
{
    static LocationServiceState state;
    return state;
}

void LocationServiceDelegate::locationManagerDidUpdateLocations(const std::vector<CLLocation>& locations)
{
    if (locations.empty())
        return;
    const CLLocation& last = locations.back();
    GetLocationServiceState().locationStatus = 2;
    KovexSetLastLocation(last.timestamp, static_cast<float>(last.coordinate.latitude),
                         static_cast<float>(last.coordinate.longitude), static_cast<float>(last.altitude),
                         static_cast<float>(last.horizontalAccuracy), static_cast<float>(last.verticalAccuracy));
}

void LocationServiceDelegate::locationManagerDidUpdateHeading(const CLHeading& heading)
{
    GetLocationServiceState().headingStatus = 2;
    float x = static_cast<float>(heading.x), y = static_cast<float>(heading.y);
    Remap(x, y);
    const int orientation = KovexSensorContentOrientation();
    // Turns a heading by the content orientation. Adding 360 keeps the sum from going negative,
    // where fmod would give a negative angle: 30 degrees in orientation 3 is 30 + 360 - 270 = 120.
    const float offset = orientation == 2 ? -180.0f : orientation == 3 ? -270.0f : orientation == 4 ? -90.0f : 0.0f;
    auto turn = [&](double h) { return std::fmod(static_cast<float>(h) + 360.0f + offset, 360.0f); };
    KovexSetLastHeading(turn(heading.magneticHeading), turn(heading.trueHeading), x, y, static_cast<float>(heading.z),
                        heading.timestamp);
}

void LocationServiceDelegate::locationManagerDidFailWithError()
{
    GetLocationServiceState().locationStatus = 3;
    GetLocationServiceState().headingStatus = 3;
}
