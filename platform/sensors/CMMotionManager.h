// The motion manager: accelerometer samples pushed to a queue at the
// update interval asked for, and the latest gyroscope and device-motion
// readings on request. The hardware is SimulatedMotionDevice below.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/dispatch/DispatchQueue.h"

struct CMAcceleration {
    double x = 0, y = 0, z = 0;
};
struct CMRotationRate {
    double x = 0, y = 0, z = 0;
};
struct CMQuaternion {
    double x = 0, y = 0, z = 0, w = 1;
};
struct CMAccelerometerData {
    CMAcceleration acceleration;
    double timestamp = 0;
};
struct CMGyroData {
    CMRotationRate rotationRate;
};
struct CMDeviceMotion {
    CMRotationRate rotationRate;
    CMAcceleration userAcceleration;
    CMAcceleration gravity;
    CMQuaternion quaternion;
};

using CMAccelerometerHandler = std::function<void(const CMAccelerometerData&)>;

class CMMotionManager : public std::enable_shared_from_this<CMMotionManager> {
public:
    static std::shared_ptr<CMMotionManager> create();
    ~CMMotionManager();

    bool isAccelerometerAvailable() const;
    bool isGyroAvailable() const;
    bool isDeviceMotionAvailable() const;

    void startAccelerometerUpdatesToQueue(const dispatch_queue_t& queue, CMAccelerometerHandler handler);
    void setAccelerometerUpdateInterval(double seconds) { accelerometerInterval_ = seconds; }
    double accelerometerUpdateInterval() const { return accelerometerInterval_; }
    bool isAccelerometerActive() const { return handler_ != nullptr; }
    void stopAccelerometerUpdates();

    void startGyroUpdates() { gyroActive_ = isGyroAvailable(); }
    void setGyroUpdateInterval(double seconds) { gyroInterval_ = seconds; }
    double gyroUpdateInterval() const { return gyroInterval_; }
    bool isGyroActive() const { return gyroActive_; }
    void stopGyroUpdates() { gyroActive_ = false; }

    void startDeviceMotionUpdates() { motionActive_ = isDeviceMotionAvailable(); }
    void setDeviceMotionUpdateInterval(double seconds) { motionInterval_ = seconds; }
    double deviceMotionUpdateInterval() const { return motionInterval_; }
    bool isDeviceMotionActive() const { return motionActive_; }
    void stopDeviceMotionUpdates() { motionActive_ = false; }

    // The latest readings while their updates run; none otherwise.
    std::optional<CMGyroData> gyroData() const;
    std::optional<CMDeviceMotion> deviceMotion() const;

private:
    friend class SimulatedMotionDevice;
    CMMotionManager() = default;
    void deliverDueSamples(double now);

    dispatch_queue_t queue_;
    CMAccelerometerHandler handler_;
    double accelerometerInterval_ = 0.01;
    double nextSample_ = 0;
    double gyroInterval_ = 0.01;
    double motionInterval_ = 0.01;
    bool gyroActive_ = false;
    bool motionActive_ = false;
};

// The device's sensors as tests set them. Samples carry the dispatch
// clock's time: advancing it and calling deliverSamples gives every
// running accelerometer the samples due at its interval. Main thread.
class SimulatedMotionDevice {
public:
    static void setAvailable(bool accelerometer, bool gyroscope, bool deviceMotion);
    static void setAcceleration(CMAcceleration acceleration);
    static void setGyroData(CMGyroData data);
    static void setDeviceMotion(CMDeviceMotion motion);
    static void deliverSamples();
    // Available sensors, zero readings.
    static void reset();
};
