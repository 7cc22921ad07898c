/*
 * Keeps the last sensor values the shell pushed in and hands them to readers. Two function-local
 * statics hold everything: the acceleration state, which is locked on every access, and the other
 * readings, which are written and read without a lock. The acceleration history follows the touch
 * unit's frame counter, so the first sample after a touch delivery starts a new history. The other
 * setters simply overwrite the previous reading.
 */
#include "Runtime/Input/SensorStore.h"

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Input/TouchInput.h"

namespace
{
struct AccelerationState
{
    // Has to be recursive: RecordAcceleration holds it while calling ClearAccelerationHistory,
    // which locks it again.
    Mutex mutex;
    std::vector<AccelerationSample> history;
    Vector3f last;
    // Negative means that no sample has arrived yet. Clearing the history leaves it alone, so the
    // first sample of an interval still gets its time step from the previous interval.
    double previousTimestamp = -1.0;
    uint32_t frameAtLastSample = 0;
};

AccelerationState& Acceleration()
{
    static AccelerationState state;
    return state;
}

struct SensorReadings
{
    MotionReadings motion;
    LocationReading location;
    HeadingReading heading;
};

SensorReadings& Readings()
{
    static SensorReadings readings;
    return readings;
}
}

std::vector<AccelerationSample> GetAccelerationHistory()
{
    AccelerationState& state = Acceleration();
    Mutex::AutoLock lock(state.mutex);
    return state.history;
}

Vector3f GetLastAcceleration()
{
    AccelerationState& state = Acceleration();
    Mutex::AutoLock lock(state.mutex);
    return state.last;
}

void ClearAccelerationHistory()
{
    AccelerationState& state = Acceleration();
    Mutex::AutoLock lock(state.mutex);
    state.history.clear();
    state.last = Vector3f(0.0f, 0.0f, 0.0f);
}

void RecordAcceleration(const Vector3f& acceleration, double timestamp)
{
    AccelerationState& state = Acceleration();
    Mutex::AutoLock lock(state.mutex);
    // The history holds the samples of one delivery interval.
    const uint32_t frame = GetTouchFrameCounter();
    if (frame != state.frameAtLastSample)
        ClearAccelerationHistory();
    AccelerationSample sample;
    sample.acceleration = acceleration;
    // After a sample at 10.00, one at 10.02 gets a step of 0.02; the very first gets 0.
    sample.deltaTime = state.previousTimestamp > 0.0 ? static_cast<float>(timestamp - state.previousTimestamp) : 0.0f;
    // Beyond 120 samples in an interval the history keeps the oldest and drops the new one, but
    // the last value and its timestamp still move on.
    if (state.history.size() < static_cast<size_t>(kMaxAccelerationSamples))
        state.history.push_back(sample);
    state.last = acceleration;
    state.previousTimestamp = timestamp;
    state.frameAtLastSample = frame;
}

// The caller gets a reference to the live store, so a later setter call changes what it sees.
const MotionReadings& GetMotionReadings()
{
    return Readings().motion;
}
const LocationReading& GetLastLocation()
{
    return Readings().location;
}
const HeadingReading& GetLastHeading()
{
    return Readings().heading;
}

void ResetSensorStore()
{
    Readings() = SensorReadings();
    AccelerationState& state = Acceleration();
    Mutex::AutoLock lock(state.mutex);
    state.history.clear();
    state.last = Vector3f(0.0f, 0.0f, 0.0f);
    state.previousTimestamp = -1.0;
    state.frameAtLastSample = 0;
}

void KovexSetAcceleration(float x, float y, float z, double timestamp)
{
    RecordAcceleration(Vector3f(x, y, z), timestamp);
}

void KovexSetGyroRotationRate(int, float x, float y, float z)
{
    Readings().motion.rotationRate = Vector3f(x, y, z);
}
void KovexSetGyroRotationRateUnbiased(int, float x, float y, float z)
{
    Readings().motion.rotationRateUnbiased = Vector3f(x, y, z);
}
void KovexSetGravity(int, float x, float y, float z)
{
    Readings().motion.gravity = Vector3f(x, y, z);
}
void KovexSetUserAcceleration(int, float x, float y, float z)
{
    Readings().motion.userAcceleration = Vector3f(x, y, z);
}

void KovexSetAttitude(int, float x, float y, float z, float w)
{
    float* attitude = Readings().motion.attitude;
    attitude[0] = x;
    attitude[1] = y;
    attitude[2] = z;
    attitude[3] = w;
}

void KovexSetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                          float verticalAccuracy)
{
    // The initialiser goes by position, so the order here must follow LocationReading's
    // declaration; swapped floats would compile unnoticed.
    Readings().location =
        LocationReading{timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy};
}

void KovexSetLastHeading(float magneticHeading, float trueHeading, float x, float y, float z, double timestamp)
{
    HeadingReading& heading = Readings().heading;
    heading.magneticHeading = magneticHeading;
    heading.trueHeading = trueHeading;
    heading.raw = Vector3f(x, y, z);
    heading.timestamp = timestamp;
}
