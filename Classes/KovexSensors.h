// The shell's sensor unit: the accelerometer's samples (on an operation
// queue of their own), the gyroscope and device-motion readings once a
// frame, location and heading updates as a delegate, and the game
// controllers polled once a frame. Device readings are turned into the
// engine view's content orientation; controller readings are passed as
// reported. Everything else runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sensors/CLLocation.h"

class CMMotionManager;

void StartMotionSensors();
void StopMotionSensors();
void ReportMotionSensorData();
void PollGameControllers();
void ReportAggregatedJoystickButton(int joystick, int buttonNum, int pressed);

// The content orientation (1..4) sensor vectors are turned into; the
// screen's orientation until the shell installs the engine view's.
void SetSensorContentOrientationSource(int (*source)());
int KovexSensorContentOrientation();

// Seconds between gyroscope and device-motion updates; 0 unless set.
void SetGyroscopeUpdateInterval(float seconds);
// The motion manager while the sensors run (tests); null otherwise.
std::shared_ptr<CMMotionManager> GetMotionManager();
// Waits until every accelerometer sample handed to the queue is handled.
void FlushAccelerometerQueue();

struct LocationServiceState
{
    int32_t locationStatus = 0;
    int32_t headingStatus = 0;
    float desiredAccuracy = static_cast<float>(kCLLocationAccuracyKilometer);
    float distanceFilter = 500.0f;
};
LocationServiceState& GetLocationServiceState();

class LocationServiceDelegate
{
public:
    void locationManagerDidUpdateLocations(const std::vector<CLLocation>& locations);
    void locationManagerDidUpdateHeading(const CLHeading& heading);
    bool locationManagerShouldDisplayHeadingCalibration() { return false; }
    void locationManagerDidFailWithError();
};

// Forgets the controllers' initialisation and the pause flags (tests).
void ResetGameControllers();
