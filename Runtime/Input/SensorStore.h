// The latest readings of the device's motion sensors, location and
// heading that the shell reports. Acceleration may arrive from the
// accelerometer's own queue: its history is kept under a recursive mutex;
// everything else is written on the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

constexpr int kMaxAccelerationSamples = 120;

struct AccelerationSample
{
    Vector3f acceleration;
    float deltaTime = 0.0f;
};

struct LocationReading
{
    double timestamp = 0.0;
    float latitude = 0.0f;
    float longitude = 0.0f;
    float altitude = 0.0f;
    float horizontalAccuracy = 0.0f;
    float verticalAccuracy = 0.0f;
};

struct HeadingReading
{
    float magneticHeading = 0.0f;
    float trueHeading = 0.0f;
    Vector3f raw;
    double timestamp = 0.0;
};

struct MotionReadings
{
    Vector3f rotationRate;
    Vector3f rotationRateUnbiased;
    Vector3f gravity;
    Vector3f userAcceleration;
    float attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// The samples since the first of this delivery interval, oldest first.
std::vector<AccelerationSample> GetAccelerationHistory();
Vector3f GetLastAcceleration();
void ClearAccelerationHistory();
void RecordAcceleration(const Vector3f& acceleration, double timestamp);

const MotionReadings& GetMotionReadings();
const LocationReading& GetLastLocation();
const HeadingReading& GetLastHeading();
// Back to the values at load (tests; shut-down keeps them).
void ResetSensorStore();

// The shell's entry points. The gyroscope index is accepted and not read:
// there is one sensor state.
void KovexSetAcceleration(float x, float y, float z, double timestamp);
void KovexSetGyroRotationRate(int index, float x, float y, float z);
void KovexSetGyroRotationRateUnbiased(int index, float x, float y, float z);
void KovexSetGravity(int index, float x, float y, float z);
void KovexSetUserAcceleration(int index, float x, float y, float z);
void KovexSetAttitude(int index, float x, float y, float z, float w);
void KovexSetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                          float verticalAccuracy);
void KovexSetLastHeading(float magneticHeading, float trueHeading, float x, float y, float z, double timestamp);
