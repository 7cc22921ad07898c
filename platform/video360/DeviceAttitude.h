// The device's attitude as its motion sensors give it: where the device
// (and the head of a user wearing it) points, relative to where it pointed
// when the sensors started. This machine has no sensors: the attitude is
// set, by the tests or by whatever stands in for the sensors, and read by
// the views that follow it. Main thread only.
#pragma once

#include "platform/video360/SphereCamera.h"

class DeviceAttitude {
public:
    static DeviceAttitude& shared();

    // Yaw to the left, pitch up, roll clockwise, in degrees.
    const SphereOrientation& attitude() const { return attitude_; }
    void setAttitude(const SphereOrientation& attitude) { attitude_ = attitude; }
    void reset() { attitude_ = {}; }

private:
    SphereOrientation attitude_;
};
