/*
 * Simulates the motion sensors with one shared state that tests set and the managers read.
 * Starting the accelerometer lists a manager as running; deliverSamples then drops the stopped
 * ones and has the rest queue the samples due by the dispatch clock. Gyroscope and device-motion
 * readings are not pushed but read from the shared state on request.
 */
#include "platform/sensors/CMMotionManager.h"

#include <algorithm>
#include <vector>

#include "platform/dispatch/DispatchClock.h"

namespace {
struct SimulatedState {
    bool accelerometer = true;
    bool gyroscope = true;
    bool deviceMotion = true;
    CMAcceleration acceleration;
    CMGyroData gyro;
    CMDeviceMotion motion;
    // Weak, so being listed does not keep a manager alive.
    std::vector<std::weak_ptr<CMMotionManager>> running;
};

SimulatedState& Device() {
    static SimulatedState state;
    return state;
}
}

std::shared_ptr<CMMotionManager> CMMotionManager::create() {
    return std::shared_ptr<CMMotionManager>(new CMMotionManager());
}

CMMotionManager::~CMMotionManager() = default;

bool CMMotionManager::isAccelerometerAvailable() const { return Device().accelerometer; }
bool CMMotionManager::isGyroAvailable() const { return Device().gyroscope; }
bool CMMotionManager::isDeviceMotionAvailable() const { return Device().deviceMotion; }

void CMMotionManager::startAccelerometerUpdatesToQueue(const dispatch_queue_t& queue, CMAccelerometerHandler handler) {
    if (!isAccelerometerAvailable() || queue == nullptr || handler == nullptr) return;
    queue_ = queue;
    handler_ = std::move(handler);
    // The first sample is due at once, so a delivery needs no clock advance to send it.
    nextSample_ = DispatchClock::now();
    // A manager started twice is listed twice, but its second turn in a delivery finds nothing
    // left to send.
    Device().running.push_back(weak_from_this());
}

void CMMotionManager::stopAccelerometerUpdates() {
    handler_ = nullptr;
    queue_ = nullptr;
}

std::optional<CMGyroData> CMMotionManager::gyroData() const {
    if (!gyroActive_) return std::nullopt;
    return Device().gyro;
}

std::optional<CMDeviceMotion> CMMotionManager::deviceMotion() const {
    if (!motionActive_) return std::nullopt;
    return Device().motion;
}

void CMMotionManager::deliverDueSamples(double now) {
    // An interval of 0 or less would never carry nextSample_ past now, and the loop below would
    // not end.
    if (handler_ == nullptr || accelerometerInterval_ <= 0) return;
    // Catches up on missed samples: started at 10 with interval 0.5, a delivery at 11 sends
    // samples stamped 10, 10.5 and 11. They all carry the acceleration set now.
    while (nextSample_ <= now) {
        CMAccelerometerData sample;
        sample.acceleration = Device().acceleration;
        sample.timestamp = nextSample_;
        // The block owns a copy, so a sample already queued still reaches the handler after a
        // stop.
        CMAccelerometerHandler handler = handler_;
        dispatch_async(queue_, [handler, sample] { handler(sample); });
        nextSample_ += accelerometerInterval_;
    }
}

void SimulatedMotionDevice::setAvailable(bool accelerometer, bool gyroscope, bool deviceMotion) {
    // Availability is checked when updates start; those already running go on.
    Device().accelerometer = accelerometer;
    Device().gyroscope = gyroscope;
    Device().deviceMotion = deviceMotion;
}

void SimulatedMotionDevice::setAcceleration(CMAcceleration acceleration) { Device().acceleration = acceleration; }
void SimulatedMotionDevice::setGyroData(CMGyroData data) { Device().gyro = data; }
void SimulatedMotionDevice::setDeviceMotion(CMDeviceMotion motion) { Device().motion = motion; }

void SimulatedMotionDevice::deliverSamples() {
    SimulatedState& device = Device();
    // Stopping leaves the list alone, so stopped and destroyed managers are removed here.
    std::erase_if(device.running, [](const std::weak_ptr<CMMotionManager>& weak) {
        auto manager = weak.lock();
        return manager == nullptr || !manager->isAccelerometerActive();
    });
    const double now = DispatchClock::now();
    for (const auto& weak : device.running)
        if (auto manager = weak.lock()) manager->deliverDueSamples(now);
}

// This also empties the running list: earlier managers get no more samples until started again.
void SimulatedMotionDevice::reset() { Device() = SimulatedState(); }
