// The camera's authorisation, as AVCaptureDevice answered it. The status
// of each media type is a setting of the simulated device (not determined
// until a test or a request decides it). Asking for access while the
// status is not determined takes the answer a test gave for the user
// (granted unless set otherwise) and makes it the status; the handler runs
// on the main thread afterwards (the device used a queue of its own).
#pragma once

#include "platform/foundation/AVMediaTypes.h"

#include <functional>
#include <string>

enum AVAuthorizationStatus : long {
    AVAuthorizationStatusNotDetermined = 0,
    AVAuthorizationStatusRestricted = 1,
    AVAuthorizationStatusDenied = 2,
    AVAuthorizationStatusAuthorized = 3,
};


class AVCaptureDevice {
public:
    static AVAuthorizationStatus authorizationStatusForMediaType(const std::string& mediaType);
    static void requestAccessForMediaTypeCompletionHandler(const std::string& mediaType,
                                                           std::function<void(bool granted)> handler);

    // The simulated device's side, for tests.
    static void setAuthorizationStatusForMediaType(const std::string& mediaType,
                                                   AVAuthorizationStatus status);
    // What the user answers the next access requests.
    static void setUserGrantsAccess(bool grants);
    // How many access requests were made since the last reset.
    static long accessRequestCount();
    // Every status back to not determined, the user granting, no requests.
    static void resetAuthorization();
};
