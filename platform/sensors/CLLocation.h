// The location and heading records a location manager hands its delegate.
#pragma once

struct CLLocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
};

struct CLLocation {
    CLLocationCoordinate2D coordinate;
    double altitude = 0;
    double horizontalAccuracy = 0;
    double verticalAccuracy = 0;
    // Seconds since 1970.
    double timestamp = 0;
};

struct CLHeading {
    double magneticHeading = 0;
    double trueHeading = 0;
    double x = 0, y = 0, z = 0;
    double timestamp = 0;
};

// One kilometre, the coarse accuracy.
inline constexpr double kCLLocationAccuracyKilometer = 1000.0;
